// The mesh's ray questions against a brute-force crossing of every face: nearest hits and all
// crossings on random triangle soups and on stones, the hit cache for rays whose section ends
// before the hit, and the hit's shading values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "MeshTestSupport.h"
#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "math/Random.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CMemPool.h"
#include "quorl/CSpoolMem.h"
#include "scene/CHitArray.h"

namespace {

using meshtest::BruteCrossings;
using meshtest::Crossing;
using meshtest::Rng;

constexpr double kFar = 1e30;
constexpr double kClear = 1e-6;  // crossings nearer an edge than this may go either way

std::unique_ptr<C3dTriMeshType2> NewRayMesh() {
  return std::unique_ptr<C3dTriMeshType2>(static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create()));
}

// The mesh's nearest hit of the ray from o along d (within [0, far)) against the reference.
// Returns whether the mesh hit, so callers can see both outcomes were exercised.
bool CheckFirstHit(C3dTriMeshType2& mesh, const C3dVector& o, const C3dVector& d, const char* what, int i) {
  CRay ray(o, d, 0.0, kFar);
  const bool hit = mesh.FirstHit(ray);
  double nearestAny = kFar, nearestClear = kFar;
  for (const Crossing& c : BruteCrossings(mesh, o, d)) {
    if (c.t < 0.0) continue;
    nearestAny = std::min(nearestAny, c.t);
    if (c.margin > kClear) nearestClear = std::min(nearestClear, c.t);
  }
  const double tol = 1e-9 * (1.0 + nearestAny);
  if (!hit) {
    EXPECT_EQ(nearestClear, kFar) << what << " ray " << i << ": missed a face crossed at " << nearestClear;
    return false;
  }
  EXPECT_GE(ray.hitT, nearestAny - tol) << what << " ray " << i;
  EXPECT_LE(ray.hitT, nearestClear + tol) << what << " ray " << i << ": a nearer face was passed over";
  EXPECT_EQ(ray.hitObject, &mesh);
  const C3dVector expected = o + d * ray.hitT;
  EXPECT_NEAR(ray.hitPoint.x, expected.x, 1e-7);
  EXPECT_NEAR(ray.hitPoint.z, expected.z, 1e-7);
  EXPECT_NEAR(ray.normal.LengthSq(), 1.0, 1e-9);
  EXPECT_NEAR(ray.shadingNormal.LengthSq(), 1.0, 1e-9);
  return true;
}

// Every crossing of the whole line: each clear crossing of the reference is among the mesh's
// records, the records are sorted, and none is made up.
void CheckAllHits(C3dTriMeshType2& mesh, const C3dVector& o, const C3dVector& d, const char* what, int i) {
  CRay ray(o, d, 0.0, kFar);
  mesh.Hits().Clear();
  ASSERT_TRUE(mesh.AllHits(ray, false));
  const CHitArray& hits = mesh.Hits();
  // A box that lies wholly behind an origin outside it is not searched.
  CRay probe(o, d, 0.0, kFar);
  probe.objectOrigin = o;
  probe.objectDirection = d;
  double entry, exit;
  if (!mesh.GetLocalBounds().IntersectRay(probe, entry, exit, 1)) {
    EXPECT_EQ(hits.Count(), 0u) << what << " ray " << i;
    return;
  }
  const std::vector<Crossing> brute = BruteCrossings(mesh, o, d);
  for (uint32_t k = 1; k < hits.Count(); ++k)
    EXPECT_LE(hits[k - 1].distance, hits[k].distance) << what << " ray " << i;
  for (const Crossing& c : brute) {
    if (c.margin <= kClear) continue;
    bool found = false;
    for (uint32_t k = 0; k < hits.Count() && !found; ++k)
      found = std::fabs(hits[k].distance - c.t) <= 1e-9 * (1.0 + std::fabs(c.t));
    EXPECT_TRUE(found) << what << " ray " << i << ": crossing of face " << c.face << " at " << c.t
                       << " missing";
  }
  EXPECT_LE(hits.Count(), brute.size()) << what << " ray " << i;
  for (uint32_t k = 0; k < hits.Count(); ++k) {
    EXPECT_EQ(hits[k].realSurface, 1);
    EXPECT_EQ(hits[k].source, &mesh);
  }
}

struct RayCounts {
  int hits = 0, misses = 0;
};

// The middle of a random face, a little off.
C3dVector NearAFace(C3dTriMeshType2& mesh, Rng& rng) {
  C3dTriMeshType2::GeometryHold hold(mesh, false);
  const CMeshFace& f = mesh.Faces()[rng.Below(mesh.FaceCount())];
  const C3dVector* v = mesh.Vertices();
  return (v[f.vertex[0]] + v[f.vertex[1]] + v[f.vertex[2]]) * (1.0 / 3.0) + rng.Point(0.01);
}

// Rays from outside aimed at random points or near faces, and rays from inside the box.
RayCounts CheckRandomRays(C3dTriMeshType2& mesh, Rng& rng, double extent, int rays, const char* what) {
  RayCounts counts;
  for (int i = 0; i < rays; ++i) {
    const bool inside = i % 3 == 0;
    const C3dVector away = rng.Direction();
    const C3dVector o = inside ? rng.Point(extent * 0.9) : away * (3.0 * extent / std::sqrt(away.LengthSq()));
    const C3dVector target = i % 3 == 1 ? NearAFace(mesh, rng) : rng.Point(extent * 0.7);
    const C3dVector d = inside ? rng.Direction() : target - o;
    (CheckFirstHit(mesh, o, d, what, i) ? counts.hits : counts.misses)++;
    CheckAllHits(mesh, o, d, what, i);
  }
  return counts;
}

TEST(MeshRays, AgreeWithBruteForceOnRandomSoups) {
  const struct {
    uint32_t triangles;
    uint32_t seed;
  } cases[] = {{1, 1}, {9, 2}, {60, 3}, {400, 4}, {2500, 5}, {12000, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.triangles << " triangles");
    auto mesh = NewRayMesh();
    Rng rng(c.seed);
    meshtest::BuildSoup(*mesh, rng, c.triangles, 2.0);
    const RayCounts counts = CheckRandomRays(*mesh, rng, 2.0, 300, "soup");
    EXPECT_GT(counts.hits, 0);
    if (c.triangles < 1000) {
      EXPECT_GT(counts.misses, 0);
    }
  }
}

TEST(MeshRays, AgreeWithBruteForceOnStones) {
  for (uint32_t seed : {3u, 17u, 101u, 4242u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QSrand(seed);
    CMath::gs() = CRndSeed{seed, seed * 7, seed * 13};
    auto stone = NewRayMesh();
    ASSERT_EQ(stone->MakeStone(), 0);
    Rng rng(seed);
    const RayCounts counts = CheckRandomRays(*stone, rng, 1.0, 300, "stone");
    EXPECT_GT(counts.hits, 100);
    // A ray from inside a closed stone always meets it.
    for (int i = 0; i < 50; ++i) {
      CRay ray(C3dVector(0.0), rng.Direction(), 0.0, kFar);
      EXPECT_TRUE(stone->FirstHit(ray)) << i;
    }
  }
}

TEST(MeshRays, PlacedMeshAnswersInWorldSpace) {
  auto mesh = NewRayMesh();
  Rng rng(77);
  meshtest::BuildSoup(*mesh, rng, 300, 1.0);
  C3dMatrix m;
  m.SetIdentity();
  m.Scale(2.0, 0.5, 1.0);
  m.Translate(5.0, -1.0, 2.0);
  mesh->Transform().SetLocalMatrix(m);
  int hits = 0;
  for (int i = 0; i < 200; ++i) {
    const C3dVector localO = rng.Point(3.0), localD = rng.Direction();
    C3dVector worldO, worldD;
    m.TransformPoint(localO, worldO);
    m.TransformVector(localD, worldD);
    CRay ray(worldO, worldD, 0.0, kFar);
    if (!mesh->FirstHit(ray)) continue;
    ++hits;
    // The distance is the same along the world ray and the object ray.
    CRay local(localO, localD, 0.0, kFar);
    C3dTriMeshType2 same;  // the object-space answer comes from an untransformed copy
    ASSERT_EQ(mesh->CopyTo(&same), 0);
    C3dMatrix identity;
    identity.SetIdentity();
    same.Transform().SetLocalMatrix(identity);
    ASSERT_TRUE(same.FirstHit(local));
    EXPECT_NEAR(ray.hitT, local.hitT, 1e-9);
    C3dVector expected;
    m.TransformPoint(local.hitPoint, expected);
    EXPECT_NEAR(ray.hitPoint.x, expected.x, 1e-8);
    EXPECT_NEAR(ray.hitPoint.y, expected.y, 1e-8);
  }
  EXPECT_GT(hits, 5);
}

// One triangle in the plane z = 0, the flat mesh whose bounds have no depth.
std::unique_ptr<C3dTriMeshType2> OneTriangle() {
  auto mesh = NewRayMesh();
  EXPECT_EQ(mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0)), 0);
  mesh->ComputeBounds();
  EXPECT_EQ(mesh->PrepareRayData(), 0);
  return mesh;
}

TEST(MeshRays, FlatMeshIsHitByObliqueRays) {
  auto mesh = OneTriangle();
  Rng rng(9);
  int hits = 0;
  for (int i = 0; i < 2000; ++i) {
    const double b1 = rng.In(0.01, 0.98), b2 = rng.In(0.01, 0.99 - b1);
    const C3dVector target(b1, b2, 0.0);
    C3dVector o = rng.Point(5.0);
    if (std::fabs(o.z) < 0.5) o.z = 0.5;
    CRay ray(o, target - o, 0.0, kFar);
    ASSERT_TRUE(mesh->FirstHit(ray)) << "ray " << i << " through the interior";
    ++hits;
    EXPECT_NEAR(ray.hitT, 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(ray.objectNormal.z), 1.0, 1e-12);
  }
  EXPECT_EQ(hits, 2000);
}

TEST(MeshRays, SingleTriangleCases) {
  const struct {
    const char* what;
    C3dVector o, d;
    double tMin;
    bool hit;
    double t;
  } cases[] = {
      {"through the interior", {0.25, 0.25, 2}, {0, 0, -1}, 0.0, true, 2.0},
      {"from below: both sides are hit", {0.25, 0.25, -1}, {0, 0, 1}, 0.0, true, 1.0},
      {"beside the triangle", {0.8, 0.8, 2}, {0, 0, -1}, 0.0, false, 0},
      {"parallel to the face", {-1, 0.2, 0}, {1, 0, 0}, 0.0, false, 0},
      {"pointing away", {0.25, 0.25, 2}, {0, 0, 1}, 0.0, false, 0},
      {"hit exactly at tmin is taken", {0.25, 0.25, 2}, {0, 0, -1}, 2.0, true, 2.0},
      {"hit before tmin", {0.25, 0.25, 2}, {0, 0, -1}, 2.5, false, 0},
  };
  for (const auto& c : cases) {
    auto mesh = OneTriangle();
    CRenderStats stats;
    CRay ray(c.o, c.d, c.tMin, kFar);
    ray.stats = &stats;
    EXPECT_EQ(mesh->FirstHit(ray), c.hit) << c.what;
    EXPECT_EQ(stats.firstHitHits + stats.firstHitMisses, 1u) << c.what;
    if (!c.hit) {
      EXPECT_EQ(mesh->LastTestedRay(), ray.serial) << c.what;
      continue;
    }
    EXPECT_NEAR(ray.hitT, c.t, 1e-12) << c.what;
    // Untextured faces take u across x and v down z of the bounds.
    EXPECT_NEAR(ray.u, (0.25 - mesh->GetLocalBounds().min.x) / 1.02, 1e-12) << c.what;
    EXPECT_TRUE(ray.uDirection.x == 1.0 && ray.vDirection.z == -1.0) << c.what;
  }
}

TEST(MeshRays, HitBeyondTheSectionIsKeptForTheSameRay) {
  auto mesh = OneTriangle();
  CRenderStats stats;
  CRay ray(C3dVector(0.25, 0.25, 5), C3dVector(0, 0, -1), 0.0, 10.0);
  ray.tMax = 3.0;  // the accelerator's section ends before the hit
  ray.stats = &stats;
  ASSERT_FALSE(mesh->FirstHit(ray));
  EXPECT_EQ(ray.limit, 5.0) << "the nearest-hit bound is lowered to the hit it keeps";
  const uint32_t tests = mesh->TestCounter();
  ray.tMax = 6.0;
  ASSERT_TRUE(mesh->FirstHit(ray));
  EXPECT_EQ(ray.hitT, 5.0);
  EXPECT_EQ(mesh->TestCounter(), tests) << "the cached hit needs no walk";
  // The cache answers only inside the open section.
  ray.tMin = 5.0;
  EXPECT_FALSE(mesh->FirstHit(ray));
  EXPECT_EQ(stats.firstHitHits, 1u);
  EXPECT_EQ(stats.firstHitMisses, 2u);
  // Another ray is walked again.
  CRay next(C3dVector(0.25, 0.25, 5), C3dVector(0, 0, -1), 0.0, 6.0);
  EXPECT_TRUE(mesh->FirstHit(next));
  EXPECT_EQ(mesh->TestCounter(), tests + 1);
}

TEST(MeshRays, NearerHitInALaterCellWinsOverAPlaneCrossingFurtherOn) {
  // A large triangle spanning the grid whose crossing lies in the last cell, and a small one
  // nearer along the ray: the small one must win even though the large face is met first.
  auto mesh = NewRayMesh();
  // The spanning face: the plane z = 3 + 0.11 (x + 10) over the half y >= x.
  ASSERT_EQ(mesh->AddTriangle(C3dVector(-10, -10, 3), C3dVector(10, 10, 5.2), C3dVector(-10, 10, 3)), 0);
  Rng rng(5);
  for (int i = 0; i < 20; ++i) {  // enough faces for a 5 x 5 x 5 grid
    const C3dVector c(rng.In(-9, 9), rng.In(-9, 9), rng.In(-9, -5));
    ASSERT_EQ(mesh->AddTriangle(c, c + C3dVector(0.1, 0, 0), c + C3dVector(0, 0.1, 0)), 0);
  }
  ASSERT_EQ(mesh->AddTriangle(C3dVector(-4, 0, 3), C3dVector(-4, 2, 3), C3dVector(-4, 0, 5)), 0);
  mesh->ComputeBounds();
  ASSERT_EQ(mesh->PrepareRayData(), 0);
  ASSERT_EQ(mesh->CellsPerAxis(), 5);
  Rng rays(6);
  for (int i = 0; i < 500; ++i) CheckFirstHit(*mesh, rays.Point(12.0) * 1.5, rays.Direction(), "spanning", i);
  const C3dVector o(-12, 0.5, 4), d(1, 0, 0);
  ASSERT_EQ(BruteCrossings(*mesh, o, d).size(), 2u) << "the ray crosses both faces";
  CRay ray(o, d, 0.0, kFar);
  ASSERT_TRUE(mesh->FirstHit(ray));
  EXPECT_NEAR(ray.hitPoint.x, -4.0, 1e-9) << "the small face, not the spanning one met first";
}

TEST(MeshRays, AllHitsFromInsideAndClosingPartners) {
  QSrand(12);
  CMath::gs() = CRndSeed{12, 1, 2};
  auto stone = NewRayMesh();
  ASSERT_EQ(stone->MakeStone(), 0);
  ASSERT_TRUE(stone->RenderFlags() & C3dTriMeshType2::kRenderSolid);
  CRay ray(C3dVector(0.0), C3dVector(1, 0.1, 0.05), 0.0, kFar);
  stone->Hits().Clear();
  ASSERT_TRUE(stone->AllHits(ray, true));
  ASSERT_GE(stone->Hits().Count(), 2u);
  EXPECT_LT(stone->Hits()[0].distance, 0.0) << "the crossing behind the origin comes first";
  EXPECT_GT(stone->Hits()[stone->Hits().Count() - 1].distance, 0.0);
  const uint32_t single = stone->Hits().Count();

  // The same mesh as an open shell: every crossing gains a closing partner just behind it.
  stone->SetRenderFlags(C3dTriMeshType2::kRenderSolid, false);
  stone->Hits().Clear();
  ASSERT_TRUE(stone->AllHits(ray, true));
  ASSERT_EQ(stone->Hits().Count(), 2 * single);
  for (uint32_t k = 0; k < stone->Hits().Count(); k += 2) {
    const CHitRecord& real = stone->Hits()[k];
    const CHitRecord& partner = stone->Hits()[k + 1];
    EXPECT_EQ(real.realSurface, 1);
    EXPECT_EQ(partner.realSurface, 0);
    EXPECT_NEAR(partner.distance - real.distance, 0.00001, 1e-12);
    EXPECT_EQ(partner.worldNormal.LengthSq(), 0.0);
    EXPECT_EQ(partner.resolvedBy, stone.get());
  }
  // Without pairs (the search for what encloses the eye) no partner is added.
  stone->Hits().Clear();
  ASSERT_TRUE(stone->AllHits(ray, false));
  EXPECT_EQ(stone->Hits().Count(), single);
}

TEST(MeshRays, SmoothAndTexturedFacesShadeFromTheirCorners) {
  auto mesh = NewRayMesh();
  ASSERT_EQ(mesh->AddTriangleWithNormals(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0),
                                         C3dVector(1, 0, 1), C3dVector(0, 1, 1), C3dVector(0, 0, 1)),
            0);
  const float uv[3][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.5f}};
  for (const auto& t : uv) ASSERT_TRUE(mesh->AddTexCoord(t));
  {
    C3dTriMeshType2::GeometryHold hold(*mesh);
    CMeshFace& face = mesh->Faces()[0];
    for (int k = 0; k < 3; ++k) face.texCoord[k] = k;
    face.flags |= kMeshFaceTextured;
  }
  mesh->ComputeBounds();
  ASSERT_EQ(mesh->PrepareRayData(), 0);
  CRay ray(C3dVector(0.5, 0.25, 1), C3dVector(0, 0, -1), 0.0, kFar);
  ASSERT_TRUE(mesh->FirstHit(ray));
  // Weights at (0.5, 0.25): corner 0 0.25, corner 1 0.5, corner 2 0.25.
  const double r = 1.0 / std::sqrt(2.0);
  const C3dVector mean = C3dVector(r, 0, r) * 0.25 + C3dVector(0, r, r) * 0.5 + C3dVector(0, 0, 1) * 0.25;
  const C3dVector expected = mean * (1.0 / std::sqrt(mean.LengthSq()));
  EXPECT_NEAR(ray.objectShadingNormal.x, expected.x, 1e-12);
  EXPECT_NEAR(ray.objectShadingNormal.y, expected.y, 1e-12);
  EXPECT_NEAR(ray.shadingNormal.z, expected.z, 1e-12);
  EXPECT_NEAR(ray.objectNormal.z, 1.0, 1e-12) << "the geometric normal stays the face's";
  EXPECT_NEAR(ray.u, 0.5, 1e-7);
  EXPECT_NEAR(ray.v, 1.0 - 0.125, 1e-7);
  EXPECT_EQ(ray.uDirection.LengthSq(), 0.0);
}

TEST(MeshRays, MeshWithoutRayDataAnswersNoHitUntilPrepared) {
  auto mesh = NewRayMesh();
  Rng rng(31);
  for (int i = 0; i < 300; ++i) {
    const C3dVector c = rng.Point(1.0);
    ASSERT_EQ(mesh->AddTriangle(c, c + rng.Point(0.3), c + rng.Point(0.3)), 0);
  }
  mesh->ComputeBounds();
  CRay aimed(C3dVector(0, 0, 5), C3dVector(0, 0, -1), 0.0, kFar);
  EXPECT_FALSE(mesh->FirstHit(aimed)) << "no ray data yet";

  // The grid build runs out of memory: the data stay not ready and the build is tried again.
  bool failedOnce = false;
  for (int64_t after = 0; after < 40 && !failedOnce; ++after) {
    CMemPool::FailAllocationsAfter(after);
    const int32_t result = mesh->PrepareRayData();
    CMemPool::StopFailing();
    if (result == 0) break;
    failedOnce = true;
    EXPECT_EQ(result, 9);
    EXPECT_FALSE(mesh->RayDataReady());
    CRay ray(C3dVector(0, 0, 5), C3dVector(0, 0, -1), 0.0, kFar);
    EXPECT_FALSE(mesh->FirstHit(ray));
  }
  EXPECT_TRUE(failedOnce);
  ASSERT_EQ(mesh->PrepareRayData(), 0);
  EXPECT_TRUE(mesh->RayDataReady());
  for (int i = 0; i < 100; ++i) CheckFirstHit(*mesh, rng.Point(3.0), rng.Direction(), "retried", i);
}

TEST(MeshRays, HoldsBalanceInsideAndOutsideARender) {
  // Inside a render the reading holds take no count of their own (workers side by side would all
  // count on the geometry's one hold word); holds that change the mesh, and holds outside a
  // render, still count and balance.
  auto mesh = OneTriangle();
  CSpoolMem* block = mesh->GeometryBlock();
  ASSERT_NE(block, nullptr);
  C3dObject& object = *mesh;
  ASSERT_TRUE(object.HoldForRender());
  ASSERT_TRUE(object.HoldForRender());
  EXPECT_EQ(block->HoldCount(), 2);
  for (int i = 0; i < 10; ++i) {
    CRay ray(C3dVector(0.2, 0.2, 3.0), C3dVector(0.01 * i, 0.0, -1.0), 0.0, kFar);
    EXPECT_TRUE(mesh->FirstHit(ray)) << i;
    EXPECT_EQ(block->HoldCount(), 2) << i;
  }
  {
    C3dTriMeshType2::GeometryHold writing(*mesh, true);
    EXPECT_EQ(block->HoldCount(), 3);
  }
  EXPECT_EQ(block->HoldCount(), 2);
  object.ReleaseAfterRender();
  object.ReleaseAfterRender();
  EXPECT_EQ(block->HoldCount(), 0);
  CRay ray(C3dVector(0.2, 0.2, 3.0), C3dVector(0.0, 0.0, -1.0), 0.0, kFar);
  EXPECT_TRUE(mesh->FirstHit(ray));
  EXPECT_EQ(block->HoldCount(), 0);
}

}  // namespace
