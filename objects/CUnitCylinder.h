#pragma once
// The solid cylinder of object space: radius 1 about the y axis from y = -1 to y = 1, closed by
// a top and a bottom cap.
#include <cstdint>

#include "math/C3dBox.h"
#include "scene/CLocalHit.h"

class C3dMatrix;
class CPreviewMesh;

class CUnitCylinder {
 public:
  enum Part : int32_t { kTop = 0, kBottom = 1, kSide = 2 };

  static const C3dBox& LocalBox();
  static bool FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                       CLocalHit& hit, const CShapeFloor* floor = nullptr);
  // The crossings of the whole line: top cap, bottom cap, then the side in ascending order, at
  // most two, in the order found.
  // With a floor the bottom cap lies at its height (the top cap stays).
  static int Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2],
                       const CShapeFloor* floor = nullptr);
  static bool IsInside(const C3dVector& p);
  static void WorldBounds(C3dBox& box, const C3dMatrix& world);
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
