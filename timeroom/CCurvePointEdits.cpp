// Curve edits and curve-area geometry of the time room's velocity curve area.
#include "timeroom/CCurvePointEdits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CEaseCurve.h"

// Takes the first and the last key as the ends, so the keys must be in time order. A single key
// gives a duration of 0, for which Normalised returns 0 instead of dividing.
CurveSpan CCurvePointEdits::SpanOf(const CAnimTrack& track) {
  const int32_t n = track.KeyCount();
  if (n <= 0) return {};
  const double first = track.Key(0)->time;
  return {first, track.Key(n - 1)->time - first};
}

int32_t CCurvePointEdits::HitPoint(const CEaseCurve& curve, const CCurveView& view, QPoint pixel, int32_t w,
                                   int32_t h) {
  // Where points overlap, the one with the lowest index wins.
  for (int32_t i = 0; i < curve.Count(); ++i) {
    const CEaseVec at = view.ToPixel(curve.Point(i).x, curve.Point(i).y, w, h);
    if (std::fabs(pixel.x - at.x) <= kPointReach && std::fabs(pixel.y - at.y) <= kPointReach) return i;
  }
  return -1;
}

bool CCurvePointEdits::HitCurve(CEaseCurve* curve, const CurveSpan& span, const CCurveView& view,
                                QPoint pixel, int32_t w, int32_t h) {
  const CEaseVec at = view.FromPixel(pixel.x, pixel.y, w, h);
  // Outside the unit square nothing is hit, even close to the curve's ends.
  if (at.x < 0.0f || at.x > 1.0f || at.y < 0.0f || at.y > 1.0f) return false;
  double distance;
  if (curve) {
    bool exact;
    curve->FindPoint(at.x, exact);
    double v = at.x;
    // v goes in as a normalised place and comes back as a track time, so it is normalised again
    // before it is compared with the height.
    curve->MapTime(span.start, span.start + span.duration, span.duration, v);
    distance = std::fabs(at.y - span.Normalised(v));
  } else {
    distance = std::fabs(at.y - at.x);
  }
  // Dividing by the zoom keeps the reach the same on screen: 0.03 at zoom 1, 0.015 at zoom 2.
  return distance < kCurveReach / view.zoom;
}

bool CCurvePointEdits::DeletePoint(CEaseCurve& curve, int32_t index) {
  if (index <= 0 || index >= curve.Count() - 1) return false;
  if (!curve.Points().Remove(uint32_t(index), 1)) return false;
  // The points were changed behind the curve's back, so the segment it remembers may no longer fit
  // them.
  curve.ForgetSegment();
  return true;
}

void CCurvePointEdits::ToggleSmooth(CEaseCurve& curve, int32_t index) {
  if (index < 0 || index >= curve.Count()) return;
  // Flips only the smooth bit; the point's other flags stay.
  curve.Points()[uint32_t(index)].flags ^= CEasePoint::kSmooth;
  curve.ForgetSegment();
}

int32_t CCurvePointEdits::DragPoint(CEaseCurve& curve, const CCurveView& view, int32_t& index, double px,
                                    double py, int32_t w, int32_t h) {
  if (index < 0 || index >= curve.Count()) return kResultNotHandled;
  const CEaseVec at = view.FromPixel(px, py, w, h);
  double x = std::clamp(double(at.x), 0.0, 1.0);
  const double y = std::clamp(double(at.y), 0.0, 1.0);
  // Keeping the x of both ends lets the curve go on covering its whole width; only their height
  // can be dragged.
  if (index == 0 || index == curve.Count() - 1) x = curve.Point(index).x;
  return curve.MovePoint(index, x, y);
}

int32_t CCurvePointEdits::EnsureCurve(CAnimTrack& track) {
  if (track.EaseCurve()) return kResultOK;
  std::unique_ptr<CEaseCurve> curve(new CEaseCurve);
  // On failure the unique_ptr frees the curve and the track stays without one.
  if (!curve || !curve->IsValid() || curve->Reset() != kResultOK) return kResultOutOfMemory;
  track.SetEaseCurve(curve.release(), true);
  return kResultOK;
}

int32_t CCurvePointEdits::KeyTickRow(double keyTime, const CurveSpan& span, const CCurveView& view,
                                     int32_t h) {
  return int32_t(view.RowOf(span.Normalised(keyTime), h));
}

QPoint CCurvePointEdits::TimeCursor(double time, CEaseCurve* curve, const CurveSpan& span,
                                    const CCurveView& view, int32_t w, int32_t h) {
  const double t = span.Normalised(time);
  double v;
  if (curve) {
    // Only the input of the curve is clamped; t keeps its value, so the cross can leave the area
    // sideways.
    v = std::clamp(t, 0.0, 1.0);
    curve->MapTime(span.start, span.start + span.duration, span.duration, v);
  } else {
    // Here v is a track time, as after MapTime, so both branches can be normalised below. For time
    // 3 in a span from 0 to 2, x is 1.5 and y is 1.
    v = std::clamp(time, span.start, span.start + span.duration);
  }
  const CEaseVec at = view.ToPixel(t, span.Normalised(v), w, h);
  return {int32_t(at.x), int32_t(at.y)};
}
