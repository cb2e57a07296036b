#include "objects/PrimitiveRays.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "scene/CHitArray.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "scene/C3dObject.h"

namespace {

// A vector of length exactly 1 along an axis: every component 0 or 1 in size, summing to 1.
bool IsUnitAxis(const C3dVector& n) {
  const double x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
  return (x == 0.0 || x == 1.0) && (y == 0.0 || y == 1.0) && (z == 0.0 || z == 1.0) && x + y + z == 1.0;
}

// The local normal through the transposed inverse, scaled to unit length. One that comes out a
// unit axis (a plane or a face neither turned nor scaled: every ray that meets the ground) would
// be scaled by exactly 1, so the scaling is left out.
C3dVector WorldNormal(const C3dMatrix& inverseWorld, const C3dVector& local) {
  C3dVector n;
  inverseWorld.TransformNormal(n, local);
  if (IsUnitAxis(n)) return n;
  return n * CMath::sqrtinv_(n.LengthSq());
}

// Copies a crossing's surface parameters into a ray or a hit record, whose fields share the names.
template <class Target>
void CopySurfaceParameters(const CLocalHit& hit, Target& to) {
  to.u = hit.u;
  to.v = hit.v;
  to.uDirection = hit.uDirection;
  to.vDirection = hit.vDirection;
}

}  // namespace

void WriteFoundHit(C3dObject& object, CRay& ray, const CLocalHit& hit) {
  CObjectTransform& transform = object.Transform();
  ray.hitT = hit.t;
  ray.hitObject = &object;
  ray.hitPart = nullptr;
  ray.objectHitPoint = hit.point;
  ray.objectNormal = hit.normal;
  ray.objectShadingNormal = hit.normal;
  if (ray.wantsSurfaceParameters) CopySurfaceParameters(hit, ray);
  transform.WorldMatrix().TransformPoint(hit.point, ray.hitPoint);
  ray.normal = WorldNormal(transform.InverseWorldMatrix(), hit.normal);
  ray.shadingNormal = ray.normal;
  if (ray.stats) ++ray.stats->firstHitHits;
}

bool RecordCrossings(C3dObject& object, const CRay& ray, const CLocalHit* hits, int count) {
  CObjectTransform& transform = object.Transform();
  CHitArray& list = object.Hits(ray);
  bool stored = true;
  uint32_t firstAt = list.Count();
  for (int i = 0; i < count; ++i) {
    const CLocalHit& h = hits[i];
    CHitRecord r;
    r.distance = h.t;
    r.object = &object;
    transform.WorldMatrix().TransformPoint(h.point, r.worldPoint);
    r.worldNormal = WorldNormal(transform.InverseWorldMatrix(), h.normal);
    r.worldShadingNormal = r.worldNormal;
    if (ray.wantsSurfaceParameters) CopySurfaceParameters(h, r);
    r.localPoint = h.point;
    r.localNormal = h.normal;
    r.localShadingNormal = h.normal;
    r.realSurface = h.closing ? 0 : 1;
    r.source = &object;
    r.resolvedBy = &object;
    bool ok;
    if (i == 0) {
      firstAt = list.Count();
      ok = list.Append(&r, 1);
      if (!ok) firstAt = UINT32_MAX;
    } else if (firstAt != UINT32_MAX && h.t < list[firstAt].distance) {
      ok = list.Insert(firstAt, &r, 1);
    } else {
      ok = list.Append(&r, 1);
    }
    stored = stored && ok;
  }
  return stored;
}

bool IsInsideInObjectSpace(C3dObject& object, const C3dVector& world, bool (*inside)(const C3dVector&)) {
  C3dVector local;
  object.Transform().InverseWorldMatrix().TransformPoint(world, local);
  return inside(local);
}
