// The curve area's view: mapping, zoom boxes, zoom back and pan.
#include "timeroom/CCurveView.h"

#include <cmath>
#include <cstdlib>

// Pixel rows grow downwards, so y is flipped and centreY counts from the top. At the start view x
// = 0 in a picture 100 wide lands at (-0.5 * 0.98 + 0.5) * 100 = 1.
CEaseVec CCurveView::ToPixel(double x, double y, int32_t w, int32_t h) const {
  return {float(((x - centreX) * zoom + 0.5) * w), float(((1.0 - y - centreY) * zoom + 0.5) * h)};
}

CEaseVec CCurveView::FromPixel(double px, double py, int32_t w, int32_t h) const {
  // A picture without width gives the centre instead of a division by zero.
  const double x = (w > 0 ? px / w - 0.5 : 0.0) / zoom + centreX;
  const double y = 1.0 - ((h > 0 ? py / h - 0.5 : 0.0) / zoom + centreY);
  return {float(x), float(y)};
}

void CCurveView::Reset() {
  zoom = kStartZoom;
  centreX = centreY = kStartCentre;
  zoomHistory_.clear();
  centreXHistory_.clear();
  centreYHistory_.clear();
}

// The three histories grow and shrink together, so testing one is enough.
void CCurveView::ZoomBack() {
  if (zoomHistory_.empty()) {
    Reset();
    return;
  }
  zoom = zoomHistory_.back();
  centreX = centreXHistory_.back();
  centreY = centreYHistory_.back();
  zoomHistory_.pop_back();
  centreXHistory_.pop_back();
  centreYHistory_.pop_back();
}

bool CCurveView::ZoomToBox(QPoint press, const QRect& box, int32_t w, int32_t h) {
  const int32_t boxWidth = std::abs(box.right - box.left);
  const int32_t boxHeight = std::abs(box.bottom - box.top);
  if (boxWidth <= kMinZoomBox || boxHeight <= kMinZoomBox || w <= 0 || h <= 0) return false;
  centreXHistory_.push_back(centreX);
  centreYHistory_.push_back(centreY);
  zoomHistory_.push_back(zoom);
  // Both centres are worked out with the old zoom, which must stay until the box's edges are
  // mapped. A box 50 wide in a picture of 200 takes zoom 0.98 to 3.92.
  centreX = float((double(press.x) / w - 0.5) / zoom + centreX);
  centreY = float((double(press.y) / h - 0.5) / zoom + centreY);
  const double left = FromPixel(box.left, 0, w, h).x;
  const double right = FromPixel(box.right, 0, w, h).x;
  zoom = float(1.0 / std::fabs(right - left));
  return true;
}

void CCurveView::Pan(int32_t dx, int32_t dy) {
  // Subtracting makes the picture follow the pointer, in smaller steps the closer the view.
  centreX -= dx * kPanPerPixel / zoom;
  centreY -= dy * kPanPerPixel / zoom;
}

QRect CCurveView::ZoomBoxAround(QPoint press, int32_t pointerX, int32_t w, int32_t h) {
  const int32_t width = std::abs(pointerX - press.x);
  const int32_t halfHeight = w > 0 ? int32_t(double(width) * h / w) / 2 : 0;
  return {press.x - width / 2, press.y - halfHeight, press.x + width / 2, press.y + halfHeight};
}
