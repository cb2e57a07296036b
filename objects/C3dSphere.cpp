#include "objects/C3dSphere.h"

#include <cmath>
#include <new>

bool C3dSphere::NewTraceMemo(std::unique_ptr<CTraceMemo>& memo) const {
  if (dynamic_cast<Memo*>(memo.get())) return true;
  memo.reset(new (std::nothrow) Memo);
  return memo != nullptr;
}

C3dSphere::Memo& C3dSphere::TraceMemo(const CRay& ray) {
  CObjectScratch& scratch = Scratch(ray);
  return scratch.memo ? static_cast<Memo&>(*scratch.memo) : ownMemo_;
}

bool C3dSphere::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  Memo& memo = TraceMemo(ray);
  double t = 0.0;
  bool found;
  if (memo.pendingSerial == ray.serial) {
    // Both ends count: the search that set the bound may end exactly at the crossing.
    t = memo.pendingT;
    found = t >= ray.tMin && t <= ray.tMax;
  } else {
    found = ChooseCrossing(ray, memo, t);
  }
  CLocalHit hit;
  if (found) CUnitSphere::Finish(ray.objectOrigin, ray.objectDirection, t, ray.wantsSurfaceParameters, hit);
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dSphere::ChooseCrossing(CRay& ray, Memo& memo, double& t) {
  double t0, t1;
  if (!CUnitSphere::Roots(ray.objectOrigin, ray.objectDirection, t0, t1, &memo.lines[ray.shadow ? 1 : 0])) {
    Mailbox(ray) = ray.serial;
    return false;
  }
  if (t0 < ray.tMax) {
    if (t0 > ray.tMin) {
      t = t0;
      return true;
    }
    if (t1 <= ray.tMin) {
      Mailbox(ray) = ray.serial;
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
    memo.pendingSerial = ray.serial;
    memo.pendingT = t;
    ray.limit = t;
  } else {
    Mailbox(ray) = ray.serial;
  }
  return false;
}

double C3dSphere::GetDensity(const C3dVector& point) {
  C3dVector local;
  Transform().InverseWorldMatrix().TransformPoint(point, local);
  return 1.0 - std::sqrt(local.LengthSq());
}
