#include "quorl/CDeviceContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "quorl/CCanvas.h"
#include "quorl/QuorlTypes.h"

CDeviceContext::CDeviceContext(CCanvas* canvas) : canvas_(canvas), image_(&canvas->Destination()) {}
CDeviceContext::CDeviceContext(CImage* image) : image_(image) {}

CImage& CDeviceContext::Image() { return canvas_ ? canvas_->Destination() : *image_; }

CDeviceContext::Brush CDeviceContext::SelectBrush(Brush brush) {
  Brush old = brush_;
  brush_ = brush;
  return old;
}

void CDeviceContext::SetClipRect(const QRect* rect) {
  clipped_ = rect != nullptr;
  if (rect) clip_ = *rect;
}

QRect CDeviceContext::ClipRect() const {
  const CImage& im = canvas_ ? canvas_->Destination() : *image_;
  return clipped_ ? QIntersect(clip_, im.Bounds()) : im.Bounds();
}

void CDeviceContext::Touched(const QRect& rect) {
  if (canvas_) canvas_->Drawn(rect);
}

void CDeviceContext::Plot(int32_t x, int32_t y, uint32_t color) {
  if (!QContains(ClipRect(), {x, y})) return;
  CImage& im = Image();
  if (rop_ == kXor)
    im.SetPixel(x, y, im.Pixel(x, y) ^ (color & 0x00FFFFFFu));
  else
    im.SetPixel(x, y, color | 0xFF000000u);
}

void CDeviceContext::SetPixel(int32_t x, int32_t y, uint32_t color) {
  Plot(x, y, color);
  Touched({x, y, x + 1, y + 1});
}

void CDeviceContext::FillRect(const QRect& rect, Brush brush) {
  if (brush.hollow) return;
  const QRect r = QIntersect(rect, ClipRect());
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) Plot(x, y, brush.color);
  Touched(r);
}

void CDeviceContext::FrameRect(const QRect& rect, Brush brush) {
  if (brush.hollow || QIsEmpty(rect)) return;
  FillRect({rect.left, rect.top, rect.right, rect.top + 1}, brush);
  FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, brush);
  FillRect({rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, brush);
  FillRect({rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, brush);
}

void CDeviceContext::Rectangle(const QRect& rect) {
  FillRect({rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, brush_);
  if (penStyle_ == kNullPen) return;
  MoveTo(rect.left, rect.top);
  LineTo(rect.right - 1, rect.top);
  LineTo(rect.right - 1, rect.bottom - 1);
  LineTo(rect.left, rect.bottom - 1);
  LineTo(rect.left, rect.top);
}

void CDeviceContext::Ellipse(const QRect& rect) {
  if (QIsEmpty(rect)) return;
  const double cx = (rect.left + rect.right - 1) / 2.0, cy = (rect.top + rect.bottom - 1) / 2.0;
  const double rx = (rect.Width() - 1) / 2.0, ry = (rect.Height() - 1) / 2.0;
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    const double dy = ry > 0 ? (y - cy) / ry : 0;
    const double half = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
    const int32_t x0 = int32_t(std::lround(cx - half)), x1 = int32_t(std::lround(cx + half));
    for (int32_t x = x0; x <= x1; ++x) {
      const bool edge = x == x0 || x == x1 || y == rect.top || y == rect.bottom - 1;
      if (edge && penStyle_ != kNullPen)
        Plot(x, y, pen_);
      else if (!brush_.hollow)
        Plot(x, y, brush_.color);
    }
  }
  Touched(rect);
}

void CDeviceContext::LineTo(int32_t x, int32_t y) {
  // Bresenham; the last point is not drawn, so joined lines never XOR a corner twice.
  int32_t x0 = at_.x, y0 = at_.y;
  const int32_t dx = std::abs(x - x0), dy = -std::abs(y - y0);
  const int32_t sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  int32_t err = dx + dy;
  QRect touched{std::min(x0, x), std::min(y0, y), std::max(x0, x) + 1, std::max(y0, y) + 1};
  while (!(x0 == x && y0 == y)) {
    if (penStyle_ == kSolidPen || (penStyle_ == kDotPen && (dotPhase_ & 1) == 0)) Plot(x0, y0, pen_);
    ++dotPhase_;
    const int32_t e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
  at_ = {x, y};
  Touched(touched);
}

void CDeviceContext::Blit(const CImage& src, const QRect& srcRect, QPoint dest) {
  CImage& im = Image();
  const QRect clip = ClipRect();
  const QRect d = QIntersect({dest.x, dest.y, dest.x + srcRect.Width(), dest.y + srcRect.Height()}, clip);
  if (QIsEmpty(d)) return;
  im.Blit(src, QOffset(d, srcRect.left - dest.x, srcRect.top - dest.y), d.left, d.top);
  Touched(d);
}

void CDeviceContext::StretchDIB(const CImage& src, const QRect& srcRect, const QRect& dest) {
  if (QIsEmpty(srcRect) || QIsEmpty(dest) || !src.IsValid()) return;
  CImage& im = Image();
  const QRect d = QIntersect(dest, ClipRect());
  for (int32_t y = d.top; y < d.bottom; ++y) {
    const int32_t sy = srcRect.top + int32_t(int64_t(y - dest.top) * srcRect.Height() / dest.Height());
    for (int32_t x = d.left; x < d.right; ++x) {
      const int32_t sx = srcRect.left + int32_t(int64_t(x - dest.left) * srcRect.Width() / dest.Width());
      im.SetPixel(x, y, src.Pixel(sx, sy));
    }
  }
  Touched(d);
}

int32_t CDeviceContext::CopyToImage(const QRect& rect, CImage& out) {
  if (QIsEmpty(rect)) return kResultOutOfRange;
  if (out.Width() != rect.Width() || out.Height() != rect.Height())
    if (int32_t err = out.Create(rect.Width(), rect.Height())) return err;
  out.SetIVs(0);
  out.Blit(Image(), rect, 0, 0);
  return kResultOK;
}
