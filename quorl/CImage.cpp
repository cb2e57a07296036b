/*
 * Keeps the pixels row by row in one vector, pixel (x, y) at y * width + x, so the vector and both
 * sizes have to change together. Create provides the storage that Resize, CopyIVs and Resample
 * need. SetIVs respects the active area, while Blit and the blends here clip to the whole picture;
 * the blends also shift the source by the drawing origin.
 */
#include "quorl/CImage.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "quorl/CDeviceContext.h"
#include "quorl/QuorlTypes.h"

namespace {
// Larger pictures than this are refused rather than attempted (a damaged size field must not
// become a huge allocation).
constexpr int64_t kMaxPixels = int64_t(1) << 28;
}  // namespace

int32_t CImage::Create(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return kResultOutOfRange;
  // Multiplied in 64 bits because two large sides would overflow 32. 16384 x 16384 is exactly the
  // limit and passes; one more column is refused.
  if (int64_t(width) * height > kMaxPixels) return kResultOutOfMemory;
  try {
    // Built aside and swapped in, so a failed allocation leaves the old picture as it was.
    std::vector<uint32_t> fresh(size_t(width) * size_t(height), 0u);
    pixels_.swap(fresh);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  width_ = width;
  height_ = height;
  // A successful Create resets the active area and origin, so set them after it, not before.
  active_ = Bounds();
  origin_ = {};
  return kResultOK;
}

int32_t CImage::Resize(int32_t width, int32_t height, bool keep) {
  if (!keep) return Create(width, height);
  CImage old;
  // The old pixels move out without being copied. Create changes the sizes only on success, so
  // swapping the pixels back is enough to restore the picture after an error.
  old.pixels_.swap(pixels_);
  old.width_ = width_;
  old.height_ = height_;
  int32_t err = Create(width, height);
  if (err) {
    pixels_.swap(old.pixels_);
    return err;
  }
  Blit(old, old.Bounds(), 0, 0);
  return kResultOK;
}

uint32_t CImage::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[size_t(y) * width_ + x];
}

void CImage::SetPixel(int32_t x, int32_t y, uint32_t value) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[size_t(y) * width_ + x] = value;
}

void CImage::SetIVs(uint32_t value, const QRect* rect) {
  QRect r = rect ? QIntersect(*rect, active_) : active_;
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::fill_n(&pixels_[size_t(y) * width_ + r.left], r.Width(), value);
}

void CImage::SetIVsA(uint8_t alpha) {
  for (uint32_t& p : pixels_) p = (p & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
}

void CImage::Blit(const CImage& src, const QRect& srcRect, int32_t dx, int32_t dy) {
  if (&src == this) {
    // A copy within one picture goes through a copy of it, so overlapping areas stay right.
    const CImage copy = src;
    // The copy has a different address, so this call takes the path below and does not copy again.
    Blit(copy, srcRect, dx, dy);
    return;
  }
  QRect s = QIntersect(srcRect, src.Bounds());
  if (QIsEmpty(s)) return;
  // Shift the source rectangle to its destination, clip there, and map back.
  dx += s.left - srcRect.left;
  // Clipping the source's left or top moves the destination by the same amount, so the remaining
  // pixels land where they would have without clipping.
  dy += s.top - srcRect.top;
  QRect d = QIntersect(QRect{dx, dy, dx + s.Width(), dy + s.Height()}, Bounds());
  if (QIsEmpty(d)) return;
  // Ten source columns sent to dx = -3 cover -3..6; clipping leaves 0..6 and sx becomes 3,
  // skipping the three columns that fall outside.
  const int32_t sx = s.left + (d.left - dx), sy = s.top + (d.top - dy);
  for (int32_t row = 0; row < d.Height(); ++row)
    std::copy_n(&src.pixels_[size_t(sy + row) * src.width_ + sx], d.Width(),
                &pixels_[size_t(d.top + row) * width_ + d.left]);
}

void CImage::Blit(CDeviceContext& dest, QPoint at) const { dest.Blit(*this, Bounds(), at); }

int32_t CImage::BlendIVs(const CImage& src, int32_t level) {
  if (!src.IsValid() || !IsValid()) return kResultNotHandled;
  level = std::clamp(level, 0, 256);
  // With origin x 10, a source 50 wide covers columns -10..39 here, so column 0 blends with source
  // column 10.
  QRect d = QIntersect(QOffset(src.Bounds(), -origin_.x, -origin_.y), Bounds());
  for (int32_t y = d.top; y < d.bottom; ++y) {
    for (int32_t x = d.left; x < d.right; ++x) {
      CImVector s(src.Pixel(x + origin_.x, y + origin_.y));
      CImVector& o = reinterpret_cast<CImVector&>(pixels_[size_t(y) * width_ + x]);
      // Dividing by 255 lets alpha 255 at level 256 reach 256, a full replacement; dividing by 256
      // would stop at 255.
      int32_t w = s.Alpha() * level / 255;  // 0..256
      o.BlendRGB_(w, s);
    }
  }
  return kResultOK;
}

int32_t CImage::BlendIVsRGB(const CImage& src, int32_t level) {
  if (!src.IsValid() || !IsValid()) return kResultNotHandled;
  level = std::clamp(level, 0, 256);
  QRect d = QIntersect(QOffset(src.Bounds(), -origin_.x, -origin_.y), Bounds());
  for (int32_t y = d.top; y < d.bottom; ++y) {
    for (int32_t x = d.left; x < d.right; ++x) {
      CImVector& o = reinterpret_cast<CImVector&>(pixels_[size_t(y) * width_ + x]);
      // The weight is the level alone, so a source pixel with alpha 0 still pulls the colour.
      o.BlendRGB_(level, CImVector(src.Pixel(x + origin_.x, y + origin_.y)));
    }
  }
  return kResultOK;
}

int32_t CImage::CopyIVs(const CImage& src) {
  if (!src.IsValid()) return kResultOutOfMemory;
  if (&src == this) return kResultOK;
  if (width_ != src.width_ || height_ != src.height_) {
    if (int32_t err = Create(src.width_, src.height_)) return err;
  }
  std::copy(src.pixels_.begin(), src.pixels_.end(), pixels_.begin());
  // The source's origin is not taken: the own one stays, or is zero if Create ran for a new size.
  active_ = src.active_;
  return kResultOK;
}

int32_t CImage::Resample(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return kResultOutOfRange;
  // There is nothing to interpolate, so the result is a picture of the wanted size with every
  // pixel 0.
  if (!IsValid()) return Create(width, height);
  CImage out;
  if (int32_t err = out.Create(width, height)) return err;
  // Pixel centres map onto pixel centres; each channel interpolated separately.
  const double fx = double(width_) / width, fy = double(height_) / height;
  for (int32_t y = 0; y < height; ++y) {
    double sy = std::clamp((y + 0.5) * fy - 0.5, 0.0, double(height_ - 1));
    int32_t y0 = int32_t(sy), y1 = std::min(y0 + 1, height_ - 1);
    double ty = sy - y0;
    for (int32_t x = 0; x < width; ++x) {
      // Widening 2 columns to 4 gives fx 0.5 and places -0.25, 0.25, 0.75 and 1.25; the clamp
      // turns the ends into 0 and 1, so edge pixels repeat.
      double sx = std::clamp((x + 0.5) * fx - 0.5, 0.0, double(width_ - 1));
      int32_t x0 = int32_t(sx), x1 = std::min(x0 + 1, width_ - 1);
      double tx = sx - x0;
      uint32_t p00 = Pixel(x0, y0), p10 = Pixel(x1, y0), p01 = Pixel(x0, y1), p11 = Pixel(x1, y1);
      uint32_t word = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        double a = (p00 >> shift) & 255, b = (p10 >> shift) & 255;
        double c = (p01 >> shift) & 255, d = (p11 >> shift) & 255;
        double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
        // Each channel is a mix of values in 0..255, so the rounded result fits its byte and
        // cannot spill into the next channel.
        word |= uint32_t(std::lround(top + (bottom - top) * ty)) << shift;
      }
      out.SetPixel(x, y, word);
    }
  }
  // Swapped only once every pixel is computed, since the loop reads the old picture throughout.
  // Unlike Create, this keeps the drawing origin.
  pixels_.swap(out.pixels_);
  width_ = width;
  height_ = height;
  active_ = Bounds();
  return kResultOK;
}
