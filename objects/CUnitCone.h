#pragma once
// The solid cone of object space: apex (0, 1, 0), base the disc of radius 1 at y = -1, radius
// (1 - y) / 2 at height y. Parts: the base cap and the side.
#include <cstdint>

#include "math/C3dBox.h"
#include "scene/CLocalHit.h"

class C3dMatrix;
class CPreviewMesh;

class CUnitCone {
 public:
  enum Part : int32_t { kBase = 0, kSide = 1 };

  static const C3dBox& LocalBox();
  static bool FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                       CLocalHit& hit, const CShapeFloor* floor = nullptr);
  // The crossings of the whole line: the base first, then the side in ascending order, at most
  // two, in the order found.
  // With a floor the base lies at its height, with the radius the side reaches there.
  static int Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2],
                       const CShapeFloor* floor = nullptr);
  // Strictly inside (the surface counts as outside).
  static bool IsInside(const C3dVector& p);
  static void WorldBounds(C3dBox& box, const C3dMatrix& world);
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
