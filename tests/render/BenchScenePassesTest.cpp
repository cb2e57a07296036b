// The passes over the benchmark scenes, rendered small: their final pictures against the plain
// render that traces every pixel once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "SmallBenchScenes.h"
#include "bench/BenchScenes.h"
#include "quorl/CAppl.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderInterrupt.h"
#include "render/CRenderPasses.h"
#include "render/CRenderTarget.h"
#include "render/PixelWords.h"

using namespace bench_scenes;

namespace {

// Both sides are multiples of 4, so the corners checked in the adaptive test form a whole grid of
// 24 x 18. The limits in the tests are fractions of the 6912 pixels.
constexpr int32_t kPassWidth = 96, kPassHeight = 72;

class NeverStop : public CRenderInterrupt {
 public:
  bool Stop(bool) override { return false; }
};

using small_bench_scenes::SceneCase;
const auto& kScenes = small_bench_scenes::kSmallScenes;

// One scene and the picture a pass writes into. The job points at target and target at picture,
// all inside this object, so a Rendered must stay where it was built. picture has to be declared
// before target and rects, which are initialised from it.
struct Rendered {
  explicit Rendered(const SceneCase& c, uint32_t extraOptions = 0)
      : scene(CRenderJob::kBspTree, kPassWidth, kPassHeight),
        picture(kPassWidth, kPassHeight),
        target(&picture, QRect{}),
        rects{picture.Bounds(), picture.Bounds(), picture.Bounds()} {
    scene.settings.options |= extraOptions;
    scene.job.target = &target;
    // Prepare is skipped when build fails. A constructor has no result to return, so the outcome
    // waits in built for the test to assert.
    built = c.build(scene) && scene.Prepare();
  }
  CAppl appl;  // first in, last out: the terrain's spooled blocks need it
  BenchScene scene;
  CImage picture;
  CRenderTarget target;
  CRenderPasses::Rects rects;
  bool built = false;
};

// Builds a scene of its own, so its rays don't count in the job a test looks at. ASSERT_TRUE needs
// a void function, hence the picture comes back through out.
void PlainRender(const SceneCase& c, CImage& out) {
  Rendered plain(c);
  ASSERT_TRUE(plain.built) << c.name;
  plain.scene.Render(out);
}

int32_t Channel(uint32_t word, int32_t shift) { return int32_t((word >> shift) & 0xFF); }

// The top byte holds the pixel's state and is left out. For 0x00102030 and 0x00142A30 the channels
// differ by 0, 10 and 4, which gives 10.
int32_t LargestChannelDifference(uint32_t a, uint32_t b) {
  int32_t d = 0;
  for (int32_t shift : {0, 8, 16}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
  return d;
}

}  // namespace

TEST(BenchScenePasses, ProgressivePictureIsThePlainRender) {
  for (const SceneCase& c : kScenes) {
    CImage plain(kPassWidth, kPassHeight);
    PlainRender(c, plain);
    Rendered r(c);
    ASSERT_TRUE(r.built) << c.name;
    r.picture.SetIVs(0xFF000000u);
    NeverStop never;
    CRenderPasses passes(r.scene.job, never);
    ASSERT_EQ(passes.ProgressivePass(true, r.rects), kResultOK) << c.name;
    int32_t lit = 0;
    for (int32_t y = 0; y < kPassHeight; ++y)
      for (int32_t x = 0; x < kPassWidth; ++x) {
        ASSERT_EQ(r.picture.Pixel(x, y), plain.Pixel(x, y)) << c.name << " at " << x << ", " << y;
        // Two black pictures would be equal as well, so more than 1728 of the 6912 pixels must
        // show some colour.
        lit += (plain.Pixel(x, y) & 0x00FFFFFFu) != 0;
      }
    EXPECT_GT(lit, kPassWidth * kPassHeight / 4) << c.name << ": the scene is in the picture";
  }
}

TEST(BenchScenePasses, AdaptivePictureTracesTheGridCornersAndFillsCloseToThePlainRender) {
  for (const SceneCase& c : kScenes) {
    CImage plain(kPassWidth, kPassHeight);
    PlainRender(c, plain);
    Rendered r(c);
    ASSERT_TRUE(r.built) << c.name;
    NeverStop never;
    CRenderPasses passes(r.scene.job, never);
    ASSERT_EQ(passes.AdaptivePass(r.rects), kResultOK) << c.name;
    EXPECT_LT(r.scene.job.stats.primaryRays, uint64_t(kPassWidth) * kPassHeight)
        << c.name << ": some blocks are filled";
    int32_t close = 0;
    double total = 0.0;
    for (int32_t y = 0; y < kPassHeight; ++y)
      for (int32_t x = 0; x < kPassWidth; ++x) {
        const uint32_t p = r.picture.Pixel(x, y), q = plain.Pixel(x, y);
        ASSERT_EQ(PixelWords::State(p), PixelWords::kStateAdaptive) << c.name << " at " << x << ", " << y;
        // Traced corners must match exactly. Only p is masked: it carries the adaptive state in
        // its top byte, where q must have zero.
        if (x % 4 == 0 && y % 4 == 0) {
          ASSERT_EQ(p & 0x00FFFFFFu, q) << c.name << ": corner " << x << ", " << y << " is traced";
        }
        const int32_t d = LargestChannelDifference(p, q);
        close += d <= 20;
        total += d;
      }
    // A filled pixel lies between corners no more than 20 apart; the few that miss detail inside
    // a block (most on scene C, whose texture has features down to 1/256 of a unit) show as the
    // rest.
    EXPECT_GT(close, kPassWidth * kPassHeight * 96 / 100) << c.name;
    // The count above doesn't say how far off the rest are: the 276 pixels it can let through
    // might add 276 * 255 / 6912, about 10, to the mean. This limit rules that out.
    EXPECT_LT(total / (kPassWidth * kPassHeight), 2.5) << c.name;
  }
}

TEST(BenchScenePasses, AntialiasedPicturesKeepSmoothPixelsAndResampleEdges) {
  for (const SceneCase& c : kScenes) {
    CImage plain(kPassWidth, kPassHeight);
    PlainRender(c, plain);
    Rendered r(c, CRenderSettings::kAntialiasPass);
    ASSERT_TRUE(r.built) << c.name;
    NeverStop never;
    CRenderPasses passes(r.scene.job, never);
    ASSERT_EQ(passes.ProgressivePass(true, r.rects), kResultOK) << c.name;
    uint64_t edges = 0;
    double edgeTotal = 0.0;
    for (int32_t y = 0; y < kPassHeight; ++y)
      for (int32_t x = 0; x < kPassWidth; ++x) {
        const uint32_t p = r.picture.Pixel(x, y), q = plain.Pixel(x, y);
        // The edge test below reads the neighbours at x + 1 and y + 1, which these pixels lack.
        if (x == kPassWidth - 1 || y == kPassHeight - 1) {
          ASSERT_EQ(p, q) << c.name << ": the last row and column are never resampled";
          continue;
        }
        ASSERT_EQ(PixelWords::State(p), PixelWords::kStateFinal) << c.name << " at " << x << ", " << y;
        // The test finds the edges itself, from the plain picture: a pixel against its right,
        // lower and diagonal neighbours. The pass must report the same number of resampled pixels
        // at the end.
        if (!ColorsDiffer(q, plain.Pixel(x + 1, y), plain.Pixel(x, y + 1), plain.Pixel(x + 1, y + 1), 20)) {
          ASSERT_EQ(p & 0x00FFFFFFu, q) << c.name << ": smooth pixel " << x << ", " << y;
          continue;
        }
        ++edges;
        edgeTotal += LargestChannelDifference(p, q);
      }
    EXPECT_GT(edges, 0u) << c.name;
    EXPECT_EQ(r.scene.job.stats.pixelsAntialiased, edges) << c.name;
    // Eight samples of one pixel: the mean moves away from the first sample, but not by much on
    // average.
    EXPECT_GT(edgeTotal, 0.0) << c.name;
    EXPECT_LT(edgeTotal / double(edges), 20.0) << c.name;
  }
}
