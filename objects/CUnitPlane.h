#pragma once
// The plane y = 0 of object space, facing +y, with the half-space below it as its inside. The
// renderer sees it without limit; the views see, draw and bound only the 20 x 20 square about
// the origin.
#include <cstdint>

#include "math/C3dBox.h"
#include "scene/CLocalHit.h"

class C3dMatrix;
class CPreviewMesh;

class CUnitPlane {
 public:
  // How far below the surface the closing crossing of a boolean group's question lies.
  static constexpr double kClosingDepth = -1000000.0;

  static const C3dBox& LocalBox();
  // The crossing with tMin < t < tMax; a bounded (picking) question also needs the point within
  // the square, edges included.
  static bool FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool bounded,
                       bool surface, CLocalHit& hit);
  // The crossing of the whole line and, when closing, the crossing with the plane far below
  // that closes the half-space (marked closing), in that order.
  static int Crossings(const C3dVector& o, const C3dVector& d, bool surface, bool closing, CLocalHit hits[2]);
  static bool IsInside(const C3dVector& p) { return p.y < 0.0; }
  // The box of the square's four corners through the matrix.
  static void WorldBounds(C3dBox& box, const C3dMatrix& world);
  // A grid of 9 lines each way over the square: 36 vertices, 18 edges; the level is ignored.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
