/*
 * Checks an axis-aligned cube of side 1 centred on the origin. FirstHit must return the nearest
 * face crossing strictly between tMin and tMax, while Crossings reports two hits or none, in the
 * order the faces are tried. Random lines compare Crossings with IsInside, and the preview mesh is
 * examined edge by edge because it has the same shape at each level tested.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "math/C3dMatrix.h"
#include "scene/CPreviewMesh.h"
#include "objects/CUnitCube.h"
#include "ShapeTestSupport.h"

namespace {

constexpr double kCubeNone = CLocalHit::kNone;

struct CubeHitCase {
  const char* what;
  C3dVector o, d;
  bool hits;
  double t;
  int32_t part;
  C3dVector point, normal;
  double u, v;
};

TEST(UnitCube, FirstHitFacesAndSurfaceValues) {
  // Opposite faces share one part value and one normal, which points along the positive axis even
  // on the negative face. u and v are two coordinates plus 0.5: z and y on x faces, x and z on y
  // faces, x and y on z faces. So (0.5, 0.25, -0.25) gives u = 0.25 and v = 0.75.
  const CubeHitCase cases[] = {
      // clang-format off
      {"x face from -x", {-2, 0, 0}, {1, 0, 0}, true, 1.5, CUnitCube::kFacesX, {-0.5, 0, 0}, {1, 0, 0}, 0.5, 0.5},
      {"x face keeps the positive normal", {2, 0.25, -0.25}, {-1, 0, 0}, true, 1.5, CUnitCube::kFacesX, {0.5, 0.25, -0.25}, {1, 0, 0}, 0.25, 0.75},
      {"y face", {0.25, 3, 0.1}, {0, -1, 0}, true, 2.5, CUnitCube::kFacesY, {0.25, 0.5, 0.1}, {0, 1, 0}, 0.75, 0.6},
      {"z face", {0.1, -0.2, -3}, {0, 0, 2}, true, 1.25, CUnitCube::kFacesZ, {0.1, -0.2, -0.5}, {0, 0, 1}, 0.6, 0.3},
      {"parallel to the x faces", {-0.45, 3, 0}, {1e-7, -1, 0}, true, 2.5, CUnitCube::kFacesY, {-0.45, 0.5, 0}, {0, 1, 0}, 0.05, 0.5},
      {"through an edge: the earlier face wins", {-1.5, -1.5, 0}, {1, 1, 0}, true, 1, CUnitCube::kFacesX, {-0.5, -0.5, 0}, {1, 0, 0}, 0.5, 0},
      {"from the centre", {0, 0, 0}, {0, 0, -1}, true, 0.5, CUnitCube::kFacesZ, {0, 0, -0.5}, {0, 0, 1}, 0.5, 0.5},
      {"beside the cube", {-2, 0.6, 0}, {1, 0, 0}, false, 0, 0, {}, {}, 0, 0},
      // clang-format on
  };
  for (const CubeHitCase& c : cases) {
    SCOPED_TRACE(c.what);
    CLocalHit hit;
    ASSERT_EQ(CUnitCube::FirstHit(c.o, c.d, 0, kCubeNone, true, hit), c.hits);
    if (!c.hits) continue;
    EXPECT_NEAR(hit.t, c.t, 1e-9);
    EXPECT_EQ(hit.part, c.part);
    // The row with d.x = 1e-7 drifts by 2.5e-7 before it hits, so the table's rounded point needs
    // this wider tolerance.
    EXPECT_TRUE(VectorNear(hit.point, c.point, 1e-6));
    EXPECT_TRUE(VectorNear(hit.normal, c.normal, 0));
    EXPECT_NEAR(hit.u, c.u, 1e-6);
    EXPECT_NEAR(hit.v, c.v, 1e-6);
  }
}

TEST(UnitCube, AcceptanceIsStrictAtBothEnds) {
  CLocalHit hit;
  EXPECT_FALSE(CUnitCube::FirstHit({-2, 0, 0}, {1, 0, 0}, 0, 1.5, false, hit)) << "t = tMax";
  // The entry at t = 1.5 is now excluded, so the exit through x = 0.5 at t = 2.5 is returned.
  ASSERT_TRUE(CUnitCube::FirstHit({-2, 0, 0}, {1, 0, 0}, 1.5, kCubeNone, false, hit)) << "t = tMin";
  EXPECT_NEAR(hit.t, 2.5, 1e-12);
}

TEST(UnitCube, CrossingsNeedTwoFaces) {
  CLocalHit hits[2];
  ASSERT_EQ(CUnitCube::Crossings({-2, 0, 0}, {1, 0, 0}, false, hits), 2);
  // Callers cannot take hits[0] as the nearer one; the pair is not sorted by t.
  EXPECT_NEAR(hits[0].t, 2.5, 1e-12);  // x = +0.5 is tried first
  EXPECT_NEAR(hits[1].t, 1.5, 1e-12);
  ASSERT_EQ(CUnitCube::Crossings({2, 0, 0}, {1, 0, 0}, false, hits), 2) << "behind the origin";
  EXPECT_NEAR(hits[0].t, -1.5, 1e-12);
  EXPECT_NEAR(hits[1].t, -2.5, 1e-12);
  // Entering through a z face and leaving through an x face that is skipped as parallel: one
  // crossing alone is not recorded.
  EXPECT_EQ(CUnitCube::Crossings({0.5 - 3e-7, 0, 3}, {1e-7, 0, -1}, false, hits), 0);
  EXPECT_EQ(CUnitCube::Crossings({-2, 0.6, 0}, {1, 0, 0}, false, hits), 0);
}

TEST(UnitCube, InsideIsStrict) {
  EXPECT_TRUE(CUnitCube::IsInside({0, 0, 0}));
  EXPECT_FALSE(CUnitCube::IsInside({0.5, 0, 0}));
  EXPECT_FALSE(CUnitCube::IsInside({0, -0.5, 0}));
  EXPECT_TRUE(CUnitCube::IsInside({0.49, -0.49, 0.49}));
}

TEST(UnitCube, RandomLinesCrossWhereTheInsideChanges) {
  QSrand(123);
  EXPECT_GT(CheckCrossingParity<CUnitCube>(400, 1.0), 100);
}

TEST(UnitCube, PreviewMeshIsFixed) {
  for (uint32_t level : {0u, 8u, 32u}) {
    CPreviewMesh mesh;
    ASSERT_EQ(CUnitCube::FillPreviewMesh(mesh, level), 0);
    ASSERT_EQ(mesh.Vertices().Count(), 27u);
    // The 12 cube edges give 24 halves, and the two mid lines on each of 6 faces give another 24.
    ASSERT_EQ(mesh.Edges().Count(), 48u);
    EXPECT_TRUE(VectorNear(mesh.Vertices()[0], {-0.5, 0.5, -0.5}, 0));
    // The vertices form a 3 x 3 x 3 grid, so index 13 is the middle one, at the cube's centre. It
    // is stored, but no edge uses it.
    EXPECT_TRUE(VectorNear(mesh.Vertices()[13], {0, 0, 0}, 0));
    EXPECT_TRUE(VectorNear(mesh.Vertices()[26], {0.5, -0.5, 0.5}, 0));
    // Every edge is half a cube edge or half a face mid line: length 0.5 along one axis, and none
    // repeats or touches the centre.
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (uint32_t i = 0; i < 48; ++i) {
      const CPreviewEdge e = mesh.Edges()[i];
      // Both indices are asserted before they are used to read vertices.
      ASSERT_LT(e.first, 27u);
      ASSERT_LT(e.second, 27u);
      EXPECT_NE(e.first, 13u);
      EXPECT_NE(e.second, 13u);
      const C3dVector a = mesh.Vertices()[e.first], b = mesh.Vertices()[e.second];
      EXPECT_NEAR((a - b).LengthSq(), 0.25, 1e-12) << i;
      // Ordering the two indices makes a reversed edge count as a repeat; insert then reports
      // false.
      EXPECT_TRUE(seen.insert({std::min(e.first, e.second), std::max(e.first, e.second)}).second) << i;
      // Both ends on the surface: at least one coordinate at +-0.5 shared by the two.
      const bool shared = (std::fabs(a.x) == 0.5 && a.x == b.x) || (std::fabs(a.y) == 0.5 && a.y == b.y) ||
                          (std::fabs(a.z) == 0.5 && a.z == b.z);
      // The comparisons with 0.5 are exact, so a surface coordinate that was off by rounding would
      // fail here.
      EXPECT_TRUE(shared) << i;
    }
  }
}

}  // namespace
