// The sun and moon control: the ball's picture and where its highlight sits, the roll of the sun
// under the pointer (also below the horizon), the disc colour's ramps, and the control in the
// palette: a press off the ball, a drag on it, and the sun / moon button pressed twice.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SkyFogPaletteFixture.h"
#include "objects/C3dSunLight.h"
#include "palettes/CSunBall.h"
#include "quorl/CImage.h"

namespace {

constexpr int32_t kBallSize = 58;

// The brightest pixel of the ball (by the sum of its channels).
QPoint Highlight(const CSunBall& ball, const C3dVector& sun) {
  CImage picture(kBallSize, kBallSize);
  picture.SetIVs(0);
  ball.Draw(picture, sun);
  QPoint best{-1, -1};
  int32_t most = -1;
  for (int32_t y = 0; y < kBallSize; ++y)
    for (int32_t x = 0; x < kBallSize; ++x) {
      const uint32_t p = picture.Pixel(x, y);
      const int32_t sum = int32_t((p >> 16) & 0xFF) + int32_t((p >> 8) & 0xFF) + int32_t(p & 0xFF);
      if (sum > most) most = sum, best = {x, y};
    }
  return best;
}

CSunBall Ball(uint32_t disc = 0xFFD040) {
  CSunBall ball;
  ball.Init(kBallSize, kBallSize);
  ball.BuildRamps(disc);
  return ball;
}

C3dVector Unit(double x, double y, double z) {
  const double n = std::sqrt(x * x + y * y + z * z);
  return {x / n, y / n, z / n};
}

TEST(SunBall, OverheadSunLightsTheCentreAndTheRimStaysDark) {
  const CSunBall ball = Ball();
  CImage picture(kBallSize, kBallSize);
  picture.SetIVs(0);
  ball.Draw(picture, {0.0, 1.0, 0.0});
  const QPoint centre = ball.Centre();
  EXPECT_EQ(centre.x, 30);
  const QPoint h = Highlight(ball, {0.0, 1.0, 0.0});
  EXPECT_LE(std::abs(h.x - centre.x), 1);
  EXPECT_LE(std::abs(h.y - centre.y), 1);
  // The centre: bias 32832 + 1023 x 1022 is 1078338, whose >> 12 is entry 263 of the sun ramp,
  // among the whitened ones; opaque and tinted by the disc colour.
  const uint32_t middle = picture.Pixel(centre.x, centre.y);
  EXPECT_EQ(middle, 0xFF000000u | ball.SunRamp()[263]);
  EXPECT_GT((middle >> 16) & 0xFF, middle & 0xFF);
  // Off the ball nothing is drawn; the rim is darker than the middle.
  EXPECT_EQ(picture.Pixel(0, 0), 0u);
  const uint32_t rim = picture.Pixel(centre.x + ball.Radius() - 1, centre.y);
  EXPECT_LT((rim >> 16) & 0xFF, (middle >> 16) & 0xFF);
}

TEST(SunBall, HighlightLiesTowardTheSun) {
  const CSunBall ball = Ball();
  const QPoint c = ball.Centre();
  const struct {
    const char* what;
    C3dVector sun;
    int dx, dy;  // the side of the centre: -1, 0 or 1 (screen y grows downward)
  } cases[] = {
      {"east", Unit(0.6, 0.8, 0.0), 1, 0},
      {"west", Unit(-0.6, 0.8, 0.0), -1, 0},
      {"north is up", Unit(0.0, 0.8, 0.6), 0, -1},
      {"south is down", Unit(0.0, 0.8, -0.6), 0, 1},
  };
  for (const auto& k : cases) {
    const QPoint h = Highlight(ball, k.sun);
    const int sx = h.x > c.x + 2 ? 1 : h.x < c.x - 2 ? -1 : 0;
    const int sy = h.y > c.y + 2 ? 1 : h.y < c.y - 2 ? -1 : 0;
    EXPECT_EQ(sx, k.dx) << k.what;
    EXPECT_EQ(sy, k.dy) << k.what;
  }
}

TEST(SunBall, DragsRollTheSunAndMoveTheHighlightTheSameWayBelowTheHorizon) {
  const CSunBall ball = Ball();
  // 200 pixels across from overhead in one step: x moves by 1.0 onto the horizon.
  const C3dVector across = CSunBall::Move({0.0, 1.0, 0.0}, 200, 0);
  EXPECT_DOUBLE_EQ(across.x, 1.0);
  EXPECT_DOUBLE_EQ(across.y, 0.0);
  // The same pixel by pixel: just before the rim it is still up; at 200 it has rolled over onto
  // the far side (below the horizon, coming back in x), and further on it sinks.
  C3dVector sun{0.0, 1.0, 0.0};
  for (int i = 0; i < 199; ++i) sun = CSunBall::Move(sun, 1, 0);
  EXPECT_NEAR(sun.x, 0.995, 1e-9);
  EXPECT_GT(sun.y, 0.0);
  sun = CSunBall::Move(sun, 1, 0);
  EXPECT_LT(sun.y, 0.0);
  EXPECT_LT(sun.x, 1.0);
  for (int i = 0; i < 40; ++i) sun = CSunBall::Move(sun, 1, 0);
  EXPECT_LT(sun.y, -0.3);
  EXPECT_NEAR(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z, 1.0, 1e-9);
  // A drag to the right moves the highlight right, above and below the horizon.
  for (const C3dVector start : {Unit(-0.2, 0.9, 0.1), Unit(-0.2, -0.9, 0.1)}) {
    const QPoint before = Highlight(ball, start);
    const QPoint after = Highlight(ball, CSunBall::Move(start, 60, 0));
    EXPECT_GT(after.x, before.x + 3) << "sun y " << start.y;
    // An upward drag moves it up.
    const QPoint up = Highlight(ball, CSunBall::Move(start, 0, -60));
    EXPECT_LT(up.y, before.y - 3) << "sun y " << start.y;
  }
}

TEST(SunBall, DiscChannelsAreHeldWithinTheRampLimits) {
  const struct {
    uint32_t disc, same;
  } cases[] = {{0x0A0A0A, 0x202020}, {0xFF0000, 0xE82020}, {0x0A80F0, 0x2080E8}};
  for (const auto& c : cases) {
    const CSunBall a = Ball(c.disc), b = Ball(c.same);
    EXPECT_EQ(a.SunRamp(), b.SunRamp()) << std::hex << c.disc;
    EXPECT_EQ(a.DarkRamp(), b.DarkRamp());
  }
  const CSunBall ball = Ball(0x808080);
  // Entry 255: each channel x 170 / 256; the whitened entries above it rise toward white.
  EXPECT_EQ(ball.SunRamp()[255], 0x555555u);
  EXPECT_GT(ball.SunRamp()[271] & 0xFF, ball.SunRamp()[256] & 0xFF);
  // The dark ramp's top twelve entries fade from its own entry 255 (64 x 170 >> 8 = 42) to white.
  EXPECT_EQ(ball.DarkRamp()[244], 0x2A2A2Au);
  EXPECT_EQ(ball.DarkRamp()[243], 0x282828u) << "below them the plain ramp";
  EXPECT_GT(ball.DarkRamp()[255] & 0xFF, ball.DarkRamp()[244] & 0xFF);
}

class SkyFogSunTest : public ::testing::Test, public SkyFogPaletteProgram {};

TEST_F(SkyFogSunTest, PressesOnTheBallAndTheSunMoonButton) {
  struct {
    C3dVector afterCorner{}, afterDrag{}, sceneAfterDrag{}, afterSwap{}, afterSwapBack{};
    bool pushedByCorner = true, pushedByDrag = false;
    int32_t buttonAfterSwap = -1;
  } r;
  const C3dVector start = Unit(0.0, 1.0, 0.0);
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow& w) {
        CScriptDriver s = Script();
        const CUndoAction** last = new const CUndoAction*(nullptr);
        s.Then([&p, &w, start, last](CConsole&) {
          p.Record().sunDirection = start;
          p.WriteSky(true);
          *last = Last(w);
        });
        // The element's corner lies off the ball: no drag, nothing written.
        Drag(s, p, "sun light control", {{30, 0}},
             [&, last]() {
               r.afterCorner = p.Record().sunDirection;
               r.pushedByCorner = Last(w) != *last;
               *last = Last(w);
             },
             {1, 1});
        s.WaitMs(800);
        Drag(s, p, "sun light control", {{20, 0}, {20, 0}}, [&, last]() {
          r.afterDrag = p.Record().sunDirection;
          if (C3dSunLight* sun = w.Sun()) r.sceneAfterDrag = sun->SunVector();
          r.pushedByDrag = Last(w) != *last;
          delete last;
        });
        Click(s, p, "sun / moon", [&]() {
          r.afterSwap = p.Record().sunDirection;
          r.buttonAfterSwap = Image(p, "sun / moon")->Index();
        });
        Click(s, p, "sun / moon", [&]() { r.afterSwapBack = p.Record().sunDirection; });
      },
      3000);
  EXPECT_NEAR(r.afterCorner.y, 1.0, 1e-12);
  EXPECT_FALSE(r.pushedByCorner);
  EXPECT_NEAR(r.afterDrag.x, 0.2, 1e-9) << "40 pixels right";
  EXPECT_NEAR(r.afterDrag.y, std::sqrt(1.0 - 0.04), 1e-9);
  EXPECT_NEAR(r.sceneAfterDrag.x, 0.2, 1e-6) << "written into the sun";
  EXPECT_TRUE(r.pushedByDrag) << "one undo action for the drag";
  EXPECT_NEAR(r.afterSwap.x, -0.2, 1e-9);
  EXPECT_LT(r.afterSwap.y, 0.0);
  EXPECT_EQ(r.buttonAfterSwap, 1) << "the moon";
  EXPECT_NEAR(r.afterSwapBack.x, r.afterDrag.x, 1e-12);
  EXPECT_NEAR(r.afterSwapBack.y, r.afterDrag.y, 1e-12);
  EXPECT_NEAR(r.afterSwapBack.z, r.afterDrag.z, 1e-12);
}

}  // namespace
