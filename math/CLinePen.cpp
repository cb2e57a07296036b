/*
 * Clips line segments and draws them into a 32-bit image. ClipLine brings the endpoints inside the
 * margin, DrawSegment picks the axis along which the line is longer and converts to 16.16 fixed
 * point, and the span methods step one pixel at a time along that axis. Each span tests its
 * complete pixel range before the first write, because Pixel and Blend do no bounds checks of
 * their own. Solid spans store the colour directly; antialiased ones share it between two
 * neighbouring pixels through Blend.
 */
#include "math/CLinePen.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "quorl/CNavigator.h"

namespace {

constexpr uint32_t kDefaultColour = 0xFFFF2020u;
const float kFixOne = 65536.0f;
// Coordinates beyond this would overflow 16.16 fixed point.
constexpr int32_t kLargestSide = 32767;

// Truncates towards zero: 1.5 becomes 98304. DrawSegment passes only coordinates below 32767, so
// the product fits 32 bits.
int32_t Fix(float v) { return int32_t(v * kFixOne); }

// Accumulators step in wrapping arithmetic; the range checks keep real runs far from the wrap.
void Advance(int32_t& v, int32_t step) { v = int32_t(uint32_t(v) + uint32_t(step)); }

// Rounds up to a whole pixel: 0x18000 (1.5) gives 0x20000, and whole values stay as they are. The
// sum is made in 64 bits so that it cannot overflow.
int32_t CeilFix(int32_t v) { return int32_t((int64_t(v) + 0xFFFF) & ~int64_t(0xFFFF)); }

// Rows (or columns) of a run only move by one when the 16-bit integer part of the minor
// coordinate changes, so after any number of steps they lie between the start and the minor
// coordinate's integer part at the end of the run.
void MinorRange(int32_t start, int32_t slope, int64_t steps, int64_t& lo, int64_t& hi) {
  // The shift rounds down, so a run ending at −0.5 reports −1 and is refused by Inside. Start 5.5
  // with slope −0.5 over 3 steps ends at 4.0: lo 4, hi 5.
  const int64_t first = start >> 16;
  const int64_t last = (int64_t(start) + steps * slope) >> 16;
  lo = first < last ? first : last;
  hi = first < last ? last : first;
}

}  // namespace

CLinePen::CLinePen() : image(nullptr), colour(kDefaultColour), dashMask(0), pixelsPerRow(0) {}

CLinePen::CLinePen(CNavigator* target)
    : image(target),
      colour(kDefaultColour),
      dashMask(0),
      pixelsPerRow(target ? uint32_t(target->RowBytes()) / 4 : 0) {}

// Moves one outside endpoint to an edge per pass until both codes are 0. The swaps exchange the
// pointers and not the values, so each result is written to the caller's variable for that same
// endpoint.
bool CLinePen::ClipLine(float* x0, float* y0, float* x1, float* y1) const {
  if (!image) return false;
  const float right = float(image->Width() - 2), bottom = float(image->Height() - 2);
  auto code = [&](float x, float y) {
    uint32_t c = 0;
    if (x > right)
      c |= 1;
    else if (x < 1)
      c |= 2;
    if (y > bottom)
      c |= 8;
    else if (y < 1)
      c |= 4;
    return c;
  };
  uint32_t c0 = code(*x0, *y0), c1 = code(*x1, *y1);
  int passes = 0;
  while (c0 | c1) {
    // A shared bit means both ends lie beyond the same edge. The pass limit ends the loop when an
    // image is too small to have an inside, where an endpoint would jump between opposite edges
    // for ever.
    if (++passes > 8 || (c0 & c1)) return false;
    if (c0 == 0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      std::swap(c0, c1);
    }
    if (c0 & (2 | 1)) {
      const float X = (c0 & 2) ? 1.0f : right;
      // From (−9, 10) to (11, 20), the left edge X = 1 gives y = 10 + 10 · 10 / 20 = 15.
      if (*x1 != *x0) *y0 += (X - *x0) * (*y1 - *y0) / (*x1 - *x0);
      *x0 = X;
    } else {
      const float Y = (c0 & 8) ? bottom : 1.0f;
      if (*y1 != *y0) *x0 += (Y - *y0) * (*x1 - *x0) / (*y1 - *y0);
      *y0 = Y;
    }
    c0 = code(*x0, *y0);
  }
  return true;
}

bool CLinePen::Drawable() const {
  return image && image->IsValid() && image->SampleBytes() == 4 && pixelsPerRow != 0 &&
         image->Width() <= kLargestSide && image->Height() <= kLargestSide;
}

// Reads image without a null test, so callers must have passed Drawable first.
bool CLinePen::Inside(int64_t colMin, int64_t colMax, int64_t rowMin, int64_t rowMax) const {
  return colMin >= 0 && colMax < image->Width() && rowMin >= 0 && rowMax < image->Height();
}

uint8_t* CLinePen::Pixel(int32_t col, int32_t row) const {
  return image->Base() + size_t(row) * pixelsPerRow * 4 + size_t(col) * 4;
}

void CLinePen::Blend(int32_t col, int32_t row, uint32_t alpha) const {
  if (alpha == 0) return;
  uint8_t* at = Pixel(col, row);
  uint32_t p;
  std::memcpy(&p, at, 4);
  if (alpha >= 256) {
    p = colour;
  } else {
    // Two channels per multiply: bytes 0 and 2, then bytes 1 and 3, each moved by
    // ((c − p)·a) >> 8 with an arithmetic shift.
    const uint32_t mask = 0x00FF00FFu;
    const uint32_t p02 = p & mask, c02 = colour & mask;
    const uint32_t p13 = (p >> 8) & mask, c13 = (colour >> 8) & mask;
    // For a single channel, going from 0x10 towards 0x50 with alpha 64 adds (0x40 · 64) >> 8 =
    // 0x10 and gives 0x20.
    const uint32_t d02 = uint32_t(int32_t((c02 - p02) * alpha) >> 8);
    const uint32_t d13 = uint32_t(int32_t((c13 - p13) * alpha) >> 8);
    p = ((p02 + d02) & mask) | (((p13 + d13) & mask) << 8);
  }
  std::memcpy(at, &p, 4);
}

void CLinePen::DrawLine(float x0, float y0, float x1, float y1) { DrawSegment<false>(x0, y0, x1, y1); }

void CLinePen::DrawLineAA(float x0, float y0, float x1, float y1) { DrawSegment<true>(x0, y0, x1, y1); }

template <bool kAntialiased>
void CLinePen::DrawSegment(float x0, float y0, float x1, float y1) {
  if (!Drawable()) return;
  const float w = float(image->Width()), h = float(image->Height());
  // Also refuses NaN: only endpoints inside the image are turned into fixed point.
  if (!(x0 >= 0 && x0 < w && x1 >= 0 && x1 < w && y0 >= 0 && y0 < h && y1 >= 0 && y1 < h)) return;
  const float dx = x0 - x1, dy = y0 - y1;
  if (std::fabs(dx) > std::fabs(dy)) {
    // The spans only step forward, so the smaller major coordinate goes first. dx and dy keep
    // their values from before the swap; their quotient is the same either way.
    if (x0 > x1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    if constexpr (kAntialiased) {
      SpanXMajorAA(Fix(dy / dx), Fix(x0), Fix(y0), Fix(x1));
    } else {
      SpanXMajor(Fix(dy / dx), Fix(x0), Fix(y0), Fix(x1));
    }
  } else if (dy != 0) {
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    if constexpr (kAntialiased) {
      SpanYMajorAA(Fix(dx / dy), Fix(x0), Fix(y0), Fix(y1));
    } else {
      SpanYMajor(Fix(dx / dy), Fix(x0), Fix(y0), Fix(y1));
    }
  }
}

void CLinePen::SpanXMajor(int32_t slope, int32_t xStart, int32_t yStart, int32_t xEnd) {
  if (!Drawable()) return;
  // n counts steps, not pixels: 1.0 to 5.0 gives n = 4 and fills columns 1 to 5.
  const int32_t n = int32_t((int64_t(xEnd) - xStart) >> 16);
  if (n < 0) return;
  int64_t rowLo, rowHi;
  MinorRange(yStart, slope, n, rowLo, rowHi);
  if (!Inside(xStart >> 16, int64_t(xStart >> 16) + n, rowLo, rowHi)) return;
  int32_t col = xStart >> 16, row = yStart >> 16;
  int32_t y = yStart;
  int16_t previous = int16_t(y >> 16);
  const int32_t rowStep = slope > 0 ? 1 : -1;
  for (int32_t i = 0; i <= n; ++i) {
    const int16_t whole = int16_t(y >> 16);
    if (whole != previous) {
      row += rowStep;
      previous = whole;
    }
    std::memcpy(Pixel(col, row), &colour, 4);
    ++col;
    Advance(y, slope);
  }
}

// Reached only through DrawSegment, which has already tested Drawable. The column comes straight
// from x at each row, so no change tracking is needed.
void CLinePen::SpanYMajor(int32_t slope, int32_t xStart, int32_t yStart, int32_t yEnd) {
  const int32_t n = int32_t((int64_t(yEnd) - yStart) >> 16);
  if (n < 0) return;
  int64_t colLo, colHi;
  MinorRange(xStart, slope, n, colLo, colHi);
  if (!Inside(colLo, colHi, yStart >> 16, int64_t(yStart >> 16) + n)) return;
  int32_t row = yStart >> 16, x = xStart;
  for (int32_t i = 0; i <= n; ++i) {
    std::memcpy(Pixel(x >> 16, row), &colour, 4);
    ++row;
    Advance(x, slope);
  }
}

void CLinePen::SpanXMajorAA(int32_t slope, int32_t xStart, int32_t yStart, int32_t xEnd) {
  SpanAA<true>(slope, xStart, yStart, xEnd);
}

void CLinePen::SpanYMajorAA(int32_t slope, int32_t xStart, int32_t yStart, int32_t yEnd) {
  SpanAA<false>(slope, yStart, xStart, yEnd);
}

// Described along x; for a y-major run the roles of rows and columns are exchanged and the
// second pixel of each pair is the one to the right.
template <bool kXMajor>
void CLinePen::SpanAA(int32_t slope, int32_t majorStart, int32_t minorStart, int32_t majorEnd) {
  if (!Drawable()) return;
  // Whole pixels between the two partly covered ends. From 1.5 to 5.25 this is 5 − 2 = 3: column 1
  // is the first pixel, 2 to 4 are the middle, 5 is the last, and steps is 4.
  const int32_t middle = int32_t(((int64_t(majorEnd) & ~int64_t(0xFFFF)) - CeilFix(majorStart)) >> 16);
  const int64_t steps = 1 + (middle > 0 ? middle : 0);  // advances before the last pixel
  int64_t minorLo, minorHi;
  MinorRange(minorStart, slope, steps, minorLo, minorHi);
  const int64_t majorLo = majorStart >> 16, majorHi = majorLo + steps;
  // The extra 1 on the minor side makes room for the second pixel of each pair.
  if (kXMajor ? !Inside(majorLo, majorHi, minorLo, minorHi + 1)
              : !Inside(minorLo, minorHi + 1, majorLo, majorHi))
    return;

  auto pair = [this](int32_t major, int32_t minor, uint32_t first, uint32_t second) {
    if (kXMajor) {
      Blend(major, minor, first);
      Blend(major, minor + 1, second);
    } else {
      Blend(minor, major, first);
      Blend(minor + 1, major, second);
    }
  };
  const int32_t step = slope > 0 ? 1 : -1;
  int32_t major = majorStart >> 16, minor = minorStart >> 16, pos = minorStart;
  int16_t previous = int16_t(pos >> 16);
  auto follow = [&] {
    const int16_t whole = int16_t(pos >> 16);
    if (whole != previous) {
      minor += step;
      previous = whole;
    }
  };

  // First pixel: covered by the part of the start pixel the run actually crosses.
  const uint32_t cover = uint32_t(CeilFix(majorStart) - majorStart);
  uint32_t frac = uint32_t(pos) & 0xFFFF;
  // Two bits are dropped from each factor so that the product fits 32 bits; the weights then stay
  // at or below 127. With frac 0.25 and cover 0.5 they are 48 and 16.
  pair(major, minor, (((65536 - frac) >> 2) * (cover >> 2)) >> 21, ((frac >> 2) * (cover >> 2)) >> 21);
  ++major;
  Advance(pos, slope);

  for (int32_t remaining = middle; remaining >= 1; --remaining) {
    follow();
    // The two weights always add up to 127, which keeps the strength even along the run.
    const uint32_t f8 = (uint32_t(pos) & 0xFFFF) >> 8;
    // remaining counts down to 1, so the dashes are anchored at the far end: with dashMask 4,
    // counts 7 to 4 are skipped and 3 to 1 drawn. Position still advances through the gaps.
    if ((dashMask & uint32_t(remaining)) == 0) pair(major, minor, (255 - f8) >> 1, f8 >> 1);
    ++major;
    Advance(pos, slope);
  }

  // The last Advance may have crossed into the next row or column, so minor has to catch up before
  // the closing pair.
  follow();
  const uint32_t endCover = uint32_t(majorEnd) & 0xFFFF;
  frac = uint32_t(pos) & 0xFFFF;
  pair(major, minor, ((endCover >> 2) * ((65536 - frac) >> 2)) >> 21, ((endCover >> 2) * (frac >> 2)) >> 21);
}

void CLinePen::DrawClippedLineAA(const int32_t segment[4]) {
  float x0 = float(segment[0]), y0 = float(segment[1]), x1 = float(segment[2]), y1 = float(segment[3]);
  // Clipping comes first because DrawSegment drops a segment that reaches outside the image
  // instead of shortening it.
  if (ClipLine(&x0, &y0, &x1, &y1)) DrawLineAA(x0, y0, x1, y1);
}
