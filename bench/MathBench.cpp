// Throughput of the per-ray math: the quick box test and the point transform.
#include <benchmark/benchmark.h>

#include <vector>

#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"

namespace {

// A fixed spread of rays from around a unit box, about half of them hitting it.
std::vector<CRay> MakeRays(size_t count) {
  // The seed is a constant, so a run draws the same rays as the one before and timings can be
  // compared.
  CRndSeed seed{2026, 0, 0};
  std::vector<CRay> rays(count);
  for (CRay& r : rays) {
    r.origin = C3dVector(CMath::uniform_(-4.0, 4.0, seed), CMath::uniform_(-4.0, 4.0, seed), -6.0);
    C3dVector target(CMath::uniform_(-1.5, 1.5, seed), CMath::uniform_(-1.5, 1.5, seed), 0.0);
    // Origins lie at z = -6 and targets at z = 0, so d.z is 6 and the length passed to sqrtinv_
    // cannot be zero.
    C3dVector d = target - r.origin;
    r.direction = d * CMath::sqrtinv_(d.LengthSq());
    if (CMath::dice_(8, seed) == 0) r.direction.x = 0.0;  // some axis-parallel rays
    r.tMin = 1e-4;
    r.tMax = LREAL_INF;
  }
  return rays;
}

void BM_BoxHitByRay(benchmark::State& state) {
  const C3dBox box(C3dVector(-1.0), C3dVector(1.0));
  const std::vector<CRay> rays = MakeRays(4096);
  size_t hits = 0;
  for (auto _ : state) {
    // The hit count runs on across iterations and is handed to DoNotOptimize, which keeps the
    // compiler from dropping the tests as unused.
    for (const CRay& r : rays) hits += box.HitByRay(r);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rays.size()));
}
BENCHMARK(BM_BoxHitByRay);

void BM_TransformPoint(benchmark::State& state) {
  C3dMatrix m;
  // The axis is already of unit length: 0.36 + 0.64 = 1.
  C3dMatrix::AxisRotation(C3dVector(0.0, 0.6, 0.8), 0.7, m);
  m.Scale(1.5, 0.5, 2.0);
  m.Translate(3.0, -1.0, 4.0);
  std::vector<C3dVector> points(4096);
  CRndSeed seed{7, 0, 0};
  for (C3dVector& p : points)
    p = C3dVector(CMath::uniform_(-10.0, 10.0, seed), CMath::uniform_(-10.0, 10.0, seed),
                  CMath::uniform_(-10.0, 10.0, seed));
  C3dVector out;
  for (auto _ : state) {
    for (const C3dVector& p : points) {
      m.TransformPoint(p, out);
      // Each call overwrites out, so it is consumed per point; consumed only after the loop, the
      // earlier transforms could be optimised away.
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}
BENCHMARK(BM_TransformPoint);

}  // namespace
