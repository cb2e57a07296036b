#pragma once
// The slab of object space: the solid layer -1 <= y <= 1, without limit in x and z. Both planes
// report the normal (0, 1, 0). Its box, for display and picking only, is 20 x 2 x 20; u and v
// repeat every 10 units of x and z.
#include <cstdint>

#include "math/C3dBox.h"
#include "scene/CLocalHit.h"

class C3dMatrix;
class CPreviewMesh;

class CUnitSlab {
 public:
  // A line's distance from the far records of a line within the layer that never leaves it.
  static constexpr double kFarCrossing = 1000000.0;

  static const C3dBox& LocalBox();
  // The nearer plane crossing inside the open interval, the top plane winning a tie; a line
  // parallel to the planes never hits. boxed: only crossings within the box count (picking).
  static bool FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool boxed,
                       bool surface, CLocalHit& hit);
  // Both plane crossings of the whole line, top first; for a line parallel to the planes inside
  // the layer two closing records at -1000000 and +1000000, outside it none.
  static int Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2]);
  static bool IsInside(const C3dVector& p) { return p.y > -1.0 && p.y < 1.0; }
  // 1 on the mid-plane, falling to 0 at both planes and outside.
  static double Density(const C3dVector& p);
  static void WorldBounds(C3dBox& box, const C3dMatrix& world);
  // Two hatched 20 x 20 squares at y = 1 and y = -1 joined at their corners: 64 vertices, 72
  // edges.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
