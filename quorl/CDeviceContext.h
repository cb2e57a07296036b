#pragma once
// The drawing a canvas's code does directly, as on a window's device context: rectangles,
// ellipses, solid, dotted and XOR lines, brushes, a clip rectangle, blits, stretching and
// copying back into a picture. It draws into the canvas's backing picture (or any picture).
#include <cstdint>

#include "quorl/CImage.h"

class CCanvas;

class CDeviceContext {
 public:
  struct Brush {
    uint32_t color = 0xFFFFFFFFu;
    bool hollow = false;
    static Brush Solid(uint32_t color) { return {color, false}; }
    static Brush Hollow() { return {0, true}; }  // the stock null brush
    static Brush White() { return {0xFFFFFFFFu, false}; }
    static Brush Black() { return {0xFF000000u, false}; }
  };
  enum PenStyle : int32_t { kSolidPen = 0, kDotPen = 1, kNullPen = 2 };
  enum RasterOp : int32_t { kCopy = 0, kXor = 1 };

  explicit CDeviceContext(CCanvas* canvas);
  explicit CDeviceContext(CImage* image);

  CImage& Image();
  // Widths of 0 and 1 draw one pixel; wider solid lines are drawn with a round nib.
  void SetPen(uint32_t color, int32_t style = kSolidPen, int32_t width = 1) {
    pen_ = color, penStyle_ = style, penWidth_ = width;
  }
  int32_t PenWidth() const { return penWidth_; }
  void SetRasterOp(int32_t op) { rop_ = op; }
  Brush SelectBrush(Brush brush);
  // Null clears the clip (the whole picture).
  void SetClipRect(const QRect* rect);
  QRect ClipRect() const;

  void FillRect(const QRect& rect, Brush brush);
  void FrameRect(const QRect& rect, Brush brush);
  // Outline with the pen, inside with the selected brush.
  void Rectangle(const QRect& rect);
  void Ellipse(const QRect& rect);
  // A rectangle whose corners are quarters of an `ellipseWidth` by `ellipseHeight` ellipse.
  void RoundRect(const QRect& rect, int32_t ellipseWidth, int32_t ellipseHeight);
  void MoveTo(int32_t x, int32_t y) { at_ = {x, y}; }
  // From the current position to (x, y), the end point left out; it becomes the current one.
  void LineTo(int32_t x, int32_t y);
  void SetPixel(int32_t x, int32_t y, uint32_t color);

  void Blit(const CImage& src, const QRect& srcRect, QPoint dest);
  // Stretches `srcRect` of a device-independent picture onto `dest` (nearest sample).
  void StretchDIB(const CImage& src, const QRect& srcRect, const QRect& dest);
  // Copies `rect` of what was drawn into `out` (resized to it): 0, or 9.
  int32_t CopyToImage(const QRect& rect, CImage& out);

 private:
  void Plot(int32_t x, int32_t y, uint32_t color);
  void PlotNib(int32_t x, int32_t y);
  void Touched(const QRect& rect);

  CCanvas* canvas_ = nullptr;
  CImage* image_ = nullptr;
  uint32_t pen_ = 0xFF000000u;
  int32_t penStyle_ = kSolidPen;
  int32_t penWidth_ = 1;
  int32_t rop_ = kCopy;
  Brush brush_ = Brush::White();
  bool clipped_ = false;
  QRect clip_{};
  QPoint at_{};
  uint32_t dotPhase_ = 0;
};
