#include <gtest/gtest.h>

#include "materials/texture/TxtBlend.h"
#include "materials/texture/TxtColorOps.h"
#include "TxtTestRecords.h"

namespace {

TEST(TxtBlend, CodesFromTheOutputsOfBothSides) {
  const struct {
    uint32_t A, B;
    int32_t mode, color, bump, value;
  } cases[] = {
      {1, 2, 3, 6, 0, 7},                      // value then colour: the new colour replaces
      {2, 1, 5, 3, 0, 6},                      // colour then value
      {2, 4, 2, 5, 6, 0},                      // colour then bump
      {2, 5, 0, 7, 6, 6},                      // mode 0 keeps the old colour
      {3, 3, 0, 1, 0, 1},                      // both coloured
      {1, 4, 2, 0, 2, 7},                      // value then bump
      {4, 3, 2, 6, 3, 6},                      // bump then value and colour
      {4, 1, 1, 0, 3, 6}, {5, 4, 1, 0, 1, 7},  // both bump
      {7, 7, 9, 1, 1, 1}, {0, 0, 4, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TxtBlendCodes codes;
    codes.color = codes.bump = codes.value = 99;
    EXPECT_EQ(ComputeBlendCodes(c.A, c.B, codes, c.mode), c.A | c.B);
    EXPECT_EQ(codes.color, c.color) << c.A << "," << c.B << " mode " << c.mode;
    EXPECT_EQ(codes.bump, c.bump) << c.A << "," << c.B << " mode " << c.mode;
    EXPECT_EQ(codes.value, c.value) << c.A << "," << c.B << " mode " << c.mode;
  }
}

TEST(TxtBlend, ModeTable) {
  constexpr uint32_t a = 0x5A000000u | Rgb(10, 200, 130), b = Rgb(20, 100, 250);
  const double g[3] = {0.5, -0.5, 0.9}, h[3] = {0.7, 0.2, -0.3};
  const double r = 0.3, x = 0.6, f = 0.25;
  const uint32_t top = 0x5A000000u;
  const struct {
    int32_t mode;
    uint32_t color;
    double value;
    double gradient[3];
  } cases[] = {
      {0, a, 0.3, {0.5, -0.5, 0.9}},
      {1, a, 0.3, {0.5, -0.5, 0.9}},
      {2, top | Rgb(15, 150, 190), 0.45, {0.6, -0.15, 0.3}},
      {3, top | Rgb(0, 78, 126), 0.18, {0.35, -0.1, -0.27}},
      {4, b, 0.6, {0.7, 0.2, -0.3}},
      {5, a, 0.3, {0.5, -0.5, 0.9}},
      {6, top | Rgb(30, 255, 255), 0.4, {1, -0.3, 0.6}},
      {7, top | Rgb(246, 100, 136), 0.0, {-0.2, -0.7, 1.2}},  // 10 - 20 wraps to 246
      {8, top | Rgb(12, 175, 160), 0.375, {0.55, -0.325, 0.6}},
      {16, top | Rgb(12, 175, 160), 0.375, {0.55, -0.325, 0.6}},
      {17, top | Rgb(1, 189, 251), 0.36, {0.85, -0.1, 0.87}},
      {18, top | Rgb(10, 100, 120), 0.3, {-0.2, -0.7, 1.2}},
      {19, top | Rgb(12, 175, 160), 0.375, {0.55, -0.325, 0.6}},
      {-1, top | Rgb(12, 175, 160), 0.375, {0.55, -0.325, 0.6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(BlendColorWords(a, b, r, x, c.mode, f), c.color);
    EXPECT_NEAR(BlendValues(r, x, c.mode, f), c.value, 1e-12);
    double out[3] = {g[0], g[1], g[2]};
    BlendGradients(out, h, r, x, c.mode, f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.gradient[i], 1e-12);
  }
  // The upper half of mode 17's value is the screen, and mode 6 saturates.
  EXPECT_NEAR(BlendValues(0.8, 0.9, 17, 0), 1 - 2 * 0.1 * 0.2, 1e-12);
  EXPECT_EQ(BlendValues(0.8, 0.9, 6, 0), 1.0);
  // Equal values: mode 4 and mode 5 keep the running colour and gradient.
  for (int32_t mode : {4, 5}) {
    EXPECT_EQ(BlendColorWords(a, b, 0.5, 0.5, mode, f), a);
    double out[3] = {g[0], g[1], g[2]};
    BlendGradients(out, h, 0.5, 0.5, mode, f);
    EXPECT_EQ(out[0], g[0]);
    EXPECT_EQ(BlendValues(0.5, 0.5, mode, f), 0.5);
  }
}

TEST(TxtBlend, FactorByMode) {
  CTxtContext ctx;
  ctx.slope = 0.15;
  ctx.height = 1.7;
  ctx.lateral = 0.35;
  ctx.blendFactor = 0.125;
  ctx.component[0] = {8, 4, -8};
  const struct {
    int32_t mode;
    double factor;
  } cases[] = {{8, 0.3},  {9, 0.6},  {10, 0.15}, {11, 1.0},   {12, 0.35}, {13, 0.46253125},
               {15, 0.0}, {16, 0.9}, {0, 0.125}, {17, 0.125}, {40, 0.125}};
  for (const auto& c : cases) EXPECT_NEAR(TxtBlendFactor(c.mode, 0.3, 0.6, ctx), c.factor, 1e-12) << c.mode;
  const double n = FourOctaveNoise(1, 1, -1, 2);
  const double s = n * n * (3 - 2 * n);
  EXPECT_NEAR(TxtBlendFactor(14, 0.3, 0.6, ctx), s * s * (3 - 2 * s), 1e-12);
}

struct FoldCase {
  CTxtColorMap map1, map2;
  CTxtResult R, X;
  CTxtContext ctx;
  void Fold(int32_t mode, uint32_t A, uint32_t B) {
    TxtBlendCodes codes;
    ComputeBlendCodes(A, B, codes, mode);
    BlendTxtComponents(map1, map2, R, X, mode, codes, ctx);
  }
};

TEST(TxtBlend, FoldColourOnlyWithValueOnly) {
  FoldCase c;
  c.R.color = Rgb(100, 100, 100);
  c.R.value = 0.2;
  c.X.value = 0.5;
  c.Fold(2, 2, 1);
  EXPECT_EQ(c.X.color, Rgb(127, 127, 127));
  EXPECT_EQ(c.R.color, Rgb(113, 113, 113));
  EXPECT_EQ(c.R.value, 0.5);  // the running value is replaced before the colours blend
}

TEST(TxtBlend, FoldTwoColouredComponents) {
  FoldCase c;
  SetMap(c.map2, 1, Rgb(0, 50, 60), 0, 0);
  c.R.color = Rgb(10, 20, 30);
  c.X.value = 1.0;
  c.Fold(1, 3, 3);  // mode 1 recolours the running colour with the new map
  EXPECT_EQ(c.R.color, Rgb(255, 20, 30));

  FoldCase k;
  k.R.color = Rgb(10, 20, 30);
  k.X.value = 1.0;
  k.Fold(1, 3, 3);  // map kind 0 keeps it
  EXPECT_EQ(k.R.color, Rgb(10, 20, 30));

  FoldCase d;  // other modes colour X with its map and blend; mode 8 mixes by R's value
  SetMap(d.map2, 6, Rgb(200, 200, 200), Rgb(100, 0, 0), 0);
  d.R.color = Rgb(0, 0, 0);
  d.R.value = 0.5;
  d.X.value = 0.5;
  d.Fold(8, 3, 3);
  EXPECT_EQ(d.X.color, Rgb(100, 0, 0));
  EXPECT_EQ(d.R.color, Rgb(50, 0, 0));
  EXPECT_EQ(d.ctx.blendFactor, 0.5);

  FoldCase h;  // maps in different spaces: R's colour is carried into the new map's space
  h.map2.mode = kTxtColorModeHls;
  h.R.color = Rgb(255, 0, 0);
  h.Fold(0, 3, 3);
  EXPECT_EQ(h.R.color, RgbToHlsWord(Rgb(255, 0, 0)));
}

TEST(TxtBlend, FoldGradients) {
  FoldCase c;  // colour then bump: the gradient is taken over and shown as a colour
  c.R.color = Rgb(128, 128, 128);
  c.X.gradient[0] = 1;
  c.Fold(3, 2, 4);
  EXPECT_EQ(c.R.gradient[0], 1.0);
  EXPECT_EQ(c.X.color, GradientColor(0, c.X.gradient));
  EXPECT_EQ(c.R.color, Rgb((128 * RedOf(c.X.color)) >> 8, 64, 64));  // mode 3 multiplies

  FoldCase v;  // value then bump: the running gradient starts as (r, r, r)
  v.R.value = 0.4;
  v.X.value = 0.9;
  v.X.gradient[1] = 0.6;
  v.Fold(3, 1, 4);
  EXPECT_NEAR(v.R.gradient[0], 0.0, 1e-15);
  EXPECT_NEAR(v.R.gradient[1], 0.24, 1e-15);
  EXPECT_EQ(v.R.value, 0.4);  // value code 7 keeps it

  FoldCase b;  // bump then value: the new side's gradient becomes (x, x, x)
  b.R.gradient[2] = 0.5;
  b.X.value = 0.25;
  b.Fold(2, 4, 1);
  EXPECT_NEAR(b.R.gradient[2], 0.375, 1e-15);
  EXPECT_NEAR(b.R.gradient[0], 0.125, 1e-15);
  EXPECT_EQ(b.R.value, 0.25);
}

}  // namespace
