/*
 * Checks how two prepared texture records, used as animation keys, are blended at a given time.
 * One pair of keys serves the tests, which cover a missing or zero-length interval, a time halfway
 * between the keys and times outside them. Codes and kinds are expected from the first key, while
 * numbers and colour channels move towards the second.
 */
#include <gtest/gtest.h>

#include "materials/texture/TxtColorOps.h"
#include "materials/texture/TxtKeyBlend.h"
#include "materials/texture/TxtPrepare.h"
#include "TxtTestRecords.h"

namespace {

struct Keys {
  CTxtData a, b;
  Keys() {
    a.componentCount = 2;
    a.outputFlags = 3;
    a.blendMode[0] = 4;
    SetPhase(a.globalPhase, NoiseCode(5, 2), 10, 100, -20, 40);
    SetFilter(a.filter, 7, 3, 1, 0);
    SetMap(a.colorMap, 6, 0x7F000000u | Rgb(10, 13, 100), Rgb(0, 0, 0), Rgb(255, 255, 255));
    for (CTxtComponent& c : a.components) {
      c.outputFlags = 1;
      SetNoise(c, NoiseCode(6, 2, 1, 2), 50, 10, 20);
      SetPhase(c.phase, NoiseCode(9, 1), 4, 8);
      SetFilter(c.filter, 2, 4, 0.5f, 0.5f);
      SetMap(c.colorMap, 4, Rgb(13, 13, 13), Rgb(100, 0, 0), Rgb(0, 0, 0));
    }
    // Copying before either key is prepared gives b the same raw settings, so fields not changed
    // below, such as the component phases and filters, are equal in both keys.
    b = a;
    b.componentCount = 3;
    b.outputFlags = 6;
    SetPhase(b.globalPhase, NoiseCode(7, 1), 30, 200, 20, -40);
    SetFilter(b.filter, 3, 8, 3, 1);
    SetMap(b.colorMap, 9, 0x01000000u | Rgb(13, 12, 200), Rgb(255, 255, 255), Rgb(0, 0, 0));
    for (CTxtComponent& c : b.components) {
      c.outputFlags = 4;
      SetNoise(c, NoiseCode(8, 1), 150, 30, 60);
      SetMap(c.colorMap, 5, Rgb(10, 14, 12), Rgb(200, 0, 0), Rgb(0, 0, 0));
    }
    PrepareTxtData(a, true);
    PrepareTxtData(b, false);
  }
};

TEST(TxtKeyBlend, CopiesTheFirstKeyWhenThereIsNoInterval) {
  Keys k;
  const struct {
    double tb;
    bool withB;
  } cases[] = {{2.0, false}, {1.0, true}, {1.00005, true}, {0.99995, true}};
  // Key times 0.00005 apart must count as equal: dividing by that gap would give a factor of 0.5 /
  // 0.00005 = 10000 at time 1.5.
  for (const auto& c : cases) {
    CTxtData out;
    out.reserved[2] = 5;
    EXPECT_EQ(BlendTxtDataKeys(out, 1.0, k.a, c.tb, c.withB ? &k.b : nullptr, 1.5), 0);
    EXPECT_TRUE(TxtDataEqual(out, k.a)) << c.tb;
  }
}

TEST(TxtKeyBlend, CodesFromTheFirstFloatsAndColoursBetween) {
  Keys k;
  CTxtData out;
  out.reserved[2] = 5;
  // 99 and the 5 above are marks that show at the end whether the blend wrote to these fields.
  out.combinedFlags = 99;
  EXPECT_EQ(BlendTxtDataKeys(out, 1.0, k.a, 3.0, &k.b, 2.0), 0);
  EXPECT_EQ(out.componentCount, 2);
  EXPECT_EQ(out.outputFlags, 3u);
  EXPECT_EQ(out.globalPhase.code, k.a.globalPhase.code);
  EXPECT_FLOAT_EQ(out.globalPhase.amplitude, 20);
  EXPECT_FLOAT_EQ(out.globalPhase.angle2, 0);
  EXPECT_FLOAT_EQ(out.globalPhase.frequency[1], 150);
  EXPECT_EQ(out.filter.type, 7);
  EXPECT_FLOAT_EQ(out.filter.a, 2);
  EXPECT_FLOAT_EQ(out.filter.b, 0.5f);
  EXPECT_EQ(out.colorMap.kind, 6);
  // w = 128: 10 → 13 moves by floor(1.5) = 1; 13 → 12 drops by floor(-0.5) = -1; top byte from A.
  EXPECT_EQ(out.colorMap.colorA, 0x7F000000u | Rgb(11, 12, 150));
  // With componentCount 2 this third component is not in use, yet it must be blended like the
  // others.
  const CTxtComponent& c = out.components[2];
  EXPECT_EQ(c.outputFlags, 1u);
  EXPECT_EQ(c.wantsGradient, k.a.components[2].wantsGradient);
  EXPECT_EQ(c.noise.code, k.a.components[2].noise.code);
  EXPECT_FLOAT_EQ(c.noise.frequency[0], 100);
  EXPECT_FLOAT_EQ(c.noise.angle2, 40);
  EXPECT_EQ(c.noiseState.octaveCount, 2);
  EXPECT_EQ(c.colorMap.kind, 4);
  // Halfway, 13 → 10 moves by floor(-1.5) = -2, 13 → 14 by floor(0.5) = 0 and 13 → 12 by
  // floor(-0.5) = -1.
  EXPECT_EQ(c.colorMap.colorA, Rgb(11, 13, 12));
  EXPECT_EQ(c.colorMap.colorB, Rgb(150, 0, 0));
  // Derived fields of the output are left as they were.
  EXPECT_EQ(out.reserved[2], 5u);
  EXPECT_EQ(out.combinedFlags, 99u);
  EXPECT_EQ(c.noiseState.matrix[0], 0.0);
  EXPECT_EQ(c.noiseState.pattern, 0u);
}

TEST(TxtKeyBlend, ExtrapolatesOutsideTheKeys) {
  Keys k;
  CTxtData out;
  BlendTxtDataKeys(out, 1.0, k.a, 3.0, &k.b, 4.0);  // f = 1.5, w = 384
  EXPECT_FLOAT_EQ(out.globalPhase.amplitude, 40);
  EXPECT_FLOAT_EQ(out.components[0].noise.frequency[0], 200);
  EXPECT_EQ(RedOf(out.components[0].colorMap.colorB), 250);
  // out is reused without a reset: the checked fields are computed from the keys again, not from
  // the previous result.
  BlendTxtDataKeys(out, 1.0, k.a, 3.0, &k.b, 5.0);          // f = 2, w = 512
  EXPECT_EQ(RedOf(out.components[0].colorMap.colorB), 44);  // 100 + 200, low 8 bits
  BlendTxtDataKeys(out, 1.0, k.a, 3.0, &k.b, 0.0);          // f = -0.5, w = -128
  EXPECT_FLOAT_EQ(out.globalPhase.amplitude, 0);
  EXPECT_EQ(RedOf(out.colorMap.colorA), 8);  // 10 + floor(-1.5)
  EXPECT_EQ(BlueOf(out.colorMap.colorA), 50);
}

}  // namespace
