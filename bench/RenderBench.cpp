// Whole pictures of the standard benchmark scenes at 640 x 480, one camera ray per pixel, one
// thread: A (a 1024 x 1024 terrain with a reflective sphere under a low sun), B (a 10 x 10 grid
// of spheres on a plane) and C (B with every object wearing a turbulent procedural texture). Each
// reports its camera rays, shadow rays and object tests per ray, and writes its picture as a
// binary PPM to the temporary folder. Scene A reads the terrain that bench/make_terrain.py writes
// (made on first use when missing), the same the reference scene reads. The passes' cases below
// render them as the program does, on 1 to 8 workers, at 640 x 480 and 1920 x 1440.
//
//   bench_RenderBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchScenes.h"
#include "math/CRenderStats.h"
#include "quorl/CAppl.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderInterrupt.h"
#include "render/CRenderPasses.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/CRenderTarget.h"

namespace {

using namespace bench_scenes;

constexpr int32_t kWidth = 640, kHeight = 480;
const char* kBenchFolder = TARNVALE_BENCH_DIR;

// The folder of the benchmark's own files (the terrain it reads, the pictures it writes): TMPDIR,
// so that runs side by side can keep theirs apart.
std::string WorkFolder() { return std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp"; }

// The generator's terrain: a binary PGM of 1024 x 1024 big-endian 16-bit samples.
bool ReadTerrain(std::vector<uint16_t>& samples, int32_t& side) {
  const std::string path = WorkFolder() + "/terrain.pgm";
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    const std::string make = std::string("python3 '") + kBenchFolder + "/make_terrain.py' 10 '" + path + "'";
    if (std::system(make.c_str()) != 0) return false;
    f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
  }
  int32_t w = 0, h = 0, maxval = 0;
  const bool header = std::fscanf(f, "P5 %d %d %d", &w, &h, &maxval) == 3 && std::fgetc(f) != EOF;
  if (!header || w != h || w <= 0 || w > 8192 || maxval != 65535) {
    std::fclose(f);
    return false;
  }
  std::vector<unsigned char> bytes(size_t(w) * size_t(h) * 2);
  const bool whole = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  if (!whole) return false;
  // The picture's first row is the far edge of the reference scene's terrain (z = 1), while a
  // map's first row lies at z = 0: the rows go in reversed.
  samples.resize(size_t(w) * size_t(h));
  for (size_t row = 0; row < size_t(h); ++row)
    for (size_t x = 0; x < size_t(w); ++x) {
      const size_t from = 2 * ((size_t(h) - 1 - row) * size_t(w) + x);
      samples[row * size_t(w) + x] = uint16_t((bytes[from] << 8) | bytes[from + 1]);
    }
  side = w;
  return true;
}

bool SceneA(BenchScene& s) {
  std::vector<uint16_t> samples;
  int32_t side = 0;
  if (!ReadTerrain(samples, side)) return false;
  return BuildSceneA(s, samples, side);
}

void WritePpm(const CImage& picture, const char* name) {
  const std::string path = WorkFolder() + "/perf-" + name + "-ours.ppm";  // the last run's
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6\n%d %d\n255\n", picture.Width(), picture.Height());
  std::vector<unsigned char> row(size_t(picture.Width()) * 3);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const uint32_t p = picture.Pixel(x, y);
      row[size_t(x) * 3] = (p >> 16) & 0xFF;
      row[size_t(x) * 3 + 1] = (p >> 8) & 0xFF;
      row[size_t(x) * 3 + 2] = p & 0xFF;
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

void RenderScene(benchmark::State& state, bool (*build)(BenchScene&), const char* name) {
  CAppl appl;  // the spooled memory of the terrain
  BenchScene scene(state.range(0) ? CRenderJob::kBspTree : 0, kWidth, kHeight);
  if (!build(scene) || !scene.Prepare()) {
    state.SkipWithError("scene could not be built");
    return;
  }
  CImage picture(kWidth, kHeight);
  CRenderStats last;
  for (auto _ : state) {
    scene.job.stats.Reset();
    scene.job.ResetRayTree();
    scene.Render(picture);
    last = scene.job.stats;
  }
  WritePpm(picture, name);
  const double rays = double(last.primaryRays + last.shadowRays);
  state.counters["camera rays"] = double(last.primaryRays);
  state.counters["shadow rays"] = double(last.shadowRays);
  state.counters["tests per ray"] = rays > 0 ? double(last.firstHitHits + last.firstHitMisses) / rays : 0.0;
}

// The passes as the user watches them, with the BSP tree: range 0 times the first progressive
// level (blocks of 16, until the pass first lets the interface in), range 1 the whole anti-aliased
// render, range 2 the whole render without anti-aliasing (one camera ray a pixel); the second
// argument is the count of workers sharing the pass, the third the picture's width (its height
// three quarters of it).
class StopAtFirstPoll : public CRenderInterrupt {
 public:
  explicit StopAtFirstPoll(bool stop) : stop_(stop) {}
  bool Stop(bool) override { return stop_; }

 private:
  bool stop_;
};

// Samples by perf only while the passes run: with TARNVALE_PERF_CONTROL set to "ctl,ack", the
// fifos of `perf record -D -1 --control fifo:ctl,ack`, the timed loop lies between an enable and
// a disable, each waited for until perf acknowledges it.
class PerfWindow {
 public:
  PerfWindow() { Send("enable"); }
  ~PerfWindow() { Send("disable"); }
  PerfWindow(const PerfWindow&) = delete;
  PerfWindow& operator=(const PerfWindow&) = delete;

 private:
  static void Send(const char* command) {
    const char* fifos = std::getenv("TARNVALE_PERF_CONTROL");
    if (!fifos) return;
    const std::string both = fifos;
    const size_t comma = both.find(',');
    if (comma == std::string::npos) return;
    if (FILE* control = std::fopen(both.substr(0, comma).c_str(), "w")) {
      std::fprintf(control, "%s\n", command);
      std::fclose(control);
    }
    if (FILE* ack = std::fopen(both.substr(comma + 1).c_str(), "r")) {
      char answer[16];
      if (!std::fgets(answer, sizeof answer, ack)) answer[0] = 0;
      std::fclose(ack);
    }
  }
};

void RenderWithPasses(benchmark::State& state, bool (*build)(BenchScene&)) {
  const bool whole = state.range(0) != 0;
  const int32_t width = int32_t(state.range(2)), height = width * 3 / 4;
  CAppl appl;
  BenchScene scene(CRenderJob::kBspTree, width, height);
  if (state.range(0) == 1) scene.settings.options |= CRenderSettings::kAntialiasPass;
  CImage picture(width, height);
  CRenderTarget target(&picture, QRect{});
  scene.job.target = &target;
  if (!scene.job.SetWorkerCount(uint32_t(state.range(1))) || !build(scene) || !scene.Prepare()) {
    state.SkipWithError("scene could not be built");
    return;
  }
  const CRenderPasses::Rects rects{picture.Bounds(), picture.Bounds(), picture.Bounds()};
  const PerfWindow sampled;
  for (auto _ : state) {
    scene.job.stats.Reset();
    scene.job.RestartPasses();
    StopAtFirstPoll interrupt(!whole);
    CRenderPasses passes(scene.job, interrupt);
    const int32_t result = passes.ProgressivePass(!whole, rects);
    if (result != kResultOK && result != kResultCancelled) state.SkipWithError("pass failed");
  }
  state.counters["camera rays"] = double(scene.job.stats.primaryRays);
  state.counters["anti-aliased pixels"] = double(scene.job.stats.pixelsAntialiased);
}

void BM_PassesSceneA(benchmark::State& state) { RenderWithPasses(state, &SceneA); }
void BM_PassesSceneB(benchmark::State& state) { RenderWithPasses(state, &SceneB); }
void BM_PassesSceneC(benchmark::State& state) { RenderWithPasses(state, &SceneC); }

void BM_RenderSceneA(benchmark::State& state) { RenderScene(state, &SceneA, "A"); }
void BM_RenderSceneB(benchmark::State& state) { RenderScene(state, &SceneB, "B"); }
void BM_RenderSceneC(benchmark::State& state) { RenderScene(state, &SceneC, "C"); }
BENCHMARK(BM_RenderSceneA)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RenderSceneB)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RenderSceneC)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PassesSceneA)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8}, {kWidth, 3 * kWidth}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PassesSceneB)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8}, {kWidth, 3 * kWidth}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PassesSceneC)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8}, {kWidth, 3 * kWidth}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
