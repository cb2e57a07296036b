/*
 * Prepares one cubic Bezier segment between two spline keys and reads positions, tangents and
 * frames off it. SetupSegment fills the four control points and settles whether the segment is
 * straight or curved; Interpolate runs it before evaluating, and OrientAlongPath finds a segment
 * by time and does the same. EvalPosition, TangentAt and RibbonFrame work from that shared state,
 * so they answer for the segment prepared last. RibbonFrame also builds on its earlier calls,
 * through the frame passed back in and the roll kept in the key.
 */
#include "scene/animation/CSplineInterpolator.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CPointTrack.h"

namespace {

C3dVector Lerp(const C3dVector& a, const C3dVector& b, double u) { return a + (b - a) * u; }

bool NearZero(const C3dVector& v) {
  return std::fabs(v.x) <= 1e-10 && std::fabs(v.y) <= 1e-10 && std::fabs(v.z) <= 1e-10;
}

void SetRow(C3dMatrix& m, int r, const C3dVector& v) {
  m.m[r][0] = v.x;
  m.m[r][1] = v.y;
  m.m[r][2] = v.z;
}

C3dVector SplineUnit(const C3dVector& v) { return v * CMath::sqrtinv_(Dot(v, v)); }

}  // namespace

int32_t CSplineInterpolator::Interpolate(void* out, const CInterpArgs& args) {
  auto* live = static_cast<CSplinePoint*>(out);
  const auto& k0 = static_cast<const CPointKey&>(*args.k0);
  // u divides by the distance between the keys, so times closer than 1e-7 count as one key. Keys
  // at 2 and 4 with time 2.5 give u = 0.25.
  if (args.k1 && std::fabs(args.k1->time - k0.time) >= 1e-7) {
    const double u = (args.time - k0.time) / (args.k1->time - k0.time);
    SetupSegment(args);
    C3dVector position(0.0);
    EvalPosition(u, position);
    live->SetPosition(position);
    return kResultOK;
  }
  live->CopyFrom(k0.value);
  // No segment was prepared for this time, so an older one must not answer EvalPosition or
  // TangentAt.
  valid_ = false;
  return kResultOK;
}

void CSplineInterpolator::SetupSegment(const CInterpArgs& args) {
  // The const is cast away because RibbonFrame writes the roll carry into this key through first_.
  // That pointer leads into the key itself, so it holds only while the key stays in place.
  auto& k0 = const_cast<CPointKey&>(static_cast<const CPointKey&>(*args.k0));
  const auto& k1 = static_cast<const CPointKey&>(*args.k1);
  CPointTrack* track = track_ ? track_ : static_cast<CPointTrack*>(args.track);
  const int32_t i = args.i0;
  const int32_t n = track->KeyCount();
  const bool closed = track->RepeatMode() == CAnimTrack::kRepeatClosed;
  t0_ = k0.time;
  t1_ = k1.time;
  segment_ = i;
  first_ = &k0.value;
  second_ = &k1.value;
  const CSplinePoint& a = k0.value;
  const CSplinePoint& b = k1.value;
  const C3dVector p0 = a.Position(), p3 = b.Position();
  p_[0] = p0;
  p_[3] = p3;
  twistStep_ = (double(b.twist) - double(a.twist)) * 0.05;
  valid_ = true;
  const double w = kHandleWeight;
  // A straight segment still gets handles, 0.19 of the way in from either end, so that EndTangent
  // and TangentAt have a direction to give.
  if ((k0.flags & CAnimKey::kLinear) || !(k0.flags & CAnimKey::kSmooth)) {
    p_[1] = p0 + (p3 - p0) * w;
    p_[2] = p3 + (p0 - p3) * w;
    curved_ = false;
    return;
  }
  curved_ = true;
  auto point = [&](int32_t k) { return track->TypedKey(k).value.Position(); };
  // A closed track wraps around: key n - 2 comes before key 0, and key 0 follows key n - 2.
  const int32_t last = closed ? n - 2 : n - 1;
  const double t0 = a.tension, c0 = a.continuity, b0 = a.bias;
  const double t1 = b.tension, c1 = b.continuity, b1 = b.bias;

  bool hasPrev = false;
  if (i > 0 || (closed && n >= 2)) {
    const C3dVector prev = point(i > 0 ? i - 1 : n - 2);
    // With tension, continuity and bias 0 both weights are 0.19: for keys at x = 0, 10 and 20 the
    // handle after 10 lies at 10 + 1.9 + 1.9 = 13.8. Tension 1 makes both weights 0 and puts the
    // handle on the key.
    const double s = (1 - t0) * (1 + c0) * (1 + b0) * w;
    const double s2 = (1 - t0) * (1 - c0) * (1 - b0) * w;
    p_[1] = p0 + (p0 - prev) * s + (p3 - p0) * s2;
    hasPrev = true;
  }
  auto endHandle = [&](const C3dVector& next) {
    const double e = (1 - t1) * (1 - c1) * (1 + b1) * w;
    const double e2 = (1 - t1) * (1 + c1) * (1 - b1) * w;
    p_[2] = p3 + (p0 - p3) * e + (p3 - next) * e2;
  };
  if (i + 2 <= last) {
    endHandle(point(i + 2));
    if (!hasPrev) {  // first segment of an open track: the start handle mirrors the end one
      const C3dVector k = p3 + (p_[2] - p3) * (1 + c0);
      p_[1] = p0 + (k - p0) * (t0 + w);
    }
  } else if (closed && i + 1 == n - 2) {
    endHandle(point(0));
  } else if (n == 2) {
    p_[1] = p_[2] = (p0 + p3) * 0.5;
  } else {
    // p_[1] is already set here: with three or more keys, a segment that gets this far has i of at
    // least 1 and so a previous key.
    const C3dVector k = p0 + (p_[1] - p0) * (1 + c1);
    p_[2] = p3 + (k - p3) * (t1 + w);
  }
}

bool CSplineInterpolator::EvalPosition(double u, C3dVector& out) const {
  if (!valid_) return false;
  if (!curved_) {
    out = Lerp(p_[0], p_[3], u);
    return true;
  }
  // Repeated linear blends (de Casteljau); at u = 0.5 they give (p0 + 3 p1 + 3 p2 + p3) / 8.
  const C3dVector a = Lerp(p_[0], p_[1], u), b = Lerp(p_[1], p_[2], u), c = Lerp(p_[2], p_[3], u);
  out = Lerp(Lerp(a, b, u), Lerp(b, c, u), u);
  return true;
}

void CSplineInterpolator::EndTangent(bool atEnd, C3dVector& out) const {
  out = atEnd ? p_[3] - p_[2] : p_[1] - p_[0];
}

bool CSplineInterpolator::TangentAt(double u, C3dVector& out) const {
  if (!valid_) return false;
  if (!curved_) {
    out = SplineUnit(p_[1] - p_[0]);
    return true;
  }
  const C3dVector a = Lerp(p_[0], p_[1], u), b = Lerp(p_[1], p_[2], u), c = Lerp(p_[2], p_[3], u);
  // The two points of the last blend differ by a third of the curve's derivative, so the unit
  // vector has the direction of travel.
  out = SplineUnit(Lerp(b, c, u) - Lerp(a, b, u));
  return true;
}

void CSplineInterpolator::OrientAlongPath(double time, C3dQuaternion& rotation) {
  CPointTrack* track = track_;
  if (!track || track->KeyCount() < 2) return;
  double t = std::max(time, track->StartTime());
  t = track->MapRepeatTime(t);
  t = std::min(t, track->EndTime() - 1e-5);
  t = track->EasedTime(t);
  const int32_t i = track->FindKey(t, false);
  const int32_t n = track->KeyCount();
  if (i < 0 || i >= n - 1) return;
  CInterpArgs args;
  args.k0 = &track->TypedKey(i);
  args.k1 = &track->TypedKey(i + 1);
  args.time = t;
  args.track = track;
  args.i0 = i;
  args.i1 = i + 1;
  SetupSegment(args);
  const double u = (t - t0_) / (t1_ - t0_);
  C3dVector f;
  if (!TangentAt(u, f)) return;
  C3dMatrix m;
  m.SetRotation(rotation);
  C3dVector r0 = m.Row(0), r1 = m.Row(1);
  // The double cross product drops the part of the old x row that lies along f and keeps the rest,
  // so the object turns as little as it can. When f is the +x axis, an x row along it would give a
  // zero product, so the y row leads instead: y (0,1,0) stays and x becomes (0,0,-1).
  if (std::fabs(f.x - 1.0) >= 1e-5) {
    r1 = Cross(f, r0);
    r0 = Cross(r1, f);
  } else {
    r0 = Cross(r1, f);
    r1 = Cross(f, r0);
  }
  SetRow(m, 0, SplineUnit(r0));
  SetRow(m, 1, SplineUnit(r1));
  SetRow(m, 2, SplineUnit(f));
  m.GetRotation(rotation);
}

bool CSplineInterpolator::RibbonFrame(double u, C3dQuaternion& frame, C3dVector* side) {
  C3dMatrix m;
  m.SetRotation(frame);
  C3dVector d;
  if (!TangentAt(u, d)) {
    if (side) *side = m.Row(0);
    return true;
  }
  C3dVector axis = Cross(m.Row(2), d);
  if (NearZero(axis)) {
    if (side) *side = m.Row(0);
    return true;
  }
  axis = SplineUnit(axis);
  // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN.
  const double angle = -std::acos(std::clamp(Dot(m.Row(2), d), -1.0, 1.0));
  if (std::fabs(angle) <= 1e-10) {
    if (side) *side = m.Row(0);
    return true;
  }
  C3dQuaternion turn;
  turn.SetAxisAngle(axis, angle);
  turn.spins = 0.0f;
  frame *= turn;
  m.SetRotation(frame);
  C3dVector euler;
  m.GetEuler(euler);
  C3dQuaternion rx, ry;
  rx.SetAxisRotation(0, -euler.x);
  ry.SetAxisRotation(1, -euler.y);
  // Rebuilding the frame from the x and y angles alone strips its roll, which is then put back
  // under control below.
  frame.SetProduct(rx, ry);
  double roll;
  const bool atStart = std::fabs(u) <= 1e-10;
  if (atStart && segment_ == 0) {
    roll = double(first_->rollCarry) + double(first_->twist);
  } else if (atStart) {
    // Only a call that wants the side measures the roll and stores it in the key; a call without
    // it reuses the stored value, so the side pass has to come first.
    if (side) first_->rollCarry = float(-euler.z);
    roll = first_->rollCarry;
  } else {
    // Past the start, each call adds one twist step; twists of 0 and 1 at the two keys make that
    // 0.05.
    roll = side ? twistStep_ - euler.z : twistStep_;
  }
  C3dQuaternion rz;
  rz.SetAxisRotation(2, roll);
  C3dQuaternion rolled;
  rolled.SetProduct(rz, frame);
  frame = rolled;
  if (side) {
    m.SetRotation(frame);
    *side = m.Row(0);
  }
  return true;
}
