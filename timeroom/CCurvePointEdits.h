#pragma once
// What a press in the velocity curve area does to a curve, and where the curve area draws a
// track's keys and the current time, with the area's view mapping the unit square to pixels.
#include <cstdint>

#include "quorl/QGeometry.h"
#include "timeroom/CCurveView.h"

class CAnimTrack;
class CEaseCurve;

// The span of the curve track: its first key time and its duration (last minus first key time).
struct CurveSpan {
  double start = 0.0;
  double duration = 0.0;
  // The normalised place of a track time in the span; 0 when the first and last key coincide.
  double Normalised(double time) const { return duration != 0.0 ? (time - start) / duration : 0.0; }
};

class CCurvePointEdits {
 public:
  // A press or the pointer hits a point within this many pixels (inclusive) on both axes.
  static constexpr int32_t kPointReach = 4;
  // The press lies on the curve when closer than this (in curve units at zoom 1).
  static constexpr double kCurveReach = 0.03;

  // The span of a track's keys; all zero without keys.
  static CurveSpan SpanOf(const CAnimTrack& track);
  // The first point whose pixel lies within kPointReach of the pixel, or -1.
  static int32_t HitPoint(const CEaseCurve& curve, const CCurveView& view, QPoint pixel, int32_t w,
                          int32_t h);
  // Whether the pixel lies on the curve (the straight diagonal without a curve).
  static bool HitCurve(CEaseCurve* curve, const CurveSpan& span, const CCurveView& view, QPoint pixel,
                       int32_t w, int32_t h);
  // Removes a point other than the first and the last; false when nothing was removed.
  static bool DeletePoint(CEaseCurve& curve, int32_t index);
  static void ToggleSmooth(CEaseCurve& curve, int32_t index);
  // Moves point `index` to the curve place of the pixel (clamped to the unit square); the first and
  // the last point keep their x. `index` follows the point when it passes a neighbour.
  static int32_t DragPoint(CEaseCurve& curve, const CCurveView& view, int32_t& index, double px, double py,
                           int32_t w, int32_t h);
  // Gives the track an owned two-point straight curve when it has none. 9 when none can be made.
  static int32_t EnsureCurve(CAnimTrack& track);
  // The picture row of a key time's tick.
  static int32_t KeyTickRow(double keyTime, const CurveSpan& span, const CCurveView& view, int32_t h);
  // The centre of the current-time cross: its x from the unclamped normalised time, its y from the
  // curve's output (without a curve the time clamped to the span).
  static QPoint TimeCursor(double time, CEaseCurve* curve, const CurveSpan& span, const CCurveView& view,
                           int32_t w, int32_t h);
};
