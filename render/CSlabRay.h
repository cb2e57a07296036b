#pragma once
// A ray made ready for many quick box tests: the reciprocals of its direction's components are
// taken once, so that each slab costs multiplications instead of divisions. It answers exactly as
// the box's own quick test (C3dBox::HitByRay) does, bit for bit: the accelerators test one box
// per candidate object, many per ray.
#include "math/C3dBox.h"
#include "math/CRay.h"

class CSlabRay {
 public:
  explicit CSlabRay(const CRay& ray) {
    const double* d = &ray.direction.x;
    const double* o = &ray.origin.x;
    for (int i = 0; i < 3; ++i) {
      origin_[i] = o[i];
      factor_[i] = d[i] == 0.0 ? kParallelFactor : 1.0 / d[i];
    }
  }

  // The box is crossed somewhere between the ray's tMin and the nearest hit found so far.
  bool Hits(const C3dBox& box, const CRay& ray) const {
    const double* lo = &box.min.x;
    const double* hi = &box.max.x;
    double nearAll = 0.0, farAll = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double t1 = (lo[i] - origin_[i]) * factor_[i], t2 = (hi[i] - origin_[i]) * factor_[i];
      const double nearAxis = t1 <= t2 ? t1 : t2, farAxis = t1 <= t2 ? t2 : t1;
      if (farAxis <= 0.0) return false;
      if (i == 0 || nearAxis > nearAll) nearAll = nearAxis;
      if (i == 0 || farAxis < farAll) farAll = farAxis;
    }
    return nearAll <= farAll && nearAll <= ray.nearest && farAll >= ray.tMin;
  }

 private:
  // What the box test takes for 1/0 along an axis the ray runs parallel to.
  static constexpr double kParallelFactor = 16776704.001;

  double origin_[3];
  double factor_[3];
};
