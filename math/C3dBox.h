#pragma once
// The axis-aligned box: object bounds, world bounds, accelerator and voxel cells. Besides growing
// and transforming, it answers the ray tracer's two ray tests and the mesh builder's exact
// triangle test.
#include <cstdint>

#include "math/C3dVector.h"

class C3dMatrix;
class CRay;

class C3dBox {
 public:
  // Plain value type: default construction sets nothing. An empty box to be grown has
  // min = (+inf, +inf, +inf) and max = (−inf, −inf, −inf).
  C3dBox() = default;
  C3dBox(const C3dVector& lo, const C3dVector& hi) : min(lo), max(hi) {}

  void Extend(const C3dVector& p);
  void Union(const C3dBox& other);
  // The box around the eight corners of box transformed as points.
  static void Transform(C3dBox& out, const C3dBox& box, const C3dMatrix& m);

  // Quick slab test against the world ray, from tMin to the nearest hit found so far: an
  // accelerator narrows tMax to one cell, while the box question is about the rest of the ray.
  bool HitByRay(const CRay& ray) const;
  // Entry and exit distances of the world ray, or of the object-space ray when objectSpace is
  // not 0. near may be negative when the origin is inside; far is not compared with near.
  bool IntersectRay(const CRay& ray, double& near, double& far, uint8_t objectSpace) const;
  // Exact test of the triangle (a, b, c) against the box, solid.
  bool OverlapsTriangle(const C3dVector& a, const C3dVector& b, const C3dVector& c) const;

  // Helpers of the triangle test, in the space where the box is the cube [−0.5, 0.5]³. A code's
  // bit is set only when the plane rejects the point and the bit is set in mask.
  static uint32_t FacePlaneCode(const C3dVector& p, uint32_t mask);
  static uint32_t EdgePlaneCode(const C3dVector& p, uint32_t mask);
  static uint32_t CornerPlaneCode(const C3dVector& p, uint32_t mask);
  static bool SegmentHitsCube(const C3dVector& a, const C3dVector& b);
  // Signed winding count of the polygon around p, seen along the normal's largest axis.
  static int PolygonContainsPoint(const C3dVector* vertices, int count, const C3dVector& normal,
                                  const C3dVector& p);

  C3dVector min, max;
};
