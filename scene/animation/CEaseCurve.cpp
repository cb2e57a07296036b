/*
 * Maps a normalised time through a curve of points kept in ascending x, and inverts that mapping
 * one segment at a time. SetSegment derives the Bezier handles and polynomial coefficients for one
 * pair of neighbouring points and caches them; evaluation, root finding and InverseMap all read
 * that cache. MapTime finds and prepares the segment it needs, whereas InverseMap works on
 * whichever segment was prepared last, so SetSegment has to come first. Methods here that edit
 * this curve's points drop the cached segment.
 */
#include "scene/animation/CEaseCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/CMath.h"
#include "math/PolynomialRoots.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimTrack.h"

namespace {

constexpr double kSameX = 1e-10;
constexpr double kRootSlack = 1e-6;

// Tests the whole flags value, so a point with a further bit set does not count as smooth.
bool IsSmooth(const CEasePoint& p) { return p.flags == CEasePoint::kSmooth; }

CEaseVec Vec(const CEasePoint& p) { return {p.x, p.y}; }
CEaseVec operator+(CEaseVec a, CEaseVec b) { return {a.x + b.x, a.y + b.y}; }
CEaseVec operator-(CEaseVec a, CEaseVec b) { return {a.x - b.x, a.y - b.y}; }
CEaseVec operator*(float s, CEaseVec a) { return {s * a.x, s * a.y}; }

// The unit vector along v; a zero vector stays zero (two points at one place give no direction).
CEaseVec Unit(CEaseVec v) {
  const double len2 = double(v.x) * v.x + double(v.y) * v.y;
  if (len2 <= 0.0) return {0.0f, 0.0f};
  return float(CMath::sqrtinv_(len2)) * v;
}

}  // namespace

CEaseCurve::CEaseCurve() : points_(CDynParms(0, kGrowthStep)) {}

int32_t CEaseCurve::Reset() {
  segment_ = -1;
  points_.Remove(0, points_.Count());
  const CEasePoint ends[2] = {{0.0f, 0.0f, CEasePoint::kSmooth}, {1.0f, 1.0f, CEasePoint::kSmooth}};
  if (!points_.Append(&ends[0], 1) || !points_.Append(&ends[1], 1)) return kResultOutOfMemory;
  return kResultOK;
}

int32_t CEaseCurve::FindPoint(double x, bool& exact) const {
  exact = false;
  const int32_t n = Count();
  for (int32_t i = 0; i < n; ++i) {
    const double px = points_[uint32_t(i)].x;
    if (std::fabs(px - x) < kSameX) {
      exact = true;
      return i;
    }
    if (px > x) return i - 1;
  }
  return n - 1;
}

int32_t CEaseCurve::SetPoint(double x, double y) {
  if (!IsValid()) return kResultNotHandled;
  segment_ = -1;  // a prepared segment may start or end at the point that changes
  bool exact;
  const int32_t i = FindPoint(x, exact);
  if (exact) {
    points_[uint32_t(i)].y = float(y);
    return kResultOK;
  }
  const CEasePoint point{float(x), float(y), CEasePoint::kSmooth};
  // Inserting just after the last smaller point keeps the x order; an index of -1 puts the new
  // point at the front.
  return points_.Insert(uint32_t(i + 1), &point, 1) ? kResultOK : kResultOutOfMemory;
}

int32_t CEaseCurve::MovePoint(int32_t& index, double x, double y) {
  const int32_t n = Count();
  if (index < 0 || index >= n) return kResultOK;
  segment_ = -1;
  int32_t i = index;
  // The moved point trades places with its neighbours before its new coordinates are written, so
  // the tests compare against the new x. With points at 0, 0.3, 0.6 and 1, moving index 1 to x =
  // 0.7 swaps it once and leaves index 2.
  while (i > 1 && points_[uint32_t(i - 1)].x > x) {
    std::swap(points_[uint32_t(i - 1)], points_[uint32_t(i)]);
    --i;
  }
  while (i < n - 1 && points_[uint32_t(i + 1)].x < x) {
    std::swap(points_[uint32_t(i + 1)], points_[uint32_t(i)]);
    ++i;
  }
  points_[uint32_t(i)].x = float(x);
  points_[uint32_t(i)].y = float(y);
  index = i;
  return kResultOK;
}

int32_t CEaseCurve::CopyInto(CEaseCurve** target) const {
  if (!*target) {
    *target = new CEaseCurve;
    if (!*target) return kResultOutOfMemory;
    if (!(*target)->IsValid()) {
      delete *target;
      *target = nullptr;
      return kResultOutOfMemory;
    }
  }
  // A target that already has points keeps them and gets these added behind, so it must be empty
  // on entry to end up as a plain copy.
  for (uint32_t i = 0; i < points_.Count(); ++i) {
    if (!(*target)->points_.Append(&points_[i], 1)) {
      delete *target;
      *target = nullptr;
      return kResultOutOfMemory;
    }
  }
  return kResultOK;
}

void CEaseCurve::SetSegment(int32_t a) {
  const int32_t n = Count();
  if (a == segment_ || a < 0 || a > n - 2) return;
  segment_ = a;
  const CEasePoint& start = points_[uint32_t(a)];
  const CEaseVec p0 = Vec(start);
  const CEaseVec p3 = Vec(points_[uint32_t(a + 1)]);
  const float w = p3.x - p0.x;
  // Handle length follows the segment's width in x. At 0.4 of it, two such handles cannot overlap
  // in x: on a width of 0.5 each reaches at most 0.2.
  const float h = 0.4f * w;
  if (!IsSmooth(start)) {
    // A straight segment: its handles lie on its ends, so the four points span its value range.
    bezier_[0] = bezier_[1] = p0;
    bezier_[2] = bezier_[3] = p3;
    curved_ = false;
    return;
  }
  const bool hasPrev = a > 0;
  const bool hasNext = a < n - 2;
  CEaseVec p1, p2;
  if (hasPrev) {
    // When both segments at p0 are curves, the weighted sum has the mean of the two chord slopes:
    // slopes 1 and 0 give 0.5. After a straight segment the handle continues that line instead, so
    // the joint has no kink.
    const CEasePoint& prevPoint = points_[uint32_t(a - 1)];
    const CEaseVec prev = Vec(prevPoint);
    // Each chord weighted by the other chord's width.
    const CEaseVec tangent = IsSmooth(prevPoint) ? (p0.x - prev.x) * (p3 - p0) + w * (p0 - prev) : p0 - prev;
    p1 = p0 + h * Unit(tangent);
    if (hasNext) {
      const CEaseVec next = Vec(points_[uint32_t(a + 2)]);
      // The same mean slope at p3, but pointing back into this segment, hence the reversed chords.
      p2 = p3 + h * Unit((next.x - p3.x) * (p0 - p3) + w * (p3 - next));
    } else {
      // The last point has no chord beyond it to average with, so its handle aims at the first
      // handle.
      p2 = p3 + h * Unit(p1 - p3);
    }
  } else if (!hasNext) {
    // Two points only: never a cubic.
    const CEaseVec along = Unit(p3 - p0);
    bezier_[0] = p0;
    bezier_[1] = p0 + h * along;
    bezier_[2] = p3 - h * along;
    bezier_[3] = p3;
    curved_ = false;
    return;
  } else {
    const CEaseVec next = Vec(points_[uint32_t(a + 2)]);
    if (IsSmooth(points_[uint32_t(a + 1)])) {
      // With no previous point the order turns round: p2 is found first and p1 then aims at it.
      p2 = p3 + h * Unit((next.x - p3.x) * (p0 - p3) + w * (p3 - next));
      p1 = p0 + h * Unit(p2 - p0);
    } else {
      // The next segment is straight, so this handle lies on its line extended backwards.
      p2 = p3 + h * Unit(p3 - next);
      p1 = p0 + w * Unit(p2 - p0);  // a handle of the full width
    }
  }
  curved_ = true;
  SetCubic(p0, p1, p2, p3);
}

// Expands the Bezier form into powers of u, so that evaluation and root finding share one set of
// coefficients. At u = 1 the four terms add up to p3.
void CEaseCurve::SetCubic(const CEaseVec& p0, const CEaseVec& p1, const CEaseVec& p2, const CEaseVec& p3) {
  bezier_[0] = p0;
  bezier_[1] = p1;
  bezier_[2] = p2;
  bezier_[3] = p3;
  constant_ = p0;
  linear_ = 3.0f * (p1 - p0);
  quadratic_ = 3.0f * p0 - 6.0f * p1 + 3.0f * p2;
  cubic_ = -1.0f * p0 + 3.0f * p1 - 3.0f * p2 + p3;
}

void CEaseCurve::EvalSegment(double u, CEaseVec& out) const {
  if (curved_ && Count() > 2) {
    out.x = float(((cubic_.x * u + quadratic_.x) * u + linear_.x) * u + constant_.x);
    out.y = float(((cubic_.y * u + quadratic_.y) * u + linear_.y) * u + constant_.y);
  } else {
    out.x = float(bezier_[0].x + u * (bezier_[3].x - bezier_[0].x));
    out.y = float(bezier_[0].y + u * (bezier_[3].y - bezier_[0].y));
  }
}

// Subtracts v from the constant term and solves for zero, choosing the solver by the highest
// coefficient that is not zero. A coordinate that is constant along the segment gives no roots.
int CEaseCurve::SegmentRoots(int axis, double v, double* accepted) const {
  const double c0 = (axis ? constant_.y : constant_.x) - v;
  const double c1 = axis ? linear_.y : linear_.x;
  const double c2 = axis ? quadratic_.y : quadratic_.x;
  const double c3 = axis ? cubic_.y : cubic_.x;
  double roots[3];
  int n = 0;
  if (c3 != 0.0) {
    const double c[4] = {c0, c1, c2, c3};
    n = SolveCubic(c, roots);
  } else if (c2 != 0.0) {
    // Evenly spaced handles make the cubic term vanish; the cubic solver would divide by it.
    const double d = c1 * c1 - 4.0 * c2 * c0;
    if (d >= 0.0) {
      roots[n++] = (-c1 + std::sqrt(d)) / (2.0 * c2);
      if (d > 0.0) roots[n++] = (-c1 - std::sqrt(d)) / (2.0 * c2);
    }
  } else if (c1 != 0.0) {
    roots[n++] = -c0 / c1;
  }
  // The slack keeps a root that rounding pushed just past an end, such as 1.0000004, and clamps it
  // to 1. The array given must hold three values.
  int count = 0;
  for (int i = n - 1; i >= 0; --i)  // from the last reported to the first
    if (roots[i] >= -kRootSlack && roots[i] <= 1.0 + kRootSlack) accepted[count++] = Clamp01(roots[i]);
  return count;
}

void CEaseCurve::MapTime(const CAnimTrack& track, double& time) {
  MapTime(track.StartTime(), track.EndTime(), track.Duration(), time);
}

// The time goes in as a fraction of the span and comes out as a track time. With start 10,
// duration 4 and the two points of Reset, 0.25 becomes 11.
void CEaseCurve::MapTime(double start, double end, double duration, double& time) {
  const double x = time;
  const int32_t n = Count();
  if (n == 0) {
    time = start + duration * x;  // no points: the identity
    return;
  }
  if (std::fabs(x) < kSameX) {
    time = start + duration * points_[0].y;
    return;
  }
  if (std::fabs(x - 1.0) < kSameX) {
    time = start + duration * points_[uint32_t(n - 1)].y;
    return;
  }
  bool exact;
  const int32_t l = FindPoint(x, exact);
  if (l < 0) {
    time = start + duration * points_[0].y;  // before a first point that was moved right
    return;
  }
  if (l >= n - 1) {
    // On the last point the track's end; past a last point that was moved left, its y.
    time = exact ? end : start + duration * points_[uint32_t(n - 1)].y;
    return;
  }
  // Times that stay within one segment reuse its handles and coefficients.
  if (l != segment_) SetSegment(l);
  double y;
  if (curved_) {
    double roots[3];
    const int count = SegmentRoots(0, x, roots);
    // A root always exists for x inside the segment; otherwise the nearer end serves.
    const double u = count > 0 ? roots[0] : (x <= bezier_[0].x ? 0.0 : 1.0);
    CEaseVec at;
    EvalSegment(u, at);
    // Handles can carry the curve outside 0 to 1 even when its points lie inside, so y is limited
    // to keep the result within the track's span.
    y = Clamp01(at.y);
  } else {
    const double width = double(bezier_[3].x) - bezier_[0].x;
    y = width != 0.0 ? bezier_[0].y + (x - bezier_[0].x) / width * (double(bezier_[3].y) - bezier_[0].y)
                     : bezier_[0].y;
  }
  time = start + duration * y;
}

int32_t CEaseCurve::InverseMap(const CAnimTrack& track, double value, CEaseTime* out) const {
  return InverseMap(track.StartTime(), track.Duration(), value, out);
}

int32_t CEaseCurve::InverseMap(double start, double duration, double v, CEaseTime* out) const {
  const CEaseVec& p0 = bezier_[0];
  const CEaseVec& p3 = bezier_[3];
  if (curved_ && Count() > 2) {
    double roots[3];
    const int count = SegmentRoots(1, v, roots);
    for (int i = 0; i < count; ++i) {
      CEaseVec at;
      EvalSegment(roots[i], at);
      out[i] = {start + duration * Clamp01(at.x), start + duration * at.y};
    }
    return count;
  }
  // On a flat line every x has the same y, so the segment's start stands for all of them. The
  // value itself is not checked; callers compare it with the segment's range beforehand.
  if (std::fabs(double(p3.y) - p0.y) < 1e-6) {
    out[0] = {start + duration * p0.x, start + duration * p0.y};
    return 1;
  }
  // A vertical step takes all its values at one time, so both of its ends are reported.
  if (std::fabs(double(p3.x) - p0.x) < 1e-6) {
    out[0] = {start + duration * p0.x, start + duration * p0.y};
    out[1] = {start + duration * p3.x, start + duration * p3.y};
    return 2;
  }
  // Solves the line y = k * x + m for x. From (0, 0.2) to (0.5, 0.7), k is 1 and m is 0.2, so v =
  // 0.4 gives x = 0.2; with start 10 and duration 4 the time is 10.8 and the mapped time 11.6.
  const double k = (double(p3.y) - p0.y) / (double(p3.x) - p0.x);
  const double m = p0.y - k * p0.x;
  const double x = Clamp01((v - m) / k);
  out[0] = {start + duration * x, start + duration * (x * k + m)};
  return 1;
}
