#pragma once
// The pyramid of object space: a square base at y = -0.5 from -0.5 to 0.5 in x and z, four
// sides meeting in the apex (0, 0.5, 0). The half-width of a level section is (0.5 - y)/2.
// Parts: 0 the base, 1 to 4 the sides facing -z, -x, +z and +x. The base reports the normal
// (0, 1, 0), into the solid; the sides their outward normals, of the rounded slopes below.
#include <cstdint>

#include "math/C3dBox.h"
#include "scene/CLocalHit.h"

class C3dMatrix;
class CPreviewMesh;

class CUnitPyramid {
 public:
  // The side planes are those of these two rounded constants (about 1/√5 and 2/√5), not of the
  // exact slope, so a crossing of a side lies a hair inside the exact half-width.
  static constexpr double kA = 0.44720483191134;
  static constexpr double kB = 0.89443157274056;

  static const C3dBox& LocalBox();
  // The nearest face crossing inside the open interval, faces in part order, the earlier face
  // winning a tie. With a floor the base lies at the floor's height (left out when not tested)
  // and the sides reach down to it.
  static bool FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                       CLocalHit& hit, const CShapeFloor* floor = nullptr);
  // The first two face crossings of the whole line in part order (a line through an edge may
  // give one); with a floor as in FirstHit.
  static int Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2],
                       const CShapeFloor* floor = nullptr);
  // Strictly inside: on a face is outside.
  static bool IsInside(const C3dVector& p);
  // The box of the five corners.
  static void WorldBounds(C3dBox& box, const C3dMatrix& world);
  // The five corners and the eight edges.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
