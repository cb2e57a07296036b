// Rays per second against terrains of 256, 1024 and 4096 samples a side, all of one world size and
// one landscape, seen by a camera above them; the cost ratio of the 4096 and 1024 terrains; and the
// time to build each one's ray grid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "quorl/CAppl.h"
#include "scene/CDocumentModel.h"
#include "terrain/C3dHeightField.h"

namespace {

uint32_t Hash(int32_t x, int32_t z, uint32_t octave) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(z) * 0xd8163841u ^ octave * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

// A landscape on the unit square: octaves of smoothed lattice noise, the same at every side.
std::vector<uint16_t> Landscape(int32_t n) {
  std::vector<double> height(size_t(n) * size_t(n), 0.0);
  double amplitude = 0.5;
  for (uint32_t octave = 0; octave < 9; ++octave, amplitude *= 0.5) {
    const double cells = 4.0 * double(1u << octave);
    const double step = cells / n;
    for (int32_t z = 0; z < n; ++z) {
      const double fz = z * step;
      const int32_t iz = int32_t(fz);
      const double tz = fz - iz, sz = tz * tz * (3 - 2 * tz);
      for (int32_t x = 0; x < n; ++x) {
        const double fx = x * step;
        const int32_t ix = int32_t(fx);
        const double tx = fx - ix, sx = tx * tx * (3 - 2 * tx);
        auto v = [&](int32_t i, int32_t j) { return double(Hash(i, j, octave) & 0xFFFF) / 65535.0; };
        const double a = v(ix, iz) + sx * (v(ix + 1, iz) - v(ix, iz));
        const double b = v(ix, iz + 1) + sx * (v(ix + 1, iz + 1) - v(ix, iz + 1));
        height[size_t(x) + size_t(z) * size_t(n)] += amplitude * (a + sz * (b - a));
      }
    }
  }
  std::vector<uint16_t> samples(height.size());
  for (size_t i = 0; i < height.size(); ++i) samples[i] = uint16_t(std::min(65535.0, height[i] * 65535.0));
  return samples;
}

struct Scene {
  CAppl appl;
  std::map<int32_t, std::unique_ptr<C3dHeightField>> terrains;

  C3dHeightField& Terrain(int32_t n) {
    auto& slot = terrains[n];
    if (!slot) {
      slot.reset(static_cast<C3dHeightField*>(C3dHeightField::CreatePlain()));
      const std::vector<uint16_t> samples = Landscape(n);
      slot->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2));
      slot->HeightMap().SetGridSize(n);
      slot->HeightMapChanged(0);
    }
    return *slot;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// A view of side x side rays (64 unless asked) from above one edge of the unit-wide terrain,
// looking down across it.
std::vector<CRay> CameraRays(CRenderStats* stats, int32_t side = 64) {
  std::vector<CRay> rays;
  const C3dVector eye(0.0, 0.9, -0.9);
  const double last = side - 1;
  for (int32_t j = 0; j < side; ++j) {
    for (int32_t i = 0; i < side; ++i) {
      const C3dVector target(-0.5 + i / last, 0.0, -0.2 + 0.7 * j / last);
      CRay ray;
      ray.origin = eye;
      ray.direction = target - eye;
      ray.tMin = 1e-6;
      ray.tMax = LREAL_INF;
      ray.nearest = LREAL_INF;
      ray.limit = LREAL_INF;
      ray.stats = stats;
      rays.push_back(ray);
    }
  }
  return rays;
}

void BM_TerrainFirstHit(benchmark::State& state) {
  C3dHeightField& terrain = TheScene().Terrain(int32_t(state.range(0)));
  CRenderStats stats;
  std::vector<CRay> rays = CameraRays(&stats);
  for (auto _ : state) {
    for (CRay& r : rays) {
      r.serial = CRay::NextSerial();  // every pass asks with new rays, as a render does
      benchmark::DoNotOptimize(terrain.FirstHit(r));
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rays.size()));
  const double tests = double(stats.firstHitHits + stats.firstHitMisses);
  state.counters["hit share"] = tests > 0 ? double(stats.firstHitHits) / tests : 0.0;
}
BENCHMARK(BM_TerrainFirstHit)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

// The cost of a ray against the 4096 terrain over one against the 1024 terrain, from passes of
// the same rays taken in turn, so that both sides see the same load of a shared machine; the
// ratio of the fastest tenth of each side's passes is the figure that separate runs only give
// with a wide spread.
//
// Range 64 is the goal's figure: rays 16 samples apart on the 1024 terrain and 64 on the 4096 one,
// so that every ray reads memory of its own, the worst case for the larger map. Range 512 asks
// with the neighbouring rays of a picture, as a render does, where rays share what they read.
void BM_TerrainCostRatio(benchmark::State& state) {
  C3dHeightField& small = TheScene().Terrain(1024);
  C3dHeightField& large = TheScene().Terrain(4096);
  CRenderStats stats;
  std::vector<CRay> rays = CameraRays(&stats, int32_t(state.range(0)));
  std::vector<double> smallPasses, largePasses;
  // The thread's own processor time: a pass that the machine set aside keeps its cost.
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
  };
  auto pass = [&rays, &now](C3dHeightField& terrain) {
    const double start = now();
    for (CRay& r : rays) {
      r.serial = CRay::NextSerial();
      benchmark::DoNotOptimize(terrain.FirstHit(r));
    }
    return now() - start;
  };
  for (auto _ : state) {
    smallPasses.push_back(pass(small));
    largePasses.push_back(pass(large));
  }
  std::sort(smallPasses.begin(), smallPasses.end());
  std::sort(largePasses.begin(), largePasses.end());
  const size_t tenth = smallPasses.size() / 10;
  state.counters["ratio"] = largePasses[tenth] / smallPasses[tenth];
  state.counters["us per pass 1024"] = smallPasses[tenth];
  state.counters["us per pass 4096"] = largePasses[tenth];
}
BENCHMARK(BM_TerrainCostRatio)->Arg(64)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainCostRatio)->Arg(512)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_TerrainGridBuild(benchmark::State& state) {
  C3dHeightField& terrain = TheScene().Terrain(int32_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(terrain.PrepareGrid());
}
BENCHMARK(BM_TerrainGridBuild)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

// A render of a 1024 terrain whose map changed while the document played: the grid's rebuild was
// put off then, and the render's hold of the terrain decides whether its rays walk the levels or
// every cell. Each pass takes and drops the hold, as a render's passes do.
void BM_TerrainRenderAfterPlayback(benchmark::State& state) {
  TheScene();  // the application the terrains need
  std::unique_ptr<C3dHeightField> terrain(static_cast<C3dHeightField*>(C3dHeightField::CreatePlain()));
  const int32_t n = 1024;
  const std::vector<uint16_t> samples = Landscape(n);
  terrain->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2));
  terrain->HeightMap().SetGridSize(n);
  terrain->HeightMapChanged(0);
  CDocumentModel::SetAnimationMode(1);
  terrain->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2));
  terrain->HeightMapChanged(n);
  CDocumentModel::SetAnimationMode(0);
  CRenderStats stats;
  std::vector<CRay> rays = CameraRays(&stats);
  C3dObject& held = *terrain;  // the hold a render takes, through the object base
  for (auto _ : state) {
    if (!held.HoldForRender()) {
      state.SkipWithError("the terrain could not be held");
      break;
    }
    for (CRay& r : rays) {
      r.serial = CRay::NextSerial();
      benchmark::DoNotOptimize(terrain->FirstHit(r));
    }
    held.ReleaseAfterRender();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rays.size()));
}
BENCHMARK(BM_TerrainRenderAfterPlayback)->Unit(benchmark::kMicrosecond);
