// First-hit tests per second of each primitive, on a fixed spread of rays about half of which
// hit a turned and stretched object.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dCube.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dPlane.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"

namespace {

std::vector<CRay> MakeRays(size_t count, CRenderStats* stats) {
  CRndSeed seed{2027, 0, 0};
  std::vector<CRay> rays(count);
  for (CRay& r : rays) {
    r.origin = C3dVector(CMath::uniform_(-4.0, 4.0, seed), CMath::uniform_(1.0, 4.0, seed), -6.0);
    const C3dVector target(CMath::uniform_(-1.5, 1.5, seed), CMath::uniform_(-1.5, 1.5, seed),
                           CMath::uniform_(-1.0, 1.0, seed));
    const C3dVector d = target - r.origin;
    r.direction = d * CMath::sqrtinv_(d.LengthSq());
    r.tMin = 1e-4;
    r.tMax = LREAL_INF;
    r.nearest = LREAL_INF;
    r.stats = stats;
  }
  return rays;
}

template <class T>
void BM_FirstHit(benchmark::State& state) {
  std::unique_ptr<C3dObject> object(T::Create());
  C3dMatrix turn, m;
  C3dMatrix::AxisRotation(C3dVector(0.0, 0.6, 0.8), 0.7, turn);
  m.SetIdentity();
  m.Scale(1.2, 0.8, 1.5);
  m *= turn;
  object->Transform().SetLocalMatrix(m);
  CRenderStats stats;
  std::vector<CRay> rays = MakeRays(4096, &stats);
  for (auto _ : state) {
    for (CRay& r : rays) benchmark::DoNotOptimize(object->FirstHit(r));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rays.size()));
  const double tests = double(stats.firstHitHits + stats.firstHitMisses);
  state.counters["hit share"] = tests > 0 ? double(stats.firstHitHits) / tests : 0.0;
}
BENCHMARK(BM_FirstHit<C3dCircle>);
BENCHMARK(BM_FirstHit<C3dCone>);
BENCHMARK(BM_FirstHit<C3dCube>);
BENCHMARK(BM_FirstHit<C3dCylinder>);
BENCHMARK(BM_FirstHit<C3dPlane>);

}  // namespace
