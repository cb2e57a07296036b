// The passes share their rows among the job's workers: the benchmark scenes, small, come out the
// same word for word whatever the number of workers, and when stopped and resumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/BenchScenes.h"
#include "quorl/CAppl.h"
#include "quorl/CImage.h"
#include "render/CRenderPasses.h"
#include "render/CRenderTarget.h"
#include "render/CRenderWorkers.h"
#include "render/ScriptedInterrupt.h"

using namespace bench_scenes;

namespace {

constexpr int32_t kWorkersWidth = 160, kWorkersHeight = 120;

// Scene A on a 64 x 64 terrain of crossing waves.
bool WavySceneA(BenchScene& s) {
  constexpr int32_t kSide = 64;
  std::vector<uint16_t> samples(size_t(kSide) * kSide);
  for (int32_t z = 0; z < kSide; ++z)
    for (int32_t x = 0; x < kSide; ++x) {
      const double h =
          0.5 + 0.3 * std::sin(0.23 * x) * std::cos(0.19 * z) + 0.15 * std::sin(0.8 * x + 0.6 * z);
      samples[size_t(z) * kSide + size_t(x)] = uint16_t(std::lround(65535.0 * std::clamp(h, 0.0, 1.0)));
    }
  return BuildSceneA(s, samples, kSide);
}

const struct WorkersScene {
  const char* name;
  bool (*build)(BenchScene&);
} kWorkersScenes[] = {{"A", &WavySceneA}, {"B", &SceneB}, {"C", &SceneC}};

const struct WorkersPass {
  const char* name;
  uint32_t options;
  bool adaptive;
  bool interactive;
} kWorkersPasses[] = {
    {"progressive", 0, false, true},
    {"progressive, anti-aliased", CRenderSettings::kAntialiasPass, false, true},
    {"adaptive, anti-aliased", CRenderSettings::kAntialiasPass, true, true},
    {"full resolution, anti-aliased", CRenderSettings::kAntialiasPass, false, false},
};

struct WorkersRender {
  WorkersRender(const WorkersScene& c, const WorkersPass& p, uint32_t workers,
                FourCC accelerator = CRenderJob::kBspTree)
      : pass(p),
        scene(accelerator, kWorkersWidth, kWorkersHeight),
        picture(kWorkersWidth, kWorkersHeight),
        target(&picture, QRect{}),
        rects{picture.Bounds(), picture.Bounds(), picture.Bounds()} {
    scene.settings.options |= pass.options;
    scene.job.target = &target;
    built = scene.job.SetWorkerCount(workers) && c.build(scene) && scene.Prepare();
  }
  int32_t Run(CRenderInterrupt& interrupt) {
    CRenderPasses passes(scene.job, interrupt);
    return pass.adaptive ? passes.AdaptivePass(rects) : passes.ProgressivePass(pass.interactive, rects);
  }
  // The first pixel that differs from the other picture's, or -1.
  int32_t FirstDifference(const CImage& other) const {
    for (int32_t i = 0; i < kWorkersWidth * kWorkersHeight; ++i)
      if (picture.Pixel(i % kWorkersWidth, i / kWorkersWidth) !=
          other.Pixel(i % kWorkersWidth, i / kWorkersWidth))
        return i;
    return -1;
  }

  const WorkersPass& pass;
  CAppl appl;  // before the scene: the terrain's spooled blocks need it
  BenchScene scene;
  CImage picture;
  CRenderTarget target;
  CRenderPasses::Rects rects;
  bool built = false;
};

TEST(RenderWorkers, PicturesAreTheSameForOneTwoFourAndEightWorkers) {
  for (const WorkersScene& c : kWorkersScenes)
    for (const WorkersPass& p : kWorkersPasses) {
      WorkersRender one(c, p, 1);
      ASSERT_TRUE(one.built) << c.name;
      ScriptedInterrupt never;
      ASSERT_EQ(one.Run(never), CRenderPasses::kDone) << c.name << ", " << p.name;
      for (const uint32_t workers : {2u, 4u, 8u}) {
        WorkersRender many(c, p, workers);
        ASSERT_TRUE(many.built) << c.name;
        ASSERT_EQ(many.scene.job.WorkerCount(), workers);
        ASSERT_EQ(many.Run(never), CRenderPasses::kDone) << c.name << ", " << p.name << ", " << workers;
        EXPECT_EQ(many.FirstDifference(one.picture), -1) << c.name << ", " << p.name << ", " << workers;
        // The report's figures are the per-worker counts summed. (Shadow rays are not compared: each
        // worker's occluder cache spares a few of them, depending on which rows it traced before.)
        const CRenderStats &a = one.scene.job.stats, &b = many.scene.job.stats;
        EXPECT_EQ(b.primaryRays, a.primaryRays) << c.name << ", " << p.name << ", " << workers;
        EXPECT_EQ(b.pixelsRendered, a.pixelsRendered) << c.name << ", " << p.name << ", " << workers;
        EXPECT_EQ(b.pixelsAntialiased, a.pixelsAntialiased) << c.name << ", " << p.name << ", " << workers;
      }
    }
}

TEST(RenderWorkers, TheBoxListAcceleratorGivesTheSamePicturesToo) {
  const WorkersPass& p = kWorkersPasses[3];
  for (const WorkersScene& c : kWorkersScenes) {
    WorkersRender one(c, p, 1, 0);
    ASSERT_TRUE(one.built) << c.name;
    ScriptedInterrupt never;
    ASSERT_EQ(one.Run(never), CRenderPasses::kDone) << c.name;
    WorkersRender many(c, p, 8, 0);
    ASSERT_TRUE(many.built) << c.name;
    ASSERT_EQ(many.Run(never), CRenderPasses::kDone) << c.name;
    EXPECT_EQ(many.FirstDifference(one.picture), -1) << c.name;
  }
}

TEST(RenderWorkers, InterruptedAndResumedRendersEqualAnUninterruptedOne) {
  for (const WorkersScene& c : kWorkersScenes)
    for (const WorkersPass& p : kWorkersPasses) {
      if (!p.interactive) continue;  // a full-resolution pass cannot be stopped
      WorkersRender whole(c, p, 1);
      ASSERT_TRUE(whole.built) << c.name;
      ScriptedInterrupt never;
      ASSERT_EQ(whole.Run(never), CRenderPasses::kDone) << c.name << ", " << p.name;
      for (const uint32_t workers : {1u, 4u, 8u})
        // A block of the adaptive pass, redone on resume, polls up to 21 times; the other passes'
        // workers are polled every millisecond, so a late stop may never come.
        for (const int32_t every : p.adaptive ? std::vector<int32_t>{29, 53} : std::vector<int32_t>{13}) {
          WorkersRender resumed(c, p, workers);
          ASSERT_TRUE(resumed.built) << c.name;
          ScriptedInterrupt user(every);
          int32_t result = CRenderPasses::kStopped, stops = -1;
          for (int32_t calls = 0; result == CRenderPasses::kStopped && calls < 100000; ++calls, ++stops)
            result = resumed.Run(user);
          ASSERT_EQ(result, CRenderPasses::kDone) << c.name << ", " << p.name << ", " << workers;
          EXPECT_GT(stops, 0) << c.name << ", " << p.name << ", " << workers << " every " << every;
          EXPECT_EQ(resumed.FirstDifference(whole.picture), -1)
              << c.name << ", " << p.name << ", " << workers << " every " << every;
          if (!p.adaptive) {  // the adaptive pass counts each call's pixels anew
            EXPECT_EQ(resumed.scene.job.stats.pixelsRendered, whole.scene.job.stats.pixelsRendered)
                << c.name << ", " << p.name << ", " << workers << " every " << every;
          }
        }
    }
}

TEST(RenderWorkers, APassKeepsMoreThanOneWorkerBusy) {
  const WorkersPass full{"full resolution", 0, false, false};
  WorkersRender render(kWorkersScenes[2], full, 4);
  ASSERT_TRUE(render.built);
  ScriptedInterrupt never;
  ASSERT_EQ(render.Run(never), CRenderPasses::kDone);
  uint32_t busy = 0, rows = 0;
  for (uint32_t i = 0; i < render.scene.job.WorkerCount(); ++i) {
    busy += render.scene.job.Context(i).rowsTraced > 0;
    rows += render.scene.job.Context(i).rowsTraced;
  }
  EXPECT_EQ(rows, uint32_t(kWorkersHeight)) << "every row once";
  EXPECT_GT(busy, 1u);
}

TEST(RenderWorkers, AStopReachesWorkersInTheMiddleOfAnItem) {
  // Items that would never end on their own: the poll's answer alone ends them.
  for (const uint32_t count : {1u, 3u, 8u}) {
    CRenderWorkers workers(count);
    std::atomic<uint32_t> started = 0;
    int32_t polls = 0;
    const bool stopped = workers.Run(
        64,
        [&](uint32_t, int32_t) {
          started.fetch_add(1);
          while (!workers.Stopping()) std::this_thread::yield();
        },
        [&] { return ++polls >= 5; });
    EXPECT_TRUE(stopped) << count;
    EXPECT_GE(polls, 5) << count;
    EXPECT_GE(started.load(), 1u) << count;
    EXPECT_LE(started.load(), count) << count << ": no item starts after the stop";
  }
}

}  // namespace
