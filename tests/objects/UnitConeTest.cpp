/*
 * Checks a cone with its apex at y = 1 and a base of radius 1 at y = -1, so the radius at height y
 * is (1 - y) / 2. Table rows feed FirstHit, which must pick the nearest accepted candidate from
 * base and side, and Crossings, which reports hits on the whole line. IsInside is tested on its
 * own and then together with Crossings on random lines. The preview mesh is checked for counts and
 * index layout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/C3dMatrix.h"
#include "scene/CPreviewMesh.h"
#include "objects/CUnitCone.h"
#include "ShapeTestSupport.h"

namespace {

constexpr double kConeNone = CLocalHit::kNone;
// The outline falls 2 in height while the radius grows by 1, so the outward normal has the ratio 1
// to 0.5; dividing by sqrt(1 + 0.25) makes it unit length.
const double kSideNx = 1.0 / std::sqrt(1.25), kSideNy = 0.5 / std::sqrt(1.25);

struct FirstHitCase {
  const char* what;
  C3dVector o, d;
  double tMin;
  bool hits;
  double t;
  int32_t part;
  C3dVector point, normal;
  double u, v;
};

TEST(UnitCone, FirstHitCandidatesAndAcceptance) {
  // The squared side equation also describes a mirrored cone above the apex. At y = 2 it has roots
  // at x = 0.5 and -0.5, which must be dropped because of their height. On the axis from above,
  // the apex at t = 2 is a double root and is passed over, so the base at t = 4 is the answer.
  const FirstHitCase cases[] = {
      // clang-format off
      {"base cap along the axis", {0, -3, 0}, {0, 1, 0}, 0, true, 2, CUnitCone::kBase, {0, -1, 0}, {0, -1, 0}, 0, 0},
      {"side from +x", {3, 0, 0}, {-1, 0, 0}, 0, true, 2.5, CUnitCone::kSide, {0.5, 0, 0}, {kSideNx, kSideNy, 0}, 0, 0.5},
      {"side from +z gives u 0.25", {0, 0, 3}, {0, 0, -1}, 0, true, 2.5, CUnitCone::kSide, {0, 0, 0.5}, {0, kSideNy, kSideNx}, 0.25, 0.5},
      {"side from -z gives u 0.75", {0, 0, -3}, {0, 0, 1}, 0, true, 2.5, CUnitCone::kSide, {0, 0, -0.5}, {0, kSideNy, -kSideNx}, 0.75, 0.5},
      {"from inside the far side", {0, 0, 0}, {1, 0, 0}, 0, true, 0.5, CUnitCone::kSide, {0.5, 0, 0}, {kSideNx, kSideNy, 0}, 0, 0.5},
      {"upper mirrored sheet is not the cone", {3, 2, 0}, {-1, 0, 0}, 0, false, 0, 0, {}, {}, 0, 0},
      {"apex from above along the axis: double root", {0, 3, 0}, {0, -1, 0}, 0, true, 4, CUnitCone::kBase, {0, -1, 0}, {0, -1, 0}, 0, 0},
      {"candidate at tMin rejected, far side taken", {3, 0, 0}, {-1, 0, 0}, 2.5, true, 3.5, CUnitCone::kSide, {-0.5, 0, 0}, {-kSideNx, kSideNy, 0}, 0.5, 0.5},
      // clang-format on
  };
  for (const FirstHitCase& c : cases) {
    SCOPED_TRACE(c.what);
    CLocalHit hit;
    ASSERT_EQ(CUnitCone::FirstHit(c.o, c.d, c.tMin, kConeNone, true, hit), c.hits);
    if (!c.hits) continue;
    EXPECT_NEAR(hit.t, c.t, 1e-9);
    EXPECT_EQ(hit.part, c.part);
    EXPECT_TRUE(VectorNear(hit.point, c.point));
    EXPECT_TRUE(VectorNear(hit.normal, c.normal));
    EXPECT_NEAR(hit.u, c.u, 1e-9);
    EXPECT_NEAR(hit.v, c.v, 1e-9);
  }
}

TEST(UnitCone, SideDirectionsAndLinesThroughTheApex) {
  CLocalHit hit;
  ASSERT_TRUE(CUnitCone::FirstHit({3, 0, 0}, {-1, 0, 0}, 0, kConeNone, true, hit));
  // The length follows the distance from the axis, here 0.5, so this direction is not normalised.
  EXPECT_TRUE(VectorNear(hit.uDirection, {0, 0, 0.5}));  // (0, -z, x)
  EXPECT_TRUE(VectorNear(hit.vDirection, {0, 1, 0}));
  // Every line through the apex meets the side in a double root, which counts as none.
  CLocalHit hits[2];
  // The line passes the apex at t = 1 and reaches the base plane at t = 3 with z = 4, far outside
  // the base, so neither part adds a crossing.
  EXPECT_EQ(CUnitCone::Crossings({0, 2, -2}, {0, -1, 2}, false, hits), 0);
  EXPECT_FALSE(CUnitCone::FirstHit({0, 2, -2}, {0, -1, 2}, 0, kConeNone, false, hit));
}

struct CrossingCase {
  const char* what;
  C3dVector o, d;
  std::vector<double> t;
};

TEST(UnitCone, CrossingsOfTheWholeLine) {
  // In the last row the line lies in the side itself and meets the base on its rim, (1, -1, 0), at
  // t = 1. The rim counts, which leaves one crossing.
  const CrossingCase cases[] = {
      {"axis: base only, the apex is a double root", {0, -3, 0}, {0, 1, 0}, {2}},
      {"across the side", {3, 0, 0}, {-1, 0, 0}, {2.5, 3.5}},
      {"behind the origin counts", {-3, 0, 0}, {-1, 0, 0}, {-3.5, -2.5}},
      {"base first, then the side", {0, -3, 0.5}, {0, 1, 0}, {2, 3}},
      {"along a line of the side: no side root", {2, -3, 0}, {-1, 2, 0}, {1}},
  };
  for (const CrossingCase& c : cases) {
    SCOPED_TRACE(c.what);
    CLocalHit hits[2];
    const int n = CUnitCone::Crossings(c.o, c.d, false, hits);
    ASSERT_EQ(n, int(c.t.size()));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(hits[i].t, c.t[i], 1e-9);
  }
}

TEST(UnitCone, InsideIsStrict) {
  const struct {
    C3dVector p;
    bool inside;
  } cases[] = {{{0, 0, 0}, true},   {{0.5, 0, 0}, false},    {{0, 1, 0}, false},  {{0.49, 0, 0}, true},
               {{0, -1, 0}, false}, {{0, -0.99, 0.9}, true}, {{0, 1.5, 0}, false}};
  // At y = 1.5 the radius formula gives -0.25, whose square would admit a point on the axis; the
  // height limit has to exclude it.
  for (const auto& c : cases) EXPECT_EQ(CUnitCone::IsInside(c.p), c.inside) << c.p.x << " " << c.p.y;
}

TEST(UnitCone, RandomLinesCrossWhereTheInsideChanges) {
  QSrand(90210);
  EXPECT_GT(CheckCrossingParity<CUnitCone>(400, 2.0), 60);
}

TEST(UnitCone, PreviewMeshCountsFollowTheLevel) {
  for (uint32_t level : {8u, 16u, 32u}) {
    CPreviewMesh mesh;
    ASSERT_EQ(CUnitCone::FillPreviewMesh(mesh, level), 0);
    EXPECT_EQ(mesh.Vertices().Count(), level + 1);
    EXPECT_EQ(mesh.Edges().Count(), 2 * level);
    EXPECT_TRUE(VectorNear(mesh.Vertices()[level], {0, 1, 0}, 0));
    EXPECT_TRUE(VectorNear(mesh.Vertices()[0], {0, -1, 1}, 0)) << "the ring starts towards +z";
    // Edges come in pairs per ring position, one along the ring and one to the apex. At level 8,
    // edge 14 runs from 7 back to 0 and edge 15 ends at the apex, vertex 8.
    EXPECT_EQ(mesh.Edges()[2 * level - 2].first, level - 1);
    EXPECT_EQ(mesh.Edges()[2 * level - 2].second, 0u);
    EXPECT_EQ(mesh.Edges()[2 * level - 1].second, level);
  }
}

}  // namespace
