// The triangle mesh's ray tests on a closed, bumpy surface of 100,000 triangles: first hits and
// all hits per second from rays aimed at it from every side, and the voxel grid's build time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "math/CMath.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "objects/mesh/C3dTriMeshType2.h"

namespace {

constexpr int kRings = 158;  // 2 * 158 * 316 = 99,856 triangles with the poles' fans
constexpr int kSegments = 316;

// A sphere of radius about 1 with ripples, built as an importer fills the arrays directly.
std::unique_ptr<C3dTriMeshType2> BumpySphere() {
  auto mesh = std::unique_ptr<C3dTriMeshType2>(static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create()));
  // Two poles plus 157 rings of 316 vertices give 49,614.
  const uint32_t vertices = 2 + (kRings - 1) * kSegments;
  // Each pole has a fan of 316 triangles, and the 156 bands between neighbouring rings have 632
  // each: 632 + 98,592 = 99,224. The loops below write exactly this many without checking bounds,
  // so the formula must change together with them.
  const uint32_t faces = 2 * kSegments + 2 * (kRings - 2) * kSegments;
  if (!mesh || mesh->AllocateArrays(vertices, 0, 0, faces) != 0) return nullptr;
  {
    // The hold is limited to this block: it ends once the arrays are filled, before the normals
    // and bounds are computed from them.
    C3dTriMeshType2::GeometryHold hold(*mesh);
    C3dVector* v = mesh->Vertices();
    v[0] = C3dVector(0, -1, 0);
    for (int r = 1; r < kRings; ++r) {
      // Since r runs from 1 to 157, phi stays strictly between the poles and no ring shrinks to a
      // point; r = 79 is the equator, phi = 0.
      const double phi = -M_PI / 2 + M_PI * r / kRings;
      for (int s = 0; s < kSegments; ++s) {
        const double theta = 2 * M_PI * s / kSegments;
        // The radius stays within 0.97 to 1.03. The factor of theta must be a whole number, or the
        // ripple would not meet itself where the last segment joins the first.
        const double radius = 1.0 + 0.03 * std::sin(7 * theta) * std::cos(5 * phi);
        v[1 + (r - 1) * kSegments + s] =
            C3dVector(radius * std::cos(phi) * std::cos(theta), radius * std::sin(phi),
                      radius * std::cos(phi) * std::sin(theta));
      }
    }
    v[vertices - 1] = C3dVector(0, 1, 0);
    CMeshFace* f = mesh->Faces();
    uint32_t n = 0;
    const auto face = [&](int32_t a, int32_t b, int32_t c) {
      CMeshFace& out = f[n++];
      out = CMeshFace{};
      out.vertex[0] = a;
      out.vertex[1] = b;
      out.vertex[2] = c;
      for (uint32_t& flags : out.cornerFlags) flags = kMeshCornerFlat | kMeshCornerNoTexture;
    };
    // Index of segment s on ring r, counted after the south pole at 0. The modulo closes the ring:
    // at(r, 316) equals at(r, 0). The largest index, at(157, 315), is 49,612, just below the north
    // pole's 49,613.
    const auto at = [](int r, int s) { return 1 + (r - 1) * kSegments + (s % kSegments); };
    // The fans list their ring edges in the opposite direction to the bands next to them, so all
    // triangles wind the same way round; reversing one loop alone would break this.
    for (int s = 0; s < kSegments; ++s) face(0, at(1, s + 1), at(1, s));
    for (int r = 1; r < kRings - 1; ++r) {
      for (int s = 0; s < kSegments; ++s) {
        // Both triangles of a quad share the diagonal from (r, s) to (r + 1, s + 1), which leaves
        // no gap between them.
        face(at(r, s), at(r, s + 1), at(r + 1, s + 1));
        face(at(r, s), at(r + 1, s + 1), at(r + 1, s));
      }
    }
    for (int s = 0; s < kSegments; ++s) face(int32_t(vertices - 1), at(kRings - 1, s), at(kRings - 1, s + 1));
  }
  // The arrays were written directly, so normals and bounds are derived here, after the last
  // vertex and face are in place.
  mesh->ComputeFaceNormals();
  mesh->ComputeBounds();
  mesh->ClearExtraVector();
  return mesh;
}

// Rays from a shell around the mesh towards points near it: most hit, some pass by.
std::vector<CRay> MakeRays(size_t count) {
  CRndSeed seed{4711, 0, 0};
  std::vector<CRay> rays(count);
  for (CRay& r : rays) {
    C3dVector o(CMath::uniform_(-1.0, 1.0, seed), CMath::uniform_(-1.0, 1.0, seed),
                CMath::uniform_(-1.0, 1.0, seed));
    // Scaling to length 4 puts the origin well outside the mesh, whose radius is at most 1.03. A
    // target is at most about 2.08 from the centre, so d cannot be zero either.
    o = o * (4.0 * CMath::sqrtinv_(o.LengthSq()));
    const C3dVector target(CMath::uniform_(-1.2, 1.2, seed), CMath::uniform_(-1.2, 1.2, seed),
                           CMath::uniform_(-1.2, 1.2, seed));
    const C3dVector d = target - o;
    r.origin = o;
    r.direction = d * CMath::sqrtinv_(d.LengthSq());
    r.tMin = 1e-4;
    r.tMax = LREAL_INF;
    r.nearest = LREAL_INF;
    r.limit = LREAL_INF;
  }
  return rays;
}

void BM_MeshGridBuild(benchmark::State& state) {
  auto mesh = BumpySphere();
  if (!mesh || mesh->PrepareRayData() != 0) {
    state.SkipWithError("mesh not built");
    return;
  }
  // Preparation is done once above, so the loop times the grid build alone. The counters are read
  // afterwards and describe the last grid built.
  for (auto _ : state) benchmark::DoNotOptimize(mesh->BuildVoxelGrid());
  state.counters["faces"] = mesh->FaceCount();
  state.counters["listed"] = mesh->CellList()->Count();
}
BENCHMARK(BM_MeshGridBuild)->Unit(benchmark::kMillisecond);

void BM_MeshFirstHit(benchmark::State& state) {
  auto mesh = BumpySphere();
  if (!mesh || mesh->PrepareRayData() != 0) {
    state.SkipWithError("mesh not built");
    return;
  }
  std::vector<CRay> rays = MakeRays(4096);
  CRenderStats stats;
  size_t i = 0;
  for (auto _ : state) {
    // The mask works as a modulo because 4096 is a power of two: iteration 4096 returns to ray 0.
    // Changing the ray count means changing the mask.
    CRay& ray = rays[i++ & 4095];
    // The ray objects are used again every 4096 iterations, so each visit gives the ray a new
    // serial and an open limit instead of those of its last visit.
    ray.serial = CRay::NextSerial();
    ray.limit = LREAL_INF;
    ray.stats = &stats;
    benchmark::DoNotOptimize(mesh->FirstHit(ray));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  // The statistics are summed over all iterations, so the share covers every ray timed and not
  // just the last one.
  state.counters["hit share"] =
      double(stats.firstHitHits) / double(stats.firstHitHits + stats.firstHitMisses);
}
BENCHMARK(BM_MeshFirstHit);

void BM_MeshAllHits(benchmark::State& state) {
  auto mesh = BumpySphere();
  if (!mesh || mesh->PrepareRayData() != 0) {
    state.SkipWithError("mesh not built");
    return;
  }
  std::vector<CRay> rays = MakeRays(4096);
  size_t i = 0;
  for (auto _ : state) {
    CRay& ray = rays[i++ & 4095];
    ray.serial = CRay::NextSerial();
    // The hit list belongs to the mesh and outlives the iteration, so it is emptied before each
    // ray.
    mesh->Hits().Clear();
    benchmark::DoNotOptimize(mesh->AllHits(ray, true));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_MeshAllHits);

}  // namespace
