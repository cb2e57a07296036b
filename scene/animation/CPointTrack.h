#pragma once
// The track of spline points: positions with the tension, continuity, bias and twist that shape
// the path through them. CSplineTrack is the same track with its own spline interpolator built
// in; objects use it for their position and origin.
//
// A copy of a key keeps everything the user set, twist included, and restarts the roll carry,
// which is derived while the ribbon frame walks the segments.
#include <cstdint>

#include "scene/animation/CAnimKey.h"
#include "scene/animation/CSplineInterpolator.h"
#include "scene/animation/CSplinePoint.h"
#include "scene/animation/CTypedTrack.h"

using CPointKey = CValueKey<CSplinePoint>;
static_assert(sizeof(CPointKey) == 64, "a point key is the key head and a spline point");

class CPointTrack : public CTypedTrack<CPointKey, CPointTrack> {
 public:
  // Positions equal exactly.
  static bool ValuesEqual(const CSplinePoint& a, const CSplinePoint& b) { return a.SamePosition(b); }
  // Every copy of a key's point (copies, duplicates, clones, the key without an interpolator).
  static void CopyValue(CSplinePoint& to, const CSplinePoint& from) { to.CopyFrom(from); }

  int32_t SetKey(double time, bool& created) override { return StorePoint(time, created, true); }
  int32_t SetKeyRaw(double time, bool& created) override { return StorePoint(time, created, false); }

  // The time as evaluation sees it through the ease curve (unchanged without one).
  double EasedTime(double time) const { return EaseMappedTime(time); }

 private:
  int32_t StorePoint(double time, bool& created, bool throughEaseCurve);
};

class CSplineTrack final : public CPointTrack {
 public:
  CSplineTrack() : spline_(this) { SetInterpolator(&spline_, false); }

  CSplineInterpolator& Spline() { return spline_; }
  int32_t CreateEmpty(CAnimTrack*& out) const override;
  int32_t Clone(CAnimTrack*& out) const override;

 private:
  CSplineInterpolator spline_;
};
