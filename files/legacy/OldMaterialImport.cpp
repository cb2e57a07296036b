/*
 * Rebuilds a material from its old fixed-layout entry. The textures of the slots are read first
 * and held by a local owner, then name, flags, colours and values are copied, and only then are
 * the channels connected to the textures by their driver numbers. Volume materials get a further
 * step that moves some surface channels to their volume counterparts. The texture flag and cache
 * are brought up to date last, since they depend on the finished channels.
 */
#include "files/legacy/OldMaterialImport.h"

#include <algorithm>
#include <vector>

#include "files/legacy/COldEntrySource.h"
#include "files/legacy/OldRecord.h"
#include "files/legacy/OldTextureImport.h"
#include "materials/C3dBaseTexture.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"

namespace {

using M = C3dBaseMaterial;

constexpr size_t kMaterialDrivers = 140;
constexpr size_t kMaterialFlags = 208;
constexpr size_t kMaterialSpecExp = 272;
constexpr size_t kBump = 312;  // stored little-endian
constexpr size_t kMaterialRefract = 320;
constexpr size_t kMetallic = 328;
// Slot s starts at 376 + 48 * s, so the last one starts at 520 and ends at 568, exactly the length
// ConvertOldMaterial demands.
constexpr size_t kSlots = 376;
constexpr size_t kSlotSize = 48;
constexpr int32_t kSlotCount = 4;

// The channels of the ten stored drivers, in their stored order.
constexpr int32_t kDriverChannels[10] = {M::kDiffuseColor,  M::kDiffuse,  M::kAmbientColor, M::kAmbient,
                                         M::kSpecularColor, M::kSpecular, M::kTransColor,   M::kTrans,
                                         M::kReflect,       M::kBump};

struct StoredColor {
  size_t at;
  int32_t channel;
};
constexpr StoredColor kColors[] = {
    {212, M::kDiffuseColor}, {232, M::kAmbientColor}, {252, M::kSpecularColor}, {284, M::kTransColor}};
struct MaterialValue {
  size_t at;
  int32_t channel;
};
constexpr MaterialValue kValues[] = {{224, M::kDiffuse}, {244, M::kAmbient}, {264, M::kSpecular},
                                     {296, M::kTrans},   {304, M::kReflect}, {kMetallic, M::kMetallic}};

// Value channels are numbered after the colour channels, so the channel passed must not be a
// colour channel; a lower number would give a negative index.
CValueChannel& MaterialValueOf(M& material, int32_t channel) {
  return material.ValueChannel(channel - M::kColorChannels);
}

void SetColor(CColorChannel& channel, const CRGBColor& c) {
  channel.value[0] = c.r;
  channel.value[1] = c.g;
  channel.value[2] = c.b;
}

// The textures of the four slots; each non-empty slot holds one use until the channels took
// theirs.
struct Slots {
  C3dBaseTexture* texture[kSlotCount] = {};
  // Runs on every way out of ConvertOldMaterial. A texture no channel took drops to zero uses and
  // is deleted here; one in use lives on with its channels.
  ~Slots() {
    for (C3dBaseTexture* t : texture)
      if (t && t->DropUse() <= 0) delete t;
  }
};

int32_t ReadSlots(COldEntrySource& source, const COldRecord& record, Slots& slots) {
  for (int32_t s = 0; s < kSlotCount; ++s) {
    const size_t at = kSlots + kSlotSize * size_t(s);
    const uint32_t kind = record.U32(at);
    const int32_t id = record.I32(at + 4);
    if (kind == 0 || id == 0) continue;
    C3dBaseTexture* texture = nullptr;
    // Slots filled before a failure are released by the destructor of Slots.
    if (const int32_t result = ReadOldTexture(source, kind, id, texture); result != kResultOK) return result;
    texture->AddUse();
    slots.texture[s] = texture;
    texture->SetMapping(record.I32(at + 40), record.U32(at + 44));
    // A stored picture scale of 0.18 becomes (18 - 1) / 17 = 1; anything up to 0.01 is held at 0.
    // Other textures keep the stored number.
    double scale = record.F64(at + 8);
    // Picture scales were stored in the older picture units.
    if (kind == C3dBaseTexture::kPictureKind) scale = std::max(0.0, (scale * 100.0 - 1.0) / 17.0);
    texture->SetScale(C3dVector(scale, scale, scale));
  }
  return kResultOK;
}

void ApplyDrivers(M& material, const COldRecord& record, const Slots& slots) {
  for (int32_t i = 0; i < 10; ++i) {
    const uint32_t driver = record.U32(kMaterialDrivers + 4 * size_t(i));
    CMatChannel& channel = material.Channel(kDriverChannels[i]);
    // Drivers 1 to 4 name a slot counted from one: driver 3 takes slot 2 and sets bit 0x40000000.
    // An empty slot leaves the channel undriven.
    if (driver >= 1 && driver <= 4) {
      C3dBaseTexture* texture = slots.texture[driver - 1];
      if (!texture) continue;
      channel.SetTexture(texture, 0);
      channel.driver |= 0x10000000u << (driver - 1);
    } else if (driver == 5 || driver == 6) {
      // The blends always use the first slots: two for driver 5, three for driver 6. Here the
      // driver is set even if a slot is empty.
      const int32_t count = driver == 5 ? 2 : 3;
      for (int32_t s = 0; s < count; ++s) channel.SetTexture(slots.texture[s], s);
      channel.driver = driver == 5 ? CMatChannel::kBlendByAltitude : CMatChannel::kBlendBySlotC;
    }
  }
}

// Volume materials kept their volume values in the surface channels.
void TakeVolumeValues(M& material) {
  CValueChannel& trans = MaterialValueOf(material, M::kTrans);
  CValueChannel& density = MaterialValueOf(material, M::kHtDensity);
  density.value = trans.value;
  // The casts limit the copy to the texture and driver part, which is why the value is copied
  // separately. Both must happen before trans is released.
  static_cast<CMatChannel&>(density) = static_cast<const CMatChannel&>(trans);
  trans.ReleaseTextures();
  trans.driver = 0;
  CValueChannel& reflect = MaterialValueOf(material, M::kReflect);
  material.SetHtEdge(reflect.value);
  reflect.ReleaseTextures();
  reflect.driver = 0;
  // The refraction has to be taken over before it is reset to 1 at the end.
  material.SetHtSharp(material.Refract());
  CValueChannel& bump = MaterialValueOf(material, M::kBump);
  material.SetHtQuality(bump.value);
  bump.ReleaseTextures();
  bump.driver = 0;
  material.SetRefract(1.0f);
}

}  // namespace

int32_t ConvertOldMaterial(COldEntrySource& source, int32_t id, C3dBaseMaterial& material) {
  std::vector<uint8_t> bytes;
  if (const int32_t result = source.Get("C3dBaseMaterial", id, bytes); result != kResultOK) return result;
  const COldRecord record(bytes);
  // The only length check; all later reads, the slots included, stay below this length.
  if (!record.Reaches(kOldMaterialEntryBytes)) return kResultBadFormat;

  // Read before the material is touched, so a texture that fails leaves it unchanged.
  Slots slots;
  if (const int32_t result = ReadSlots(source, record, slots); result != kResultOK) return result;

  char name[COldRecord::kNameField + 1];
  record.Name(COldRecord::kNameField, name, sizeof name);
  material.SetName(name);
  const uint32_t flags = record.U32(kMaterialFlags);
  material.SetFlags(~M::kCurrentFormat, false);
  // Flag bit 0 brings 0x2000 with it: stored flags of 5 are set as 0x2005.
  material.SetFlags(flags | ((flags & 1) ? 0x2000u : 0u), true);
  material.SetFlags(M::kTextured, false);  // recomputed from the channels below
  for (const StoredColor& c : kColors) SetColor(material.ColorChannel(c.channel), record.Color(c.at));
  const CRGBColor ambient = record.Color(232);
  float* volume = material.VolumeColor();
  volume[0] = ambient.r;
  volume[1] = ambient.g;
  volume[2] = ambient.b;
  for (const MaterialValue& v : kValues) MaterialValueOf(material, v.channel).value = float(record.F64(v.at));
  MaterialValueOf(material, M::kBump).value = float(record.LeF64(kBump));
  material.SetRefract(float(record.F64(kMaterialRefract)));
  const CRGBColor specExp = record.Color(kMaterialSpecExp);
  CColorChannel& exponent = material.ColorChannel(M::kSpecExpColor);
  // Stored on a 0 to 255 scale and inverted: 255 gives 0, 51 gives 0.8.
  exponent.value[0] = 1.0f - specExp.r / 255.0f;
  exponent.value[1] = 1.0f - specExp.g / 255.0f;
  exponent.value[2] = 1.0f - specExp.b / 255.0f;
  // ApplyDrivers adds bits to the driver and skips undriven channels, so leftovers of the
  // material's earlier state must go first.
  for (int32_t c = 0; c < M::kChannelCount; ++c) {
    material.Channel(c).ReleaseTextures();
    material.Channel(c).driver = 0;
  }
  ApplyDrivers(material, record, slots);
  // Must follow ApplyDrivers, as it moves the textures and drivers set there.
  if (flags & M::kVolumeBits) TakeVolumeValues(material);
  material.UpdateTexturedFlag();
  material.BuildTextureCache();
  material.PrepareTextures();
  return kResultOK;
}
