#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "materials/texture/TxtColorMap.h"
#include "materials/texture/TxtColorOps.h"
#include "materials/texture/TxtEvaluate.h"
#include "materials/texture/TxtPrepare.h"
#include "materials/texture/TxtRandom.h"
#include "math/CMath.h"
#include "TxtTestRecords.h"

namespace {

// A one-component texture of one pattern at frequency 1, unturned: noise space is the point.
CTxtData Plain(int32_t kind, int32_t dims, uint32_t flags = kTxtValue) {
  CTxtData d;
  d.componentCount = 1;
  d.outputFlags = flags;
  d.components[0].outputFlags = flags;
  SetNoise(d.components[0], NoiseCode(kind, dims), 1);
  return d;
}

double ValueAt(CTxtData& d, double x, double y, double z) {
  CTxtContext ctx;
  EvaluateTxtData(x, y, z, d, ctx);
  return ctx.result.value;
}

TEST(TxtEvaluate, OneComponentGivesItsPatternThroughItsCurve) {
  CTxtData d = Plain(25, 1);
  PrepareTxtData(d, false);
  EXPECT_DOUBLE_EQ(ValueAt(d, 0.3, 0.4, 9), 0.5);
  // Without a pattern the octave function answers 0.5 before the curve.
  CTxtData none = Plain(0, 2);
  SetFilter(none.components[0].filter, 7, 0, 2, 0);
  PrepareTxtData(none, false);
  EXPECT_DOUBLE_EQ(ValueAt(none, 1, 2, 3), 1.0);
  // The texture's own curve applies to the blended value.
  SetFilter(d.filter, 7, 0, 0.5f, 0.25f);
  EXPECT_DOUBLE_EQ(ValueAt(d, 0.3, 0.4, 9), 0.5);
  // A turned, scaled noise: angle1 90° maps x onto -y, y onto x.
  SetNoise(d.components[0], NoiseCode(25, 1), 2, 90, 0);
  SetFilter(d.filter, 0, 0, 0, 0);
  PrepareTxtData(d, false);
  EXPECT_NEAR(ValueAt(d, 0.15, 0.2, 0), 0.5, 1e-9);
}

TEST(TxtEvaluate, ComponentsBlendInOrder) {
  // Distance times checker, then the maximum with a constant 0.5 (no pattern).
  CTxtData d = Plain(25, 1);
  d.componentCount = 3;
  d.blendMode[0] = 3;
  d.blendMode[1] = 4;
  d.components[1].outputFlags = kTxtValue;
  SetNoise(d.components[1], NoiseCode(2, 1), 1);
  d.components[2].outputFlags = kTxtValue;
  PrepareTxtData(d, false);
  const struct {
    double x, y, expected;
  } cases[] = {{0.3, 0.4, 0.5}, {1, 1, 1}, {4, 1, 0.5}, {0.6, 0.8, 1.0}, {0.2, 0, 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ValueAt(d, c.x, c.y, 0), c.expected) << c.x << "," << c.y;
  d.blendMode[1] = 5;  // minimum
  PrepareTxtData(d, false);
  EXPECT_DOUBLE_EQ(ValueAt(d, 0.3, 0.4, 0), 0.5);
  EXPECT_DOUBLE_EQ(ValueAt(d, 0.3, 0.1, 0), std::sqrt(0.1));
  EXPECT_DOUBLE_EQ(ValueAt(d, 4, 1, 0), 0);
  d.componentCount = 1;  // components 2 and 3 are then ignored
  PrepareTxtData(d, false);
  EXPECT_DOUBLE_EQ(ValueAt(d, 4, 1, 0), 1.0);
}

TEST(TxtEvaluate, PhasesDisplaceOnlyTheirAxes) {
  CTxtNoiseState s;
  s.matrix[0] = s.matrix[4] = s.matrix[8] = 1;
  const struct {
    int32_t dims;
    bool y, z;
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
  for (const auto& c : cases) {
    SetupTxtNoise(NoiseCode(6, c.dims), s);
    TxtPoint p{0.3, 1.7, -2.1};
    ApplyTxtPhase(s, p, 2);
    EXPECT_NE(p.x, 0.3) << c.dims;
    EXPECT_EQ(p.y != 1.7, c.y) << c.dims;
    EXPECT_EQ(p.z != -2.1, c.z) << c.dims;
  }
  // The first axis moves by the strength times the noise at the rotated point.
  SetupTxtNoise(NoiseCode(6, 2), s);
  TxtPoint p{0.3, 1.7, -2.1};
  ApplyTxtPhase(s, p, 2);
  EXPECT_DOUBLE_EQ(p.x, 0.3 + 2 * SmoothValueNoise(0.3, 1.7, -2.1, 2));
  EXPECT_DOUBLE_EQ(p.y, 1.7 + 2 * SmoothValueNoise(1.7, -2.1, 0.3, 2));
  SetupTxtNoise(NoiseCode(0, 2), s);
  TxtPoint q{0.3, 1.7, -2.1};
  ApplyTxtPhase(s, q, 2);
  EXPECT_EQ(q.x, 0.3);
}

TEST(TxtEvaluate, GlobalPhaseOnlyWhenItHasPatternAndAmplitude) {
  CTxtData base = Plain(6, 2);
  PrepareTxtData(base, false);
  const double plain = ValueAt(base, 1.3, 0.2, 0.7);
  const struct {
    int32_t kind;
    float amplitude;
    bool moves;
  } cases[] = {{5, 0, false}, {5, -400, false}, {0, 900, false}, {5, 900, true}};
  for (const auto& c : cases) {
    CTxtData d = base;
    SetPhase(d.globalPhase, NoiseCode(c.kind, 2), c.amplitude, 3);
    PrepareTxtData(d, false);
    EXPECT_EQ(ValueAt(d, 1.3, 0.2, 0.7) != plain, c.moves) << c.kind << " " << c.amplitude;
  }
}

TEST(TxtEvaluate, GradientsAreNormalisedDifferences) {
  CTxtData d = Plain(25, 2, kTxtValue | kTxtBump);
  PrepareTxtData(d, true);
  CTxtContext ctx;
  EvaluateTxtData(0.2, 0.3, 0.1, d, ctx);
  const double v = std::sqrt(0.14);
  double g[3] = {std::sqrt(0.201 * 0.201 + 0.1) - v, std::sqrt(0.04 + 0.301 * 0.301 + 0.01) - v,
                 std::sqrt(0.13 + 0.101 * 0.101) - v};
  const double L = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2] + 0.5);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(ctx.result.gradient[k], g[k] / L, 1e-12) << k;
  // Prepared for plain use the gradient is not computed.
  PrepareTxtData(d, false);
  EvaluateTxtData(0.2, 0.3, 0.1, d, ctx);
  EXPECT_EQ(ctx.result.gradient[0], 0.0);
  // A flat noise has no gradient, and the normalisation stays finite.
  CTxtData flat = Plain(0, 2, kTxtValue | kTxtBump);
  PrepareTxtData(flat, true);
  EvaluateTxtData(0.2, 0.3, 0.1, flat, ctx);
  for (double gk : ctx.result.gradient) EXPECT_EQ(gk, 0.0);
}

TEST(TxtEvaluate, OutputStepByFlags) {
  // A value-only texture that must deliver colour takes it from the global map; colorA when
  // that map is off.
  CTxtData d = Plain(25, 1);
  d.outputFlags = kTxtValue | kTxtColor | kTxtBump;
  SetMap(d.colorMap, 1, Rgb(0, 9, 9), 0, 0);
  PrepareTxtData(d, false);
  CTxtContext ctx;
  EvaluateTxtData(0.3, 0.4, 0, d, ctx);
  EXPECT_EQ(ctx.result.color, Rgb(127, 9, 9));
  for (double g : ctx.result.gradient) EXPECT_EQ(g, 0.5);
  d.colorMap.kind = 0;
  EvaluateTxtData(0.3, 0.4, 0, d, ctx);
  EXPECT_EQ(ctx.result.color, Rgb(0, 9, 9));

  // Colour only, asked for value and bump: both are read off the colour.
  CTxtData c = Plain(25, 1, kTxtColor);
  c.outputFlags = 7;
  SetMap(c.components[0].colorMap, 3, Rgb(255, 0, 0), 0, 0);
  PrepareTxtData(c, false);
  EvaluateTxtData(0.3, 0.4, 0, c, ctx);
  EXPECT_EQ(ctx.result.color, Rgb(255, 0, 127));
  EXPECT_DOUBLE_EQ(ctx.result.value, 382 / 765.0);
  EXPECT_DOUBLE_EQ(ctx.result.gradient[0], 127 / 256.0);
  EXPECT_DOUBLE_EQ(ctx.result.gradient[2], -1 / 256.0);

  // Bump only, asked for colour and value.
  CTxtData b = Plain(0, 2, kTxtBump);
  b.outputFlags = kTxtBump | kTxtColor | kTxtValue;
  PrepareTxtData(b, true);
  EvaluateTxtData(0.3, 0.4, 0, b, ctx);
  EXPECT_EQ(ctx.result.color, Rgb(128, 128, 128));
  EXPECT_DOUBLE_EQ(ctx.result.value, 0.5);

  // The common tail mixes a quarter of the global map into the colour.
  CTxtData t = Plain(25, 1, kTxtColor | kTxtValue);
  SetMap(t.components[0].colorMap, 0, Rgb(0, 0, 0), 0, 0);
  t.outputFlags = kTxtColor;
  SetMap(t.colorMap, 6, Rgb(200, 100, 40), Rgb(200, 100, 40), Rgb(200, 100, 40));
  PrepareTxtData(t, false);
  EvaluateTxtData(0.3, 0.4, 0, t, ctx);
  EXPECT_EQ(ctx.result.color, Rgb(50, 25, 10));
}

TEST(TxtEvaluate, FinalConversionOutOfHls) {
  CTxtData d = Plain(25, 1, kTxtColor);
  SetMap(d.components[0].colorMap, 0, Rgb(0, 128, 255), 0, 0, kTxtColorModeHls);
  d.colorMap.mode = kTxtColorModeHls;
  PrepareTxtData(d, false);
  ASSERT_EQ(d.colorConversion, 2);
  CTxtContext ctx;
  EvaluateTxtData(0.3, 0.4, 0, d, ctx);
  EXPECT_EQ(ctx.result.color, HlsToRgbWord(Rgb(0, 128, 255)));
}

TEST(TxtEvaluate, ResultsDoNotDependOnEarlierEvaluations) {
  CMath::gs() = CRndSeed{4242, 0, 0};
  CTxtData records[12];
  for (CTxtData& r : records) {
    RandomizeTxtData(r);
    r.blendMode[0] = 40;  // mixes by whatever factor is current
    r.outputFlags |= kTxtColor | kTxtBump;
    PrepareTxtData(r, true);
  }
  records[0].combinedFlags = 0;  // nothing produced: only the tail writes the colour
  const double pts[3][3] = {{0.1, 0.2, 0.3}, {-4.5, 2.25, 7}, {30, -12, 0.5}};
  CTxtResult first[12][3];
  CTxtContext ctx;
  for (int i = 0; i < 12; ++i)
    for (int p = 0; p < 3; ++p) {
      EvaluateTxtData(pts[p][0], pts[p][1], pts[p][2], records[i], ctx);
      first[i][p] = ctx.result;
    }
  CTxtContext other;
  other.blendFactor = 0.7;
  for (int i = 11; i >= 0; --i)
    for (int p = 2; p >= 0; --p) {
      EvaluateComponent(5, 5, 5, 2, records[(i + 1) % 12], other);
      EvaluateTxtData(pts[p][0], pts[p][1], pts[p][2], records[i], other);
      EXPECT_EQ(std::memcmp(&other.result, &first[i][p], sizeof(CTxtResult)), 0) << i << " " << p;
    }
}

TEST(TxtEvaluate, ComponentPreviewColours) {
  CTxtData d = Plain(25, 1);
  d.componentCount = 2;
  d.components[1] = d.components[0];
  SetNoise(d.components[1], NoiseCode(25, 1), 2);
  PrepareTxtData(d, false);
  CTxtContext ctx;
  EvaluateComponent(0.15, 0.2, 0, 2, d, ctx);  // component 2 is twice as fine
  EXPECT_DOUBLE_EQ(ctx.result.value, 0.5);
  EXPECT_EQ(ctx.result.color, Rgb(127, 127, 127));  // grey trunc(254 v)
  EvaluateComponent(0.15, 0.2, 0, 7, d, ctx);       // any other n is component 1
  EXPECT_DOUBLE_EQ(ctx.result.value, 0.25);
  EXPECT_EQ(ctx.result.color, Rgb(63, 63, 63));
  d.components[0].outputFlags = kTxtBump;
  EvaluateComponent(0.15, 0.2, 0, 1, d, ctx);
  EXPECT_EQ(ctx.result.color, Rgb(127, 127, 127));  // no outputs: mid grey
  d.components[1].outputFlags = kTxtColor;
  SetMap(d.components[1].colorMap, 2, Rgb(0, 0, 255), 0, 0, kTxtColorModeHls);
  EvaluateComponent(0.15, 0.2, 0, 2, d, ctx);
  EXPECT_EQ(ctx.result.color, HlsToRgbWord(Rgb(0, 127, 255)));
}

}  // namespace
