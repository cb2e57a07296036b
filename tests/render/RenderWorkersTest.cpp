// The passes share their rows among the job's workers: the benchmark scenes, small, come out the
// same word for word whatever the number of workers, and when stopped and resumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EveryKindScene.h"
#include "SmallBenchScenes.h"
#include "bench/BenchScenes.h"
#include "math/CacheLine.h"
#include "quorl/CAppl.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderPasses.h"
#include "render/CRenderTarget.h"
#include "render/CRenderWorkers.h"
#include "render/ScriptedInterrupt.h"

using namespace bench_scenes;

namespace {

constexpr int32_t kWorkersWidth = 160, kWorkersHeight = 120;

using WorkersScene = small_bench_scenes::SceneCase;
const auto& kWorkersScenes = small_bench_scenes::kSmallScenes;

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
                FourCC accelerator = CRenderJob::kBspTree, int32_t width = kWorkersWidth,
                int32_t height = kWorkersHeight)
      : pass(p),
        scene(accelerator, width, height),
        picture(width, height),
        target(&picture, QRect{}),
        rects{picture.Bounds(), picture.Bounds(), picture.Bounds()} {
    scene.settings.options |= pass.options;
    scene.job.target = &target;
    built = scene.job.SetWorkerCount(workers) && c.build(scene) && scene.Prepare();
  }
  int32_t Run(CRenderInterrupt& interrupt, CRenderWorkers* pool = nullptr) {
    CRenderPasses passes(scene.job, interrupt, nullptr, pool);
    return pass.adaptive ? passes.AdaptivePass(rects) : passes.ProgressivePass(pass.interactive, rects);
  }
  // Adds every traced colour into an accumulation buffer as the second of two passes, over what
  // the first left (0.25 everywhere): a pixel traced twice is added twice.
  void Accumulate() {
    scene.settings.options |= CRenderSettings::kAccumulate;
    auto buffer = std::make_unique<CAccumulationBuffer>();
    buffer->width = picture.Width();
    buffer->height = picture.Height();
    buffer->rowBytes = picture.Width() * 12;
    buffer->pixels.assign(size_t(picture.Width()) * size_t(picture.Height()) * 3, 0.25f);
    scene.job.accumulationBuffer = std::move(buffer);
    scene.job.accumulationPassCount = 2;
    scene.job.accumulationPassIndex = 1;
  }
  const std::vector<float>& Accumulated() const { return scene.job.accumulationBuffer->pixels; }
  // The first pixel that differs from the other picture's, or -1.
  int32_t FirstDifference(const CImage& other) const {
    const int32_t w = picture.Width();
    for (int32_t i = 0; i < w * picture.Height(); ++i)
      if (picture.Pixel(i % w, i / w) != other.Pixel(i % w, i / w)) return i;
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
      ASSERT_EQ(one.Run(never), kResultOK) << c.name << ", " << p.name;
      for (const uint32_t workers : {2u, 4u, 8u}) {
        WorkersRender many(c, p, workers);
        ASSERT_TRUE(many.built) << c.name;
        ASSERT_EQ(many.scene.job.WorkerCount(), workers);
        ASSERT_EQ(many.Run(never), kResultOK) << c.name << ", " << p.name << ", " << workers;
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

TEST(RenderWorkers, SmallPicturesAndPartsOfPicturesAreTheSameForEightWorkers) {
  // Fewer pieces than workers, blocks cut by the picture's edge, and a pass over a part of the
  // picture that starts off the blocks' grid.
  const struct {
    int32_t width, height;
    QRect pass;
  } kCases[] = {{1, 1, {0, 0, 1, 1}},      {5, 3, {0, 0, 5, 3}},      {17, 9, {0, 0, 17, 9}},
                {70, 50, {13, 7, 58, 36}}, {70, 50, {0, 45, 70, 50}}, {70, 50, {66, 0, 70, 50}}};
  const WorkersScene& c = kWorkersScenes[2];
  for (const auto& k : kCases)
    for (const WorkersPass& p : kWorkersPasses) {
      ScriptedInterrupt never;
      WorkersRender one(c, p, 1, CRenderJob::kBspTree, k.width, k.height);
      one.rects.pass = k.pass;
      ASSERT_TRUE(one.built);
      ASSERT_EQ(one.Run(never), kResultOK) << k.width << " x " << k.height << ", " << p.name;
      WorkersRender many(c, p, 8, CRenderJob::kBspTree, k.width, k.height);
      many.rects.pass = k.pass;
      ASSERT_TRUE(many.built);
      ASSERT_EQ(many.Run(never), kResultOK) << k.width << " x " << k.height << ", " << p.name;
      EXPECT_EQ(many.FirstDifference(one.picture), -1)
          << k.width << " x " << k.height << " from " << k.pass.left << ", " << k.pass.top << ", " << p.name;
      EXPECT_EQ(many.scene.job.stats.primaryRays, one.scene.job.stats.primaryRays)
          << k.width << " x " << k.height << " from " << k.pass.left << ", " << k.pass.top << ", " << p.name;
    }
}

TEST(RenderWorkers, AnAdaptivePassResumedInsideABlockRedoesTheBlock) {
  // A stored place need not lie on a block's corner (a document may say anything): the pass goes
  // on from the corner of the block it falls in.
  const WorkersPass& p = kWorkersPasses[2];
  for (const WorkersScene& c : kWorkersScenes) {
    WorkersRender whole(c, p, 1);
    ASSERT_TRUE(whole.built);
    ScriptedInterrupt never;
    ASSERT_EQ(whole.Run(never), kResultOK) << c.name;
    for (const auto& nudge : {std::pair{1, 0}, std::pair{3, 2}, std::pair{0, 1}}) {
      WorkersRender resumed(c, p, 1);  // one worker: the stop comes at a place known beforehand
      ASSERT_TRUE(resumed.built);
      ScriptedInterrupt first(300);
      ASSERT_EQ(resumed.Run(first), kResultCancelled) << c.name;
      CRenderJob::ResumeState& place = resumed.scene.job.resume;
      ASSERT_EQ(place.column % 4, 0) << c.name;
      ASSERT_EQ(place.row % 4, 0) << c.name;
      ASSERT_LT(place.row + 4, kWorkersHeight) << c.name;
      place.column = std::min(place.column + nudge.first, kWorkersWidth - 1);
      place.row += nudge.second;
      ASSERT_EQ(resumed.Run(never), kResultOK) << c.name;
      EXPECT_EQ(resumed.FirstDifference(whole.picture), -1)
          << c.name << " nudged " << nudge.first << ", " << nudge.second;
    }
  }
}

TEST(RenderWorkers, TheBoxListAcceleratorGivesTheSamePicturesToo) {
  const WorkersPass& p = kWorkersPasses[3];
  for (const WorkersScene& c : kWorkersScenes) {
    WorkersRender one(c, p, 1, 0);
    ASSERT_TRUE(one.built) << c.name;
    ScriptedInterrupt never;
    ASSERT_EQ(one.Run(never), kResultOK) << c.name;
    WorkersRender many(c, p, 8, 0);
    ASSERT_TRUE(many.built) << c.name;
    ASSERT_EQ(many.Run(never), kResultOK) << c.name;
    EXPECT_EQ(many.FirstDifference(one.picture), -1) << c.name;
  }
}

// Every kind of object a document holds, a motion path among them as the document window lists
// it: eight workers trace what one traces, and the path, never rendered, leaves the picture as it
// is without it.
TEST(RenderWorkers, EveryKindOfObjectAndAPathGiveTheSamePicturesForEightWorkers) {
  const WorkersScene withPath{"every kind with a path", &every_kind_scene::WithPath};
  const WorkersScene pathUnlisted{"every kind, the path left out", &every_kind_scene::WithPathOutOfTheTable};
  for (const WorkersPass& p : kWorkersPasses) {
    ScriptedInterrupt never;
    WorkersRender reference(pathUnlisted, p, 1);
    ASSERT_TRUE(reference.built) << p.name;
    ASSERT_EQ(reference.Run(never), kResultOK) << p.name;
    for (const uint32_t workers : {1u, 8u}) {
      WorkersRender render(withPath, p, workers);
      ASSERT_TRUE(render.built) << p.name;
      ASSERT_EQ(render.Run(never), kResultOK) << p.name << ", " << workers;
      EXPECT_EQ(render.FirstDifference(reference.picture), -1) << p.name << ", " << workers;
    }
  }
}

TEST(RenderWorkers, InterruptedAndResumedRendersEqualAnUninterruptedOne) {
  // The calling thread polls between the pixels it traces itself, which beside other workers are a
  // share that depends on timing: with them, the stops are counted over every case.
  int32_t stopsBeside = 0;
  for (const WorkersScene& c : kWorkersScenes)
    for (const WorkersPass& p : kWorkersPasses) {
      if (!p.interactive) continue;  // a full-resolution pass cannot be stopped
      WorkersRender whole(c, p, 1);
      ASSERT_TRUE(whole.built) << c.name;
      whole.Accumulate();
      ScriptedInterrupt never;
      ASSERT_EQ(whole.Run(never), kResultOK) << c.name << ", " << p.name;
      for (const uint32_t workers : {1u, 4u, 8u})
        // A block of the adaptive pass, redone on resume, polls up to 21 times.
        for (const int32_t every : p.adaptive ? std::vector<int32_t>{22, 53} : std::vector<int32_t>{13}) {
          WorkersRender resumed(c, p, workers);
          ASSERT_TRUE(resumed.built) << c.name;
          resumed.Accumulate();
          ScriptedInterrupt user(every);
          int32_t result = kResultCancelled, stops = 0;
          for (int32_t calls = 0; result == kResultCancelled && calls < 100000; ++calls) {
            result = resumed.Run(user);
            stops += result == kResultCancelled;
          }
          ASSERT_EQ(result, kResultOK) << c.name << ", " << p.name << ", " << workers;
          if (workers == 1)
            EXPECT_GT(stops, 0) << c.name << ", " << p.name << " every " << every;
          else
            stopsBeside += stops;
          EXPECT_EQ(resumed.FirstDifference(whole.picture), -1)
              << c.name << ", " << p.name << ", " << workers << " every " << every;
          EXPECT_TRUE(resumed.Accumulated() == whole.Accumulated())
              << c.name << ", " << p.name << ", " << workers << " every " << every << ": a pixel added twice";
          if (!p.adaptive) {  // the adaptive pass counts each call's pixels anew
            EXPECT_EQ(resumed.scene.job.stats.pixelsRendered, whole.scene.job.stats.pixelsRendered)
                << c.name << ", " << p.name << ", " << workers << " every " << every;
          }
        }
    }
  EXPECT_GT(stopsBeside, 0);
}

// A user who stops once, at the render's n-th question of either kind: between pieces (in a pause)
// or between pixels (a look). With one worker the questions come in a fixed order, so that n = 1,
// 2 ... stops at every piece boundary and before every pixel of every level in turn.
// Beside other workers it takes its time over the answer that stops, so that they get on
// meanwhile and finish pieces after the one the calling thread is in.
class StopOnceAt : public CRenderInterrupt {
 public:
  StopOnceAt(int32_t n, bool thinks) : n_(n), thinks_(thinks) {}
  uint32_t Ticks() const override { return ticks_ += 11; }
  bool Stop(bool) override {
    if (++asked_ != n_) return false;
    if (thinks_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
  }

 private:
  int32_t n_;
  bool thinks_;
  int32_t asked_ = 0;
  mutable uint32_t ticks_ = 0;
};

// A render started over for every stop, with one set of passes (and so one pool of workers) for
// all: the calls hand the passes the user of the moment.
struct RestartedRender : CRenderInterrupt {
  RestartedRender(const WorkersScene& c, const WorkersPass& p, uint32_t workers, int32_t width,
                  int32_t height)
      : render(c, p, workers, CRenderJob::kBspTree, width, height), passes(render.scene.job, *this) {
    render.Accumulate();
  }
  uint32_t Ticks() const override { return user->Ticks(); }
  bool Stop(bool quiet) override { return user->Stop(quiet); }
  int32_t Run(CRenderInterrupt& by) {
    user = &by;
    const WorkersPass& p = render.pass;
    return p.adaptive ? passes.AdaptivePass(render.rects)
                      : passes.ProgressivePass(p.interactive, render.rects);
  }
  // A picture, accumulation and statistics as a new render has them.
  void StartOver() {
    render.picture.SetIVs(0);
    std::fill(render.scene.job.accumulationBuffer->pixels.begin(),
              render.scene.job.accumulationBuffer->pixels.end(), 0.25f);
    render.scene.job.RestartPasses();
    render.scene.job.stats.Reset();
  }

  WorkersRender render;
  CRenderPasses passes;
  CRenderInterrupt* user = nullptr;
};

TEST(RenderWorkers, AStopAnywhereAndAResumeTraceAndAddEachPixelOnce) {
  // Tiny pictures: a render per place the stop can fall.
  constexpr int32_t kWidth = 20, kHeight = 12;
  const WorkersScene& c = kWorkersScenes[2];
  for (const WorkersPass& p : kWorkersPasses) {
    if (!p.interactive) continue;  // a full-resolution pass cannot be stopped
    WorkersRender whole(c, p, 1, CRenderJob::kBspTree, kWidth, kHeight);
    ASSERT_TRUE(whole.built) << p.name;
    whole.Accumulate();
    ScriptedInterrupt never;
    ASSERT_EQ(whole.Run(never), kResultOK) << p.name;
    // One worker asks its questions in a fixed order: a sweep ends when it asks fewer than n.
    // Beside seven others the calling thread asks only between its own pixels, as timing lets
    // it: a sweep ends when three renders in a row asked fewer. For the progressive pass alone a
    // few sweeps go on until three stops left pieces finished beyond the place they kept, the
    // case of a resume that skips them; which pieces the others finished is up to timing (the
    // adaptive pass goes on from the states of its pixels, the anti-aliasing pass puts back what
    // it did beyond its place).
    for (const uint32_t workers : {1u, 8u}) {
      RestartedRender resumed(c, p, workers, kWidth, kHeight);
      ASSERT_TRUE(resumed.render.built) << p.name;
      const CRenderJob& job = resumed.render.scene.job;
      int32_t stops = 0, stopsAhead = 0;
      const int32_t sweeps = workers > 1 && p.options == 0 ? 4 : 1;
      for (int32_t sweep = 0; sweep < sweeps && stopsAhead < 3; ++sweep) {
        for (int32_t n = 1, unstopped = 0; unstopped < (workers == 1 ? 1 : 3); ++n) {
          const std::string where = std::string(p.name) + ", " + std::to_string(workers) +
                                    " workers, stopped at " + std::to_string(n);
          resumed.StartOver();
          StopOnceAt user(n, workers > 1);
          const int32_t first = resumed.Run(user);
          if (first == kResultOK) {
            ++unstopped;
            continue;
          }
          unstopped = 0;
          ASSERT_EQ(first, kResultCancelled) << where;
          ++stops;
          stopsAhead += !job.tracedAhead.runs.empty();
          ASSERT_EQ(resumed.Run(never), kResultOK) << where;
          EXPECT_EQ(resumed.render.FirstDifference(whole.picture), -1) << where;
          EXPECT_TRUE(resumed.render.Accumulated() == whole.Accumulated())
              << where << ": a pixel added twice";
          if (!p.adaptive) {  // the adaptive pass counts each call's pixels anew
            EXPECT_EQ(job.stats.pixelsRendered, whole.scene.job.stats.pixelsRendered) << where;
          }
          if (p.options == 0) {  // each pixel traced once: as many camera rays as in one go
            EXPECT_EQ(job.stats.primaryRays, whole.scene.job.stats.primaryRays) << where;
          }
        }
      }
      if (workers == 1) {
        EXPECT_GT(stops, 40) << p.name;
        EXPECT_EQ(stopsAhead, 0) << p.name << ": one worker leaves nothing beyond its place";
      }
    }
  }
}

TEST(RenderWorkers, APassKeepsMoreThanOneWorkerBusy) {
  const WorkersPass full{"full resolution", 0, false, false};
  WorkersRender render(kWorkersScenes[2], full, 4);
  ASSERT_TRUE(render.built);
  ScriptedInterrupt never;
  ASSERT_EQ(render.Run(never), kResultOK);
  uint32_t busy = 0, pixels = 0;
  for (uint32_t i = 0; i < render.scene.job.WorkerCount(); ++i) {
    busy += render.scene.job.Context(i).pixelsTraced > 0;
    pixels += render.scene.job.Context(i).pixelsTraced;
  }
  EXPECT_EQ(pixels, uint32_t(kWorkersWidth * kWorkersHeight)) << "every pixel once";
  EXPECT_GT(busy, 1u);
}

TEST(RenderWorkers, ARunInsideAnotherOnTheSamePoolRunsNothing) {
  using Look = CRenderWorkers::Look;
  for (const uint32_t count : {1u, 4u}) {
    CRenderWorkers workers(count);
    std::atomic<int32_t> outerItems = 0;
    int32_t innerItems = 0, polls = 0;
    bool runningInPause = false, innerStopped = false;
    const bool stopped = workers.Run(
        50,
        [&](uint32_t, int32_t) {
          outerItems.fetch_add(1);
          for (int pixel = 0; pixel < 10 && !workers.Stopping(); ++pixel) std::this_thread::yield();
        },
        [&] { return ++polls % 5 == 0 ? Look::kPause : Look::kGoOn; },
        [&](int32_t) {
          runningInPause = workers.Running();
          if (!innerStopped)
            innerStopped = workers.Run(
                10, [&](uint32_t, int32_t) { ++innerItems; }, [] { return Look::kGoOn; });
          return false;
        });
    EXPECT_FALSE(stopped) << count << ": the inner run does not stop the outer one";
    EXPECT_EQ(outerItems.load(), 50) << count;
    EXPECT_TRUE(runningInPause) << count;
    EXPECT_TRUE(innerStopped) << count << ": the busy pool answers as stopped";
    EXPECT_EQ(innerItems, 0) << count;
    EXPECT_FALSE(workers.Running()) << count;
  }
}

TEST(RenderWorkers, RendersShareTheCallersPoolAndItsThreads) {
  const WorkersPass& p = kWorkersPasses[1];
  const WorkersScene& c = kWorkersScenes[2];
  WorkersRender alone(c, p, 4);
  ASSERT_TRUE(alone.built);
  ScriptedInterrupt never;
  ASSERT_EQ(alone.Run(never), kResultOK);
  CRenderWorkers pool(4);
  for (int render = 0; render < 3; ++render) {
    WorkersRender shared(c, p, 4);
    ASSERT_TRUE(shared.built);
    ASSERT_EQ(shared.Run(never, &pool), kResultOK) << render;
    EXPECT_EQ(shared.FirstDifference(alone.picture), -1) << render;
    EXPECT_EQ(pool.Threads(), 3u) << render << ": the pool's threads traced, started once";
  }
  // A pool of another count than the job's stays unused.
  CRenderWorkers other(2);
  WorkersRender mismatched(c, p, 4);
  ASSERT_TRUE(mismatched.built);
  ASSERT_EQ(mismatched.Run(never, &other), kResultOK);
  EXPECT_EQ(mismatched.FirstDifference(alone.picture), -1);
  EXPECT_EQ(other.Threads(), 0u);
}

// A user whose first answer, asked while the pool's workers trace or park, starts another render
// on the same pool.
class NestingInterrupt : public ScriptedInterrupt {
 public:
  NestingInterrupt(WorkersRender& inner, CRenderWorkers& pool) : inner_(inner), pool_(pool) {}
  bool Stop(bool dispatch) override {
    if (innerResult < 0) {
      ScriptedInterrupt never;
      innerResult = inner_.Run(never, &pool_);
    }
    return ScriptedInterrupt::Stop(dispatch);
  }
  int32_t innerResult = -1;

 private:
  WorkersRender& inner_;
  CRenderWorkers& pool_;
};

TEST(RenderWorkers, ARenderStartedInAnotherRendersPauseTracesWithAPoolOfItsOwn) {
  ScriptedInterrupt never;
  for (const WorkersPass& p : {kWorkersPasses[1], kWorkersPasses[2]}) {
    WorkersRender outerAlone(kWorkersScenes[2], p, 4), innerAlone(kWorkersScenes[0], p, 4);
    ASSERT_TRUE(outerAlone.built && innerAlone.built);
    ASSERT_EQ(outerAlone.Run(never), kResultOK) << p.name;
    ASSERT_EQ(innerAlone.Run(never), kResultOK) << p.name;
    CRenderWorkers pool(4);
    WorkersRender outer(kWorkersScenes[2], p, 4), inner(kWorkersScenes[0], p, 4);
    ASSERT_TRUE(outer.built && inner.built);
    NestingInterrupt user(inner, pool);
    ASSERT_EQ(outer.Run(user, &pool), kResultOK) << p.name;
    ASSERT_EQ(user.innerResult, kResultOK) << p.name << ": the inner render ran whole";
    EXPECT_EQ(inner.FirstDifference(innerAlone.picture), -1) << p.name;
    EXPECT_EQ(outer.FirstDifference(outerAlone.picture), -1) << p.name;
  }
}

TEST(RenderWorkers, EachWorkersContextAndScratchKeepToCacheLinesOfTheirOwn) {
  // Scene A's three objects (a mailbox array of 24 bytes) and scene B's hundred and two.
  for (const WorkersScene& c : {kWorkersScenes[0], kWorkersScenes[1]}) {
    WorkersRender render(c, kWorkersPasses[0], 8);
    ASSERT_TRUE(render.built) << c.name;
    CRenderJob& job = render.scene.job;
    C3dVector corner, eye;
    job.GetViewOrigin(corner, eye);
    ASSERT_TRUE(CRenderJob::CollectEnclosingObjects(job, eye)) << c.name;
    std::map<uintptr_t, uint32_t> owner;  // line -> worker
    uint32_t shared = 0, misaligned = 0;
    const auto claim = [&](uint32_t worker, const void* begin, size_t bytes) {
      misaligned += reinterpret_cast<uintptr_t>(begin) % kCacheLine != 0;
      const uintptr_t first = reinterpret_cast<uintptr_t>(begin) / kCacheLine;
      const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + bytes - 1) / kCacheLine;
      for (uintptr_t line = first; line <= last; ++line) {
        const auto [at, fresh] = owner.emplace(line, worker);
        shared += !fresh && at->second != worker;
      }
    };
    for (uint32_t w = 0; w < job.WorkerCount(); ++w) {
      CRenderContext& context = job.Context(w);
      CTraceScratch& scratch = context.objects;
      ASSERT_GT(scratch.Count(), 1u) << c.name;
      claim(w, &context, sizeof context);
      claim(w, scratch.Mailboxes(), scratch.Count() * sizeof(uint64_t));
      claim(w, &scratch.Slot(0), scratch.Count() * sizeof(CObjectScratch));
    }
    EXPECT_EQ(misaligned, 0u) << c.name;
    EXPECT_EQ(shared, 0u) << c.name << ": lines shared between workers";
  }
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
        [&] { return ++polls >= 5 ? CRenderWorkers::Look::kStop : CRenderWorkers::Look::kGoOn; });
    EXPECT_TRUE(stopped) << count;
    EXPECT_GE(polls, 5) << count;
    EXPECT_GE(started.load(), 1u) << count;
    EXPECT_LE(started.load(), count) << count << ": no item starts after the stop";
  }
}

TEST(RenderWorkers, ThePoolKeepsItsThreadsAndPausesBetweenItems) {
  using Look = CRenderWorkers::Look;
  for (const uint32_t count : {1u, 3u, 8u}) {
    CRenderWorkers workers(count);
    std::mutex lock;
    std::set<pid_t> threads;
    std::vector<std::atomic<uint8_t>> done(300);
    std::atomic<int32_t> running = 0, started = 0;
    int32_t pauses = 0, startedAtStop = -1;
    bool busyInPause = false, unfinishedInPause = false;
    const CRenderWorkers::Task task = [&](uint32_t, int32_t item) {
      running.fetch_add(1);
      started.fetch_add(1);
      {
        const std::lock_guard<std::mutex> hold(lock);
        threads.insert(gettid());
      }
      for (int pixel = 0; pixel < 20; ++pixel) {
        if (workers.Stopping()) break;
        std::this_thread::sleep_for(std::chrono::microseconds(2));  // every worker gets items
      }
      done[size_t(item)].store(1);
      running.fetch_sub(1);
    };
    int32_t polls = 0;
    const CRenderWorkers::Poll poll = [&] { return ++polls % 7 == 0 ? Look::kPause : Look::kGoOn; };
    for (int batch = 0; batch < 3; ++batch) {
      for (auto& d : done) d.store(0);
      const bool stopped = workers.Run(300, task, poll, [&](int32_t finished) {
        ++pauses;
        busyInPause |= running.load() != 0;
        for (int32_t i = 0; i < finished; ++i) unfinishedInPause |= done[size_t(i)].load() == 0;
        return false;
      });
      EXPECT_FALSE(stopped) << count;
      for (auto& d : done) ASSERT_EQ(d.load(), 1) << count << ": every item ran";
    }
    EXPECT_GT(pauses, 0) << count;
    EXPECT_FALSE(busyInPause) << count << ": no item runs during a pause";
    EXPECT_FALSE(unfinishedInPause) << count << ": the items before the pause's count all ended";
    EXPECT_LE(threads.size(), size_t(count)) << "threads started once and kept for every batch";
    // A pause that answers stop: no item starts after it.
    started.store(0);
    const bool stopped = workers.Run(300, task, poll, [&](int32_t) {
      startedAtStop = started.load();
      return true;
    });
    EXPECT_TRUE(stopped) << count;
    EXPECT_EQ(started.load(), startedAtStop) << count;
  }
}

}  // namespace
