/*
 * Numbers rays, links a child ray to its parent and carries a ray into object space. A new ray
 * draws its serial from its parent's scratch if there is one, else from a per-thread counter;
 * UseScratch later replaces it with one from the worker's sequence.
 */
#include "math/CRay.h"

#include "math/C3dMatrix.h"

uint64_t CRay::NextSerial() {
  // Per thread: a worker tracing outside a render never shares its count.
  thread_local uint64_t counter = 0;
  return ++counter;
}

void CRay::UseScratch(CRayScratch* worker) {
  scratch = worker;
  if (worker) serial = worker->NextSerial();
}

CRay::CRay(CRay* parentRay, const C3dVector& from, const C3dVector& along, const CRGBColor& rayWeight,
           const CRGBColor& cumulative, double minimum, double maximum, C3dObject* medium, C3dObject* part,
           int32_t sample)
    : origin(from),
      direction(along),
      serial(parentRay && parentRay->scratch ? parentRay->scratch->NextSerial() : NextSerial()),
      tMin(minimum),
      tMax(maximum),
      nearest(maximum),
      limit(maximum),
      eyePoint(from),
      parent(parentRay),
      weight(rayWeight),
      cumulativeWeight(cumulative),
      mediumObject(medium),
      mediumPart(part),
      sampleIndex(sample) {
  // The serial was drawn above through parentRay->scratch because this ray's own scratch is only
  // filled in here.
  if (parentRay) {
    job = parentRay->job;
    stats = parentRay->stats;
    context = parentRay->context;
    scratch = parentRay->scratch;
    eyeRay = parentRay->eyeRay;
    shadow = parentRay->shadow;
    pick = parentRay->pick;
    pickSelectedOnly = parentRay->pickSelectedOnly;
    pickUnselectedOnly = parentRay->pickUnselectedOnly;
    depth = parentRay->depth + 1;
  }
}

void CRay::ToObjectSpace(const C3dMatrix& inverseWorld) {
  inverseWorld.TransformPoint(origin, objectOrigin);
  // If the inverse matrix scales by 0.5, a unit direction becomes 0.5 long; a hit 10 along the
  // world ray lies 5 object units away and still has distance 10.
  inverseWorld.TransformVector(direction, objectDirection);
}
