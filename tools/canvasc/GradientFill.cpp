#include "GradientFill.h"

#include <algorithm>

#include "quorl/CImage.h"

namespace {

// Channel by channel (alpha too), rounded: a at p = 0, b at p = length.
uint32_t Mix(uint32_t a, uint32_t b, int64_t p, int64_t length) {
  uint32_t out = 0;
  for (int32_t shift = 0; shift < 32; shift += 8) {
    const int64_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    const int64_t c = (ca * (length - p) + cb * p + length / 2) / length;
    out |= uint32_t(c) << shift;
  }
  return out;
}

// The colour at line t of `lines` lines.
uint32_t ColourAt(const std::vector<uint32_t>& stops, int64_t t, int64_t lines) {
  if (lines <= 1) return stops.front();
  const int64_t segments = int64_t(stops.size()) - 1;
  // Position in units where each segment is (lines - 1) long.
  const int64_t position = t * segments;
  const int64_t span = lines - 1;
  const int64_t segment = std::min(position / span, segments - 1);
  return Mix(stops[size_t(segment)], stops[size_t(segment) + 1], position - segment * span, span);
}

}  // namespace

bool FillGradient(CImage& picture, const QRect& box, GradientDirection direction,
                  const std::vector<uint32_t>& stops) {
  if (stops.size() < 2 || !picture.IsValid()) return false;
  const bool down = direction == GradientDirection::kDown;
  const int64_t lines = down ? box.bottom - box.top : box.right - box.left;
  const QRect clip = QIntersect(box, picture.Bounds());
  if (lines <= 0 || QIsEmpty(clip)) return true;
  for (int32_t y = clip.top; y < clip.bottom; ++y)
    for (int32_t x = clip.left; x < clip.right; ++x) {
      const int64_t t = down ? y - box.top : x - box.left;
      picture.SetPixel(x, y, ColourAt(stops, t, lines));
    }
  return true;
}
