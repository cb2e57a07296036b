#pragma once
// A 32-bit picture (CImVector words, rows top to bottom) with an active area and a drawing origin.
// Pictures back every canvas of the console, every element picture and the render targets.
#include <cstdint>
#include <vector>

#include "quorl/CImVector.h"
#include "quorl/QGeometry.h"

class CDeviceContext;

class CImage {
 public:
  CImage() = default;
  CImage(int32_t width, int32_t height) { Create(width, height); }

  // 0, 16 for a negative size, 9 when the pixels cannot be had. Pixels start at 0.
  int32_t Create(int32_t width, int32_t height);
  // Keeps the overlapping pixels when `keep`; new pixels are 0.
  int32_t Resize(int32_t width, int32_t height, bool keep = true);

  bool IsValid() const { return width_ > 0 && height_ > 0; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  QRect Bounds() const { return {0, 0, width_, height_}; }
  uint32_t* Pixels() { return pixels_.data(); }
  const uint32_t* Pixels() const { return pixels_.data(); }
  int32_t RowBytes() const { return width_ * 4; }

  // 0 outside the picture.
  uint32_t Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, uint32_t value);

  // The part of the picture that fills change (whole picture by default); clipped to the picture.
  QRect ActiveArea() const { return active_; }
  void SetActiveArea(const QRect& r) { active_ = QIntersect(r, Bounds()); }

  // Drawing origin: a source pixel (x, y) blended or blitted lands at (x - origin.x, y - origin.y).
  QPoint Origin() const { return origin_; }
  void SetOrigin(QPoint p) { origin_ = p; }

  // Every pixel of the active area (and of `rect` when given) set to `value`.
  void SetIVs(uint32_t value, const QRect* rect = nullptr);
  // Only the alpha byte (pixel state) of every pixel.
  void SetIVsA(uint8_t alpha);
  // Copies `srcRect` of `src` to (dx, dy), clipped on both sides.
  void Blit(const CImage& src, const QRect& srcRect, int32_t dx, int32_t dy);
  // Copies the whole picture onto a drawing destination at `at` (its clip applies).
  void Blit(CDeviceContext& dest, QPoint at) const;
  // Blends `src` over this picture at the drawing origin by the source's alpha scaled by
  // level/256; own alpha stays.
  int32_t BlendIVs(const CImage& src, int32_t level = 256);
  // Moves red, green and blue of every overlapping pixel towards `src` by level/256 (alpha of
  // neither picture used).
  int32_t BlendIVsRGB(const CImage& src, int32_t level);
  // Takes size and pixels of `src`: 0, or 9 when `src` is not valid.
  int32_t CopyIVs(const CImage& src);
  // Resamples the picture to a new size (bilinear, alpha included): 0, 16 or 9.
  int32_t Resample(int32_t width, int32_t height);
  // Fills the active area with the whole of `src` scaled to it, alpha included: filter 0 takes
  // the nearest pixel, 1 interpolates (bilinear). 0, 9 when `src` is not valid, 16 for another
  // filter or an empty active area.
  int32_t Resample(const CImage& src, int32_t filter);

  // The per-pixel operations below work on the active area. Those with a source take the pixel
  // that lands there at the drawing origin (as BlendIVs); pixels the source does not cover stay.
  // Each answers 0, or 9 when the source is not valid.
  // Red, green and blue from `src`; own alpha stays.
  int32_t CopyIVsRGB(const CImage& src);
  // Alpha from `src`; own colour stays.
  int32_t CopyIVsA(const CImage& src);
  // Red, green and blue of every pixel set to those of `color`; alpha stays.
  void SetIVsRGB(uint32_t color);
  // Red, green and blue become 255 minus themselves; alpha stays.
  void NegateIVsRGB();
  // Alpha becomes 255 minus itself; colour stays.
  void NegateIVsA();
  // Every colour becomes its grey (CImVector::Gray); alpha stays.
  void DesaturateIVs();
  // Every byte (alpha included) becomes (A x amount + B x (256 - amount)) / 256, truncated, with
  // A from `a` and B from `b` at the same place; amount is clamped to 0..256. Only pixels that
  // both sources hold change. 0, or 9 when either source is not valid.
  int32_t BlendIVs(int32_t amount, const CImage& a, const CImage& b);

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
  QRect active_{};
  QPoint origin_{};
};
