/*
 * Maps a texture tray to the channel slots it feeds and changes the working material through that
 * mapping. The lookup and the replacement both ask TraySlotOfDriver, so a channel's driver word
 * decides which slot, if any, is read or written. Two helpers rework thumbnail pixels and do not
 * touch the material.
 */
#include "mateditors/material/TraySlots.h"

#include "materials/C3dBaseTexture.h"
#include "quorl/CImage.h"
#include "materials/C3dBaseMaterial.h"

// With a blend driver the tray number is the slot number, as far as that driver's slots reach. A
// single-tray driver gives slot 0 to the tray whose bit it is and -1 to the others.
int32_t TraySlotOfDriver(uint32_t driver, int32_t tray, UnlistedDriver unlisted) {
  if (tray < 0 || tray > 3) return -1;
  switch (driver) {
    case 0:
      return -1;
    case CMatChannel::kBlendByAltitude:
      return tray <= 1 ? tray : -1;
    case CMatChannel::kBlendBySlotC:
      return tray <= 2 ? tray : -1;
    case 0x10000000u:
    case 0x20000000u:
    case 0x40000000u:
    case 0x80000000u:
      return driver == (CMatChannel::kTrayA << tray) ? 0 : -1;
    default:
      return unlisted == UnlistedDriver::kSlotZero ? 0 : -1;
  }
}

C3dBaseTexture* FirstTrayTexture(const C3dBaseMaterial& material, int32_t tray, UnlistedDriver unlisted) {
  for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c) {
    const CMatChannel& channel = material.Channel(c);
    const int32_t k = TraySlotOfDriver(channel.driver, tray, unlisted);
    if (k >= 0 && channel.slot[k]) return channel.slot[k];
  }
  return nullptr;
}

void CopyMappingFields(const C3dBaseTexture& from, C3dBaseTexture& to) {
  to.SetMapping(from.MappingMode(), from.MappingFlags());
  to.SetScale(from.Scale());
  to.SetOffset(from.Offset());
  to.SetRotation(from.Rotation());
}

uint32_t PutTrayTexture(C3dBaseMaterial& material, C3dBaseTexture& texture, int32_t tray,
                        const C3dBaseTexture* old, bool keepMapping) {
  // The old texture may lose its last use below: its mapping is taken first.
  if (keepMapping && old && old != &texture && old->GetKind() == texture.GetKind())
    CopyMappingFields(*old, texture);
  material.ReplaceTrayTexture(&texture, tray);
  uint32_t changed = 0;
  for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c) {
    CMatChannel& channel = material.Channel(c);
    const int32_t k = TraySlotOfDriver(channel.driver, tray, UnlistedDriver::kSlotZero);
    // An empty slot stays empty and leaves its bit clear. A slot that already holds the texture
    // still sets its bit, so a hit in channels 0 and 3 answers 1 + 8 = 9.
    if (k < 0 || !channel.slot[k]) continue;
    if (channel.slot[k] != &texture) channel.SetTexture(&texture, k);
    changed |= 1u << c;
  }
  material.UpdateTexturedFlag();
  material.BuildTextureCache();
  return changed;
}

int32_t MakeInvertedAlphaImage(const CImage& colour, CImage& out) {
  if (const int32_t error = out.Create(colour.Width(), colour.Height()); error != 0) return error;
  for (int32_t y = 0; y < colour.Height(); ++y) {
    for (int32_t x = 0; x < colour.Width(); ++x) {
      // A top byte of 0x40 gives 255 - 64 = 191, written as 0xBFBFBF.
      const uint32_t grey = 255u - (colour.Pixel(x, y) >> 24);
      out.SetPixel(x, y, grey * 0x010101u);
    }
  }
  return 0;
}

void MakeOpaque(CImage& picture) {
  uint32_t* pixels = picture.Pixels();
  const size_t count = size_t(picture.Width()) * size_t(picture.Height());
  for (size_t i = 0; i < count; ++i) pixels[i] |= 0xFF000000u;
}
