/*
 * Checks the plane y = 0, which is endless for render rays but limited to the square from -10 to
 * 10 for pick rays. FirstHit takes that choice as a flag, and Crossings can add a second, closing
 * hit deep below so that the plane acts as a solid in boolean groups. The preview is a fixed grid
 * over the same square.
 */
#include <gtest/gtest.h>

#include "math/C3dMatrix.h"
#include "scene/CPreviewMesh.h"
#include "objects/CUnitPlane.h"
#include "ShapeTestSupport.h"

namespace {

constexpr double kPlaneNone = CLocalHit::kNone;

TEST(UnitPlane, FirstHitRenderAndPickRays) {
  // The parallel row would reach the plane at about t = 11111, but a d.y of -0.00009 is already
  // treated as parallel. The edge x = 10 itself still belongs to the square.
  const struct {
    const char* what;
    C3dVector o, d;
    bool bounded;
    bool hits;
    double t;
  } cases[] = {
      {"render ray far outside the square", {100, 5, 100}, {0, -1, 0}, false, true, 5},
      {"pick ray along the same line", {100, 5, 100}, {0, -1, 0}, true, false, 0},
      {"pick ray exactly on the edge x = 10", {10, 5, 0}, {0, -1, 0}, true, true, 5},
      {"pick ray just past the edge", {10.001, 5, 0}, {0, -1, 0}, true, false, 0},
      {"from below", {0, -2, 0}, {0, 1, 0}, false, true, 2},
      {"parallel", {0, 1, 0}, {1, -0.00009, 0}, false, false, 0},
      {"behind", {0, 1, 0}, {0, 1, 0}, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CLocalHit hit;
    ASSERT_EQ(CUnitPlane::FirstHit(c.o, c.d, 0, kPlaneNone, c.bounded, true, hit), c.hits);
    if (c.hits) {
      EXPECT_NEAR(hit.t, c.t, 1e-12);
    }
  }
}

TEST(UnitPlane, SurfaceCoordinates) {
  CLocalHit hit;
  ASSERT_TRUE(CUnitPlane::FirstHit({3, 4, -2}, {0, -2, 0}, 0, kPlaneNone, false, true, hit));
  EXPECT_TRUE(VectorNear(hit.point, {3, 0, -2}, 0));
  // u and v are x / 10 and z / 10; they are not wrapped, so v can be negative.
  EXPECT_NEAR(hit.u, 0.3, 1e-15);
  EXPECT_NEAR(hit.v, -0.2, 1e-15);
  EXPECT_TRUE(VectorNear(hit.uDirection, {1, 0, 0}, 0));
  EXPECT_TRUE(VectorNear(hit.vDirection, {0, 0, 1}, 0));
  EXPECT_TRUE(VectorNear(hit.normal, {0, 1, 0}, 0));
}

TEST(UnitPlane, ClosingCrossingForBooleanGroups) {
  CLocalHit hits[2];
  ASSERT_EQ(CUnitPlane::Crossings({0, 5, 0}, {0, -1, 0}, false, false, hits), 1);
  ASSERT_EQ(CUnitPlane::Crossings({0, 5, 0}, {0, -1, 0}, false, true, hits), 2);
  EXPECT_NEAR(hits[0].t, 5, 1e-9);
  EXPECT_FALSE(hits[0].closing);
  // From y = 5 the ray travels 5 to the surface and another 1000000 to the closing depth.
  EXPECT_NEAR(hits[1].t, 1000005, 1e-6);
  EXPECT_TRUE(hits[1].closing);
  EXPECT_EQ(hits[1].point.y, CUnitPlane::kClosingDepth);
  EXPECT_TRUE(VectorNear(hits[1].normal, {0, 1, 0}, 0));
  // A line parallel to the plane gets no closing hit either, as there is no surface crossing to
  // close.
  EXPECT_EQ(CUnitPlane::Crossings({0, 5, 0}, {1, 0, 0}, false, true, hits), 0);
}

TEST(UnitPlane, PreviewGrid) {
  CPreviewMesh mesh;
  // The level of 99 has no effect on the counts.
  ASSERT_EQ(CUnitPlane::FillPreviewMesh(mesh, 99), 0);
  ASSERT_EQ(mesh.Vertices().Count(), 36u);
  ASSERT_EQ(mesh.Edges().Count(), 18u);
  EXPECT_TRUE(VectorNear(mesh.Vertices()[0], {-10, 0, -10}, 0));
  EXPECT_TRUE(VectorNear(mesh.Vertices()[17], {10, 0, 10}, 0));
  EXPECT_TRUE(VectorNear(mesh.Vertices()[18], {-10, 0, -10}, 0));
  EXPECT_TRUE(VectorNear(mesh.Vertices()[35], {10, 0, 10}, 0));
  // Edge 17 starts at vertex 2 * 17 = 34: grid lines do not share end vertices, so 18 lines need
  // 36.
  EXPECT_EQ(mesh.Edges()[17].first, 34u);
}

}  // namespace
