/*
 * Draws shapes, lines and picture copies into a canvas's backing picture or a plain image. Shapes
 * and lines end in Plot, which applies the clip and the raster operation pixel by pixel, while the
 * copying methods clip a whole rectangle first and ignore pen, brush and raster operation. After
 * drawing, Touched reports the area to the canvas; with a plain image there is nobody to tell.
 * Pen, brush, clip and current position stay set from call to call.
 */
#include "quorl/CDeviceContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "quorl/CCanvas.h"
#include "quorl/QuorlTypes.h"

CDeviceContext::CDeviceContext(CCanvas* canvas) : canvas_(canvas), image_(&canvas->Destination()) {}
CDeviceContext::CDeviceContext(CImage* image) : image_(image) {}

// The canvas is asked at each call, so a destination that changes between two drawings is
// followed.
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
  // XOR flips colour bits only: the mask keeps the pixel's alpha, and plotting the same colour
  // twice brings the old pixel back.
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
  // The sides skip the top and bottom rows, which are filled already, so under XOR they do not
  // flip the corners back.
  FillRect({rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}, brush);
  FillRect({rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}, brush);
}

void CDeviceContext::Rectangle(const QRect& rect) {
  // The fill stays one pixel inside the outline, so under XOR the two do not mix; with the null
  // pen that border is left untouched.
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
  // Centre and radii are measured between pixel centres. A 5 by 5 rectangle at 0 has centre 2 and
  // radius 2: row 0 covers only x = 2, row 2 covers 0 to 4. A height of 1 makes ry zero, hence the
  // test before dividing.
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

void CDeviceContext::PlotNib(int32_t x, int32_t y) {
  if (penWidth_ <= 1) return Plot(x, y, pen_);
  // A disc of the pen's width centred on the point.
  const int32_t lo = -(penWidth_ - 1) / 2, hi = penWidth_ / 2;
  // Width 4 runs dx and dy from -1 to 2 around the centre 0.5. The corners lie at a squared
  // distance of 4.5, beyond 4, so 12 of the 16 pixels are plotted.
  const double r = penWidth_ / 2.0;
  for (int32_t dy = lo; dy <= hi; ++dy)
    for (int32_t dx = lo; dx <= hi; ++dx) {
      const double cx = dx - (hi + lo) / 2.0, cy = dy - (hi + lo) / 2.0;
      if (cx * cx + cy * cy <= r * r) Plot(x + dx, y + dy, pen_);
    }
}

void CDeviceContext::RoundRect(const QRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
  if (QIsEmpty(rect)) return;
  const double rx = std::clamp(ellipseWidth, 0, rect.Width()) / 2.0;
  const double ry = std::clamp(ellipseHeight, 0, rect.Height()) / 2.0;
  // How far row y's span starts inside the rectangle, from the corner ellipses.
  auto inset = [&](int32_t y) -> int32_t {
    if (ry <= 0 || rx <= 0) return 0;
    // The row is measured at its middle. With an 8 by 8 corner ellipse, the first three rows start
    // 2, 1 and 0 pixels in.
    const double yc = y + 0.5;
    double t = 0;
    if (yc < rect.top + ry) t = (rect.top + ry - yc) / ry;
    if (yc > rect.bottom - ry) t = (yc - (rect.bottom - ry)) / ry;
    return int32_t(std::lround(rx - rx * std::sqrt(std::max(0.0, 1 - t * t))));
  };
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    const int32_t in = inset(y);
    const int32_t x0 = rect.left + in, x1 = rect.right - 1 - in;
    // Edge pixels reach the neighbouring rows' span ends, so the outline has no gaps.
    const int32_t near = std::max(y > rect.top ? inset(y - 1) : in, y + 1 < rect.bottom ? inset(y + 1) : in);
    const bool rowEdge = y == rect.top || y == rect.bottom - 1;
    for (int32_t x = x0; x <= x1; ++x) {
      const bool edge =
          rowEdge || x <= std::max(x0, rect.left + near - 1) || x >= std::min(x1, rect.right - near);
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
  // The reported area grows by at least the nib's reach: width 5 plots up to 2 pixels away and
  // grow is 3.
  const int32_t grow = penWidth_ > 1 ? penWidth_ / 2 + 1 : 0;
  QRect touched{std::min(x0, x) - grow, std::min(y0, y) - grow, std::max(x0, x) + 1 + grow,
                std::max(y0, y) + 1 + grow};
  while (!(x0 == x && y0 == y)) {
    if (penStyle_ == kSolidPen)
      PlotNib(x0, y0);
    else if (penStyle_ == kDotPen && (dotPhase_ & 1) == 0)
      Plot(x0, y0, pen_);
    // The phase is not reset between lines, so the dots run on evenly around a joined outline.
    ++dotPhase_;
    const int32_t e2 = 2 * err;
    // From (0, 0) to (3, 1) err starts at 2 and the points plotted are (0, 0), (1, 0) and (2, 1).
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
  // The source moves with the clipped destination: a copy to x = 10 that is clipped at 15 starts 5
  // pixels into srcRect.
  im.Blit(src, QOffset(d, srcRect.left - dest.x, srcRect.top - dest.y), d.left, d.top);
  Touched(d);
}

void CDeviceContext::StretchDIB(const CImage& src, const QRect& srcRect, const QRect& dest) {
  if (QIsEmpty(srcRect) || QIsEmpty(dest) || !src.IsValid()) return;
  CImage& im = Image();
  const QRect d = QIntersect(dest, ClipRect());
  for (int32_t y = d.top; y < d.bottom; ++y) {
    // Samples are counted from the unclipped dest, so a clip does not shift the picture. Two
    // source columns over five give 0, 0, 0, 1, 1. The 64-bit product keeps large sizes from
    // overflowing.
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
  // Cleared first, so an image used before keeps no old pixels where the copy writes nothing.
  out.SetIVs(0);
  out.Blit(Image(), rect, 0, 0);
  return kResultOK;
}
