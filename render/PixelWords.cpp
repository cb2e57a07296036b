/*
 * Compares, blends and overwrites packed pixel words for the render passes. The colour work takes
 * a word apart one channel at a time, so nothing carries from one channel into the next, and the
 * state byte is compared or copied separately. The rectangle functions cut to the picture first,
 * so a block may hang over its edges.
 */
#include "render/PixelWords.h"

#include <cstdlib>

#include "quorl/CImage.h"

namespace {

int32_t Channel(uint32_t word, int shift) { return int32_t((word >> shift) & 0xFF); }

bool Differs(uint32_t a, uint32_t b, int32_t threshold) {
  // Shifts 0, 8 and 16 visit blue, green and red and leave the state byte out. A difference equal
  // to the threshold still counts as alike.
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > threshold) return true;
  return false;
}

QRect CutToPicture(const CImage& picture, const QRect& r) {
  return QIntersect(r, QRect{0, 0, picture.Width(), picture.Height()});
}

}  // namespace

uint8_t ColorsDiffer(uint32_t a, uint32_t b, uint32_t c, uint32_t d, int32_t threshold) {
  // c against d and b against c are left out on purpose: the callers' neighbour layouts need only these.
  if (Differs(a, b, threshold) || Differs(a, c, threshold) || Differs(a, d, threshold) ||
      Differs(b, d, threshold))
    return 1;
  // Reached only when the compared colours are alike.
  const uint32_t s = PixelWords::State(a);
  return s != PixelWords::State(b) || s != PixelWords::State(c) || s != PixelWords::State(d) ? 1 : 0;
}

void LerpColor(uint32_t a, uint32_t b, uint32_t& out, int32_t t) {
  if (t <= 0) {
    out = a;
    return;
  }
  if (t >= 255) {
    out = b;
    return;
  }
  uint32_t word = a & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t ca = Channel(a, shift), cb = Channel(b, shift);
    // Floor division, also for a falling channel.
    const int32_t step = (cb - ca) * t;
    // Plain division would round a falling channel towards zero. From 10 to 7 at t = 128 the step
    // is -384, moved is -(639 / 256) = -2 and the result is 8, not 9.
    const int32_t moved = step >= 0 ? step / 256 : -((-step + 255) / 256);
    word |= uint32_t(ca + moved) << shift;
  }
  out = word;
}

void FillPictureRect(CImage& picture, const QRect& r, uint32_t word, bool invert) {
  const QRect cut = CutToPicture(picture, r);
  if (QIsEmpty(cut)) return;
  const uint32_t value = invert ? ~word : word;
  uint32_t* base = picture.Pixels();
  for (int32_t y = cut.top; y < cut.bottom; ++y) {
    uint32_t* row = base + size_t(y) * size_t(picture.Width());
    for (int32_t x = cut.left; x < cut.right; ++x) row[x] = value;
  }
}

void InvertPictureRect(CImage& picture, const QRect& r) {
  const QRect cut = CutToPicture(picture, r);
  if (QIsEmpty(cut)) return;
  uint32_t* base = picture.Pixels();
  for (int32_t y = cut.top; y < cut.bottom; ++y) {
    uint32_t* row = base + size_t(y) * size_t(picture.Width());
    for (int32_t x = cut.left; x < cut.right; ++x) row[x] = ~row[x];
  }
}
