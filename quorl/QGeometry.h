/*
 * Works on half-open rectangles, so width is right minus left and adjoining rectangles share no
 * point. Intersection and union both rest on the one test for emptiness.
 */
#pragma once
// Points and rectangle helpers of the drawing code (rectangles: right and bottom exclusive).
#include <cstdint>

#include "quorl/CNavigator.h"

struct QPoint {
  int32_t x = 0, y = 0;
  bool operator==(const QPoint&) const = default;
};

inline bool QIsEmpty(const QRect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool QContains(const QRect& r, QPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline QRect QOffset(const QRect& r, int32_t dx, int32_t dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
inline QRect QIntersect(const QRect& a, const QRect& b) {
  QRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
          a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  // Rectangles that do not meet give crossed edges: 0..10 and 20..30 intersect as 20..10, which
  // becomes the default QRect.
  return QIsEmpty(r) ? QRect{} : r;
}
// An empty side is ignored.
inline QRect QUnion(const QRect& a, const QRect& b) {
  if (QIsEmpty(a)) return b;
  if (QIsEmpty(b)) return a;
  // This is the bounding box, so it also covers any gap between the two.
  return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
          a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}
// Edges are compared as they stand: two empty rectangles with different edges are unequal.
inline bool operator==(const QRect& a, const QRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
