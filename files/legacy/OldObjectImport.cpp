/*
 * Builds scene objects from old entries in two steps. CreateOldObject makes an empty object for a
 * kind index, and ConvertOldObject checks the entry's minimum length, fills the common part and
 * then hands over to the part of the class. The order matters: the camera part looks at the name,
 * and the height field part rescales the transform, both set by the common part. Parts with arrays
 * check their own counts against the entry's length before reading them. Groups only store their
 * members' keys here, to be linked once all objects exist.
 */
#include "files/legacy/OldObjectImport.h"

#include <cstring>

#include "files/legacy/COldEntrySource.h"
#include "files/legacy/OldMaterialImport.h"
#include "files/legacy/OldRecord.h"
#include "math/C3dMatrix.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dPlane.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSquare.h"
#include "objects/C3dSunLight.h"
#include "objects/C3dTorusType.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "objects/mesh/MeshRecords.h"
#include "quorl/CSpoolMem.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "terrain/C3dHeightField.h"

// Indexed by kind, so the order must agree with OldKind and with the kind constants of the header.
const char* const kOldEntryTypes[kOldKindCount] = {
    "C3dCube",     "C3dSphere",    "C3dPlane",        "C3dSlab",        "C3dHeightField",
    "C3dCone",     "C3dTorusType", "C3dTriMeshType2", "C3dPyramid",     "C3dCylinder",
    "C3dCircle",   "C3dSquare",    "C3dBaseMaterial", "C3dTexture",     "CPictTexture",
    "C3dCImage",   "C3dBaseSky",   "C3dSunLight",     "C3dSphereLight", "C3dConeLight",
    "C3dCylLight", "C3dCubeLight", "C3dPyrLightType", "C3dBaseCamera",  "C3dGroupType"};

namespace {

// The numbering jumps from 11 to 17, because the kinds between are not objects, and then runs on
// to 24 for the group.
enum OldKind : int32_t {
  kOldCube = 0,
  kOldSphere,
  kOldPlane,
  kOldSlab,
  kOldHeightField,
  kOldCone,
  kOldTorus,
  kOldMesh,
  kOldPyramid,
  kOldCylinder,
  kOldCircle,
  kOldSquare,
  kOldSun = kOldSunKind,
  kOldSphereLight,
  kOldConeLight,
  kOldCylLight,
  kOldCubeLight,
  kOldPyrLight,
  kOldCamera,
  kOldGroup,
};

// Common part.
constexpr size_t kObjectFlags = 136;
constexpr size_t kRenderFlags = 140;
constexpr size_t kMaterialId = 148;
constexpr size_t kBasis = 344;
constexpr size_t kPlacement = 636;
constexpr size_t kFamily = 736;
constexpr size_t kWireColor = 740;
constexpr size_t kCommonEnd = 748;
// Set on every object read, whatever its stored flags say.
constexpr uint32_t kReadObjectFlags = 0x8000000 | 64;

// Light part.
constexpr size_t kLightColor = 748;
constexpr size_t kOldLightIntensity = 760;
constexpr size_t kLightRadius = 768;
constexpr size_t kGelFlag = 776;
constexpr size_t kGelId = 780;
constexpr size_t kLightEnd = 784;

// Height field part.
constexpr size_t kFieldVectors = 752;
constexpr size_t kFieldSide = 840;
constexpr size_t kFieldSymmetric = 844;
constexpr size_t kFieldSamples = 848;
constexpr int32_t kMaxFieldSide = 2048;

// Mesh part.
constexpr size_t kMeshCounts = 752;
constexpr size_t kMeshFaceCount = 772;
constexpr size_t kMeshArrays = 848;
constexpr size_t kMeshVertexBytes = 24;
// A face record holds three vertex indices at 0, three normal indices at 12, the face normal at
// 24, three corner flags at 48 and the face flags at 60.
constexpr size_t kMeshFaceBytes = 76;

// Camera part.
constexpr size_t kCameraView = 748;
constexpr size_t kCameraUp = 772;
constexpr size_t kCameraFov = 828;
constexpr size_t kCameraPan = 852;
constexpr size_t kCameraEnd = 884;

// Group part.
constexpr size_t kGroupNumber = 796;
constexpr size_t kGroupCount = 804;
constexpr size_t kGroupMembers = 808;
constexpr size_t kMemberKeyBytes = 12;
constexpr int32_t kMaxMembers = 500;

// Four rows of three little-endian doubles, 96 bytes in all; the last row, at byte 72, is the
// translation. The fourth column is not stored and is left as the matrix has it.
void ReadMatrix(const COldRecord& r, size_t at, C3dMatrix& m) {
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 3; ++c) m.m[row][c] = r.LeF64(at + 8 * size_t(3 * row + c));
}

// A material converted from the entry of that id into a new material; a missing entry leaves it
// with its defaults.
int32_t ConvertMaterialInto(COldEntrySource& source, int32_t id, C3dBaseMaterial& material) {
  if (!source.Has(kOldEntryTypes[kOldMaterialKind], id)) return kResultOK;
  return ConvertOldMaterial(source, id, material);
}

// The part shared by all kinds. Both matrices are set before the parameters are derived from them,
// and the change notice goes out only when the transform is complete. The material comes last, so
// a failure there leaves an object with its name, flags and placement already converted.
int32_t ConvertCommon(COldEntrySource& source, const COldRecord& r, C3dObject& object) {
  char name[COldRecord::kNameField + 1];
  r.Name(COldRecord::kNameField, name, sizeof name);
  object.SetName(name);
  object.ClearFlags();
  object.SetFlags(r.U32(kObjectFlags) | kReadObjectFlags, true);
  object.ClearRenderFlags();
  object.SetRenderFlags(r.U32(kRenderFlags), true);
  object.SetNamingKind(r.LeI32(kFamily));
  object.SetWireColor(r.LeU32(kWireColor));
  C3dMatrix basis, placement;
  ReadMatrix(r, kBasis, basis);
  ReadMatrix(r, kPlacement, placement);
  CObjectTransform& transform = object.Transform();
  transform.Invalidate();
  transform.SetOriginMatrix(basis);
  transform.SetLocalMatrix(placement);
  transform.UpdateOriginParams();
  transform.UpdateParams();
  object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  const int32_t materialId = r.I32(kMaterialId);
  // Id 0 means no stored material, and an object without a material of its own has nothing to
  // convert into.
  if (materialId == 0 || !object.Material()) return kResultOK;
  return ConvertMaterialInto(source, materialId, *object.Material());
}

// Reads the light values common to all kinds and the optional gel, then the bytes from 784 on,
// whose meaning depends on the kind. OldObjectMinimum has to cover the longest read of each case:
// the sun's vector at 808 ends at 832.
int32_t ConvertLight(COldEntrySource& source, int32_t kind, const COldRecord& r, C3dLight& light) {
  light.SetColor(r.Color(kLightColor));
  light.SetIntensity(r.F64(kOldLightIntensity));
  light.SetRadius(r.F64(kLightRadius));
  const int32_t gelId = r.I32(kGelId);
  // A gel whose entry is missing is passed over and the light is still converted, whereas a gel
  // entry that fails to convert fails the light.
  if (r.U32(kGelFlag) != 0 && gelId != 0 && source.Has(kOldEntryTypes[kOldMaterialKind], gelId)) {
    C3dBaseMaterial* gel = C3dBaseMaterial::Create();
    if (!gel) return kResultOutOfMemory;
    if (const int32_t result = ConvertOldMaterial(source, gelId, *gel); result != kResultOK) {
      // Until SetLightMaterial the gel belongs to this function.
      delete gel;
      return result;
    }
    light.SetLightMaterial(gel);
  }
  switch (kind) {
    case kOldSun: {
      auto& sun = static_cast<C3dSunLight&>(light);
      sun.SetDiscColor(r.Color(784));
      sun.SetHaloColor(r.Color(796));
      sun.SetSunVector(r.Vector(808));
      break;
    }
    case kOldConeLight:
      static_cast<C3dConeLight&>(light).SetFalloff(r.F64(784));
      break;
    case kOldCylLight:
      static_cast<C3dCylLight&>(light).SetFalloff(r.F64(784));
      break;
    // Two floats here fill the same eight bytes that hold one double for the cone and cylinder
    // lights.
    case kOldCubeLight:
      static_cast<C3dCubeLight&>(light).SetFalloffs(r.F32(784), r.F32(788));
      break;
    case kOldPyrLight:
      static_cast<C3dPyrLightType&>(light).SetFalloffs(r.F32(784), r.F32(788));
      break;
    default:
      break;
  }
  return kResultOK;
}

// Takes a square grid of n by n 16-bit samples. All checks on the entry come before the field is
// changed, and the samples are written only while the height map's block is held.
int32_t ConvertHeightField(const COldRecord& r, C3dHeightField& field) {
  const int32_t n = r.I32(kFieldSide);
  // A terrain needs at least one cell: a single sample gives no surface.
  if (n < 2 || n > kMaxFieldSide) return kResultBadFormat;
  const uint64_t samples = uint64_t(n) * uint64_t(n);
  // The length must match exactly, not just suffice: a side of 2 needs 848 + 2 * 4 = 856 bytes.
  if (r.size != kFieldSamples + 2 * samples) return kResultBadFormat;
  const bool symmetric = r.U32(kFieldSymmetric) != 0;
  field.SetSymmetric(symmetric);
  field.SetSpareVector(r.Vector(kFieldVectors + 48));
  if (const int32_t result = field.SetResolution(n); result != kResultOK) return result;
  CSpoolMem* block = field.HeightMap().Block();
  if (!block || block->Length() < 2 * samples || !block->Hold()) return kResultOutOfMemory;
  auto* out = reinterpret_cast<uint16_t*>(block->Data());
  // Samples are stored big-endian, so they are converted one by one instead of copied as a block.
  for (uint64_t i = 0; i < samples; ++i) out[i] = flatbytes::U16(r.data + kFieldSamples + 2 * i);
  block->Release(true, false);

  CObjectTransform& transform = field.Transform();
  C3dVector& scale = transform.ObjectParams().scale;
  // The stored scale is multiplied by the side: with 128 samples a scale of 0.5 becomes 64. A
  // symmetric field gets twice that in height. The matrix must be rebuilt afterwards, or it would
  // still hold the old scale.
  scale.x *= n;
  scale.y *= symmetric ? 2.0 * n : double(n);
  scale.z *= n;
  transform.UpdateMatrix();
  field.ResetBox();
  field.AdjustScale(0);
  field.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  field.SetClip(-0.00001, 1.00001);
  return field.PrepareGrid();
}

// Reads vertices, normals and faces, which follow each other from byte 848. Everything is
// validated before the mesh allocates, so a bad entry does not leave it half filled.
int32_t ConvertMesh(const COldRecord& r, C3dTriMeshType2& mesh) {
  // Each array has a stored count, which fixes its room in the entry, and a taken count, which
  // says how many elements are used. The next array is found by the stored count: with 10 vertices
  // stored and 8 taken, normals start at 848 + 24 * 10 = 1088.
  const int32_t stored[2] = {r.I32(kMeshCounts), r.I32(kMeshCounts + 8)};
  const int32_t taken[2] = {r.I32(kMeshCounts + 4), r.I32(kMeshCounts + 12)};
  const int32_t faces = r.I32(kMeshFaceCount);
  for (int i = 0; i < 2; ++i)
    if (stored[i] < 0 || taken[i] < 0 || taken[i] > stored[i]) return kResultBadFormat;
  if (faces < 0) return kResultBadFormat;
  // Summed in 64 bits, so that even the largest 32-bit counts cannot wrap round and pass the
  // check. The offsets below rely on this check.
  const uint64_t need = kMeshArrays + kMeshVertexBytes * (uint64_t(stored[0]) + uint64_t(stored[1])) +
                        kMeshFaceBytes * uint64_t(faces);
  if (need > r.size) return kResultBadFormat;
  const size_t normalsAt = kMeshArrays + kMeshVertexBytes * size_t(stored[0]);
  const size_t facesAt = normalsAt + kMeshVertexBytes * size_t(stored[1]);
  // Every corner names a vertex taken; a normal index is checked only when normals were taken.
  for (int32_t f = 0; f < faces; ++f) {
    const size_t at = facesAt + kMeshFaceBytes * size_t(f);
    for (int k = 0; k < 3; ++k) {
      const int32_t v = r.I32(at + 4 * size_t(k));
      const int32_t nIndex = r.I32(at + 12 + 4 * size_t(k));
      if (v < 0 || v >= taken[0]) return kResultBadFormat;
      // With no normals taken the stored index is ignored, and -1 is written for it further down.
      if (taken[1] > 0 && (nIndex < 0 || nIndex >= taken[1])) return kResultBadFormat;
    }
  }
  if (mesh.AllocateArrays(uint32_t(taken[0]), uint32_t(taken[1]), 0, uint32_t(faces)) != kResultOK)
    return kResultOutOfMemory;
  {
    // The arrays may be written only while this hold lives. Its block ends before ComputeBounds,
    // so the hold is already gone when the mesh works on its own data.
    C3dTriMeshType2::GeometryHold hold(mesh);
    if (!hold) return kResultOutOfMemory;
    for (int32_t i = 0; i < taken[0]; ++i)
      mesh.Vertices()[i] = r.Vector(kMeshArrays + kMeshVertexBytes * size_t(i));
    for (int32_t i = 0; i < taken[1]; ++i)
      mesh.Normals()[i] = r.Vector(normalsAt + kMeshVertexBytes * size_t(i));
    for (int32_t f = 0; f < faces; ++f) {
      const size_t at = facesAt + kMeshFaceBytes * size_t(f);
      CMeshFace& face = mesh.Faces()[f];
      for (int k = 0; k < 3; ++k) {
        face.vertex[k] = r.I32(at + 4 * size_t(k));
        face.normal[k] = taken[1] > 0 ? r.I32(at + 12 + 4 * size_t(k)) : -1;
        // Old meshes are allocated without texture coordinates, so the index is a mere filler and
        // the corner flag marks it as unused.
        face.texCoord[k] = 0;
        face.cornerFlags[k] = r.U32(at + 48 + 4 * size_t(k)) | kMeshCornerNoTexture;
      }
      face.faceNormal = r.Vector(at + 24);
      face.flags = r.U32(at + 60);
    }
  }
  mesh.ComputeBounds();
  mesh.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  mesh.AfterLoad();
  return kResultOK;
}

// Position and angles, in radians, for a camera recognised by its name.
struct FixedView {
  const char* name;
  C3dVector position;
  double pitch;
  double yaw;
};
constexpr double kQuarter = 1.5707963267946;
constexpr double kHalf = 3.1415926535892;
const FixedView kFixedViews[] = {
    {"top", C3dVector(0.0, 500.0, 0.0), kQuarter, 0.0},
    {"bottom", C3dVector(0.0, -500.0, 0.0), -kQuarter, 0.0},
    {"front", C3dVector(0.0, 1.0, -500.0), 0.0, 0.0},
    {"back", C3dVector(0.0, 1.0, 500.0), 0.0, kHalf},
    {"right", C3dVector(500.0, 1.0, 0.0), 0.0, -kQuarter},
    {"left", C3dVector(-500.0, 1.0, 0.0), 0.0, kQuarter},
};

// Works out the camera from its name, its stored view and up vectors and its lens values. A camera
// named like one of the fixed views takes position, pitch and yaw from the table; others keep the
// stored position and get their angles from the vectors. The bank comes from the vectors in both
// cases.
void ConvertCamera(const COldRecord& r, C3dBaseCamera& camera) {
  camera.SetFlags(C3dObject::kInactive, true);
  camera.SetRenderFlags(0x1 | C3dBaseCamera::kRenderReadFromFile, true);
  const bool perspective = std::strcmp(camera.Name(), "perspective") == 0;
  // Every camera is first made inactive; the perspective camera alone has that flag taken off
  // again.
  if (perspective) {
    camera.SetFlags(0x2000 | 0x4000 | 0x8000 | 0x20000 | C3dObject::kInactive, false);
    camera.SetFlags(0x10000 | C3dObject::kDirectorCameraRecord, true);
  }
  const FixedView* fixed = nullptr;
  for (const FixedView& view : kFixedViews)
    if (std::strcmp(camera.Name(), view.name) == 0) fixed = &view;
  CObjectTransform& transform = camera.Transform();
  if (fixed) {
    C3dMatrix& local = transform.MutableLocalMatrix();
    local.m[3][0] = fixed->position.x;
    local.m[3][1] = fixed->position.y;
    local.m[3][2] = fixed->position.z;
    camera.SetPitch(fixed->pitch);
    camera.SetYaw(fixed->yaw);
    camera.SetThirdAngle(0.0);
    camera.UpdateOrientation();
  }
  const C3dVector view = r.Vector(kCameraView);
  const C3dVector up = r.Vector(kCameraUp);
  // Completes the axes from the two stored ones: up (0, 1, 0) and view (0, 0, 1) give right (1, 0,
  // 0).
  const C3dVector right = Cross(up, view);
  C3dMatrix& local = transform.MutableLocalMatrix();
  const C3dVector rows[3] = {right, up, view};
  // Only the three axis rows are replaced; row 3, the position, stays as set from the table or the
  // common part.
  for (int row = 0; row < 3; ++row) {
    local.m[row][0] = rows[row].x;
    local.m[row][1] = rows[row].y;
    local.m[row][2] = rows[row].z;
  }
  C3dVector angles;
  local.GetEuler(angles);
  // The fixed views already have their angles and must not have them replaced by the computed
  // ones.
  if (!fixed) {
    camera.SetPitch(angles.x);
    camera.SetYaw(angles.y);
    camera.UpdateOrientation();
  }
  camera.SetBank(-angles.z);
  // Drops the origin that the common part read from the entry, then brings its matrix and the
  // parameters into line.
  transform.OriginParams().Reset();
  transform.UpdateOriginMatrix();
  transform.UpdateParams();
  camera.SetFieldOfView(r.F64(kCameraFov));
  camera.SetFilmScale(r.F64(kCameraFov + 8));
  camera.SetFilmWidthFactor(r.F64(kCameraFov + 16));
  camera.SetPan(r.LeF64(kCameraPan), r.LeF64(kCameraPan + 8));
  camera.SetZoom(r.LeF64(kCameraPan + 16), r.LeF64(kCameraPan + 24));
  camera.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
}

// Keeps the members as raw keys, since they may not have been read yet. An empty group is refused,
// and the count is limited before it is used to compute a length: 500 members end at 808 + 12 *
// 500 = 6808.
int32_t ConvertGroup(const COldRecord& r, C3dGroupType& group) {
  const int32_t count = r.I32(kGroupCount);
  if (count < 1 || count > kMaxMembers) return kResultBadFormat;
  if (!r.Reaches(kGroupMembers + kMemberKeyBytes * size_t(count))) return kResultBadFormat;
  if (group.CreateOldMemberList() != kResultOK) return kResultOutOfMemory;
  CDynArray<COldMemberEntry>& members = *group.OldMemberList();
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = kGroupMembers + kMemberKeyBytes * size_t(i);
    // The words keep their stored order of family, kind and id, which the later lookup by key
    // depends on.
    const COldMemberEntry entry{{r.U32(at), r.U32(at + 4), r.U32(at + 8)}};
    if (!members.Append(&entry, 1)) return kResultOutOfMemory;
  }
  group.SetGroupNumber(r.I32(kGroupNumber));
  // Together with the list, this marks the group as one LinkOldGroups has to handle.
  group.SetMembersResolved(false);
  return kResultOK;
}

}  // namespace

C3dObject* CreateOldObject(int32_t kind) {
  switch (kind) {
    case kOldCube:
      return C3dCube::Create();
    case kOldSphere:
      return C3dSphere::Create();
    case kOldPlane:
      return C3dPlane::Create();
    case kOldSlab:
      return C3dSlab::Create();
    case kOldHeightField:
      // Always made plain; ConvertHeightField switches it to symmetric if the entry says so.
      return C3dHeightField::CreatePlain();
    case kOldCone:
      return C3dCone::Create();
    case kOldTorus:
      return C3dTorusType::Create();
    case kOldMesh:
      return C3dTriMeshType2::Create();
    case kOldPyramid:
      return C3dPyramid::Create();
    case kOldCylinder:
      return C3dCylinder::Create();
    case kOldCircle:
      return C3dCircle::Create();
    case kOldSquare:
      return C3dSquare::Create();
    case kOldSun:
      return C3dSunLight::Create();
    case kOldSphereLight:
      return C3dSphereLight::Create();
    case kOldConeLight:
      return C3dConeLight::Create();
    case kOldCylLight:
      return C3dCylLight::Create();
    case kOldCubeLight:
      return C3dCubeLight::Create();
    case kOldPyrLight:
      return C3dPyrLightType::Create();
    case kOldCamera:
      return C3dBaseCamera::Create();
    case kOldGroup:
      return C3dGroupType::Create();
    default:
      return nullptr;
  }
}

// Each length is the end of the last fixed field read for the kind, for example 756 + 8 = 764 for
// the torus. A new read past that end needs a larger number here, because the record's readers do
// not check bounds.
size_t OldObjectMinimum(int32_t kind) {
  switch (kind) {
    case kOldTorus:
      return 764;
    case kOldHeightField:
    case kOldMesh:
      // Height field samples and mesh arrays both start at byte 848, so one constant serves both.
      return kMeshArrays;
    case kOldSphereLight:
      return kLightEnd;
    case kOldConeLight:
    case kOldCylLight:
    case kOldCubeLight:
    case kOldPyrLight:
      return 792;
    case kOldSun:
      return 832;
    case kOldCamera:
      return kCameraEnd;
    case kOldGroup:
      return kGroupMembers;
    default:
      return kCommonEnd;
  }
}

int32_t ConvertOldObject(COldEntrySource& source, int32_t kind, const std::vector<uint8_t>& entry,
                         C3dObject& object) {
  const COldRecord r(entry);
  // Has to come before the common part, which reads without further checks.
  if (!r.Reaches(OldObjectMinimum(kind))) return kResultBadFormat;
  if (const int32_t result = ConvertCommon(source, r, object); result != kResultOK) return result;
  switch (kind) {
    case kOldTorus:
      // The two values are passed in the reverse of their stored order.
      static_cast<C3dTorusType&>(object).SetShape(r.F64(756), r.F64(748));
      return kResultOK;
    case kOldMesh:
      return ConvertMesh(r, static_cast<C3dTriMeshType2&>(object));
    case kOldHeightField:
      return ConvertHeightField(r, static_cast<C3dHeightField&>(object));
    case kOldSun:
    case kOldSphereLight:
    case kOldConeLight:
    case kOldCylLight:
    case kOldCubeLight:
    case kOldPyrLight:
      return ConvertLight(source, kind, r, static_cast<C3dLight&>(object));
    case kOldCamera:
      ConvertCamera(r, static_cast<C3dBaseCamera&>(object));
      return kResultOK;
    case kOldGroup:
      return ConvertGroup(r, static_cast<C3dGroupType&>(object));
    // The remaining shapes are complete with the common part.
    default:
      return kResultOK;
  }
}
