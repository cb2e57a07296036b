#include "objects/C3dSphere.h"

#include <cmath>

bool C3dSphere::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  double t = 0.0;
  bool found;
  if (pendingSerial_ == ray.serial) {
    // Both ends count: the search that set the bound may end exactly at the crossing.
    t = pendingT_;
    found = t >= ray.tMin && t <= ray.tMax;
  } else {
    found = ChooseCrossing(ray, t);
  }
  CLocalHit hit;
  if (found) CUnitSphere::Finish(ray.objectOrigin, ray.objectDirection, t, ray.wantsSurfaceParameters, hit);
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dSphere::ChooseCrossing(CRay& ray, double& t) {
  double t0, t1;
  if (!CUnitSphere::Roots(ray.objectOrigin, ray.objectDirection, t0, t1, &TracerLineMemo(ray.shadow != 0))) {
    LastTestedRay() = ray.serial;
    return false;
  }
  if (t0 < ray.tMax) {
    if (t0 > ray.tMin) {
      t = t0;
      return true;
    }
    if (t1 <= ray.tMin) {
      LastTestedRay() = ray.serial;
      return false;
    }
    if (t1 < ray.tMax) {
      t = t1;
      return true;
    }
    t = t1;
  } else {
    t = t0;
  }
  // Beyond the searched part: kept for a later search of the same ray when nothing nearer is
  // known, which lowers what that search still wants.
  if (t <= ray.limit) {
    pendingSerial_ = ray.serial;
    pendingT_ = t;
    ray.limit = t;
  } else {
    LastTestedRay() = ray.serial;
  }
  return false;
}

double C3dSphere::GetDensity(const C3dVector& point) {
  C3dVector local;
  Transform().InverseWorldMatrix().TransformPoint(point, local);
  return 1.0 - std::sqrt(local.LengthSq());
}
