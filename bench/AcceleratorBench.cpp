// Nearest-hit searches per second through the ray accelerators: random rays into a scene of about
// 1000 spheres and turned boxes over a plane, for the job's space-partition tree, a finer tree and
// the box list. The counter "tests/ray" is the objects' first-hit tests per ray. The tree's build
// over the same scene is timed too.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "math/Random.h"
#include "objects/C3dCube.h"
#include "objects/C3dPlane.h"
#include "objects/C3dSphere.h"
#include "render/CBoxList.h"
#include "render/CBspTree.h"

namespace {

double Uniform(double lo, double hi) { return lo + (hi - lo) * QRand() / double(QRAND_MAX); }

void Place(C3dObject& object, const C3dMatrix& m) {
  object.Transform().SetLocalMatrix(m);
  object.Transform().UpdateParams();
  object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
}

struct Scene {
  Scene() {
    QSrand(1);
    for (int i = 0; i < 1000; ++i) {
      C3dMatrix m, turn, both;
      m.SetIdentity();
      const double s = Uniform(0.3, 2.0);
      const bool sphere = i % 2 == 0;
      m.Scale(s, sphere ? s : Uniform(0.3, 2.0), s);
      C3dMatrix::AxisRotation(C3dVector(Uniform(-1, 1), 1.0, Uniform(-1, 1)), Uniform(0.0, 3.0), turn);
      C3dMatrix::Multiply(m, turn, both);
      both.Translate(Uniform(-50, 50), Uniform(0, 20), Uniform(-50, 50));
      objects.emplace_back(sphere ? C3dSphere::Create() : C3dCube::Create());
      Place(*objects.back(), both);
    }
    objects.emplace_back(C3dPlane::Create());
    C3dMatrix ground;
    ground.SetIdentity();
    Place(*objects.back(), ground);
    // Camera-like rays from one side of the scene, spread over it.
    for (int i = 0; i < 4096; ++i) {
      const C3dVector from(Uniform(-10, 10), Uniform(15, 25), -90.0);
      const C3dVector d = C3dVector(Uniform(-60, 60), Uniform(-5, 20), Uniform(-50, 60)) - from;
      const double len = std::sqrt(d.LengthSq());
      origins.push_back(from);
      directions.push_back(C3dVector(d.x / len, d.y / len, d.z / len));
    }
  }
  std::vector<std::unique_ptr<C3dObject>> objects;
  std::vector<C3dVector> origins, directions;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Run(benchmark::State& state, CRayAccelerator& accel) {
  Scene& scene = TheScene();
  accel.Clear();
  accel.Reserve(uint32_t(scene.objects.size()));
  for (auto& o : scene.objects) accel.Insert(o.get());
  if (!accel.Build()) state.SkipWithError("the accelerator could not be built");
  CRenderStats stats;
  size_t hits = 0, rays = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < scene.origins.size(); ++i) {
      CRay ray(scene.origins[i], scene.directions[i], 0.0, LREAL_INF);
      ray.stats = &stats;
      hits += accel.Trace(ray);
    }
    rays += scene.origins.size();
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(int64_t(rays));
  state.counters["hit share"] = rays ? double(hits) / double(rays) : 0.0;
  state.counters["tests/ray"] = rays ? double(stats.firstHitHits + stats.firstHitMisses) / double(rays) : 0.0;
}

void BM_BspTreeJobLimits(benchmark::State& state) {
  CBspTree tree(CBspTree::kJobDepthLimit, CBspTree::kJobLeafLimit);
  Run(state, tree);
}
BENCHMARK(BM_BspTreeJobLimits);

void BM_BspTreeFine(benchmark::State& state) {
  CBspTree tree(10, 5);
  Run(state, tree);
}
BENCHMARK(BM_BspTreeFine);

// The tree's build over the scene, as each render's preparation does it, at the fine limits.
void BM_BspTreeBuild(benchmark::State& state) {
  Scene& scene = TheScene();
  CBspTree tree(10, 5);
  size_t nodes = 0;
  for (auto _ : state) {
    tree.Clear();
    tree.Reserve(uint32_t(scene.objects.size()));
    for (auto& o : scene.objects) tree.Insert(o.get());
    if (!tree.Build()) state.SkipWithError("the tree could not be built");
    nodes = tree.NodeCount();
  }
  state.counters["nodes"] = double(nodes);
}
BENCHMARK(BM_BspTreeBuild);

void BM_BoxList(benchmark::State& state) {
  CBoxList list;
  Run(state, list);
}
BENCHMARK(BM_BoxList);

}  // namespace
