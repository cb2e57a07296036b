#include <gtest/gtest.h>

#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderTarget.h"
#include "render/PixelWords.h"
#include "render/TracerScene.h"
#include "render/preview/CPreviewRenderer.h"
#include "render/ScriptedInterrupt.h"

using namespace tracer_test;

namespace {

// A user who stops at every k-th question, on a clock that moves one tick a look, so a slice of
// 5 ticks is a few looks long. A block split to single pixels asks up to 21 times; a user who
// stops more often than every fourth question would stop every block before it ends.
struct SliceInterrupt : ScriptedInterrupt {
  explicit SliceInterrupt(int32_t every = 0) : ScriptedInterrupt(every, 1) {}
};

// A red sphere on a grey plane lit by the sun, seen by the preview renderer through the tracer
// scene's camera.
struct PreviewFixture {
  struct Mode {
    const char* name;
    int32_t blockSize;
    int32_t initialBlockSize;
    bool antiAliasing;
  };

  PreviewFixture(const Mode& mode, int32_t width, int32_t height, float sphereRed = 0.8f,
                 uint32_t workers = 1)
      : picture(width, height), target(&picture, QRect{}) {
    EXPECT_TRUE(scene.job.SetWorkerCount(workers));
    scene.settings.skyLightColour = CRGBColor(0.2f, 0.2f, 0.2f);
    scene.settings.skyValue1 = 1.0;
    scene.AddPlane(0.0, Matte(0.5f, 0.5f, 0.5f));
    sphere = scene.AddSphere(C3dVector(0, 1, 0), 1.0, Matte(sphereRed, 0.2f, 0.2f));
    scene.AddSun(C3dVector(1, 1, 0));
    const CRenderSettings settings = scene.settings;
    const CCameraProjection projection = scene.projection;
    renderer.AttachJob(scene.job);
    renderer.Settings() = settings;
    renderer.Projection() = projection;
    renderer.SetBlockSize(mode.blockSize);
    renderer.SetInitialBlockSize(mode.initialBlockSize);
    renderer.SetAntiAliasing(mode.antiAliasing);
    scene.job.target = &target;
    C3dMatrix camera;
    camera.SetIdentity();
    scene.job.SetCameraMatrix(camera);
    EXPECT_EQ(renderer.BeginFrame(width, height), kResultOK);
    renderer.Restart(true);
    picture.SetIVs(0xFF123456u);  // a previous frame's picture
  }

  // Steps until the frame completes; the count of stops is returned through stops.
  int32_t RunToEnd(bool interruptible, int32_t& stops) {
    stops = 0;
    for (int32_t i = 0; i < 100000; ++i) {
      const int32_t r = renderer.Step(picture.Bounds(), interruptible);
      if (r != kResultCancelled) return r;
      ++stops;
    }
    return -1;
  }

  TracerScene scene;
  C3dObject* sphere = nullptr;
  CImage picture;
  CRenderTarget target;
  CPreviewRenderer renderer;
};

const PreviewFixture::Mode kEditorMode{"adaptive, anti-aliased", 4, 1, true};
const PreviewFixture::Mode kNanoMode{"adaptive", 4, 1, false};
const PreviewFixture::Mode kPresets{"progressive from 4, anti-aliased", 1, 4, true};
const PreviewFixture::Mode kSinglePass{"progressive", 1, 1, false};

void ExpectSamePictures(const CImage& a, const CImage& b, const char* what) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << what << " at " << x << ", " << y;
}

}  // namespace

TEST(PreviewRenderer, ProgressivePassesTraceEveryPixelOnceAtItsCentre) {
  // 37 x 29: neither side a multiple of 4, so the coarse blocks are cut at the edges.
  for (const auto& mode : {kPresets, kSinglePass}) {
    TracerScene direct;
    direct.settings.skyLightColour = CRGBColor(0.2f, 0.2f, 0.2f);
    direct.settings.skyValue1 = 1.0;
    direct.AddPlane(0.0, Matte(0.5f, 0.5f, 0.5f));
    direct.AddSphere(C3dVector(0, 1, 0), 1.0, Matte(0.8f, 0.2f, 0.2f));
    direct.AddSun(C3dVector(1, 1, 0));
    CImage expected(37, 29);
    direct.Render(expected);

    PreviewFixture::Mode plain = mode;
    plain.antiAliasing = false;
    PreviewFixture preview(plain, 37, 29);
    preview.scene.job.stats.Reset();
    int32_t stops = 0;
    ASSERT_EQ(preview.RunToEnd(false, stops), kResultOK) << mode.name;
    EXPECT_EQ(stops, 0);
    ExpectSamePictures(preview.picture, expected, mode.name);
    EXPECT_EQ(preview.scene.job.stats.primaryRays, 37u * 29u) << mode.name;
    EXPECT_FALSE(preview.renderer.Pending());
  }
}

TEST(PreviewRenderer, UniformSceneInAdaptiveModeTracesOnlyTheBlockCorners) {
  // The camera looks straight down at a plane lit from straight above: every pixel alike.
  PreviewFixture preview(kEditorMode, 33, 25);
  preview.scene.objects.Clear();
  preview.scene.lights.Clear();
  preview.scene.AddPlane(0.0, Matte(0.5f, 0.4f, 0.3f));
  preview.scene.AddSun(C3dVector(0, 1, 0));
  CCameraProjection& p = preview.renderer.Projection();
  p.matrix.SetIdentity();
  p.matrix.m[1][1] = 0.0;
  p.matrix.m[1][2] = 1.0;
  p.matrix.m[2][1] = -1.0;
  p.matrix.m[2][2] = 0.0;
  p.matrix.m[3][1] = 5.0;
  p.matrix.m[3][2] = 0.0;
  ASSERT_EQ(preview.renderer.BeginFrame(33, 25), kResultOK);
  preview.renderer.Restart(true);
  preview.scene.job.stats.Reset();
  int32_t stops = 0;
  ASSERT_EQ(preview.RunToEnd(false, stops), kResultOK);
  // Corners every 4 pixels: the 9 x 7 inside the 33 x 25 picture once each, and those beyond
  // it once for each block that has them (6 + 6 down the right, 8 + 8 along the bottom, 3 for
  // the last block); nothing anti-aliased.
  EXPECT_EQ(preview.scene.job.stats.primaryRays, 63u + 31u);
  EXPECT_EQ(preview.scene.job.stats.pixelsAntialiased, 0u);
  const uint32_t first = preview.picture.Pixel(0, 0);
  EXPECT_EQ(PixelWords::State(first), PixelWords::kStateAdaptive);
  EXPECT_GT(first & 0xFFu, 0u);
  for (int32_t y = 0; y < 25; ++y)
    for (int32_t x = 0; x < 33; ++x) ASSERT_EQ(preview.picture.Pixel(x, y), first) << x << ", " << y;
}

TEST(PreviewRenderer, InterruptedAfterSomeSlicesAndContinuedEqualsOneGo) {
  for (const auto& mode : {kEditorMode, kNanoMode, kPresets, kSinglePass}) {
    // 37 x 29: corners beyond the last column and row are traced but never stored.
    PreviewFixture whole(mode, 37, 29);
    int32_t stops = 0;
    ASSERT_EQ(whole.RunToEnd(false, stops), kResultOK) << mode.name;
    if (mode.antiAliasing) {
      EXPECT_GT(whole.scene.job.stats.pixelsAntialiased, 0u) << mode.name;
    }
    for (int32_t y = 0; y < 29; ++y)
      for (int32_t x = 0; x < 37; ++x) ASSERT_NE(whole.picture.Pixel(x, y), 0xFF123456u) << mode.name;
    for (const int32_t every : {5, 17, 60}) {
      PreviewFixture sliced(mode, 37, 29);
      SliceInterrupt user(every);
      sliced.renderer.SetInterrupt(&user);
      ASSERT_EQ(sliced.RunToEnd(true, stops), kResultOK) << mode.name << " every " << every;
      EXPECT_GT(stops, 0) << mode.name << " every " << every;
      EXPECT_FALSE(sliced.renderer.Pending());
      ExpectSamePictures(sliced.picture, whole.picture, mode.name);
      // A pixel anti-aliased before a stop is not sampled again after it.
      EXPECT_EQ(sliced.scene.job.stats.pixelsAntialiased, whole.scene.job.stats.pixelsAntialiased)
          << mode.name;
    }
  }
}

TEST(PreviewRenderer, AFrameInOneCallSharedByWorkersEqualsOneWorkersFrame) {
  // Fresh frames, and frames stopped part way by the user and finished in one call: the workers
  // trace the same rays and smooth the same pixels, chosen before any is smoothed.
  for (const auto& mode : {kPresets, kSinglePass, kEditorMode}) {
    for (const int32_t stopAfter : {0, 3, 25, 70}) {
      PreviewFixture one(mode, 37, 29);
      PreviewFixture four(mode, 37, 29, 0.8f, 4);
      for (PreviewFixture* f : {&one, &four}) {
        SliceInterrupt user(stopAfter);
        f->renderer.SetInterrupt(&user);
        if (stopAfter > 0) {
          ASSERT_EQ(f->renderer.Step(f->picture.Bounds(), true), kResultCancelled) << mode.name;
        }
        f->renderer.SetInterrupt(nullptr);
        ASSERT_EQ(f->renderer.Step(f->picture.Bounds(), false), kResultOK) << mode.name;
        EXPECT_FALSE(f->renderer.Pending());
      }
      const std::string what = std::string(mode.name) + ", stopped after " + std::to_string(stopAfter);
      ExpectSamePictures(four.picture, one.picture, what.c_str());
      EXPECT_EQ(four.scene.job.stats.primaryRays, one.scene.job.stats.primaryRays) << what;
      EXPECT_EQ(four.scene.job.stats.pixelsAntialiased, one.scene.job.stats.pixelsAntialiased) << what;
      if (mode.antiAliasing) {
        EXPECT_GT(one.scene.job.stats.pixelsAntialiased, 0u) << what;
      }
    }
  }
}

TEST(PreviewRenderer, AntialiasingLeavesTheLastRowAndColumnWithOneSample) {
  PreviewFixture preview(kEditorMode, 37, 29);
  int32_t stops = 0;
  ASSERT_EQ(preview.RunToEnd(false, stops), kResultOK);
  int32_t finals = 0;
  for (int32_t y = 0; y < 29; ++y)
    for (int32_t x = 0; x < 37; ++x) {
      const uint32_t state = PixelWords::State(preview.picture.Pixel(x, y));
      if (x == 36 || y == 28) {
        EXPECT_EQ(state, PixelWords::kStateAdaptive) << x << ", " << y;
      }
      finals += state == PixelWords::kStateFinal;
    }
  EXPECT_EQ(uint32_t(finals), preview.scene.job.stats.pixelsAntialiased);
  EXPECT_GT(finals, 0);
}

TEST(PreviewRenderer, WithoutInterruptionAStepCompletesTheFrame) {
  for (const auto& mode : {kEditorMode, kPresets}) {
    PreviewFixture preview(mode, 20, 16);
    SliceInterrupt always(1);
    preview.renderer.SetInterrupt(&always);
    EXPECT_EQ(preview.renderer.Step(preview.picture.Bounds(), false), kResultOK) << mode.name;
    EXPECT_EQ(always.polls, 0);
    EXPECT_FALSE(preview.renderer.Pending());
  }
}

TEST(PreviewRenderer, RestartedFrameKeepsNothingOfTheStoppedOne) {
  for (const auto& mode : {kEditorMode, kPresets}) {
    PreviewFixture expected(mode, 30, 22, 0.1f);
    int32_t stops = 0;
    ASSERT_EQ(expected.RunToEnd(false, stops), kResultOK);

    // A frame of the red sphere stopped half way, then the sphere's material changes.
    PreviewFixture preview(mode, 30, 22);
    SliceInterrupt user(40);
    preview.renderer.SetInterrupt(&user);
    ASSERT_EQ(preview.renderer.Step(preview.picture.Bounds(), true), kResultCancelled);
    preview.sphere->SetMaterial(Matte(0.1f, 0.2f, 0.2f));
    ASSERT_TRUE(preview.renderer.ResetRayTree());
    preview.renderer.Restart(true);
    ASSERT_EQ(preview.RunToEnd(true, stops), kResultOK) << mode.name;
    ExpectSamePictures(preview.picture, expected.picture, mode.name);
  }
}

TEST(PreviewRenderer, FinishedRowsReachTheDestinationWithoutTheMarker) {
  for (const auto& mode : {kEditorMode, kPresets, kNanoMode}) {
    PreviewFixture preview(mode, 24, 18);
    preview.renderer.SetScanLineMarker(true);
    CImage screen(40, 30);
    screen.SetIVs(0x00ABCDEFu);
    CDeviceContext destination(&screen);
    preview.target.destination = &destination;
    SliceInterrupt user(5);
    preview.renderer.SetInterrupt(&user);
    const QRect where{10, 6, 34, 24};
    int32_t result = kResultCancelled;
    for (int32_t i = 0; i < 100000 && result == kResultCancelled; ++i)
      result = preview.renderer.Step(where, true);
    ASSERT_EQ(result, kResultOK);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        const bool inside = x >= 10 && x < 34 && y >= 6 && y < 24;
        const uint32_t expected = inside ? preview.picture.Pixel(x - 10, y - 6) : 0x00ABCDEFu;
        ASSERT_EQ(screen.Pixel(x, y) & 0x00FFFFFFu, expected & 0x00FFFFFFu)
            << mode.name << " at " << x << ", " << y;
      }
  }
}

TEST(PreviewRenderer, BadFramesAreRefused) {
  PreviewFixture preview(kNanoMode, 8, 8);
  EXPECT_EQ(preview.renderer.BeginFrame(0, 8), kResultNotHandled);
  EXPECT_EQ(preview.renderer.BeginFrame(8, -1), kResultNotHandled);
  CPreviewRenderer unattached;
  EXPECT_EQ(unattached.BeginFrame(8, 8), kResultNotHandled);
  EXPECT_EQ(unattached.Step(QRect{0, 0, 8, 8}, false), kResultOutOfMemory);
  preview.scene.job.target = nullptr;
  EXPECT_EQ(preview.renderer.Step(QRect{0, 0, 8, 8}, false), kResultOutOfMemory);
  CImage empty;
  CRenderTarget emptyTarget(&empty, QRect{});
  preview.scene.job.target = &emptyTarget;
  EXPECT_EQ(preview.renderer.Step(QRect{0, 0, 8, 8}, false), kResultOutOfMemory);
  // Block sides are powers of two.
  preview.renderer.SetBlockSize(6);
  EXPECT_EQ(preview.renderer.BlockSize(), 4);
  preview.renderer.SetInitialBlockSize(0);
  EXPECT_EQ(preview.renderer.InitialBlockSize(), 1);
}
