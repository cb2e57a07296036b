#pragma once
// The flat square of object space: y = 0 with -1 <= x, z <= 1, edges included; both sides report
// the normal (0, 1, 0). u and v run 0 to 1 across it.
#include <cstdint>

#include "math/C3dBox.h"
#include "scene/CLocalHit.h"

class C3dMatrix;
class CPreviewMesh;

class CUnitSquare {
 public:
  // How far behind its crossing the closing crossing of a boolean group's question lies.
  static constexpr double kClosingOffset = 1e-7;

  static const C3dBox& LocalBox();
  static bool FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                       CLocalHit& hit);
  // The crossing of the whole line, and with closing a second just behind it that only counts.
  static int Crossings(const C3dVector& o, const C3dVector& d, bool surface, bool closing, CLocalHit hits[2]);
  static bool IsInside(const C3dVector&) { return false; }
  static void WorldBounds(C3dBox& box, const C3dMatrix& world);
  // The outline: four corners, four edges.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
