/*
 * Fills a sky, its sun and its two cloud textures from byte blocks with fixed offsets. The sun
 * direction is checked first, so a rejected block changes neither the sky nor the sun. The sky is
 * then reset to its defaults and overwritten with the stored values, while the sun keeps whatever
 * the block does not set. Call SetFlatSunDefaults before ApplyFlatSkyBlock, or the defaults would
 * replace the stored colours and direction.
 */
#include "files/legacy/FlatSkyImport.h"

#include <cmath>
#include <cstring>

#include "files/legacy/CFlatFileReader.h"
#include "files/legacy/FlatBytes.h"
#include "files/legacy/FlatTextureImport.h"
#include "materials/C3dTexture.h"
#include "materials/texture/TxtOldImport.h"
#include "objects/C3dSunLight.h"
#include "render/sky/C3dBaseSky.h"

using namespace flatbytes;

namespace {

CRGBColor ColourAt(const uint8_t* p) {
  const uint32_t word = U32(p);
  return CRGBColor(static_cast<float>((word >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((word >> 8) & 0xFF) / 255.0f, static_cast<float>(word & 0xFF) / 255.0f);
}

// The sky flags the block decides; the others keep their defaults.
constexpr uint32_t kBlockFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200;

// Byte 13 picks one of three bits: 0 gives 0x2, 1 gives 0x4, 2 gives 0x8, and larger values give
// none. A layer count of 3 sets 0x10, 0x20 and 0x40 together; a nonzero count outside 1-3 sets
// just 0x10.
uint32_t BlockFlags(const uint8_t* b) {
  uint32_t flags = 0;
  if (b[12]) flags |= 0x1;
  if (b[13] <= 2) flags |= 0x2u << b[13];
  if (b[14]) flags |= 0x80;
  if (b[15]) flags |= 0x100;
  const int16_t layers = I16(b + 24);
  if (layers != 0) flags |= 0x10;
  if (layers == 1 || layers == 3) flags |= 0x20;
  if (layers == 2 || layers == 3) flags |= 0x40;
  return flags;
}

C3dTexture* CloudTexture(const uint8_t* stored, const char* name) {
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) return nullptr;
  // The swap works in place, so it is done on a copy and the caller's bytes stay in file order.
  uint8_t record[CFlatFileReader::kTextureRecordSize];
  std::memcpy(record, stored, CFlatFileReader::kTextureRecordSize);
  SwapOldTextureRecord(record);
  if (ImportOldData(texture->TextureData(), record, CFlatFileReader::kTextureRecordSize) != 0) {
    delete texture;
    return nullptr;
  }
  texture->SetName(name);
  return texture;
}

}  // namespace

void SetFlatSunDefaults(C3dSunLight& sun) {
  const CRGBColor white(1.0f, 1.0f, 1.0f);
  sun.SetColor(white);
  sun.SetDiscColor(white);
  sun.SetHaloColor(white);
  sun.SetIntensity(1.0);
  sun.SetRadius(1.0);
  // 40² + 30² + 20² = 2900, so dividing by this root gives a vector of length 1.
  const double length = std::sqrt(2900.0);
  sun.SetSunVector(C3dVector(40.0 / length, 30.0 / length, -20.0 / length));
  sun.SetRenderFlags(0x1 | 0x100 | 0x400 | 0x400000, true);
  sun.SetFlags(C3dObject::kInactive, true);
  sun.SetName("sunlight");
}

int32_t ApplyFlatSkyBlock(const uint8_t* b, C3dBaseSky& sky, C3dSunLight& sun) {
  C3dVector direction(F64(b + 86), F64(b + 94), F64(b + 102));
  const double length =
      std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  if (!std::isfinite(length) || length == 0.0) return 2;

  sky.SetDefaults();
  CSkyParams& p = sky.Params();
  p.skyLevel = I32(b + 0) / kFixed;
  p.cumulus = ColourAt(b + 4);
  p.cloudX = I16(b + 8) / kFixed;
  p.cloudZ = I16(b + 10) / kFixed;
  p.cover = F32(b + 16);
  p.amplitude = F32(b + 20);
  p.frequency = F64(b + 26);
  for (int i = 0; i < 3; ++i) p.reserved[i] = F64(b + 34 + 8 * i) / kFixed;
  p.base = ColourAt(b + 62);
  p.horizon = ColourAt(b + 66);
  p.cirrus = ColourAt(b + 70);
  p.dome = ColourAt(b + 74);
  p.flat = ColourAt(b + 118);
  p.shadowInt = F64(b + 122);
  p.ambient = ColourAt(b + 130);
  p.hazeAmount = F32(b + 134);
  p.fogThick = I32(b + 138) / kFixed;
  p.fogAmount = F64(b + 142);
  p.fog = ColourAt(b + 150);
  p.haze = ColourAt(b + 154);
  p.ambientInt = 1.0;
  p.turbulenceInUse = 0.0;
  p.turbulencePhase = 0.0;
  // Bits outside the mask keep their defaults. 0x200 is in the mask but BlockFlags does not
  // produce it, so it is cleared here, and a caller that wants it must set it afterwards.
  sky.SetFlags((sky.Flags() & ~kBlockFlags) | BlockFlags(b));

  sun.SetHaloColor(ColourAt(b + 58));
  sun.SetColor(ColourAt(b + 82));
  sun.SetDiscColor(ColourAt(b + 82));
  sun.SetSunVector(C3dVector(direction.x / length, direction.y / length, direction.z / length));
  return 0;
}

int32_t ImportFlatCloudTextures(const uint8_t* high, const uint8_t* low, C3dBaseSky& sky) {
  C3dTexture* highTexture = CloudTexture(high, "high cloud texture");
  // The low texture is tried only once the high one exists. The sky is given both or neither, and
  // on failure a high texture already made is deleted.
  C3dTexture* lowTexture = highTexture ? CloudTexture(low, "low cloud texture") : nullptr;
  if (!lowTexture) {
    delete highTexture;
    return 9;
  }
  sky.SetCloudTexture(0, highTexture);
  sky.SetCloudTexture(1, lowTexture);
  return 0;
}
