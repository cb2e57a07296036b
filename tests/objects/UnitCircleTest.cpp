/*
 * Checks a disc of radius 1 in the plane y = 0 against hand-worked rays, random lines and preview
 * outlines. FirstHit looks for one crossing inside an open range of t, while Crossings takes the
 * whole line and can add a second, closing hit just past the surface. The tests fill local hits
 * and meshes and compare them with tables or with the line equation. FillPreviewMesh is checked
 * apart from the rays, through vertex and edge counts and the way the ring closes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/C3dMatrix.h"
#include "scene/CPreviewMesh.h"
#include "objects/CUnitCircle.h"
#include "ShapeTestSupport.h"

namespace {

constexpr double kCircleNone = CLocalHit::kNone;

TEST(UnitCircle, FirstHitFromEitherSide) {
  const struct {
    // Directions need not have unit length, and t counts in multiples of d. The slanted row gives
    // t = 2 / 4 = 0.5 and the point (-1 + 0.5, 0, 0.5). The 1e-5 row would meet the plane at t =
    // 0.1, well within the rim, so its miss comes from the limit on |d.y| alone.
    const char* what;
    C3dVector o, d;
    double tMin, tMax;
    bool hits;
    double t;
    C3dVector point;
  } cases[] = {
      {"from above", {0, 1, 0}, {0, -1, 0}, 0, kCircleNone, true, 1, {0, 0, 0}},
      {"from below, same normal", {0, -1, 0}, {0, 1, 0}, 0, kCircleNone, true, 1, {0, 0, 0}},
      {"on the rim", {1, 2, 0}, {0, -1, 0}, 0, kCircleNone, true, 2, {1, 0, 0}},
      {"slanted, unnormalised", {-1, 2, 0.5}, {1, -4, 0}, 0, kCircleNone, true, 0.5, {-0.5, 0, 0.5}},
      {"outside the rim", {0.8, 1, 0.8}, {0, -1, 0}, 0, kCircleNone, false, 0, {}},
      {"|d.y| of 1e-5 never hits", {0, 1e-6, 0}, {1, -1e-5, 0}, 0, kCircleNone, false, 0, {}},
      {"|d.y| just above 1e-5 hits", {0, 1e-6, 0}, {0, -2e-5, 0}, 0, kCircleNone, true, 0.05, {0, 0, 0}},
      {"at tMax", {0, 1, 0}, {0, -1, 0}, 0, 1, false, 0, {}},
      {"at tMin", {0, 1, 0}, {0, -1, 0}, 1, kCircleNone, false, 0, {}},
      {"behind", {0, 1, 0}, {0, 1, 0}, 0, kCircleNone, false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CLocalHit hit;
    ASSERT_EQ(CUnitCircle::FirstHit(c.o, c.d, c.tMin, c.tMax, true, hit), c.hits);
    if (!c.hits) continue;
    EXPECT_NEAR(hit.t, c.t, 1e-12);
    EXPECT_TRUE(VectorNear(hit.point, c.point));
    // A tolerance of 0 demands exactly +y, from below too: the normal is not turned towards the
    // ray.
    EXPECT_TRUE(VectorNear(hit.normal, {0, 1, 0}, 0));
  }
}

TEST(UnitCircle, SurfaceValuesRoundTheDisc) {
  // u is the angle from +z towards +x as a fraction of a turn, so +x gives 0.25. v is 1 minus the
  // radius: 0 on the rim, 0.5 halfway, 1 at the centre. Both directions keep unit length at radius
  // 0.5 and become zero at the centre, where no angle exists.
  const struct {
    C3dVector p;
    double u, v;
    C3dVector uDirection, vDirection;
  } cases[] = {
      {{0, 0, 1}, 0, 0, {1, 0, 0}, {0, 0, 1}},
      {{1, 0, 0}, 0.25, 0, {0, 0, -1}, {1, 0, 0}},
      {{0, 0, -1}, 0.5, 0, {-1, 0, 0}, {0, 0, -1}},
      {{-1, 0, 0}, 0.75, 0, {0, 0, 1}, {-1, 0, 0}},
      {{0, 0, 0.5}, 0, 0.5, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 0}, 0, 1, {0, 0, 0}, {0, 0, 0}},  // the centre: a fixed u, no division
  };
  for (const auto& c : cases) {
    CLocalHit hit;
    // A ray straight down from y = 1 lands on the table's own x and z.
    ASSERT_TRUE(CUnitCircle::FirstHit(C3dVector(c.p.x, 1, c.p.z), {0, -1, 0}, 0, kCircleNone, true, hit));
    EXPECT_NEAR(hit.u, c.u, 1e-12) << c.p.x << " " << c.p.z;
    EXPECT_NEAR(hit.v, c.v, 1e-12);
    EXPECT_TRUE(VectorNear(hit.uDirection, c.uDirection));
    EXPECT_TRUE(VectorNear(hit.vDirection, c.vDirection));
  }
}

TEST(UnitCircle, CrossingsOfTheWholeLine) {
  CLocalHit hits[2];
  // The plane is met at t = -1, which a whole line accepts although a ray from the same origin
  // would not.
  ASSERT_EQ(CUnitCircle::Crossings({0, 1, 0}, {0, 1, 0}, false, hits), 1) << "behind counts";
  EXPECT_NEAR(hits[0].t, -1, 1e-12);
  EXPECT_FALSE(hits[0].closing);
  EXPECT_EQ(CUnitCircle::Crossings({2, 1, 0}, {0, 1, 0}, false, hits), 0);
  EXPECT_EQ(CUnitCircle::Crossings({0, 1, 0}, {1, 0, 0}, false, hits), 0);
}

TEST(UnitCircle, ClosingMakesAThinSlabBehindTheCrossing) {
  const struct {
    const char* what;
    C3dVector o, d;
    bool closing;
    int count;
  } cases[] = {
      {"a miss stays a miss", {2, 1, 0}, {0, -1, 0}, true, 0},
      {"without closing only the surface", {0.5, 2, 0}, {0, -2, 0}, false, 1},
      {"with closing the slab's back", {0.5, 2, 0}, {0, -2, 0}, true, 2},
      {"from below, slanted", {0.5, -1, 0.25}, {-0.5, 1, 0}, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CLocalHit hits[2];
    ASSERT_EQ(CUnitCircle::Crossings(c.o, c.d, true, c.closing, hits), c.count);
    if (c.count == 0) continue;
    EXPECT_FALSE(hits[0].closing);
    // Zero tolerance: y must be exactly 0 on the surface hit, not merely close after rounding.
    EXPECT_NEAR(hits[0].point.y, 0, 0);
    if (c.count == 1) continue;
    const CLocalHit& back = hits[1];
    EXPECT_TRUE(back.closing);
    // The offset is added to t, so the slab's thickness in space grows with the length of d.
    EXPECT_EQ(back.t, hits[0].t + CUnitCircle::kClosingOffset);
    EXPECT_TRUE(VectorNear(back.point, At(c.o, c.d, back.t), 1e-15)) << "the point computed in full";
    EXPECT_NE(back.point.y, 0.0) << "just off the disc's plane";
    EXPECT_TRUE(VectorNear(back.normal, hits[0].normal, 0));
    // Its surface values are those of its own point.
    CLocalHit expected = back;
    // SurfaceAt works in place from the copied point, so equal u and v show that the back hit did
    // not inherit those of the front.
    CUnitCircle::SurfaceAt(expected);
    EXPECT_EQ(back.u, expected.u);
    EXPECT_EQ(back.v, expected.v);
  }
}

TEST(UnitCircle, RandomLinesCrossOnTheDiscOnly) {
  QSrand(77);
  int crossed = 0;
  for (int i = 0; i < 400; ++i) {
    const C3dVector o = RandomPoint(2.0), d = RandomPoint(1.0);
    CLocalHit hits[2];
    const int n = CUnitCircle::Crossings(o, d, false, hits);
    // The line meets y = 0 at t = -o.y / d.y; it crosses exactly when that point is on the disc.
    const bool expected = std::fabs(d.y) > 1e-5 && [&] {
      // Evaluated only after |d.y| > 1e-5 holds, which keeps the division away from zero.
      const C3dVector p = At(o, d, -o.y / d.y);
      return p.x * p.x + p.z * p.z <= 1;
    }();
    ASSERT_EQ(n, expected ? 1 : 0) << i;
    if (n == 1) {
      ++crossed;
      const C3dVector p = At(o, d, hits[0].t);
      EXPECT_NEAR(p.y, 0, 1e-9);
      EXPECT_TRUE(VectorNear(p, hits[0].point, 1e-9));
    }
  }
  // Without a minimum of real crossings, a run in which nearly every line missed would prove
  // little.
  EXPECT_GT(crossed, 30);
}

TEST(UnitCircle, PreviewRingAtEachLevel) {
  for (uint32_t level : {8u, 16u, 32u}) {
    CPreviewMesh mesh;
    ASSERT_EQ(CUnitCircle::FillPreviewMesh(mesh, level), 0);
    ASSERT_EQ(mesh.Vertices().Count(), level);
    ASSERT_EQ(mesh.Edges().Count(), level);
    EXPECT_TRUE(VectorNear(mesh.Vertices()[0], {0, 0, 1}, 0));
    // The levels are multiples of 4, so vertex level / 4 lies exactly a quarter turn from +z.
    EXPECT_NEAR(mesh.Vertices()[level / 4].x, 1.0, 1e-12) << "turns towards +x";
    EXPECT_EQ(mesh.Edges()[level - 1].first, level - 1);
    EXPECT_EQ(mesh.Edges()[level - 1].second, 0u);
  }
}

TEST(UnitCircle, RebuildReplacesTheContent) {
  CPreviewMesh mesh;
  ASSERT_EQ(CUnitCircle::FillPreviewMesh(mesh, 32), 0);
  // The same mesh is filled again without being cleared; appending would leave 40 vertices instead
  // of 8.
  ASSERT_EQ(CUnitCircle::FillPreviewMesh(mesh, 8), 0);
  EXPECT_EQ(mesh.Vertices().Count(), 8u);
  EXPECT_EQ(mesh.Edges().Count(), 8u);
  EXPECT_EQ(mesh.Edges()[7].second, 0u);
}

TEST(UnitCircle, UnevenLevelMayAddAVertexOnTheFirst) {
  // 360 / 7 is not exact: the accumulated angle decides, and the edges close whatever was made.
  CPreviewMesh mesh;
  ASSERT_EQ(CUnitCircle::FillPreviewMesh(mesh, 7), 0);
  // The later checks use the count actually made. With 8 vertices the last one falls on the first,
  // and edge 7 still leads back to index 0.
  const uint32_t m = mesh.Vertices().Count();
  EXPECT_TRUE(m == 7 || m == 8);
  EXPECT_EQ(mesh.Edges().Count(), m);
  EXPECT_EQ(mesh.Edges()[m - 1].second, 0u);
}

}  // namespace
