// The per-pixel operations of pictures that the texture and terrain editors build on: resampling
// into an area, channel copies, negation, grey and the mix of two pictures.
#include <algorithm>
#include <cmath>

#include "quorl/CImage.h"
#include "quorl/QuorlTypes.h"

namespace {

// Calls f(own pixel, source word) for every pixel of the active area that `src` covers when it
// is placed at the drawing origin.
template <typename F>
void ForSourcePixels(CImage& image, const CImage& src, F f) {
  const QPoint o = image.Origin();
  // The source's bounds moved into this picture's coordinates. After the clip, x + o.x and y + o.y
  // lie inside the source, which the unchecked row pointers below depend on.
  const QRect d = QIntersect(QOffset(src.Bounds(), -o.x, -o.y), image.ActiveArea());
  for (int32_t y = d.top; y < d.bottom; ++y) {
    uint32_t* row = image.Pixels() + size_t(y) * size_t(image.Width());
    const uint32_t* from = src.Pixels() + size_t(y + o.y) * size_t(src.Width());
    for (int32_t x = d.left; x < d.right; ++x) f(row[x], from[x + o.x]);
  }
}

// Calls f(own pixel) across the active area. That area is kept clipped to the picture when it is
// set, so the rows are walked without bounds checks.
template <typename F>
void ForActivePixels(CImage& image, F f) {
  const QRect d = image.ActiveArea();
  for (int32_t y = d.top; y < d.bottom; ++y) {
    uint32_t* row = image.Pixels() + size_t(y) * size_t(image.Width());
    for (int32_t x = d.left; x < d.right; ++x) f(row[x]);
  }
}

// The source pixel at a place in the source's pixel grid (centres at +0.5), bilinear.
uint32_t Interpolated(const CImage& src, double sx, double sy) {
  // Places may lie outside the grid, as the first and last do when enlarging. Clamping repeats the
  // edge pixels and makes the integer conversion below a floor.
  sx = std::clamp(sx, 0.0, double(src.Width() - 1));
  sy = std::clamp(sy, 0.0, double(src.Height() - 1));
  const int32_t x0 = int32_t(sx), y0 = int32_t(sy);
  // In the last column or row the neighbour is the pixel itself, so no read goes past the edge.
  const int32_t x1 = std::min(x0 + 1, src.Width() - 1), y1 = std::min(y0 + 1, src.Height() - 1);
  const double tx = sx - x0, ty = sy - y0;
  const uint32_t p00 = src.Pixel(x0, y0), p10 = src.Pixel(x1, y0);
  const uint32_t p01 = src.Pixel(x0, y1), p11 = src.Pixel(x1, y1);
  uint32_t word = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double a = (p00 >> shift) & 255, b = (p10 >> shift) & 255;
    const double c = (p01 >> shift) & 255, d = (p11 >> shift) & 255;
    // With a = 100, b = 200 and tx = 0.25, top is 125; if bottom is 225 and ty is 0.5, the channel
    // becomes 175.
    const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    word |= uint32_t(std::lround(top + (bottom - top) * ty)) << shift;
  }
  return word;
}

}  // namespace

int32_t CImage::Resample(const CImage& src, int32_t filter) {
  if (!src.IsValid()) return kResultOutOfMemory;
  if (filter != 0 && filter != 1) return kResultOutOfRange;
  const QRect area = ActiveArea();
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  // Also catches a picture that was never created, and keeps the divisions below from dividing by
  // zero.
  if (w <= 0 || h <= 0) return kResultOutOfRange;
  // The source may be this very picture: read from a copy.
  const CImage copy = &src == this ? src : CImage();
  // Bound by reference, so the pixels are duplicated only when the picture resamples itself.
  const CImage& from = &src == this ? copy : src;
  const double fx = double(from.Width()) / w, fy = double(from.Height()) / h;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = Pixels() + size_t(area.top + y) * size_t(width_) + size_t(area.left);
    for (int32_t x = 0; x < w; ++x) {
      if (filter == 0) {
        // Shrinking 4 columns to 2 picks source columns 1 and 3; widening 2 to 4 picks 0, 0, 1, 1.
        // The minimum guards the last column against rounding up to the width.
        const int32_t sx = std::min(int32_t((x + 0.5) * fx), from.Width() - 1);
        const int32_t sy = std::min(int32_t((y + 0.5) * fy), from.Height() - 1);
        row[x] = from.Pixel(sx, sy);
      } else {
        // The half-pixel shifts line up pixel centres; without them the result would drift towards
        // one corner.
        row[x] = Interpolated(from, (x + 0.5) * fx - 0.5, (y + 0.5) * fy - 0.5);
      }
    }
  }
  return kResultOK;
}

int32_t CImage::CopyIVsRGB(const CImage& src) {
  if (!src.IsValid()) return kResultOutOfMemory;
  ForSourcePixels(*this, src,
                  [](uint32_t& own, uint32_t s) { own = (own & 0xFF000000u) | (s & 0x00FFFFFFu); });
  return kResultOK;
}

int32_t CImage::CopyIVsA(const CImage& src) {
  if (!src.IsValid()) return kResultOutOfMemory;
  ForSourcePixels(*this, src,
                  [](uint32_t& own, uint32_t s) { own = (own & 0x00FFFFFFu) | (s & 0xFF000000u); });
  return kResultOK;
}

void CImage::SetIVsRGB(uint32_t color) {
  // The top byte of `color` is masked off, so an alpha passed in it has no effect.
  ForActivePixels(*this, [color](uint32_t& own) { own = (own & 0xFF000000u) | (color & 0x00FFFFFFu); });
}

void CImage::NegateIVsRGB() {
  // Flipping all eight bits equals 255 minus the byte (48 becomes 207), so a second call over the
  // same area restores the colours.
  ForActivePixels(*this, [](uint32_t& own) { own ^= 0x00FFFFFFu; });
}

void CImage::NegateIVsA() {
  ForActivePixels(*this, [](uint32_t& own) { own ^= 0xFF000000u; });
}

void CImage::DesaturateIVs() {
  // Pure red 255 becomes 76 in all three channels.
  ForActivePixels(*this, [](uint32_t& own) { own = CImVector(own).Gray().v; });
}

int32_t CImage::BlendIVs(int32_t amount, const CImage& a, const CImage& b) {
  if (!a.IsValid() || !b.IsValid()) return kResultOutOfMemory;
  // The clamp keeps wb from wrapping below zero. The weights add up to 256, so a channel sum is at
  // most 255 * 256 and the quotient fits a byte.
  const uint32_t wa = uint32_t(std::clamp(amount, 0, 256)), wb = 256 - wa;
  // The drawing origin plays no part here: both sources are read at the coordinates being written.
  const QRect d = QIntersect(QIntersect(a.Bounds(), b.Bounds()), ActiveArea());
  for (int32_t y = d.top; y < d.bottom; ++y) {
    uint32_t* row = Pixels() + size_t(y) * size_t(width_);
    for (int32_t x = d.left; x < d.right; ++x) {
      // Both words are read before the pixel is written, so either source may be this picture
      // itself.
      const uint32_t pa = a.Pixel(x, y), pb = b.Pixel(x, y);
      uint32_t word = 0;
      for (int shift = 0; shift < 32; shift += 8)
        word |= ((((pa >> shift) & 255) * wa + ((pb >> shift) & 255) * wb) / 256) << shift;
      row[x] = word;
    }
  }
  return kResultOK;
}
