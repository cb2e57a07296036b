/*
 * Computes the colours of a strip of height rows, with the greatest height at the top, and moves
 * the two clip brackets on it. BoundsOf turns the clip fractions into rows that RowColour tests;
 * GrabAt names the part that MoveBrackets then shifts.
 */
#include "terraineditor/ColourStripRows.h"

#include <algorithm>

#include "quorl/CImVector.h"

namespace colourstrip {

namespace {
constexpr int32_t kTableLast = 257;
// The above and below colours darken toward the strip's ends.
constexpr int32_t kAboveFade = 300, kBelowFade = 350;
}  // namespace

// A high clip of 0.75 gives row 64, a low clip of 0.25 row 192. The double remainder keeps the
// shift positive: -10 becomes 246.
StripBounds BoundsOf(double clipLow, double clipHigh, int32_t gradientShift) {
  StripBounds b;
  b.above = int32_t((1.0 - clipHigh) * 256.0);
  b.below = int32_t((1.0 - clipLow) * 256.0);
  b.shift = ((gradientShift % 256) + 256) % 256;
  return b;
}

uint32_t RowColour(int32_t k, const StripBounds& bounds, const uint32_t* table) {
  if (k < bounds.above) {
    CImVector v(table[0]);
    v.Scale255RGB_(std::min(kAboveFade - k, 255));
    return v.v;
  }
  if (k > bounds.below + 2) {
    const uint32_t c = table[kTableLast];
    const uint32_t s = uint32_t(std::min(kBelowFade - k, 255));
    uint32_t out = c & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8)
      out |= ((((c >> shift) & 0xFFu) * s + 255u) >> 8) << shift;
    return out;
  }
  // Keeps the index within 1 to 256, since entries 0 and 257 are the above and below colours.
  int32_t f = (k + bounds.shift) % kTableLast;
  if (f == 0) f = 1;
  return table[kTableLast - f];
}

BracketGrab GrabAt(double g, double low, double high) {
  g = std::clamp(g, 0.0, 1.0);
  const double margin = kGrabMargin * (high - low);
  if (g < low + margin) return BracketGrab::kLow;
  if (g <= high - margin) return BracketGrab::kMiddle;
  return BracketGrab::kHigh;
}

void MoveBrackets(BracketGrab grab, double d, double& low, double& high) {
  switch (grab) {
    case BracketGrab::kLow:
      low = std::min(std::max(low - d, 0.0), high - kMinBracketGap);
      return;
    case BracketGrab::kHigh:
      high = std::min(std::max(high - d, low + kMinBracketGap), 1.0);
      return;
    case BracketGrab::kMiddle:
      if (d > 0) {
        // The move is limited first and then applied to both, so the gap survives: 0.1 and 0.5
        // with d 0.3 become 0.0 and 0.4.
        const double moved = std::max(0.0, low - d) - low;
        low += moved;
        high += moved;
      } else {
        const double moved = std::min(1.0, high - d) - high;
        high += moved;
        low += moved;
      }
      return;
  }
}

}  // namespace colourstrip
