/*
 * Pins down what PrepareTxtData works out from a texture record and what RandomizeTxtData may put
 * into one. The preparation tests set a few input fields, prepare the record with bump on or off,
 * and read back matrices, flags, colour conversion and set-up routine. Random textures draw on the
 * generator state in CMath::gs(), which outlives a single test, so each test that draws them
 * stores its own seed first and does not depend on test order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "materials/texture/TxtPrepare.h"
#include "materials/texture/TxtRandom.h"
#include "math/CMath.h"
#include "TxtTestRecords.h"

namespace {

// Preparation must not feed on its own results, or a record prepared repeatedly would drift. Kinds
// run from 0 to 26 and amplitudes from 0 to 3, so global phases that are off and on both occur.
TEST(TxtPrepare, TwiceGivesTheSameRecord) {
  CMath::gs() = CRndSeed{0x5EED, 3, 9};
  for (int i = 0; i < 200; ++i) {
    CTxtData data;
    RandomizeTxtData(data);
    data.globalPhase.code = NoiseCode(i % 27, i % 3, i % 13, i % 10);
    data.globalPhase.amplitude = float(i % 4);
    for (bool bump : {false, true}) {
      CTxtData once = data;
      PrepareTxtData(once, bump);
      CTxtData twice = once;
      PrepareTxtData(twice, bump);
      ASSERT_TRUE(TxtDataEqual(once, twice)) << i << " bump " << bump;
    }
  }
}

TEST(TxtPrepare, TransformsOfNoisesAndPhases) {
  CTxtData d;
  d.componentCount = 1;
  CTxtComponent& c = d.components[0];
  c.noise.code = NoiseCode(6, 2, 3, 4);
  c.noise.angle1 = 30;
  c.noise.angle2 = 60;
  c.noise.frequency[0] = 2, c.noise.frequency[1] = 3, c.noise.frequency[2] = 4;
  c.phase =
      c.noise.angle1 == 30 ? CTxtPhaseParams{NoiseCode(9, 1), 5, -60, 60, {2, 3, 4}} : CTxtPhaseParams{};
  // The noise and both phases share frequencies 2, 3, 4 and angles that come to 30 and 60 degrees,
  // so one expected array serves three matrices.
  d.globalPhase = CTxtPhaseParams{NoiseCode(5, 0), 1, -60, 60, {2, 3, 4}};
  PrepareTxtData(d, false);
  const double s = 0.5, k = std::sqrt(3.0) / 2;  // sin 30°, cos 30°; and of 60° swapped
  const double expected[9] = {2 * k, 2 * s * s, -2 * s * k, 3 * -s, 3 * k * s, 3 * k * k, 0, 4 * k, 4 * s};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(c.noiseState.matrix[i], expected[i], 1e-9) << i;
  EXPECT_EQ(c.noiseState.pattern, 6u);
  EXPECT_EQ(c.noiseState.octaves, 4u);
  EXPECT_EQ(c.noiseState.octaveCount, 4);
  EXPECT_EQ(c.noiseState.dims, 2);
  // Phases turn a quarter further: -60 + 90 = 30; the component's phase is also scaled by 1/360.
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(c.phaseState.matrix[i], expected[i] * 0.002777777778, 1e-11) << i;
    EXPECT_NEAR(d.globalPhaseState.matrix[i], expected[i], 1e-9) << i;
  }
  EXPECT_EQ(c.phaseState.pattern, 9u);
  EXPECT_EQ(d.globalPhaseState.pattern, 5u);
}

TEST(TxtPrepare, FlagsCodesAndGradientSwitches) {
  CTxtData d;
  d.componentCount = 2;
  d.blendMode[0] = 3;
  d.components[0].outputFlags = kTxtValue | kTxtBump;
  d.components[1].outputFlags = kTxtColor;
  d.components[2].outputFlags = kTxtBump;  // beyond the count
  PrepareTxtData(d, true);
  EXPECT_EQ(d.components[0].wantsGradient, 4u);
  EXPECT_EQ(d.components[2].wantsGradient, 4u);
  EXPECT_EQ(d.gradientFlags, 4u);  // from the components in use
  EXPECT_EQ(d.combinedFlags, 7u);
  EXPECT_EQ(d.colorBlendCode[0], 6);
  EXPECT_EQ(d.valueBlendCode[0], 7);
  EXPECT_EQ(d.bumpBlendCode[0], 0);
  // The same record is prepared again with bump off, so switches set by the previous call have to
  // be cleared.
  PrepareTxtData(d, false);
  for (const CTxtComponent& c : d.components) EXPECT_EQ(c.wantsGradient, 0u);
  EXPECT_EQ(d.gradientFlags, 0u);
  d.components[0].outputFlags = kTxtColor;
  d.componentCount = 1;
  PrepareTxtData(d, true);
  // Component 2 still asks for bump, but with a count of 1 it is not in use and adds nothing to
  // the texture's flags.
  EXPECT_EQ(d.gradientFlags, 0u);
  EXPECT_EQ(d.combinedFlags, 2u);
}

TEST(TxtPrepare, FinalColourConversion) {
  // A component's mode counts only if it has a map: with texture mode 0 and component mode 64,
  // kind 0 gives conversion 0 while kind 6 gives 2.
  const struct {
    int32_t count, textureMode;
    int32_t kinds[3], modes[3];
    int32_t conversion;
  } cases[] = {
      {1, 64, {0, 0, 0}, {0, 0, 0}, 2},  // no map of its own, texture in HLS
      {1, 0, {0, 0, 0}, {64, 0, 0}, 0},  {1, 64, {6, 0, 0}, {0, 0, 0}, 1},  // RGB map under an HLS texture
      {1, 0, {6, 0, 0}, {64, 0, 0}, 2},  {1, 64, {6, 0, 0}, {64, 0, 0}, 2}, {1, 0, {6, 0, 0}, {0, 0, 0}, 0},
      {2, 0, {6, 6, 0}, {64, 0, 0}, 0},   // the last component tested decides
      {3, 0, {6, 6, 0}, {0, 64, 0}, 2},   // component 3 matches nothing: value stays
      {2, 0, {6, 0, 6}, {64, 0, 64}, 0},  // component 1 untested, component 3 not in use
  };
  for (const auto& c : cases) {
    CTxtData d;
    d.componentCount = c.count;
    d.colorMap.mode = c.textureMode;
    for (int i = 0; i < 3; ++i) {
      d.components[i].colorMap.kind = c.kinds[i];
      d.components[i].colorMap.mode = c.modes[i];
    }
    PrepareTxtData(d, false);
    EXPECT_EQ(d.colorConversion, c.conversion) << &c - cases;
  }
}

TEST(TxtPrepare, SetUpRoutineFollowsTheGlobalPhase) {
  // The kind bits and the amplitude decide together: NoiseCode(0, 2) is the non-zero word 2 but
  // has kind 0 and gets the plain routine, as do amplitudes of 0 and -3. Kind 40 still counts as a
  // phase.
  const struct {
    int32_t code;
    float amplitude;
    uint32_t setup;
  } cases[] = {{NoiseCode(5, 2), 10, kTxtSetupWithPhase},
               {NoiseCode(5, 2), 0, kTxtSetupPlain},
               {NoiseCode(5, 2), -3, kTxtSetupPlain},
               {NoiseCode(0, 2), 10, kTxtSetupPlain},
               {NoiseCode(40, 2), 10, kTxtSetupWithPhase}};
  for (const auto& c : cases) {
    CTxtData d;
    d.componentCount = 1;
    d.globalPhase.code = c.code;
    d.globalPhase.amplitude = c.amplitude;
    EXPECT_EQ(PrepareTxtData(d, false), c.setup);
    EXPECT_EQ(d.setupRoutine, c.setup);
  }
}

TEST(TxtRandom, TexturesStayWithinTheirRanges) {
  CMath::gs() = CRndSeed{12345, 0, 0};
  // Indexed by component count, so entry 0 stays unused. The ASSERTs on the range end the test
  // before a bad count could index past the array.
  int counts[4] = {0, 0, 0, 0}, globalMaps = 0;
  for (int i = 0; i < 600; ++i) {
    CTxtData d;
    RandomizeTxtData(d);
    ASSERT_GE(d.componentCount, 1);
    ASSERT_LE(d.componentCount, 3);
    ++counts[d.componentCount];
    uint32_t flags = 0;
    // All three components must hold legal values whatever the count, while flags gathers only
    // those in use.
    for (int n = 0; n < 3; ++n) {
      const CTxtComponent& c = d.components[n];
      SCOPED_TRACE(testing::Message() << "texture " << i << " component " << n);
      if (n < d.componentCount) flags |= c.outputFlags;
      EXPECT_GE(c.outputFlags, 1u);
      EXPECT_LE(c.outputFlags, 7u);
      // Undoes NoiseCode: 8730 has kind (8730 >> 2) & 63 = 6, dims 8730 & 3 = 2 and m = 34, that
      // is mode 3 and count 4.
      const int32_t kind = (c.noise.code >> 2) & 63, m = c.noise.code >> 8;
      EXPECT_GE(kind, 1);
      EXPECT_LE(kind, 25);  // never 0, never 26
      EXPECT_LE(c.noise.code & 3, 2);
      EXPECT_GE(m / 10, 1);
      EXPECT_LE(m / 10, 7);
      EXPECT_LE(m % 10, 2);
      if (c.phase.code != 0) {
        EXPECT_GE((c.phase.code >> 2) & 63, 1);
        EXPECT_LE((c.phase.code >> 2) & 63, 25);
      }
      EXPECT_EQ(c.phase.amplitude, std::floor(c.phase.amplitude));
      EXPECT_LE(c.phase.amplitude, 100);
      EXPECT_GE(c.phase.amplitude, 0);
      EXPECT_NE(c.colorMap.kind, 9);
      EXPECT_NE(c.colorMap.kind, 10);
      EXPECT_EQ(c.colorMap.kind == 0, !(c.outputFlags & kTxtColor));
      EXPECT_TRUE(c.colorMap.mode == 0 || c.colorMap.mode == 64);
      EXPECT_GE(c.filter.count, 2);
      EXPECT_LE(c.filter.count, 8);
      EXPECT_LE(c.filter.type, 12);
      if (c.filter.type == 3) {
        EXPECT_GE(c.filter.a, 3.0f);
        EXPECT_LE(c.filter.a, 20.0f);
      } else {
        EXPECT_GE(c.filter.a, 0.5f);
        EXPECT_LE(c.filter.a, 2.0f);
        // Outside type 3, b follows from a: a = 0.5 needs b = 0.5 and a = 2 needs b = -1, except
        // that type 1 needs b = 0.
        EXPECT_FLOAT_EQ(c.filter.b, c.filter.type == 1 ? 0.0f : 1 - c.filter.a);
      }
      for (float a : {c.noise.angle1, c.noise.angle2, c.phase.angle1, c.phase.angle2}) {
        EXPECT_GE(a, -180.0f);
        EXPECT_LE(a, 180.0f);
      }
      EXPECT_GE(c.noise.frequency[0], 1.0f);
      EXPECT_LE(c.noise.frequency[0], 600.0f);
      EXPECT_LE(std::abs(c.noise.frequency[1] - c.noise.frequency[0]), 100.01f);  // float sums
      EXPECT_LE(c.phase.frequency[0], 400.0f);
    }
    // The texture may output more than its components supply but must not lack one of their flags;
    // combinedFlags has to match exactly.
    EXPECT_EQ(d.outputFlags & flags, flags);
    EXPECT_EQ(d.combinedFlags, flags);
    EXPECT_NE(d.colorMap.kind, 9);
    EXPECT_NE(d.colorMap.kind, 10);
    EXPECT_LE(d.colorMap.kind, 16);
    if (d.colorMap.kind != 0) {
      ++globalMaps;
      EXPECT_TRUE(d.outputFlags & kTxtColor);
    }
    for (int32_t mode : d.blendMode) {
      EXPECT_GE(mode, 0);
      EXPECT_LE(mode, 16);
    }
  }
  // An even spread would give about 200 textures for each count, so a floor of 100 catches a
  // starved case without depending on exact draws.
  for (int n = 1; n <= 3; ++n) EXPECT_GT(counts[n], 100) << n;
  EXPECT_GT(globalMaps, 50);
}

TEST(TxtRandom, SameSeedSameTexture) {
  CTxtData a, b, c;
  CMath::gs() = CRndSeed{77, 1, 2};
  RandomizeTxtData(a);
  CMath::gs() = CRndSeed{77, 1, 2};
  RandomizeTxtData(b);
  // Drawn without reseeding, c continues the sequence after b and so must differ.
  RandomizeTxtData(c);
  EXPECT_TRUE(TxtDataEqual(a, b));
  EXPECT_FALSE(TxtDataEqual(b, c));
}

}  // namespace
