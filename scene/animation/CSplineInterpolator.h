#pragma once
// The blend of spline-point keys along a cubic Bezier segment. The inner control points come from
// the neighbouring keys, weighted by each key's tension, continuity and bias with the factor
// 0.19; a key that is linear (or not smooth) starts a straight segment. The same prepared segment
// gives the tangent, the orientation of an object that follows its path, and the frame of the
// ribbon that the views draw along it.
#include <cstdint>

#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CInterpolator.h"

class CPointTrack;
class CSplinePoint;

class CSplineInterpolator final : public CInterpolator {
 public:
  static constexpr double kHandleWeight = 0.19;

  explicit CSplineInterpolator(CPointTrack* owner) : CInterpolator(kSpline), track_(owner) {}

  // Bound to its own track: it yields nothing, and a copy of the track builds its own.
  int32_t Clone(CInterpolator*& out) override {
    out = nullptr;
    return kResultOK;
  }
  // Writes the position on the segment into the live spline point (its settings are left), or
  // the first key's point whole (roll carry 0) when there is no second key at a distinct time.
  int32_t Interpolate(void* out, const CInterpArgs& args) override;

  void SetupSegment(const CInterpArgs& args);
  bool EvalPosition(double u, C3dVector& out) const;
  // P1 - P0 at the start, P3 - P2 at the end.
  void EndTangent(bool atEnd, C3dVector& out) const;
  bool TangentAt(double u, C3dVector& out) const;
  // Turns the rotation so that its z row follows the path at the time.
  void OrientAlongPath(double time, C3dQuaternion& rotation);
  // Carries the ribbon frame along the prepared segment to u; the side is its x row.
  bool RibbonFrame(double u, C3dQuaternion& frame, C3dVector* side);

  bool IsValid() const { return valid_; }
  bool IsCurved() const { return curved_; }
  const C3dVector& ControlPoint(int i) const { return p_[i]; }
  double TwistStep() const { return twistStep_; }

 private:
  CPointTrack* track_;
  double t0_ = 0.0, t1_ = 0.0;
  int32_t segment_ = 0;
  bool valid_ = false;
  bool curved_ = false;
  C3dVector p_[4] = {C3dVector(0.0), C3dVector(0.0), C3dVector(0.0), C3dVector(0.0)};
  CSplinePoint* first_ = nullptr;
  const CSplinePoint* second_ = nullptr;
  double twistStep_ = 0.0;
};
