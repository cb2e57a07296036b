#include <gtest/gtest.h>

#include <set>

#include "TracerScene.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderInterrupt.h"
#include "render/CRenderContext.h"
#include "render/CRenderPasses.h"
#include "render/CRenderTarget.h"
#include "render/PixelWords.h"
#include "render/ScriptedInterrupt.h"

using namespace tracer_test;

namespace {

// A red sphere on a grey plane lit by the sun, as the tracer's own picture tests use.
struct SphereScene : TracerScene {
  explicit SphereScene(uint32_t options = CRenderSettings::kDefaultOptions) : TracerScene(options) {
    settings.skyLightColour = CRGBColor(0.2f, 0.2f, 0.2f);
    settings.skyValue1 = 1.0;
    AddPlane(0.0, Matte(0.5f, 0.5f, 0.5f));
    AddSphere(C3dVector(0, 1, 0), 1.0, Matte(0.8f, 0.2f, 0.2f));
    AddSun(C3dVector(1, 1, 0));
  }
};

struct Render {
  Render(TracerScene& scene, int32_t width, int32_t height)
      : picture(width, height),
        target(&picture, QRect{}),
        rects{picture.Bounds(), picture.Bounds(), picture.Bounds()} {
    scene.job.target = &target;
    scene.Prepare();
  }
  CImage picture;
  CRenderTarget target;
  CRenderPasses::Rects rects;
};

uint32_t Rgb(uint32_t word) { return word & 0x00FFFFFFu; }

// Calls the pass until it completes, as the document window's resume button does.
template <typename Pass>
int32_t RunToEnd(Pass pass, int32_t& stops) {
  stops = 0;
  for (int32_t i = 0; i < 100000; ++i) {
    const int32_t r = pass();
    if (r != kResultCancelled) return r;
    ++stops;
  }
  return -1;
}

}  // namespace

TEST(PixelWords, ColorsDifferComparesChannelsThenStates) {
  const uint32_t base = 0x00404040;
  const struct {
    uint32_t a, b, c, d;
    uint8_t expected;
  } cases[] = {
      {base, base, base, base, 0},
      {base, base + 20, base, base, 0},            // blue by exactly 20
      {base, base + 21, base, base, 1},            // blue by 21
      {base, base, base + (21u << 8), base, 1},    // green of c
      {base, base, base, base + (21u << 16), 1},   // red of d
      {base, base + 20, base + 20, base + 20, 0},  // a to b, c, d and b to d within 20
      {base + 21, base + 21, base, base + 21, 1},  // a against c
      {base, base, base + 20, base + 40, 1},       // b against d: 40
      {base, base + 20, base + 40, base + 20, 1},  // a against c: 40
      {base, base + 20, base - 20, base + 20, 0},  // c against b (40) is not compared
      {base, base, base, base | 0x80000000u, 1},   // state of d
      {base | 0x80000000u, base | 0x80000000u, base | 0x80000000u, base | 0x80000000u, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColorsDiffer(c.a, c.b, c.c, c.d, 20), c.expected)
        << std::hex << c.a << " " << c.b << " " << c.c << " " << c.d;
}

TEST(PixelWords, LerpColorAndPictureFills) {
  uint32_t out = 0;
  const uint32_t a = 0x80102030, b = 0x00F00010;
  LerpColor(a, b, out, 0);
  EXPECT_EQ(out, a);
  LerpColor(a, b, out, 255);
  EXPECT_EQ(out, b);
  LerpColor(a, b, out, 128);
  // Red 0x10 -> 0xF0 halfway 0x80; green 0x20 -> 0 falls by 16; blue 0x30 -> 0x10 falls by 16. State a's.
  EXPECT_EQ(out, 0x80801020u);
  LerpColor(0x00000001, 0x00000000, out, 1);  // a falling channel rounds down
  EXPECT_EQ(out, 0u);

  CImage picture(5, 4);
  picture.SetIVs(0x11223344u);
  FillPictureRect(picture, QRect{-3, 2, 2, 9}, 0x80FFFFFFu, false);  // cut to the picture
  EXPECT_EQ(picture.Pixel(0, 3), 0x80FFFFFFu);
  EXPECT_EQ(picture.Pixel(1, 2), 0x80FFFFFFu);
  EXPECT_EQ(picture.Pixel(2, 2), 0x11223344u);
  EXPECT_EQ(picture.Pixel(0, 1), 0x11223344u);
  FillPictureRect(picture, QRect{4, 0, 9, 1}, 0x00000001u, true);
  EXPECT_EQ(picture.Pixel(4, 0), 0xFFFFFFFEu);
  InvertPictureRect(picture, QRect{0, 0, 5, 4});
  EXPECT_EQ(picture.Pixel(3, 1), ~0x11223344u);
  InvertPictureRect(picture, QRect{0, 0, 5, 4});
  EXPECT_EQ(picture.Pixel(3, 1), 0x11223344u);
  EXPECT_EQ(picture.Pixel(4, 0), 0xFFFFFFFEu);
}

TEST(RenderPasses, ProgressivePassEqualsTracingEveryPixelOnce) {
  // 37 x 29: neither side a multiple of 16, so the blocks are cut at the edges.
  for (const bool interactive : {true, false}) {
    SphereScene direct;
    CImage expected(37, 29);
    direct.Render(expected);

    SphereScene scene;
    Render render(scene, 37, 29);
    render.picture.SetIVs(0xFF123456u);
    ScriptedInterrupt never;
    CRenderPasses passes(scene.job, never);
    ASSERT_EQ(passes.ProgressivePass(interactive, render.rects), kResultOK);
    for (int32_t y = 0; y < 29; ++y)
      for (int32_t x = 0; x < 37; ++x)
        ASSERT_EQ(render.picture.Pixel(x, y), expected.Pixel(x, y)) << x << ", " << y << " " << interactive;
    EXPECT_EQ(scene.job.stats.pixelsRendered, 37u * 29u);
    EXPECT_EQ(scene.job.stats.primaryRays, 37u * 29u);
    EXPECT_EQ(scene.job.resume.blockSize, 16);  // a completed pass starts over
    EXPECT_EQ(never.polls > 0, interactive);
  }
}

// Several samples in every pixel (the Fine choice) anti-alias every pixel: the report's count says
// so rather than 0; one sample a pixel anti-aliases none without the pass.
TEST(RenderPasses, EveryPixelSampledSeveralTimesCountsAsAntiAliased) {
  struct Case {
    SamplingPlan plan;
    uint32_t antialiased;
  } const cases[] = {{{SamplingMode::kJitteredGrid, 4}, 37u * 29u}, {{SamplingMode::kCentre, 1}, 0u}};
  for (const Case& c : cases) {
    SphereScene scene;
    scene.job.SetSamplingPlan(c.plan);
    Render render(scene, 37, 29);
    ScriptedInterrupt never;
    CRenderPasses passes(scene.job, never);
    ASSERT_EQ(passes.ProgressivePass(true, render.rects), kResultOK);
    EXPECT_EQ(scene.job.stats.pixelsRendered, 37u * 29u);
    EXPECT_EQ(scene.job.stats.pixelsAntialiased, c.antialiased) << c.plan.n;
  }
}

TEST(RenderPasses, InterruptedAndResumedRendersEqualAnUninterruptedOne) {
  const uint32_t options = CRenderSettings::kDefaultOptions | CRenderSettings::kAntialiasPass;
  struct Kind {
    const char* name;
    bool adaptive;
  };
  for (const Kind kind : {Kind{"progressive", false}, Kind{"adaptive", true}}) {
    SphereScene whole(options);
    Render reference(whole, 41, 30);
    ScriptedInterrupt never;
    CRenderPasses wholePasses(whole.job, never);
    ASSERT_EQ(kind.adaptive ? wholePasses.AdaptivePass(reference.rects)
                            : wholePasses.ProgressivePass(true, reference.rects),
              kResultOK);
    EXPECT_GT(whole.job.stats.pixelsAntialiased, 0u) << kind.name;
    // A block of the adaptive pass, redone on resume, polls up to 21 times.
    for (const int32_t every :
         kind.adaptive ? std::vector<int32_t>{29, 53, 150, 400} : std::vector<int32_t>{2, 7, 53, 400, 1000}) {
      SphereScene scene(options);
      Render render(scene, 41, 30);
      ScriptedInterrupt user(every);
      CRenderPasses passes(scene.job, user);
      int32_t stops = 0;
      const int32_t result = RunToEnd(
          [&] {
            return kind.adaptive ? passes.AdaptivePass(render.rects)
                                 : passes.ProgressivePass(true, render.rects);
          },
          stops);
      ASSERT_EQ(result, kResultOK) << kind.name << " every " << every;
      EXPECT_GT(stops, 0) << kind.name << " every " << every;
      for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 41; ++x)
          ASSERT_EQ(render.picture.Pixel(x, y), reference.picture.Pixel(x, y))
              << kind.name << " every " << every << " at " << x << ", " << y;
    }
  }
}

TEST(RenderPasses, UniformSceneTracesOnlyBlockCornersAndAntialiasesNothing) {
  // The camera looks straight down at a plane lit from straight above: every pixel alike.
  TracerScene scene(CRenderSettings::kDefaultOptions | CRenderSettings::kAntialiasPass);
  scene.AddPlane(0.0, Matte(0.5f, 0.4f, 0.3f));
  scene.AddSun(C3dVector(0, 1, 0));
  scene.projection.matrix.SetIdentity();
  scene.projection.matrix.m[1][1] = 0.0;
  scene.projection.matrix.m[1][2] = 1.0;
  scene.projection.matrix.m[2][1] = -1.0;
  scene.projection.matrix.m[2][2] = 0.0;
  scene.projection.matrix.m[3][1] = 5.0;
  scene.projection.matrix.m[3][2] = 0.0;
  // A pass of 32 x 24 in a picture one pixel larger: the last corners lie inside the picture.
  Render render(scene, 33, 25);
  render.rects.pass = QRect{0, 0, 32, 24};
  ScriptedInterrupt never;
  CRenderPasses passes(scene.job, never);
  ASSERT_EQ(passes.AdaptivePass(render.rects), kResultOK);
  EXPECT_EQ(scene.job.stats.primaryRays, 9u * 7u);
  EXPECT_EQ(scene.job.stats.pixelsAntialiased, 0u);
  const uint32_t colour = Rgb(render.picture.Pixel(0, 0));
  EXPECT_NE(colour, 0u);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const uint32_t p = render.picture.Pixel(x, y);
      ASSERT_EQ(Rgb(p), colour) << x << ", " << y;
      // The anti-aliasing pass leaves the last row and column of the pass as the adaptive pass did.
      ASSERT_EQ(PixelWords::State(p), x < 31 && y < 23 ? 0xFFu : 0x80u) << x << ", " << y;
    }
}

TEST(RenderPasses, AntialiasedPixelIsTheMeanOfEightSamples) {
  SphereScene scene(CRenderSettings::kDefaultOptions | CRenderSettings::kAntialiasPass);
  Render render(scene, 40, 30);
  ScriptedInterrupt never;
  CRenderPasses passes(scene.job, never);
  ASSERT_EQ(passes.ProgressivePass(false, render.rects), kResultOK);
  EXPECT_GT(scene.job.stats.pixelsAntialiased, 0u);
  EXPECT_EQ(scene.job.stats.primaryRays, 40u * 30u + 7u * scene.job.stats.pixelsAntialiased);

  // The sphere's silhouette: find an anti-aliased pixel and sample it again here.
  SphereScene direct;
  CImage plain(40, 30);
  direct.Render(plain);
  C3dVector eye = direct.Eye();
  int32_t checked = 0;
  for (int32_t y = 0; y < 29 && checked < 3; ++y)
    for (int32_t x = 0; x < 39 && checked < 3; ++x) {
      const uint32_t p = plain.Pixel(x, y);
      if (!ColorsDiffer(p, plain.Pixel(x + 1, y), plain.Pixel(x, y + 1), plain.Pixel(x + 1, y + 1), 20)) {
        EXPECT_EQ(render.picture.Pixel(x, y), p | 0xFF000000u) << x << ", " << y;
        continue;
      }
      float sum[3] = {float((p >> 16) & 0xFF) / 255.0f, float((p >> 8) & 0xFF) / 255.0f,
                      float(p & 0xFF) / 255.0f};
      const double offsets[7][2] = {{0.5, 0},   {0.25, 0.25}, {0.75, 0.25}, {0, 0.5},
                                    {0.5, 0.5}, {0.25, 0.75}, {0.75, 0.75}};
      for (const auto& o : offsets)
        direct.job.AddFilmSample(sum, eye, (x + o[0]) / 40 - 0.5, -((y + o[1]) / 30 - 0.5), -1);
      const uint32_t q = render.picture.Pixel(x, y);
      EXPECT_EQ(PixelWords::State(q), 0xFFu);
      EXPECT_EQ(int32_t((q >> 16) & 0xFF), int32_t(sum[0] * 31.875f)) << x << ", " << y;
      EXPECT_EQ(int32_t(q & 0xFF), int32_t(sum[2] * 31.875f)) << x << ", " << y;
      ++checked;
    }
  EXPECT_EQ(checked, 3);
}

TEST(RenderPasses, StoredResumeWordsOutsideThePassRestartIt) {
  using R = CRenderJob::ResumeState;
  const struct {
    R state;
    bool fits;
  } cases[] = {
      {R{}, true},
      {R{8, 15, 40, 29, 0, 0, 0}, true},
      {R{0, 0, 0, 0, 39, 28, 0}, true},
      {R{4, 0, 3, 3, 0, 0, 0}, true},
      {R{3, 0, 0, 0, 0, 0, 0}, false},  // not a level
      {R{32, 0, 0, 0, 0, 0, 0}, false},
      {R{8, 7, 0, 0, 0, 0, 0}, false},    // mask of another level
      {R{16, 0, -5, 0, 0, 0, 0}, false},  // a negative column would write outside
      {R{16, 0, 41, 0, 0, 0, 0}, false},
      {R{16, 0, 0, 31, 0, 0, 0}, false},
      {R{0, 0, 0, 0, -1, 0, 0}, false},
      {R{0, 0, 0, 0, 0, 99, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CRenderPasses::ResumeFits(c.state, 40, 30), c.fits) << c.state.blockSize;

  SphereScene direct;
  CImage expected(40, 30);
  direct.Render(expected);
  SphereScene scene;
  Render render(scene, 40, 30);
  scene.job.resume = R{16, 0, -5000, 7, 0, 0, 0};
  ScriptedInterrupt never;
  CRenderPasses passes(scene.job, never);
  ASSERT_EQ(passes.ProgressivePass(true, render.rects), kResultOK);
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x)
      ASSERT_EQ(render.picture.Pixel(x, y), expected.Pixel(x, y)) << x << ", " << y;
}

TEST(RenderPasses, MissingPictureOrTablesGiveNoMemoryAndKeepTheState) {
  SphereScene scene;
  ScriptedInterrupt never;
  CRenderPasses passes(scene.job, never);
  scene.job.resume.column = 3;
  const CRenderPasses::Rects rects{QRect{0, 0, 8, 8}, QRect{0, 0, 8, 8}, QRect{0, 0, 8, 8}};
  EXPECT_EQ(passes.ProgressivePass(true, rects), kResultOutOfMemory);
  CImage picture(8, 8);
  CRenderTarget target(&picture, QRect{});
  scene.job.target = &target;
  scene.job.lights = nullptr;
  EXPECT_EQ(passes.AdaptivePass(rects), kResultOutOfMemory);
  EXPECT_EQ(scene.job.resume.column, 3);
}

TEST(RenderPasses, EveryReturnOfAPassLeavesTheWorkersCountsInTheJob) {
  // The rays are counted in the tracing worker's context; the job's statistics, which the render
  // report shows, must hold them whenever a pass has returned, stopped or done.
  const uint32_t options = CRenderSettings::kDefaultOptions | CRenderSettings::kAntialiasPass;
  for (const bool adaptive : {false, true}) {
    SphereScene scene(options);
    Render render(scene, 41, 30);
    ScriptedInterrupt user(53);
    CRenderPasses passes(scene.job, user);
    const CRenderStats& worker = scene.job.MainContext().stats;
    int32_t result = kResultCancelled;
    for (int32_t calls = 0; result == kResultCancelled && calls < 10000; ++calls) {
      result = adaptive ? passes.AdaptivePass(render.rects) : passes.ProgressivePass(true, render.rects);
      EXPECT_EQ(worker.primaryRays + worker.shadowRays + worker.firstHitHits + worker.firstHitMisses, 0u)
          << adaptive;
    }
    ASSERT_EQ(result, kResultOK) << adaptive;
    EXPECT_GE(scene.job.stats.primaryRays, uint64_t(scene.job.stats.pixelsRendered)) << adaptive;
    EXPECT_GT(scene.job.stats.shadowRays, 0u) << adaptive;
    EXPECT_GT(scene.job.stats.firstHitHits, 0u) << adaptive;
  }
}
