/*
 * Treats a pixel's top byte as its zone number; MakeZonesOpaque overwrites that number, so zones
 * must be looked up in an unconverted picture.
 */
#include "palettes/EditPaletteZones.h"

int32_t ZoneOfPixel(uint32_t value) {
  // 0x05FFFFFF gives 5; 0x00FFFFFF and 0xFF000000 give 0.
  return value >= 0x01000000u && value < 0xFF000000u ? int32_t(value >> 24) : 0;
}

int32_t ZoneAtPixel(const CImage* map, QPoint at) {
  if (!map || !map->IsValid() || at.x < 0 || at.y < 0 || at.x >= map->Width() || at.y >= map->Height())
    return 0;
  return ZoneOfPixel(map->Pixel(at.x, at.y));
}

void MakeZonesOpaque(CImage& picture) {
  uint32_t* p = picture.Pixels();
  const size_t n = size_t(picture.Width()) * size_t(picture.Height());
  for (size_t i = 0; i < n; ++i)
    if ((p[i] >> 24) != 0) p[i] |= 0xFF000000u;
}
