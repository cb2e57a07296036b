// The slab and the square: plane crossings with their interval and picking rules, the slab's far
// records for lines that never leave it, the square's closing crossing, inside, density, bounds
// and preview shapes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSquare.h"
#include "scene/CPreviewMesh.h"
#include "ShapeTestSupport.h"

namespace {

// The value for no distance also serves as the open far end of the interval given to the test
// rays.
constexpr double kSlabNone = CLocalHit::kNone;

// Returns the distances in the order the hit list holds them, without sorting, so a comparison
// also checks that the object stored them near to far.
std::vector<double> SlabDistances(C3dObject& object) {
  std::vector<double> t;
  for (uint32_t i = 0; i < object.Hits().Count(); ++i) t.push_back(object.Hits()[i].distance);
  return t;
}

// The layer lies between y = -1 and y = 1. An ordinary ray meets it at any x and z, while a pick
// ray accepts a crossing only where x and z stay within 10 of the centre. From (13, 5, 0) along
// (-1, -2, 0) the top is met at t = 2 with x = 11, which is rejected, and the bottom at t = 3 with
// x = 10, which counts because the limit itself is allowed. The parallel row would reach the top
// near t = 11111, but so small a d.y is taken as no crossing.
TEST(Slab, FirstHitsOfTheEdgeCases) {
  const struct {
    const char* what;
    C3dVector o, d;
    bool pick, found;
    double t;
    // The plane's y, then u = x / 10 and v = z / 10. They are not wrapped into 0 to 1: x = 12.5
    // gives u = 1.25 and z = -7.5 gives v = -0.75.
    double y, u, v;
  } cases[] = {
      {"down from above: the top", {0, 5, 0}, {0, -1, 0}, false, true, 4, 1, 0, 0},
      {"from inside going up: the top", {0, 0, 0}, {0, 1, 0}, false, true, 1, 1, 0, 0},
      {"from inside going down: the bottom", {0, 0.5, 0}, {0, -1, 0}, false, true, 1.5, -1, 0, 0},
      {"far out for a render ray", {25, 5, 0}, {0, -1, 0}, false, true, 4, 1, 2.5, 0},
      {"far out for a pick ray: beyond the box", {25, 5, 0}, {0, -1, 0}, true, false, 0, 0, 0, 0},
      {"pick ray within the box", {9, 5, -10}, {0, -1, 0}, true, true, 4, 1, 0.9, -1},
      {"pick ray: top beyond the box, bottom within", {13, 5, 0}, {-1, -2, 0}, true, true, 3, -1, 1.0, 0},
      {"parallel, inside the layer", {0, 0, 0}, {1, 0.00009, 0}, false, false, 0, 0, 0, 0},
      {"u and v repeat every 10 units", {12.5, 3, -7.5}, {0, -1, 0}, false, true, 2, 1, 1.25, -0.75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<C3dObject> slab(C3dSlab::Create());
    CRenderStats stats;
    CRay ray(c.o, c.d, 0.0, kSlabNone);
    ray.pick = c.pick;
    ray.stats = &stats;
    ASSERT_EQ(slab->FirstHit(ray), c.found);
    // A search raises exactly one of the two counters, whether or not the ray crosses the layer.
    EXPECT_EQ(stats.firstHitHits + stats.firstHitMisses, 1u);
    // The zeros in the rows without a hit are fillers and are not compared.
    if (!c.found) continue;
    EXPECT_NEAR(ray.hitT, c.t, 1e-12);
    // Compared exactly, since the hit point takes the plane's own y and not the rounded result of
    // o + t * d.
    EXPECT_EQ(ray.objectHitPoint.y, c.y);
    EXPECT_TRUE(VectorNear(ray.objectNormal, {0, 1, 0}, 0)) << "the bottom faces up too";
    EXPECT_NEAR(ray.u, c.u, 1e-12);
    EXPECT_NEAR(ray.v, c.v, 1e-12);
  }
}

// A line that runs inside the layer never crosses a plane, so it gets two records at -1000000 and
// 1000000, marked as not being real surface. They give it an entry and an exit like other lines.
// The planes count as inside here, although IsInside excludes them.
TEST(Slab, AllHitsPlanesAndFarRecords) {
  const struct {
    const char* what;
    C3dVector o, d;
    std::vector<double> t;
    std::vector<uint8_t> real;
  } cases[] = {
      {"down from above", {0, 5, 0}, {0, -1, 0}, {4, 6}, {1, 1}},
      {"from inside up: the bottom behind first", {0, 0, 0}, {0, 1, 0}, {-1, 1}, {1, 1}},
      {"parallel inside", {3, 0.5, 0}, {1, 0, 0}, {-1000000, 1000000}, {0, 0}},
      {"parallel on the top plane counts as inside", {3, 1, 0}, {1, 0, 0}, {-1000000, 1000000}, {0, 0}},
      {"parallel outside", {3, 1.5, 0}, {1, 0, 0}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<C3dObject> slab(C3dSlab::Create());
    CRay ray(c.o, c.d, 0.0, kSlabNone);
    ray.pick = 1;  // not consulted
    // True is returned even for the parallel line outside, which records nothing, so the result
    // does not tell whether there were crossings.
    EXPECT_TRUE(slab->AllHits(ray, true));
    EXPECT_EQ(SlabDistances(*slab), c.t);
    for (uint32_t i = 0; i < slab->Hits().Count(); ++i) EXPECT_EQ(slab->Hits()[i].realSurface, c.real[i]);
  }
}

// Density falls linearly from 1 in the middle plane to 0 at the faces, as 1 - |y|, and stays 0
// further out: y = 3 gives 0, not -2. The faces themselves are outside.
TEST(Slab, InsideDensityAndParity) {
  std::unique_ptr<C3dObject> slab(C3dSlab::Create());
  const struct {
    double y;
    bool inside;
    double density;
  } cases[] = {{0, true, 1},  {0.5, true, 0.5}, {-0.5, true, 0.5},
               {1, false, 0}, {-1, false, 0},   {3, false, 0}};
  for (const auto& c : cases) {
    // x = 100 and z = -40 lie far beyond the pick limit of 10, which therefore has no part in the
    // inside test.
    EXPECT_EQ(slab->IsInside(C3dVector(100, c.y, -40)), c.inside) << c.y;
    EXPECT_EQ(slab->GetDensity(C3dVector(100, c.y, -40)), c.density) << c.y;
  }
  EXPECT_TRUE(slab->IsUnbounded());
  C3dMatrix turn;
  C3dMatrix::AxisRotation(C3dVector(1, 0, 1), 0.4, turn);
  // The axis lies in the layer's plane, so the turn tilts the layer and its normal no longer
  // follows a world axis.
  slab->Transform().SetLocalMatrix(turn);
  QSrand(3);
  EXPECT_GT(CheckObjectCrossingParity(*slab, 400, 3.0), 100);
}

// Each square has 32 outline points, 8 to a side of 20 units, so they stand 2.5 apart, and the
// bottom square repeats the top one 32 indices later. Each square takes 30 hatching edges and 4
// outline edges, and 4 uprights join the two: 2 * 34 + 4 = 72.
TEST(Slab, PreviewShapeIsTwoHatchedSquares) {
  CPreviewMesh mesh;
  ASSERT_EQ(CUnitSlab::FillPreviewMesh(mesh, 16), 0);
  ASSERT_EQ(mesh.Vertices().Count(), 64u);
  ASSERT_EQ(mesh.Edges().Count(), 72u);
  const struct {
    uint32_t index;
    C3dVector p;
  } corners[] = {{0, {-10, 1, -10}}, {8, {-10, 1, 10}},    {16, {10, 1, 10}},
                 {24, {10, 1, -10}}, {32, {-10, -1, -10}}, {63, {-7.5, -1, -10}}};
  // Corners fall on multiples of 8. Vertex 63 is the last point, one step of 2.5 short of the
  // corner at 32 where the bottom outline began.
  for (const auto& c : corners) EXPECT_TRUE(VectorNear(mesh.Vertices()[c.index], c.p, 0)) << c.index;
  // Every hatching edge joins two points of the outline on one diagonal.
  for (uint32_t e = 0; e < 60; ++e) {
    const C3dVector& a = mesh.Vertices()[mesh.Edges()[e].first];
    const C3dVector& b = mesh.Vertices()[mesh.Edges()[e].second];
    // The remainder maps the second square's edges onto the first's: 0 to 14 keep x + z constant,
    // 15 to 29 keep x - z constant, and 30 to 33 are the outline.
    const bool first = (e % 34) < 15;
    if (e % 34 >= 30) continue;  // the outline
    EXPECT_EQ(a.y, b.y);
    if (first) {
      EXPECT_DOUBLE_EQ(a.x + a.z, b.x + b.z) << e;
    } else {
      EXPECT_DOUBLE_EQ(a.x - a.z, b.x - b.z) << e;
    }
  }
  // The last upright joins a top corner to the point below it, 24 + 32 = 56.
  EXPECT_EQ(mesh.Edges()[71].first, 24u);
  EXPECT_EQ(mesh.Edges()[71].second, 56u);
}

// The square spans -1 to 1 in x and z at y = 0, edges included, with u = (x + 1) / 2 and v = (z +
// 1) / 2, so x = 0.5 gives u = 0.75. The ray with |d.y| of 1e-5 would arrive at x = 1, still on
// the edge, so it is the slope alone that makes it miss.
TEST(Square, RaysAndCrossings) {
  const struct {
    const char* what;
    C3dVector o, d;
    bool found;
    double t, u, v;
  } cases[] = {
      {"from above", {0.5, 3, -0.5}, {0, -1, 0}, true, 3, 0.75, 0.25},
      {"from below: same normal", {0.5, -3, -0.5}, {0, 1, 0}, true, 3, 0.75, 0.25},
      {"through a corner", {1, 2, 1}, {0, -1, 0}, true, 2, 1, 1},
      {"just outside", {1.0001, 2, 0}, {0, -1, 0}, false, 0, 0, 0},
      {"|d.y| of exactly 1e-5 misses", {0, 0.00001, 0}, {1, -0.00001, 0}, false, 0, 0, 0},
      {"|d.y| of 2e-5 hits", {0, 0.00002, 0}, {0.5, -0.00002, 0}, true, 1, 0.75, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<C3dObject> square(C3dSquare::Create());
    CRay ray(c.o, c.d, 0.0, kSlabNone);
    ASSERT_EQ(square->FirstHit(ray), c.found);
    if (c.found) {
      EXPECT_NEAR(ray.hitT, c.t, 1e-12);
      EXPECT_NEAR(ray.u, c.u, 1e-12);
      EXPECT_NEAR(ray.v, c.v, 1e-12);
      EXPECT_EQ(ray.objectHitPoint.y, 0.0);
      EXPECT_TRUE(VectorNear(ray.normal, {0, 1, 0}, 0));
    }
    for (bool closing : {false, true}) {
      // Emptied before each pass so that the count below covers only that pass.
      square->Hits().Clear();
      EXPECT_TRUE(square->AllHits(ray, closing));
      const std::vector<double> t = SlabDistances(*square);
      // With closing set, a flat shape adds a second record 1e-7 behind the real one, giving the
      // line an exit to pair with its entry. It is marked as not being real surface.
      ASSERT_EQ(t.size(), c.found ? (closing ? 2u : 1u) : 0u);
      if (t.size() == 2) {
        EXPECT_NEAR(t[1] - t[0], 1e-7, 1e-12);
        EXPECT_EQ(square->Hits()[0].realSurface, 1);
        EXPECT_EQ(square->Hits()[1].realSurface, 0);
        EXPECT_NE(square->Hits()[1].localPoint.y, 0.0) << "the closing point is computed in full";
      }
    }
    // An open shape has no interior; even the origin, which lies on the square, is outside.
    EXPECT_FALSE(square->IsInside(c.o));
    EXPECT_FALSE(square->IsInside(C3dVector(0, 0, 0)));
  }
}

TEST(Square, ClassAnswersBoundsAndShape) {
  std::unique_ptr<C3dObject> square(C3dSquare::Create());
  EXPECT_FALSE(square->IsClosedShape());
  square->TracerInsideCount() = 1;
  EXPECT_FALSE(square->IsSolid(CRay())) << "an open shape, whatever the count";
  EXPECT_TRUE(square->CanBeBoolean());
  EXPECT_EQ(square->GetKind(), MakeFourCC("sqre"));
  C3dMatrix m;
  m.SetIdentity();
  // Scaling comes before the move, so the offset of 1 is not scaled: x runs from -2 + 1 to 2 + 1
  // and z from -3 + 1 to 3 + 1. The box has no thickness in y.
  m.Scale(2, 1, 3);
  m.Translate(1, 1, 1);
  C3dBox box;
  square->ComputeWorldBounds(box, m);
  EXPECT_TRUE(VectorNear(box.min, {-1, 1, -2}, 0));
  EXPECT_TRUE(VectorNear(box.max, {3, 1, 4}, 0));
  CPreviewMesh mesh;
  // Level 0 still yields the four corners, whereas the sphere's mesh is left empty at that level.
  ASSERT_EQ(CUnitSquare::FillPreviewMesh(mesh, 0), 0);
  EXPECT_EQ(mesh.Vertices().Count(), 4u);
  EXPECT_TRUE(VectorNear(mesh.Vertices()[0], {-1, 0, 1}, 0));
  EXPECT_EQ(mesh.Edges().Count(), 4u);
}

}  // namespace
