/*
 * Checks a cylinder of radius 1 around the y axis, closed by caps at y = 1 and y = -1. FirstHit
 * chooses the nearest accepted candidate from caps and side, and fills surface values on request.
 * Crossings keeps hits in the order it finds them, so its tables are not sorted by t. Random lines
 * set Crossings against IsInside, and the preview mesh is checked as two rings joined by
 * verticals.
 */
#include <gtest/gtest.h>

#include "math/C3dMatrix.h"
#include "scene/CPreviewMesh.h"
#include "objects/CUnitCylinder.h"
#include "ShapeTestSupport.h"

namespace {

constexpr double kCylinderNone = CLocalHit::kNone;

struct CylinderHitCase {
  const char* what;
  C3dVector o, d;
  double tMin, tMax;
  bool hits;
  double t;
  int32_t part;
  C3dVector point, normal;
  double u, v;
};

TEST(UnitCylinder, FirstHitCandidatesAndAcceptance) {
  // On the side, u is the angle from +x towards +z as a fraction of a turn and v is (y + 1) / 2,
  // so y = 0.5 gives 0.75. The cap rows expect u and v of 0 on the rim as well as at the centre. A
  // tangent line touches the side in a double root, which counts as no hit. The last row would
  // reach the top cap at t = 500000, inside the rim, but its d.y is too small for the caps to be
  // tried.
  const CylinderHitCase cases[] = {
      // clang-format off
      {"top cap from above", {0, 3, 0}, {0, -1, 0}, 0, kCylinderNone, true, 2, CUnitCylinder::kTop, {0, 1, 0}, {0, 1, 0}, 0, 0},
      {"bottom cap from below", {0, -3, 0}, {0, 1, 0}, 0, kCylinderNone, true, 2, CUnitCylinder::kBottom, {0, -1, 0}, {0, -1, 0}, 0, 0},
      {"side along -x", {3, 0, 0}, {-1, 0, 0}, 0, kCylinderNone, true, 2, CUnitCylinder::kSide, {1, 0, 0}, {1, 0, 0}, 0, 0.5},
      {"from inside: root behind rejected", {0, 0, 0}, {1, 0, 0}, 0, kCylinderNone, true, 1, CUnitCylinder::kSide, {1, 0, 0}, {1, 0, 0}, 0, 0.5},
      {"side towards +z gives u 0.25", {0, 0.5, 3}, {0, 0, -1}, 0, kCylinderNone, true, 2, CUnitCylinder::kSide, {0, 0.5, 1}, {0, 0, 1}, 0.25, 0.75},
      {"side towards -z gives u 0.75", {0, 0, -3}, {0, 0, 1}, 0, kCylinderNone, true, 2, CUnitCylinder::kSide, {0, 0, -1}, {0, 0, -1}, 0.75, 0.5},
      {"side towards -x gives u 0.5", {-3, 0, 0}, {1, 0, 0}, 0, kCylinderNone, true, 2, CUnitCylinder::kSide, {-1, 0, 0}, {-1, 0, 0}, 0.5, 0.5},
      {"unnormalised direction keeps t in ray units", {3, 0, 0}, {-2, 0, 0}, 0, kCylinderNone, true, 1, CUnitCylinder::kSide, {1, 0, 0}, {1, 0, 0}, 0, 0.5},
      {"candidate exactly at tMin is rejected", {3, 0, 0}, {-1, 0, 0}, 2, kCylinderNone, true, 4, CUnitCylinder::kSide, {-1, 0, 0}, {-1, 0, 0}, 0.5, 0.5},
      {"candidate exactly at tMax is rejected", {3, 0, 0}, {-1, 0, 0}, 0, 2, false, 0, 0, {}, {}, 0, 0},
      {"side crossing at y = 1 counts", {3, 1, 0}, {-1, 0, 0}, 0, kCylinderNone, true, 2, CUnitCylinder::kSide, {1, 1, 0}, {1, 0, 0}, 0, 1},
      {"cap crossing on the rim counts", {1, 3, 0}, {0, -1, 0}, 0, kCylinderNone, true, 2, CUnitCylinder::kTop, {1, 1, 0}, {0, 1, 0}, 0, 0},
      {"just past the rim misses", {1.000001, 3, 0}, {0, -1, 0}, 0, kCylinderNone, false, 0, 0, {}, {}, 0, 0},
      {"behind the origin", {3, 0, 0}, {1, 0, 0}, 0, kCylinderNone, false, 0, 0, {}, {}, 0, 0},
      {"tangent to the side", {1, 0, 3}, {0, 0, -1}, 0, kCylinderNone, false, 0, 0, {}, {}, 0, 0},
      {"caps skipped when nearly parallel", {0, 0.9, 3}, {0, 1e-6, -1}, 0, kCylinderNone, true, 2, CUnitCylinder::kSide, {0, 0.900002, 1}, {0, 0, 1}, 0.25, 0.950001},
      {"nearly parallel ray through a cap misses it", {0, 1.5, 0.5}, {0, -1e-6, 0}, 0, kCylinderNone, false, 0, 0, {}, {}, 0, 0},
      // clang-format on
  };
  for (const CylinderHitCase& c : cases) {
    SCOPED_TRACE(c.what);
    CLocalHit hit;
    // A value no row expects, so that a write to t during a miss shows up.
    hit.t = -7;
    ASSERT_EQ(CUnitCylinder::FirstHit(c.o, c.d, c.tMin, c.tMax, true, hit), c.hits);
    if (!c.hits) {
      EXPECT_EQ(hit.t, -7) << "a miss writes nothing";
      continue;
    }
    EXPECT_NEAR(hit.t, c.t, 1e-9);
    EXPECT_EQ(hit.part, c.part);
    // The nearly parallel row climbs 2e-6 on its way to the side, which is why its expected height
    // is 0.900002 and its v is 0.950001.
    EXPECT_TRUE(VectorNear(hit.point, c.point, 1e-6));
    EXPECT_TRUE(VectorNear(hit.normal, c.normal));
    EXPECT_NEAR(hit.u, c.u, 1e-9);
    EXPECT_NEAR(hit.v, c.v, 1e-6);
  }
}

TEST(UnitCylinder, SurfaceDirectionsOfCapsAndSide) {
  CLocalHit hit;
  ASSERT_TRUE(CUnitCylinder::FirstHit({0, 3, 0}, {0, -1, 0}, 0, kCylinderNone, true, hit));
  EXPECT_TRUE(VectorNear(hit.uDirection, {1, 0, 0}));
  // The top cap's pair is fixed along the axes, unlike the side's, which turns with the hit point.
  EXPECT_TRUE(VectorNear(hit.vDirection, {0, 0, -1}));
  ASSERT_TRUE(CUnitCylinder::FirstHit({0, 0, 3}, {0, 0, -1}, 0, kCylinderNone, true, hit));
  EXPECT_TRUE(VectorNear(hit.uDirection, {0, -1, 0}));  // (0, -z, x)
  EXPECT_TRUE(VectorNear(hit.vDirection, {0, 1, 0}));
}

TEST(UnitCylinder, SurfaceParametersOnlyWhenAsked) {
  CLocalHit hit;
  // Preset to a value outside the usual range, to prove that a hit found without the surface flag
  // leaves u and v alone.
  hit.u = hit.v = -5;
  ASSERT_TRUE(CUnitCylinder::FirstHit({3, 0, 0}, {-1, 0, 0}, 0, kCylinderNone, false, hit));
  EXPECT_EQ(hit.u, -5);
  EXPECT_EQ(hit.v, -5);
}

struct CylinderCrossingCase {
  const char* what;
  C3dVector o, d;
  std::vector<double> t;  // in the order found
};

TEST(UnitCylinder, CrossingsOfTheWholeLine) {
  // Caps are tried before the side. With d = (-1, 0.4, 0) the top cap is met at t = 2.5, where x =
  // 0.5, and the side at t = 2, where y = 0.8, yet the cap comes first. The other side root, t =
  // 4, has y = 1.6 and is dropped.
  const CylinderCrossingCase cases[] = {
      {"along the axis: caps, no side root", {0, 3, 0}, {0, -1, 0}, {2, 4}},
      {"across: both side roots", {3, 0, 0}, {-1, 0, 0}, {2, 4}},
      {"from inside: one behind", {0, 0, 0}, {1, 0, 0}, {-1, 1}},
      {"cap found before a nearer side", {3, 0, 0}, {-1, 0.4, 0}, {2.5, 2}},
      {"top cap then side, in found order", {0, 3, 0}, {0.4, -1, 0}, {2, 2.5}},
      {"missing line", {3, 0, 0}, {0, 1, 0}, {}},
  };
  for (const CylinderCrossingCase& c : cases) {
    SCOPED_TRACE(c.what);
    CLocalHit hits[2];
    // Two slots are enough, since a straight line enters and leaves a convex body at most once.
    const int n = CUnitCylinder::Crossings(c.o, c.d, true, hits);
    ASSERT_EQ(n, int(c.t.size()));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(hits[i].t, c.t[i], 1e-9);
  }
}

TEST(UnitCylinder, InsideIsStrict) {
  const struct {
    C3dVector p;
    bool inside;
  } cases[] = {{{0, 0, 0}, true},       {{1, 0, 0}, false},     {{0, 1, 0}, false},
               {{0.99, 0.99, 0}, true}, {{0, -1.01, 0}, false}, {{0.8, 0, 0.8}, false}};
  // Height and radius are separate limits: (0.99, 0.99, 0) is inside, while (0.8, 0, 0.8) has a
  // squared radius of 1.28 and is not.
  for (const auto& c : cases) EXPECT_EQ(CUnitCylinder::IsInside(c.p), c.inside) << c.p.x << " " << c.p.y;
}

TEST(UnitCylinder, RandomLinesCrossWhereTheInsideChanges) {
  QSrand(4711);
  // The floor of 100 keeps the test from passing on a run with too few useful lines.
  EXPECT_GT(CheckCrossingParity<CUnitCylinder>(400, 2.0), 100);
}

TEST(UnitCylinder, PreviewMeshCountsFollowTheLevel) {
  for (uint32_t level : {8u, 16u, 32u}) {
    CPreviewMesh mesh;
    ASSERT_EQ(CUnitCylinder::FillPreviewMesh(mesh, level), 0);
    EXPECT_EQ(mesh.Vertices().Count(), 2 * level);
    EXPECT_EQ(mesh.Edges().Count(), 3 * level);
    for (uint32_t i = 0; i < level; ++i) {
      const C3dVector& top = mesh.Vertices()[i];
      // The top ring takes the first level indices and the bottom ring the next, so partners are
      // level apart.
      const C3dVector& bottom = mesh.Vertices()[level + i];
      EXPECT_NEAR(top.x * top.x + top.z * top.z, 1.0, 1e-12);
      EXPECT_EQ(top.y, 1.0);
      // Zero tolerance: the bottom vertex must repeat the top one's x and z exactly, which keeps
      // the verticals upright.
      EXPECT_TRUE(VectorNear(bottom, {top.x, -1, top.z}, 0));
    }
    // Per ring position: the top edge, the vertical, the bottom edge; the last ones close the rings.
    const CPreviewEdge last = mesh.Edges()[3 * level - 1];
    // At level 8 this is edge 23, from vertex 15 back to 8, the start of the bottom ring.
    EXPECT_EQ(last.first, 2 * level - 1);
    EXPECT_EQ(last.second, level);
    EXPECT_EQ(mesh.Edges()[1].first, 0u);
    EXPECT_EQ(mesh.Edges()[1].second, level);
  }
}

}  // namespace
