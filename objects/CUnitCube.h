#pragma once
// The unit cube of object space, every coordinate from -0.5 to 0.5. Parts: the x, y and z face
// pairs; both faces of a pair report the positive axis as their normal.
#include <cstdint>

#include "math/C3dBox.h"
#include "scene/CLocalHit.h"

class C3dMatrix;
class CPreviewMesh;

class CUnitCube {
 public:
  enum Part : int32_t { kFacesX = 0, kFacesY = 1, kFacesZ = 2 };

  static const C3dBox& LocalBox();
  static bool FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                       CLocalHit& hit, const CShapeFloor* floor = nullptr);
  // The first two face crossings of the whole line in the face order x+, x-, y+, y-, z+, z-;
  // fewer than two count as none (a line that only grazes an edge has no inside).
  // With a floor the bottom face lies at its height and the side faces reach down to it.
  static int Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2],
                       const CShapeFloor* floor = nullptr);
  static bool IsInside(const C3dVector& p);
  static void WorldBounds(C3dBox& box, const C3dMatrix& world);
  // 27 vertices and 48 edges: every edge and face mid line, each split at its middle.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
