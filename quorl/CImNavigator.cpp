/*
 * Sets up a row view of a picture or of the part of a rectangle that lies inside it; an invalid
 * picture or an empty overlap assigns nothing.
 */
#include "quorl/CImNavigator.h"

CImNavigator::CImNavigator(CImage& image, const QRect* rect) {
  if (!image.IsValid()) return;
  QRect r = rect ? QIntersect(*rect, image.Bounds()) : image.Bounds();
  if (QIsEmpty(r)) return;
  base_ = reinterpret_cast<uint8_t*>(image.Pixels() + size_t(r.top) * image.Width() + r.left);
  width_ = r.Width();
  height_ = r.Height();
  // The stride is the whole picture's even for a narrower view, so the next row starts in the same
  // column.
  rowBytes_ = image.RowBytes();
  sampleBytes_ = 4;
}

uint32_t* CImNavigator::PixelAt(int32_t x, int32_t y) const {
  if (x < 0 || x >= width_) return nullptr;
  uint32_t* row = PixelRow(y);
  return row ? row + x : nullptr;
}
