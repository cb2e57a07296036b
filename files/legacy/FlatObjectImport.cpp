/*
 * Builds one scene object from one flat-file record, reading its values at fixed byte offsets in
 * the record body. CreateFlatObject picks the class for a record type, and ConvertFlatObject then
 * fills that object, so both must be given the same type. Geometry goes in first, then the
 * placement, then a size worked out from the placement's scale, then flags, link ids and the
 * material. Light and group settings come last. The first step that returns a nonzero code ends
 * the conversion and leaves the object partly filled.
 */
#include "files/legacy/FlatObjectImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "files/legacy/CFlatObjRecord.h"
#include "files/legacy/FlatBytes.h"
#include "files/legacy/FlatMeshImport.h"
#include "files/legacy/FlatTextureImport.h"
#include "math/C3dMatrix.h"
#include "math/C3dQuaternion.h"
#include "math/CRGBColor.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dPlane.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSquare.h"
#include "objects/C3dTorusType.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CObjectTransform.h"
#include "terrain/C3dHeightField.h"

using namespace flatbytes;

namespace {

// Record types of the flat format.
enum FlatType : int32_t {
  kSquare = 1,
  kCircle = 2,
  kCube = 4,
  kSphere = 5,
  kCone = 6,
  kCylinder = 7,
  kTorus = 8,
  kMesh = 9,
  kHeightField = 10,
  kPlane = 11,
  kPlaneAlt = 13,
  kPyramid = 12,
  kGroup = 16,
  kStoneMesh = 17,
  kSymmetricField = 19,
  kSphereLight = 20,
  kConeLight = 21,
  kPyramidLight = 22,
  kCubeLight = 23,
};

// Body offsets.
constexpr size_t kFamilyIndex = 10;
constexpr size_t kRenderMode = 11;
// Nine doubles, 72 bytes, so the matrix ends exactly where the position starts at 84.
constexpr size_t kMatrix = 12;
constexpr size_t kPosition = 84;
constexpr size_t kRingThickness = 134;
constexpr size_t kMaterialName = 146;
constexpr size_t kMaterialNameField = 34;
constexpr size_t kMaterialMode = 178;
constexpr size_t kRefract = 212;
constexpr size_t kSpecExp = 214;
constexpr size_t kBumpFades = 223;
// The same word that kStoredValues reads as the diffuse colour, so a light and its material take
// their colour from one place.
constexpr size_t kLightColour = 192;
constexpr size_t kLightBits = 227;
constexpr size_t kLightIntensity = 228;
constexpr size_t kLightSpread = 229;

constexpr uint32_t kStoneRenderFlag = 0x40000;

// Red is in bits 16-23, green in 8-15 and blue in 0-7; the top byte is ignored. 0x00FF8000 gives
// 1.0, 0.502 and 0.0.
CRGBColor ColourOf(uint32_t word) {
  return CRGBColor(static_cast<float>((word >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((word >> 8) & 0xFF) / 255.0f, static_cast<float>(word & 0xFF) / 255.0f);
}

void SetColour(CColorChannel& channel, uint32_t word) {
  const CRGBColor c = ColourOf(word);
  channel.value[0] = c.r;
  channel.value[1] = c.g;
  channel.value[2] = c.b;
}

// A counted string clamped to its field (the length byte counts against the field too).
void CountedName(const uint8_t* field, size_t fieldSize, char* out) {
  // The field must have at least one byte, and out needs room for fieldSize bytes: a 34-byte field
  // yields up to 33 characters plus the terminator.
  const size_t length = std::min<size_t>(field[0], fieldSize - 1);
  std::memcpy(out, field + 1, length);
  out[length] = '\0';
}

// Each shading channel stored in the body: the offset of its u16 value (or colour word), and the
// channel it fills.
struct StoredValue {
  size_t offset;
  int32_t valueChannel;
  int32_t colourChannel;
  size_t colourOffset;
};
// Each colour word lies four bytes after its value. The bytes between them, such as 182 and 183,
// are the texture drivers that ConvertFlatTextures reads.
constexpr StoredValue kStoredValues[] = {
    {180, C3dBaseMaterial::kAmbient, C3dBaseMaterial::kAmbientColor, 184},
    {188, C3dBaseMaterial::kDiffuse, C3dBaseMaterial::kDiffuseColor, 192},
    {196, C3dBaseMaterial::kSpecular, C3dBaseMaterial::kSpecularColor, 200},
    {204, C3dBaseMaterial::kTrans, C3dBaseMaterial::kTransColor, 208},
};
constexpr size_t kReflectValue = 220;
constexpr size_t kBumpValue = 224;

// Mode 3 combines the bits of modes 1 and 2; a mode outside 1-5 adds no bits.
uint32_t ModeFlags(uint8_t mode) {
  switch (mode) {
    case 1:
      return 0x2000;
    case 2:
      return 0x2;
    case 3:
      return 0x2002;
    case 4:
      return 0x4;
    case 5:
      return 0x20;
    default:
      return 0;
  }
}

// Parameter numbers count the colour channels first, so the value channels start at kColorChannels
// and that number is value channel 0. A colour parameter passed here would give a negative index.
CValueChannel& ValueOf(C3dBaseMaterial& material, int32_t parameter) {
  return material.ValueChannel(parameter - C3dBaseMaterial::kColorChannels);
}

// Local matrix from the stored 3x3 and the fixed-point position; false for a matrix that has no
// scale, rotation and shear to take apart.
bool ApplyPlacement(C3dObject& object, const uint8_t* body) {
  // The nine doubles are stored row by row: row 1, column 2 is the sixth and is read at 12 + 8 * 5
  // = 52. The position fills row 3.
  C3dMatrix m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = F64(body + kMatrix + 8 * (3 * r + c));
  for (int c = 0; c < 3; ++c) m.m[3][c] = F64(body + kPosition + 8 * c) / kFixed;
  // Infinities and NaNs are turned away before the decomposition, which would otherwise calculate
  // with them.
  for (const auto& row : m.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  // This decomposition is only a test and its params are thrown away. The object is touched only
  // after it succeeds, so a rejected matrix leaves the transform as it was.
  CTransformParams params;
  params.Reset();
  if (!DecomposeMatrix(m, params)) return false;
  object.Transform().SetLocalMatrix(m);
  object.Transform().UpdateParams();
  return true;
}

// Turns the scale into a full extent, so it must run after ApplyPlacement. A scale of 3 gives a
// size of 6, or 6.12 for a mesh. Groups get no size here.
void ApplySize(C3dObject& object, int32_t type) {
  if (type == kGroup) return;
  const C3dVector& scale = object.Transform().ObjectParams().scale;
  // A mesh's box is widened by 1 % on each side.
  const double factor = type == kMesh || type == kStoneMesh ? 2.04 : 2.0;
  C3dVector size(factor * scale.x, factor * scale.y, factor * scale.z);
  // A torus is flatter in y than in x, so y is reduced by the ratio of its local bounds: an x
  // extent of 2 and a y extent of 0.5 give a quarter. The bounds have to reflect the ring shape,
  // which is why SetShape comes earlier. The test avoids a division by zero.
  if (type == kTorus) {
    const C3dBox& box = object.GetLocalBounds();
    const double xExtent = box.max.x - box.min.x;
    if (xExtent > 0.0) size.y *= (box.max.y - box.min.y) / xExtent;
  }
  object.SetSize(size);
}

void ApplyLight(C3dObject& object, int32_t type, const uint8_t* body) {
  auto& light = static_cast<C3dLight&>(object);
  light.SetColor(ColourOf(U32(body + kLightColour)));
  // The byte spans 0 to 20: 51 gives 4 and 255 gives 20.
  light.SetIntensity(body[kLightIntensity] / 255.0 * 20.0);
  light.SetRadius(1.0);
  object.SetRenderFlags(256, true);
  // Bits 0 and 1 are passed on whether set or clear, so the record overrides the defaults of these
  // two flags.
  object.SetRenderFlags(512, (body[kLightBits] & 1) != 0);
  object.SetRenderFlags(2048, (body[kLightBits] & 2) != 0);
  // The byte spans 0 to 5, so 51 gives 1. A pyramid light uses the one spread for both of its
  // falloffs.
  const double spread = body[kLightSpread] / 255.0 * 5.0;
  if (type == kConeLight) static_cast<C3dConeLight&>(object).SetFalloff(spread);
  if (type == kPyramidLight)
    static_cast<C3dPyrLightType&>(object).SetFalloffs(static_cast<float>(spread), static_cast<float>(spread));
}

}  // namespace

// The static casts in ConvertFlatObject rely on this mapping, so a change of class here must be
// matched there. Types 9 and 17 share the mesh class, and 11 and 13 the plane class.
C3dObject* CreateFlatObject(int32_t type) {
  switch (type) {
    case kSquare:
      return C3dSquare::Create();
    case kCircle:
      return C3dCircle::Create();
    case kCube:
      return C3dCube::Create();
    case kSphere:
      return C3dSphere::Create();
    case kCone:
      return C3dCone::Create();
    case kCylinder:
      return C3dCylinder::Create();
    case kTorus:
      return C3dTorusType::Create();
    case kMesh:
    case kStoneMesh:
      return C3dTriMeshType2::Create();
    case kHeightField:
      return C3dHeightField::CreatePlain();
    case kSymmetricField:
      return C3dHeightField::CreateSymmetric();
    case kPlane:
    case kPlaneAlt:
      return C3dPlane::Create();
    case kPyramid:
      return C3dPyramid::Create();
    case kGroup:
      return C3dGroupType::Create();
    case kSphereLight:
      return C3dSphereLight::Create();
    case kConeLight:
      return C3dConeLight::Create();
    case kPyramidLight:
      return C3dPyrLightType::Create();
    case kCubeLight:
      return C3dCubeLight::Create();
    default:
      return nullptr;
  }
}

C3dBaseMaterial* ConvertFlatMaterial(const uint8_t* body) {
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  if (!material) return nullptr;
  char name[kMaterialNameField];
  CountedName(body + kMaterialName, kMaterialNameField, name);
  material->SetName(name);
  for (const StoredValue& v : kStoredValues) {
    // 255 stands for 1.0; the field has 16 bits, so larger stored numbers give values above 1 and
    // are not clamped.
    ValueOf(*material, v.valueChannel).value = U16(body + v.offset) / 255.0f;
    SetColour(material->ColorChannel(v.colourChannel), U32(body + v.colourOffset));
  }
  ValueOf(*material, C3dBaseMaterial::kReflect).value = U16(body + kReflectValue) / 255.0f;
  ValueOf(*material, C3dBaseMaterial::kBump).value = U16(body + kBumpValue) / 255.0f;
  CColorChannel& specExp = material->ColorChannel(C3dBaseMaterial::kSpecExpColor);
  // The exponent is stored inverted: 0 becomes 1.0 and 255 becomes 0.0. The three words are at
  // 214, 216 and 218.
  for (int i = 0; i < 3; ++i) specExp.value[i] = 1.0f - U16(body + kSpecExp + 2 * i) / 255.0f;
  // Stored in hundredths, so 150 means 1.5. A stored 100 divides to exactly 1.0f, which makes the
  // equality test below dependable.
  const float refract = U16(body + kRefract) / 100.0f;
  material->SetRefract(refract);
  material->SetFlags(C3dBaseMaterial::kClear, refract == 1.0f);
  material->SetFlags(ModeFlags(body[kMaterialMode]), true);
  material->SetFlags(C3dBaseMaterial::kBumpFades, body[kBumpFades] != 0);
  return material;
}

int32_t ConvertRecordMaterial(CFlatObjRecord& record, CFlatTextureList& shared) {
  C3dBaseMaterial* material = ConvertFlatMaterial(record.Body());
  if (!material) return 9;
  // The record gets the material before the textures are converted, so it still holds the material
  // when that conversion fails.
  record.SetMaterial(material);
  return ConvertFlatTextures(*material, record, shared);
}

int32_t ConvertFlatObject(C3dObject& object, int32_t type, CFlatObjRecord& record, CFlatTextureList& shared,
                          const FlatFamilyColours* families) {
  const uint8_t* body = record.Body();
  if (type == kTorus) {
    const int32_t t = I16(body + kRingThickness);
    // The ring must lie strictly between 0 and 1024. The two shape values add up to 2: a thickness
    // of 256 gives 1.5 and 0.5.
    if (t <= 0 || t >= 1024) return 2;
    static_cast<C3dTorusType&>(object).SetShape((1024 - t) / 512.0, t / 512.0);
  }
  const bool mesh = type == kMesh || type == kStoneMesh;
  if (mesh) {
    const int32_t result = ReadFlatMesh(record.MainBlock(), static_cast<C3dTriMeshType2&>(object));
    if (result != 0) return result;
  }
  if (type == kHeightField || type == kSymmetricField) {
    const std::vector<uint8_t>& heights = record.MainBlock();
    const int32_t result =
        static_cast<C3dHeightField&>(object).ReadLegacyHeights(heights.data(), heights.size());
    if (result != 0) return result;
  }

  if (!ApplyPlacement(object, body)) return 2;
  ApplySize(object, type);
  object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  static constexpr uint32_t kModeFlags[3] = {
      C3dObject::kRenderBoolPositive, C3dObject::kRenderBoolNegative | 128, C3dObject::kRenderBoolIntersect};
  // A mode byte of 3 or more would index past the table, so it leaves the render flags alone.
  if (body[kRenderMode] < 3) object.SetRenderFlags(kModeFlags[body[kRenderMode]], true);
  if (type == kStoneMesh) object.SetRenderFlags(kStoneRenderFlag, true);
  const int32_t family = body[kFamilyIndex] < kFlatFamilies ? body[kFamilyIndex] : 0;
  object.SetNamingKind(family);
  // The entries are 64 bits wide, so -1 for an unlisted family cannot be confused with a 32-bit
  // colour.
  if (families && (*families)[size_t(family)] >= 0)
    object.SetWireColor(uint32_t((*families)[size_t(family)]));
  // The read state has to exist before the link ids can be stored in it.
  if (object.CreateReadState() != 0) return 9;
  ObjectReadState& links = *object.ReadState();
  // Id 0 means no link in the record and becomes -1 here; the ids stay numbers and are not turned
  // into pointers.
  const auto idOrNone = [](uint16_t id) { return id == 0 ? -1 : static_cast<int32_t>(id); };
  links.linkOwnId = idOrNone(U16(body + 0));
  links.linkNextId = idOrNone(U16(body + 2));
  links.linkFirstMemberId = idOrNone(U16(body + 4));

  // A quarter turn back about x replaces the orientation taken from the stored matrix and is not
  // combined with it. The matrix is then rebuilt from the changed parameters, and a second forced
  // notice is needed because the first one announced the old matrix.
  if (type == kPyramidLight) {
    C3dQuaternion turn;
    turn.SetAxisAngle(C3dVector(1.0, 0.0, 0.0), -1.570796);
    object.Transform().ObjectParams().orientation = turn;
    object.Transform().UpdateMatrix();
    object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  }

  if (const int32_t result = ConvertRecordMaterial(record, shared); result != 0) return result;
  object.SetMaterial(record.Material());
  if (mesh) object.AfterLoad();

  if (type == kSphereLight || type == kConeLight || type == kPyramidLight) ApplyLight(object, type, body);
  if (type == kGroup) {
    auto& group = static_cast<C3dGroupType&>(object);
    // The members are known only by the link ids above, so the group is marked as unresolved.
    group.SetGroupNumber(-1);
    group.SetMembersResolved(false);
  }
  return 0;
}
