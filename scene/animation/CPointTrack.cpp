#include "scene/animation/CPointTrack.h"

int32_t CPointTrack::StorePoint(double time, bool& created, bool throughEaseCurve) {
  created = false;
  double q = MapRepeatTime(time);
  if (throughEaseCurve && EaseCurve() && q >= StartTime() && q <= EndTime()) q = EaseMappedTime(q);
  if (ValueIsKeyed(q)) return kResultOK;
  CAnimKey* key = FindOrInsertKey(q, created);
  if (!key) return kResultOutOfMemory;
  const CSplinePoint* live = Live();
  if (!live) return kResultOK;
  CSplinePoint& point = static_cast<CPointKey*>(key)->value;
  // Re-keying a position keeps the twist the user gave that key; a new key starts untwisted.
  const float twist = created ? 0.0f : point.twist;
  point = *live;
  point.twist = twist;
  point.rollCarry = 0.0f;
  return kResultOK;
}

int32_t CSplineTrack::CreateEmpty(CAnimTrack*& out) const {
  out = nullptr;
  CSplineTrack* track = new CSplineTrack;
  if (!track) return kResultOutOfMemory;
  if (!track->IsValid()) {
    delete track;
    return kResultOutOfMemory;
  }
  out = track;
  return kResultOK;
}

int32_t CSplineTrack::Clone(CAnimTrack*& out) const {
  const bool made = out == nullptr;
  const int32_t result = CTypedTrack::Clone(out);
  if (result != kResultOK) return result;
  // The copy's own spline interpolator, which the generic copy cannot clone.
  if (auto* spline = dynamic_cast<CSplineTrack*>(out)) {
    spline->SetInterpolator(&spline->spline_, false);
  } else if (made) {
    delete out;
    out = nullptr;
    return kResultOutOfMemory;
  }
  return kResultOK;
}
