#pragma once
// Row access to the 32-bit pixels of a picture: base, row stride, width, height, last column and
// row. It never owns the pixels; it stays valid while the picture keeps its size.
#include "quorl/CImage.h"
#include "quorl/CNavigator.h"

class CImNavigator : public CNavigator {
 public:
  CImNavigator() = default;
  // The whole picture, or `rect` of it (clipped).
  explicit CImNavigator(CImage& image, const QRect* rect = nullptr);

  int32_t LastColumn() const { return width_ - 1; }
  int32_t LastRow() const { return height_ - 1; }
  int32_t PixelCount() const { return width_ * height_; }
  uint32_t* PixelRow(int32_t y) const { return RowAs<uint32_t>(y); }
  // Null outside the view.
  uint32_t* PixelAt(int32_t x, int32_t y) const;
};
