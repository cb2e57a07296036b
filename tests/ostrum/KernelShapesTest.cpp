#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ostrum/COptGeometry.h"
#include "ostrum/COptNode.h"
#include "ostrum/COptVertexSet.h"
#include "ostrum/CRecordingContext.h"
#include "ostrum/CRender.h"

namespace {

struct ShapeExtent {
  CPosition min, max;
};

ShapeExtent ExtentOf(const COptGeometry& g) {
  ShapeExtent e{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
  for (uint32_t i : g.Indices()) {
    const CPosition& p = g.Vertices().positions[i];
    e.min = {std::fmin(e.min.x, p.x), std::fmin(e.min.y, p.y), std::fmin(e.min.z, p.z)};
    e.max = {std::fmax(e.max.x, p.x), std::fmax(e.max.y, p.y), std::fmax(e.max.z, p.z)};
  }
  return e;
}

// Every shape of the real-time view's tables: its primitive in the object's own coordinates,
// the count setting the tessellation.
TEST(KernelShapes, EachShapeHasItsTrianglesAndExtentsByCount) {
  struct {
    int32_t shape, count;
    float sizes[3];
    int32_t triangles;
    ShapeExtent extent;
  } cases[] = {
      {18, 0, {1, 1, 1}, 12, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},                 // cube
      {4, 0, {20, 2, 20}, 12, {{-10, -1, -10}, {10, 1, 10}}},                              // slab
      {3, 8, {20, 20, 0}, 128, {{-10, 0, -10}, {10, 0, 10}}},                              // plane
      {3, 8, {16, 16, 1}, 128, {{-8, 0, -8}, {8, 0, 8}}},                                  // path carrier
      {19, 0, {1, 1, 1}, 6, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},                  // pyramid
      {5, 0, {1, 1, 1}, 6, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},                   // pyramid light
      {20, 8, {1, 1, 1}, 2 * 8 * 16, {{-1, -1, -1}, {1, 1, 1}}},                           // sphere
      {20, 32, {1, 1, 1}, 2 * 32 * 64, {{-1, -1, -1}, {1, 1, 1}}},                         // finer sphere
      {6, 8, {1, 1, 1}, 2 * 8 * 16, {{-1, -1, -1}, {1, 1, 1}}},                            // sphere light
      {22, 16, {1, 2, 1}, 16 + 16, {{-1, -1, -1}, {1, 1, 1}}},                             // cone
      {8, 8, {1, 2, 1}, 8 + 8, {{-1, -1, -1}, {1, 1, 1}}},                                 // cone light
      {23, 16, {1, 2, 1}, 2 * 16 + 2 * 16, {{-1, -1, -1}, {1, 1, 1}}},                     // cylinder
      {9, 8, {1, 2, 1}, 2 * 8 + 2 * 8, {{-1, -1, -1}, {1, 1, 1}}},                         // cylinder light
      {15, 16, {1, 6.2831855f, 0}, 16, {{-1, 0, -1}, {1, 0, 1}}},                          // circle
      {16, 32, {2, 2, 1}, 2, {{-1, 0, -1}, {1, 0, 1}}},                                    // square
      {25, 16, {1, 0.5f, 1}, 2 * 16 * 16, {{-1.5f, -0.5f, -1.5f}, {1.5f, 0.5f, 1.5f}}},    // torus
      {20, 1, {1, 1, 1}, 2 * 3 * 6, {{-0.8660254f, -1, -0.75f}, {0.8660254f, 1, 0.75f}}},  // below 3: 3 rings
  };
  CRecordingContext context;
  for (const auto& c : cases) {
    std::unique_ptr<COptGeometry> g = context.CreateFixedGeo(c.shape, c.count, c.sizes);
    ASSERT_NE(g, nullptr) << c.shape;
    g->Prepare();
    ASSERT_TRUE(g->IsPrepared());
    EXPECT_EQ(g->TriangleVertexCount(), 3 * c.triangles) << c.shape << " count " << c.count;
    const ShapeExtent e = ExtentOf(*g);
    const float* lo = &e.min.x;
    const float* hi = &e.max.x;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], (&c.extent.min.x)[k], 1e-4f) << c.shape << " axis " << k;
      EXPECT_NEAR(hi[k], (&c.extent.max.x)[k], 1e-4f) << c.shape << " axis " << k;
    }
    // Outward faces are the front: counter-clockwise on screen, so the corners' cross product
    // points into the shape, against the normals.
    const auto& v = g->Vertices();
    for (size_t t = 0; t + 2 < g->Indices().size(); t += 3) {
      const uint32_t a = g->Indices()[t], b = g->Indices()[t + 1], d = g->Indices()[t + 2];
      const CVector n = CContextBase::FaceNormal(v.positions[a], v.positions[b], v.positions[d]);
      const CVector s{v.normals[a].x + v.normals[b].x + v.normals[d].x,
                      v.normals[a].y + v.normals[b].y + v.normals[d].y,
                      v.normals[a].z + v.normals[b].z + v.normals[d].z};
      ASSERT_LE(n.x * s.x + n.y * s.y + n.z * s.z, 1e-4f) << c.shape << " triangle " << t / 3;
    }
  }
  const float unit[3] = {1, 1, 1};
  for (int32_t unknown : {0, 1, 7, 17, 21, 24, 26, -3})
    EXPECT_EQ(context.CreateFixedGeo(unknown, 8, unit), nullptr) << unknown;
  EXPECT_EQ(context.CreateFixedGeo(18, 0, nullptr), nullptr);
}

// Outlines show a shape's edges: the diagonals of its quads and the spokes of its discs are not.
TEST(KernelShapes, OnlyTheShapesOwnEdgesAreMarkedForOutlines) {
  struct {
    int32_t shape, count;
    float sizes[3];
    int32_t edges;
  } cases[] = {
      {18, 0, {1, 1, 1}, 6 * 4},        {3, 8, {20, 20, 0}, 8 * 8 * 4},       {16, 8, {2, 2, 1}, 4},
      {15, 16, {1, 6.2831855f, 0}, 16}, {23, 16, {1, 2, 1}, 16 * 4 + 2 * 16}, {19, 0, {1, 1, 1}, 4 * 3 + 4}};
  CRecordingContext context;
  for (const auto& c : cases) {
    std::unique_ptr<COptGeometry> g = context.CreateFixedGeo(c.shape, c.count, c.sizes);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Edges().size(), g->Indices().size());
    int32_t shown = 0;
    for (uint8_t e : g->Edges()) shown += e;
    EXPECT_EQ(shown, c.edges) << c.shape;
  }
}

TEST(KernelShapes, ATorusFollowsItsRadiiAfterItsVerticesAreRefilled) {
  CRecordingContext context;
  const float sizes[3] = {1, 0.5f, 1};
  std::unique_ptr<COptGeometry> g = context.CreateFixedGeo(25, 8, sizes);
  ASSERT_NE(g, nullptr);
  constructTorusVertices(g->Vertices(), 3.0f, 0.25f);
  g->Prepare();
  const ShapeExtent e = ExtentOf(*g);
  EXPECT_NEAR(e.max.x, 3.25f, 1e-4f);
  EXPECT_NEAR(e.min.z, -3.25f, 1e-3f);
  EXPECT_NEAR(e.max.y, 0.25f, 1e-3f);
  // Every vertex lies on the tube: its distance from the ring is the minor radius.
  for (const CPosition& p : g->Vertices().positions)
    EXPECT_NEAR(std::hypot(std::hypot(p.x, p.z) - 3.0f, p.y), 0.25f, 1e-4f);

  COptVertexArray tooSmall;
  tooSmall.rings = 4;
  tooSmall.sides = 4;
  tooSmall.positions.resize(3);
  tooSmall.normals.resize(3);
  constructTorusVertices(tooSmall, 1, 0.5f);  // no room: left alone
  EXPECT_EQ(tooSmall.positions[2], (CPosition{0, 0, 0}));
}

void CountHook(void* reference) { ++*static_cast<int*>(reference); }

// A node draws with its object matrix outside its second one, keeps that placement until its
// after-draw, and leaves its shape to the hook when one is set.
TEST(KernelNodes, DrawPlacesTheShapeUntilAfterDraw) {
  CRecordingContext context;
  CRender render(context);
  render.SetShowMaterial(1);
  std::unique_ptr<COptNode> node = context.CreateNode();
  ASSERT_NE(node, nullptr);
  const float unit[3] = {1, 1, 1};
  node->SetOptGeo(context.CreateFixedGeo(18, 0, unit));
  node->OptGeo()->Prepare();
  node->Prepare();
  ASSERT_TRUE(node->IsPrepared());
  node->ObjectMatrix() = CMatrix::Translation(5, 0, 0);
  node->SecondMatrix() = CMatrix::Scale(2, 2, 2);

  node->Draw(render, context);
  EXPECT_EQ(context.ModelStack().Depth(), 2);
  context.DrawPoint({0.5f, 0, 0});  // in the node's coordinates
  node->AfterDraw(render, context);
  EXPECT_EQ(context.ModelStack().Depth(), 0);
  ASSERT_EQ(context.CountOf(CRecordedDraw::kTriangles), 1u);
  ASSERT_EQ(context.Draws().size(), 2u);
  EXPECT_EQ(context.Draws()[1].WorldPosition(0), (CPosition{6, 0, 0}));
  EXPECT_TRUE(context.Draws()[0].state.lightsOn);

  // Without materials the shape is drawn unlit; the lights come back afterwards.
  render.SetShowMaterial(0);
  context.Forget();
  node->Draw(render, context);
  node->AfterDraw(render, context);
  ASSERT_EQ(context.Draws().size(), 1u);
  EXPECT_FALSE(context.Draws()[0].state.lightsOn);
  EXPECT_TRUE(context.State().lightsOn);

  // The draw byte clear: placed, nothing drawn.
  context.Forget();
  node->SetDraw(false);
  node->Draw(render, context);
  EXPECT_EQ(context.ModelStack().Depth(), 2);
  node->AfterDraw(render, context);
  EXPECT_TRUE(context.Draws().empty());

  int calls = 0;
  node->SetDraw(true);
  node->OptGeo()->SetDrawHook(CountHook, &calls);
  EXPECT_EQ(node->OptGeo()->HookReference(), &calls);
  node->Draw(render, context);
  node->AfterDraw(render, context);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(context.Draws().empty());

  std::unique_ptr<COptNode> empty = context.CreateNode();
  empty->Prepare();
  EXPECT_FALSE(empty->IsPrepared());
  empty->Draw(render, context);
  empty->AfterDraw(render, context);
  EXPECT_TRUE(context.Draws().empty());
}

// The box handles: the points drawn are those submitted, from 16- or 32-bit lists.
TEST(KernelVertexSets, PointListsDrawTheSubmittedVertices) {
  CRecordingContext context;
  EXPECT_EQ(context.CreateVertexSet(0), nullptr);
  EXPECT_EQ(context.CreateVertexSet(CContextBase::kMaxVertexSet + 1), nullptr);
  std::unique_ptr<COptVertexSet> set = context.CreateVertexSet(14);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Count(), 14);
  for (int32_t i = 0; i < 14; ++i) EXPECT_TRUE(set->SetVertex(i, {float(i), 0, 0}));
  EXPECT_FALSE(set->SetVertex(14, {0, 0, 0}));
  EXPECT_FALSE(set->SetVertex(-1, {0, 0, 0}));
  set->Submit();
  set->SetVertex(1, {100, 0, 0});  // not submitted: the points keep the old place
  EXPECT_EQ(set->Vertex(1), (CPosition{100, 0, 0}));

  const uint16_t shortList[] = {0, 1, 99, 7};
  set->DrawPoints(shortList, 4);
  EXPECT_EQ(set->LastListBits(), 16);
  const uint32_t longList[] = {5, 70000};
  set->DrawPoints(longList, 2);
  EXPECT_EQ(set->LastListBits(), 32);
  ASSERT_EQ(context.CountOf(CRecordedDraw::kPoint), 4u);
  const float expected[] = {0, 1, 7, 5};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(context.Draws()[i].positions[0].x, expected[i]) << i;
  EXPECT_EQ(set->Submits(), 1);
}

}  // namespace
