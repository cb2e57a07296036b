#pragma once
// A track's velocity curve: it remaps time inside one animation track. Points lie in the unit
// square, x the normalised position in the track's span and y the normalised position the track
// is evaluated at. Between two points the curve is a straight line, or a cubic Bezier segment
// (when the segment's first point is smooth) whose handles come from the neighbouring points.
#include <cstdint>

#include "math/CDynArray.h"
#include "quorl/CMemPool.h"

class CAnimTrack;

struct CEasePoint {
  enum : int32_t { kSmooth = 2 };  // the segment that starts at a smooth point is a curve
  float x;
  float y;
  int32_t flags;
};

struct CEaseVec {
  float x;
  float y;
};

// One answer of the inverse mapping: the track time at which the curve takes the wanted value, and
// the mapped time there.
struct CEaseTime {
  double time;
  double mapped;
};

class CEaseCurve : public CBaseObject {
 public:
  static constexpr uint32_t kGrowthStep = 32;
  static constexpr int kMaxInverse = 3;  // a cubic has at most three roots

  CEaseCurve();

  bool IsValid() const { return points_.IsValid(); }
  int32_t Count() const { return int32_t(points_.Count()); }
  const CEasePoint& Point(int32_t i) const { return points_[uint32_t(i)]; }
  // The points in ascending x, for the readers and writers of stored curves.
  CDynArray<CEasePoint>& Points() { return points_; }
  const CDynArray<CEasePoint>& Points() const { return points_; }

  // Two smooth points (0, 0) and (1, 1): the identity mapping. 9 when the array cannot grow.
  int32_t Reset();
  // The first point within 1e-10 of x (exact), else the last point below x (-1 before the first);
  // -1 without points.
  int32_t FindPoint(double x, bool& exact) const;
  // Changes the y of the point at x, or inserts a new smooth point there. 1 when the curve's memory
  // is not valid, 9 when it cannot grow.
  int32_t SetPoint(double x, double y);
  // Moves point `index` to (x, y), swapping it past its neighbours to keep x order; the first
  // point is never passed. `index` becomes the point's new index.
  int32_t MovePoint(int32_t& index, double x, double y);
  // Appends every point to *target, first making a new curve when it is null. On failure the
  // target is deleted, set to null, and the result is 9.
  int32_t CopyInto(CEaseCurve** target) const;

  // Prepares segment `index` (points index and index + 1); nothing when it is already prepared or
  // does not exist.
  void SetSegment(int32_t index);
  // Makes the next use prepare its segment again: for walks over every segment, and after the
  // points were changed through Points() (Reset, SetPoint and MovePoint do it themselves).
  void ForgetSegment() { segment_ = -1; }
  int32_t CurrentSegment() const { return segment_; }
  bool SegmentIsCurved() const { return curved_; }
  // Bezier point 0..3 of the prepared segment: start, first handle, second handle, end.
  const CEaseVec& ControlPoint(int i) const { return bezier_[i]; }
  void SetCubic(const CEaseVec& p0, const CEaseVec& p1, const CEaseVec& p2, const CEaseVec& p3);
  // The point of the prepared segment at parameter u.
  void EvalSegment(double u, CEaseVec& out) const;

  // Maps a track-normalised time x (0..1) to a track time: start + duration x y(x).
  void MapTime(const CAnimTrack& track, double& time);
  void MapTime(double start, double end, double duration, double& time);
  // The track times on the prepared segment at which the mapping equals `value` (a normalised
  // mapped time); at most kMaxInverse answers, their count returned.
  int32_t InverseMap(const CAnimTrack& track, double value, CEaseTime* out) const;
  int32_t InverseMap(double start, double duration, double value, CEaseTime* out) const;

 private:
  // The parameters u in [0, 1] of the prepared cubic where coordinate (0 x, 1 y) equals v, in the
  // order of acceptance; their count.
  int SegmentRoots(int axis, double v, double* roots) const;

  CDynArray<CEasePoint> points_;
  int32_t segment_ = -1;
  CEaseVec bezier_[4] = {};
  CEaseVec cubic_ = {}, quadratic_ = {}, linear_ = {}, constant_ = {};
  bool curved_ = false;
};
