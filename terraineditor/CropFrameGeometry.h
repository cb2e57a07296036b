#pragma once
// The crop frame's moves over the 2D preview: a corner drag that keeps the frame square and at
// least kMinFrameSide wide, a move that keeps its size, and the push back inside the preview.
// Rectangles are in the preview's pixels.
#include <cstdint>

#include "quorl/QGeometry.h"

namespace cropframe {

constexpr int32_t kMinFrameSide = 20;
// Which part of the frame a press took (the 2D preview's user word 3).
enum Part : int32_t {
  kNone = 0,
  kInside = 1,
  kBottomRight = 2,
  kTopRight = 3,
  kTopLeft = 4,
  kBottomLeft = 5,
};

// Moves the corner of `part` to the pointer when that leaves the frame at least kMinFrameSide on
// each side, then squares the frame against the opposite corner; `corner` is the squared corner.
// False (frame unchanged) for a pointer too close to or past the opposite corner, or no corner.
bool DragCorner(QRect& frame, int32_t part, QPoint pointer, QPoint& corner);
// The same frame with its top-left corner at the point.
QRect MoveFrameTo(const QRect& frame, QPoint topLeft);
// Pushed back inside 0..size on both axes, keeping its size where it fits; cut to the preview
// where it does not.
QRect KeepInside(const QRect& frame, int32_t size);

}  // namespace cropframe
