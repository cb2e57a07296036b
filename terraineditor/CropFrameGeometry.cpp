/*
 * Works on a frame by its pixel edges, with no state kept between calls. DragCorner checks the
 * pointer on both axes, then squares a copy before writing it back, while MoveFrameTo only shifts.
 * Neither looks at the preview's size; only KeepInside bounds a frame by it.
 */
#include "terraineditor/CropFrameGeometry.h"

namespace cropframe {

namespace {

// Shortens the longer side so that the frame is square; the fixed corner stays where it is.
void Square(QRect& frame, bool fixedLeft, bool fixedTop) {
  // A 100 x 60 frame with its left side fixed ends at left + 60.
  const int32_t width = frame.right - frame.left;
  const int32_t height = frame.bottom - frame.top;
  if (width > height) {
    if (fixedLeft)
      frame.right = frame.left + height;
    else
      frame.left = frame.right - height;
  } else {
    if (fixedTop)
      frame.bottom = frame.top + width;
    else
      frame.top = frame.bottom - width;
  }
}

// One axis pushed inside 0..size.
void KeepAxisInside(int32_t& low, int32_t& high, int32_t size) {
  // A span of -5..45 in a size of 128 becomes 0..50. The length is tested first, so past this
  // check a shift to one end cannot push the other out.
  const int32_t length = high - low;
  if (length >= size) {
    low = 0;
    high = size;
    return;
  }
  if (low < 0) {
    low = 0;
    high = length;
  } else if (high > size) {
    high = size;
    low = size - length;
  }
}

}  // namespace

bool DragCorner(QRect& frame, int32_t part, QPoint p, QPoint& corner) {
  QRect r = frame;
  switch (part) {
    case kBottomRight:
      // Both sides must reach the minimum before squaring, which cuts the longer to the shorter,
      // so the square keeps at least kMinFrameSide too.
      if (p.x < r.left + kMinFrameSide || p.y < r.top + kMinFrameSide) return false;
      r.right = p.x, r.bottom = p.y;
      Square(r, true, true);
      corner = QPoint{r.right, r.bottom};
      break;
    case kTopRight:
      if (p.x < r.left + kMinFrameSide || p.y > r.bottom - kMinFrameSide) return false;
      r.right = p.x, r.top = p.y;
      Square(r, true, false);
      corner = QPoint{r.right, r.top};
      break;
    case kTopLeft:
      if (p.x > r.right - kMinFrameSide || p.y > r.bottom - kMinFrameSide) return false;
      r.left = p.x, r.top = p.y;
      Square(r, false, false);
      corner = QPoint{r.left, r.top};
      break;
    case kBottomLeft:
      if (p.x > r.right - kMinFrameSide || p.y < r.top + kMinFrameSide) return false;
      r.left = p.x, r.bottom = p.y;
      Square(r, false, true);
      corner = QPoint{r.left, r.bottom};
      break;
    default:
      return false;
  }
  frame = r;
  return true;
}

QRect MoveFrameTo(const QRect& frame, QPoint topLeft) {
  return QRect{topLeft.x, topLeft.y, topLeft.x + (frame.right - frame.left),
               topLeft.y + (frame.bottom - frame.top)};
}

QRect KeepInside(const QRect& frame, int32_t size) {
  QRect r = frame;
  KeepAxisInside(r.left, r.right, size);
  KeepAxisInside(r.top, r.bottom, size);
  return r;
}

}  // namespace cropframe
