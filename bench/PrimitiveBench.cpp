// First-hit tests per second of each primitive, on a fixed spread of rays about half of which
// hit a turned and stretched object.
#include <benchmark/benchmark.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dCube.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dPlane.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSquare.h"
#include "objects/C3dTorusType.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"

namespace {

// Builds rays with unit directions that start at z = -6 and aim at points with z between -1 and 1.
// The distance along z is therefore 5 to 7, and normalising cannot divide by zero. All rays keep
// the same stats pointer without owning it, so the statistics must outlive them.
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
    r.limit = LREAL_INF;
    r.stats = stats;
  }
  return rays;
}

// A new object of the class in the size the rays aim at; the torus has no radii until given.
template <class T>
C3dObject* Make() {
  C3dObject* object = T::Create();
  // The if constexpr compiles the cast to C3dTorusType for that class alone; the others keep the
  // size Create gave them.
  if constexpr (std::is_same_v<T, C3dTorusType>) static_cast<C3dTorusType*>(object)->SetShape(1.0, 0.4);
  return object;
}

// One instance per class registered below. The object is held and called through C3dObject, so
// every primitive is timed over the same rays and the same transform.
template <class T>
void BM_FirstHit(benchmark::State& state) {
  std::unique_ptr<C3dObject> object(Make<T>());
  C3dMatrix turn, m;
  C3dMatrix::AxisRotation(C3dVector(0.0, 0.6, 0.8), 0.7, turn);
  m.SetIdentity();
  m.Scale(1.2, 0.8, 1.5);
  // The order matters: an unequal scale and a turn about a slanted axis do not commute, so
  // swapping them gives another shape and another hit share.
  m *= turn;
  object->Transform().SetLocalMatrix(m);
  CRenderStats stats;
  std::vector<CRay> rays = MakeRays(4096, &stats);
  for (auto _ : state) {
    for (CRay& r : rays) benchmark::DoNotOptimize(object->FirstHit(r));
  }
  // An iteration tests all 4096 rays, so the rate is in rays and not in passes over the set.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rays.size()));
  const double tests = double(stats.firstHitHits + stats.firstHitMisses);
  // With no test counted the share is reported as 0 instead of dividing zero by zero.
  state.counters["hit share"] = tests > 0 ? double(stats.firstHitHits) / tests : 0.0;
}
BENCHMARK(BM_FirstHit<C3dCircle>);
BENCHMARK(BM_FirstHit<C3dCone>);
BENCHMARK(BM_FirstHit<C3dCube>);
BENCHMARK(BM_FirstHit<C3dCylinder>);
BENCHMARK(BM_FirstHit<C3dPlane>);
BENCHMARK(BM_FirstHit<C3dPyramid>);
BENCHMARK(BM_FirstHit<C3dSlab>);
BENCHMARK(BM_FirstHit<C3dSphere>);
BENCHMARK(BM_FirstHit<C3dSquare>);
BENCHMARK(BM_FirstHit<C3dTorusType>);
BENCHMARK(BM_FirstHit<C3dSphereLight>);
BENCHMARK(BM_FirstHit<C3dPyrLightType>);

}  // namespace
