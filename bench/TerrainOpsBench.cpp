// Erosion and fractal generation over whole terrains, at the editor's common sides.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "math/Random.h"
#include "terrain/TerrainErosion.h"
#include "terrain/TerrainGenerators.h"

namespace {

// Times fractal generation, erosion and the two combined on square 16-bit height grids. Each
// benchmark fills one buffer and seeds the random numbers before its timed loop; the passes then
// share that buffer, which is never refilled between them.
std::vector<uint16_t> Ramp(int32_t n) {
  std::vector<uint16_t> g(size_t(n) * size_t(n));
  // The modulo matters only at the larger side: the last sample is 50078 at 512, but 100254 at
  // 1024, stored as 34718.
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c) g[size_t(r * n + c)] = uint16_t((r * 37 + c * 61) % 65536);
  return g;
}

void BM_FractalTerrain(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  std::vector<uint16_t> g = Ramp(n);
  QSrand(1);
  for (auto _ : state) {
    // Set again from n on each pass, so no change to it carries over.
    int32_t side = n;
    benchmark::DoNotOptimize(FractalTerrain(g.data(), side));
  }
}
BENCHMARK(BM_FractalTerrain)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// The editor's erode button: 1500 paths with its depth step.
void BM_ErodeTerrain(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  QSrand(1);
  std::vector<uint16_t> g = Ramp(n);
  int32_t side = n;
  // Runs untimed, so the loop below measures erosion alone, on generated ground instead of the
  // bare ramp.
  FractalTerrain(g.data(), side);
  for (auto _ : state) benchmark::DoNotOptimize(ErodeTerrain(g.data(), n, nullptr, 1500, 24, 0, 65535));
}
BENCHMARK(BM_ErodeTerrain)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_ErodedFractalTerrain(benchmark::State& state) {
  const int32_t n = int32_t(state.range(0));
  std::vector<uint16_t> g = Ramp(n);
  QSrand(1);
  for (auto _ : state) {
    int32_t side = n;
    benchmark::DoNotOptimize(ErodedFractalTerrain(g.data(), side, 0, 65535));
  }
}
BENCHMARK(BM_ErodedFractalTerrain)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
