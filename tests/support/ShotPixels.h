#pragma once
// Counting the pixels of a screenshot that pass a test, inside a rectangle (clipped to the shot),
// colours as 0xRRGGBB; and the dark text the smoke shots look for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "quorl/CImage.h"

inline size_t CountShotPixels(const CImage& shot, const QRect& r, const std::function<bool(uint32_t)>& test) {
  size_t n = 0;
  for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, shot.Height()); ++y)
    for (int32_t x = std::max(r.left, 0); x < std::min(r.right, shot.Width()); ++x)
      n += test(shot.Pixel(x, y) & 0xFFFFFF);
  return n;
}

inline bool IsDarkText(uint32_t p) {
  return (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p >> 16) < 0x60;
}
