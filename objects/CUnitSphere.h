#pragma once
// The unit sphere of object space: centre at the origin, radius 1; the outward normal at a
// surface point is the point itself. The sphere primitive and the sphere light share it.
#include <cstdint>
#include <limits>

#include "math/C3dBox.h"
#include "scene/CLocalHit.h"

class C3dMatrix;
class CPreviewMesh;

class CUnitSphere {
 public:
  // What the roots keep of the last lines that reached the exact solution, each with the exact
  // vector it came from: the scale of a direction (the sun's shadow rays share theirs) and the
  // squared length of an origin (the camera rays share theirs). A vector that differs in any
  // component is worked out afresh, so the kept values serve only the lines they came from.
  struct LineMemo {
    C3dVector direction{kNone, kNone, kNone};
    double scale = 0.0;
    C3dVector origin{kNone, kNone, kNone};
    double originSq = 0.0;
    // Equal to nothing, itself included.
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  };

  static const C3dBox& LocalBox();
  // The two crossings of the line o + t·d, t0 <= t1, in the distance of d (which need not be of
  // unit length); false when the line passes the sphere by. With a memo, the same bits sooner
  // for a line that shares its direction or origin with an earlier one.
  static bool Roots(const C3dVector& o, const C3dVector& d, double& t0, double& t1, LineMemo* memo = nullptr);
  // The nearest crossing inside the open interval: the entry, or from inside the exit.
  static bool FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                       CLocalHit& hit);
  // The crossing at t: point, normal and, when asked, u, v and their directions.
  static void Finish(const C3dVector& o, const C3dVector& d, double t, bool surface, CLocalHit& hit);
  // u and v of a point on (or near) the sphere: v runs from the south pole (0) to the north
  // pole (1), u once round the y axis from +z.
  static void SurfaceUV(const C3dVector& p, double& u, double& v);
  // Both crossings of the whole line in ascending order, a grazing line's twice; 0 or 2.
  static int Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2]);
  static bool IsInside(const C3dVector& p) { return p.LengthSq() < 1.0; }
  // The exact box of the transformed sphere: about the image of the centre, on each world axis
  // as far as the length of the matrix's column for that axis.
  static void WorldBounds(C3dBox& box, const C3dMatrix& world);
  // Rings from the north pole to the south pole, `level` + 1 of them with `level` vertices each,
  // every ring closed and joined to the one before. Level 0 leaves the mesh empty.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
