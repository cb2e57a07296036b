#pragma once
// The disc of radius 1 in the plane y = 0 of object space, facing +y, rim included. The ray
// tests take the object-space line o + t d with d as it comes, not normalised.
#include <cstdint>

#include "math/C3dBox.h"
#include "scene/CLocalHit.h"

class C3dMatrix;
class CPreviewMesh;

class CUnitCircle {
 public:
  static const C3dBox& LocalBox();

  // The nearest crossing with tMin < t < tMax; surface parameters only when wanted.
  static bool FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                       CLocalHit& hit);
  // How far behind a crossing the closing crossing for the boolean groups lies.
  static constexpr double kClosingOffset = 1e-7;

  // The crossing of the whole line, behind the origin too; 0 or 1.
  static int Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2]);
  // The same and, when closing, a closing crossing just behind it that makes the disc a thin slab
  // for the boolean groups: 0 when the line misses, else 1, or 2 when closing.
  static int Crossings(const C3dVector& o, const C3dVector& d, bool surface, bool closing, CLocalHit hits[2]);
  // A disc has no inside.
  static bool IsInside(const C3dVector&) { return false; }
  // The surface values at a point of the disc's plane (also the closing point just behind it).
  static void SurfaceAt(CLocalHit& hit);
  // The exact world box of the disc placed by the matrix.
  static void WorldBounds(C3dBox& box, const C3dMatrix& world);
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
