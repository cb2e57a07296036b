#pragma once
// The view of the velocity curve area: a zoom and a centre that map the unit square of a curve
// onto the area's picture, and the history of zoom boxes that a zoom back walks.
#include <cstdint>
#include <vector>

#include "quorl/CNavigator.h"
#include "quorl/QGeometry.h"
#include "scene/animation/CEaseCurve.h"

class CCurveView {
 public:
  // With these values the unit square fills the picture with a margin of 1 % on every side.
  static constexpr float kStartZoom = 0.98f;
  static constexpr float kStartCentre = 0.5f;
  // A zoom box this many pixels wide or high, or less, does not zoom.
  static constexpr int32_t kMinZoomBox = 2;
  // At the edge of a zoomed view a dragged point moves the centre this much per pixel beyond it.
  static constexpr float kEdgeScrollPerPixel = 0.002f;
  // The look of the picture: handle lines of smooth points, the zoom box, the right end of the key
  // ticks, and the steps per segment drawn as lines or as dots.
  static constexpr uint32_t kHandleColour = 0x007766;
  static constexpr uint32_t kHandleBarColour = 0x776600;
  static constexpr uint32_t kZoomBoxColour = 0xFFFFFF;
  static constexpr int32_t kTickRight = 252;
  static constexpr int32_t kLineSteps = 25;
  static constexpr int32_t kDotSteps = 50;
  // A pan moves the centre by this much per pointer pixel at zoom 1.
  static constexpr float kPanPerPixel = 0.01f;

  // The picture pixel of curve point (x, y) in a picture of w x h pixels, and back.
  CEaseVec ToPixel(double x, double y, int32_t w, int32_t h) const;
  CEaseVec FromPixel(double px, double py, int32_t w, int32_t h) const;
  // The picture row of a normalised output value (0 at the bottom).
  double RowOf(double y, int32_t h) const { return ToPixel(0.0, y, 1, h).y; }

  // The start view, with an empty history.
  void Reset();
  // The view before the last zoom box, or the start view when there is none.
  void ZoomBack();
  // The press point becomes the centre and the box's width fills the picture. False (and the view
  // unchanged) when the box is at most kMinZoomBox pixels wide or high.
  bool ZoomToBox(QPoint press, const QRect& box, int32_t w, int32_t h);
  void Pan(int32_t dx, int32_t dy);
  // The box a zoom drag shows: centred on the press, as wide as twice the pointer's distance from
  // it, with the picture's proportions.
  static QRect ZoomBoxAround(QPoint press, int32_t pointerX, int32_t w, int32_t h);
  bool Zoomed() const { return !zoomHistory_.empty(); }
  size_t HistoryDepth() const { return zoomHistory_.size(); }

  float zoom = kStartZoom;
  float centreX = kStartCentre;
  float centreY = kStartCentre;

 private:
  std::vector<float> zoomHistory_;
  std::vector<float> centreXHistory_;
  std::vector<float> centreYHistory_;
};
