/*
 * Keeps a table of colour words, fills stretches of it by integer interpolation and paints it by
 * turning each pixel's place along the image into a table index. Later calls to SetRange and
 * ApplyColor work on what earlier ones left.
 */
#include "quorl/CSpGradient.h"

#include <algorithm>

#include "quorl/QuorlTypes.h"

CSpGradient::CSpGradient(int32_t entries) : entries_(size_t(std::clamp(entries, 2, 1 << 16)), 0u) {}

int32_t CSpGradient::SetRange(int32_t first, int32_t last, uint32_t from, uint32_t to) {
  if (last < first || last < 0 || first >= Count()) return kResultOutOfRange;
  const int64_t span = last - first;
  // Only the loop is clipped; the ramp still runs from the given first. With first -10, last 10
  // and a channel going from 0 to 255, entry 0 gets 128.
  for (int32_t i = std::max(first, 0); i <= std::min(last, Count() - 1); ++i) {
    uint32_t word = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const int64_t a = (from >> shift) & 255, b = (to >> shift) & 255;
      // Rounded to the nearest step, so both ends come out exact.
      const int64_t v =
          span == 0 ? b : a + ((b - a) * (i - first) * 2 + (b >= a ? span : -span)) / (2 * span);
      word |= uint32_t(std::clamp<int64_t>(v, 0, 255)) << shift;
    }
    entries_[size_t(i)] = word;
  }
  return kResultOK;
}

void CSpGradient::ApplyColor(uint32_t color) {
  for (uint32_t& e : entries_) e = (e & 0xFF000000u) | (color & 0x00FFFFFFu);
}

int32_t CSpGradient::ComputeImage(CImage& image) const {
  const QRect r = image.ActiveArea();
  if (QIsEmpty(r)) return kResultOutOfRange;
  const bool vertical = r.Height() > r.Width();
  const int32_t length = vertical ? r.Height() : r.Width();
  const int32_t last = Count() - 1;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      const int32_t along = vertical ? y - r.top : x - r.left;
      // With 513 entries over 3 pixels, the middle one takes (512 * 2 + 2) / 4 = 256. A single
      // pixel takes entry 0 and avoids the division by zero.
      const int32_t i =
          length > 1 ? int32_t((int64_t(along) * last * 2 + (length - 1)) / (2 * (length - 1))) : 0;
      image.SetPixel(x, y, entries_[size_t(i)]);
    }
  return kResultOK;
}
