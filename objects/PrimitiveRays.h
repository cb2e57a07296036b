#pragma once
// The part of the ray protocol that every primitive shares: taking the ray into object space,
// writing a first hit into the ray with its world values and the statistics, and turning the
// crossings of a line into hit records in ascending pairs. Each primitive adds only its unit
// shape's geometry (the CUnit... classes).
#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "scene/C3dObject.h"
#include "scene/CLocalHit.h"

// Puts the ray's object-space origin and direction in place with the object's inverse world
// matrix. Inline, as is the miss below: every object test of every ray passes through both (this
// one always: left to itself, the link-time optimiser keeps it a call in every primitive).
[[gnu::always_inline]] inline void TakeRayIntoObjectSpace(C3dObject& object, CRay& ray) {
  const C3dMatrix& inverse = object.Transform().InverseWorldMatrix();
  inverse.TransformPointInline(ray.origin, ray.objectOrigin);
  inverse.TransformVectorInline(ray.direction, ray.objectDirection);
}

// Writes a found hit into the ray: distance, object, no member, local and world point and
// normals, and the surface parameters when the ray wants them; counts it.
void WriteFoundHit(C3dObject& object, CRay& ray, const CLocalHit& hit);

// Counts the test and, on a hit, writes it into the ray. Returns found.
inline bool WriteFirstHit(C3dObject& object, CRay& ray, bool found, const CLocalHit& hit) {
  if (!found) {
    if (ray.stats) ++ray.stats->firstHitMisses;
    return false;
  }
  WriteFoundHit(object, ray, hit);
  return true;
}

// Appends the crossings of one call to the object's hit list, the second just before the first
// when it is nearer, so that each call's pair stands in ascending order. False when the list
// could not grow and a crossing was dropped.
bool RecordCrossings(C3dObject& object, const CRay& ray, const CLocalHit* hits, int count);

// Whether a world point lies inside by the unit shape's own test in object space.
bool IsInsideInObjectSpace(C3dObject& object, const C3dVector& world, bool (*inside)(const C3dVector&));
