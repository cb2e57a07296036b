/*
 * Checks the arithmetic on packed colour words and the colour maps that turn a pattern value into
 * such a word. Blends and ramps are first held to hand-worked numbers; the map table then states
 * many of its expectations through those same functions, so a broken ramp should be mended before
 * map failures are read. MapTxtColor receives its noise as an argument, while ApplyTxtColorMap
 * derives it from the first point in the context, and the last test ties the two routes together.
 */
#include <gtest/gtest.h>

#include "materials/texture/TxtColorMap.h"
#include "materials/texture/TxtColorOps.h"
#include "TxtTestRecords.h"

namespace {

// The channels are 16, 32 and 48. Blue falls to 40 at the middle colour while red and green rise,
// so truncation is tested in both directions.
constexpr uint32_t kStart = 0xAB102030u;  // top byte set, to see what keeps it
constexpr uint32_t kMid = Rgb(100, 200, 40);
constexpr uint32_t kEnd = Rgb(250, 0, 90);

// At or beyond an end the end colour's whole word comes back, top byte included; in between, the
// start's top byte is kept. Halfway, red is 16 + 234 / 2 = 133.
TEST(TxtColorOps, LerpAndRamps) {
  EXPECT_EQ(LerpColorWords(kStart, kEnd, 0), kStart);
  EXPECT_EQ(LerpColorWords(kStart, kEnd, -3), kStart);
  EXPECT_EQ(LerpColorWords(kStart, kEnd, 1), kEnd);
  EXPECT_EQ(LerpColorWords(kStart, kEnd, 0.5), 0xAB000000u | Rgb(16 + 117, 32 - 16, 48 + 21));
  // Equal channels stay exact whatever t is.
  EXPECT_EQ(LerpColorWords(Rgb(7, 7, 7), Rgb(7, 9, 7), 0.99), Rgb(7, 8, 7));

  const struct {
    double t;
    uint32_t plain, smooth;
  } ramps[] = {
      {-0.1, kStart, kStart},
      {1.1, kEnd, kEnd},
      {0.5, 0xAB000000u | kMid, 0xAB000000u | kMid},
      // Truncated toward the start: 16 + 84/2, 32 + 168/2, 48 - 8/2.
      {0.25, 0xAB000000u | Rgb(58, 116, 44), 0xAB000000u | Rgb(58, 116, 44)},
      {0.75, 0xAB000000u | Rgb(175, 100, 65), 0xAB000000u | Rgb(175, 100, 65)},
      // u = 0.2: smoothstep 0.104.
      {0.1, 0xAB000000u | Rgb(16 + 16, 32 + 33, 48 - 1), 0xAB000000u | Rgb(16 + 8, 32 + 17, 48)},
  };
  // The two ramps agree at 0.25 and 0.75 because each half is eased separately and smoothstep
  // leaves its own midpoint at 0.5. Only a value such as 0.1 separates them: red gains 84 x 0.2 =
  // 16 plain, but 84 x 0.104 = 8 smooth.
  for (const auto& r : ramps) {
    EXPECT_EQ(ThreeColorRamp(kStart, kMid, kEnd, r.t), r.plain) << r.t;
    EXPECT_EQ(ThreeColorRampSmooth(kStart, kMid, kEnd, r.t), r.smooth) << r.t;
  }
}

TEST(TxtColorOps, HlsWords) {
  // Pure red is hue 1 (255), lightness 0.5 (128), saturation 1 (255).
  EXPECT_EQ(RgbToHlsWord(0x7F000000u | Rgb(255, 0, 0)), 0x7F000000u | Rgb(255, 128, 255));
  EXPECT_EQ(RgbToHlsWord(Rgb(0, 0, 0)), Rgb(0, 0, 0));
  // Hue 0 is red just as hue 255 is. Lightness 128 / 255 lies slightly above one half, which lifts
  // green and blue from 0 to 1.
  EXPECT_EQ(HlsToRgbWord(Rgb(0, 128, 255)), Rgb(255, 1, 1));
  // Hue, lightness and saturation are each rounded to a byte, so a round trip may miss by a few
  // steps; 3 per channel is allowed.
  for (uint32_t c : {Rgb(255, 0, 0), Rgb(10, 200, 90), Rgb(128, 128, 128), Rgb(0, 0, 255)}) {
    const uint32_t back = HlsToRgbWord(RgbToHlsWord(c));
    EXPECT_NEAR(RedOf(back), RedOf(c), 3) << std::hex << c;
    EXPECT_NEAR(GreenOf(back), GreenOf(c), 3) << std::hex << c;
    EXPECT_NEAR(BlueOf(back), BlueOf(c), 3) << std::hex << c;
  }
}

// Kind 0 and kinds outside the table return the start colour untouched. At 0.5 kind 6 gives the
// middle colour, while kind 5 gives what the plain ramp has at 0.25. Kind 10 past the end still
// keeps the start's top byte, unlike ThreeColorRamp, which returns the end word whole.
TEST(TxtColorMaps, KindsByValueAndSurface) {
  const struct {
    int32_t kind;
    double v, slope, height, lateral, noise;
    uint32_t expected;
  } cases[] = {
      {0, 0.7, 0, 0, 0, 0, kStart},
      {17, 0.7, 0, 0, 0, 0, kStart},
      {-3, 0.7, 0, 0, 0, 0, kStart},
      {1, 1.0, 0, 0, 0, 0, 0xABFF2030u},
      {1, 1.01, 0, 0, 0, 0, 0xAB012030u},  // 257 wraps to 1
      {2, 0.5, 0, 0, 0, 0, 0xAB107F30u},
      {3, 0.0, 0, 0, 0, 0, 0xAB102000u},
      {5, 0.5, 0, 0, 0, 0, 0xAB000000u | Rgb(58, 116, 44)},
      {6, 0.5, 0, 0, 0, 0, 0xAB000000u | kMid},
      // Snow and water: below 0.2 a fixed dark blue ramp, start's top byte kept.
      {8, 0.1, 0, 0, 0, 0, 0xAB000000u | Rgb(8, 48, 110)},
      {8, 0.9, 0, 0, 0, 0.5, 0x00FFFFFFu},
      {8, 0.5, 0.5, 0, 0, 0.5, ThreeColorRamp(kStart, kMid, kEnd, 0.5)},
      {9, 0.0, 0, 0, 0, 0, LerpColorWords(LerpColorWords(kStart, kEnd, 0.5), kMid, 0.5)},
      {10, 0.3, 0, 0, 0, 0.7, ThreeColorRamp(kStart, kMid, kEnd, 0.5)},
      {10, 0.9, 0, 0, 0, 0.7, 0xAB000000u | kEnd},
      {11, 0.0, 0, 0, 0, 0, 0xAB000000u | Rgb(127, 127, 127)},
      {12, 0.125, 0, 0, 0, 0, 0xAB000000u | Rgb(37 + 64, 74 + 45, 46 + 0)},
      // Beach and snow by height: sand at the water line, light sand on flat low ground.
      {13, 0.6, 0, 0, 0, 0, 0x00000000u | Rgb(224, 224, 64)},
      {13, 0.6, 0.0, 0.05, 0, 0, Rgb(255, 224, 127)},
      {13, 0.6, 0.5, 0.05, 0, 0, ThreeColorRampSmooth(kStart, kMid, kEnd, 0.6)},
      {13, 0.6, 0, 0.9, 0, 0.3, 0x00FFFFFFu},
      {14, 0.6, 0.05, 0.9, 0, 0.3, 0x00FFFFFFu},
      {14, 0.6, 0.2, 0.9, 0, 0.3, ThreeColorRampSmooth(kStart, kMid, kEnd, 0.6)},
      {15, 0.8, 0.5, 0, 0, 0, ThreeColorRampSmooth(kStart, kMid, kEnd, 0.6)},
      {15, 0.8, 0.0, 0, 0, 0, kStart},
      {16, 0.8, 0, 0, 0.5, 0, ThreeColorRampSmooth(kStart, kMid, kEnd, 0.6)},
  };
  for (const auto& c : cases) {
    CTxtColorMap map;
    // The map's own start is white with top byte 0x11, so a map that read it in place of the
    // argument would show in the result.
    SetMap(map, c.kind, 0x11FFFFFFu, kMid, kEnd);  // the start colour is passed separately
    CTxtContext ctx;
    ctx.slope = c.slope;
    ctx.height = c.height;
    ctx.lateral = c.lateral;
    EXPECT_EQ(MapTxtColor(map, c.v, kStart, ctx, c.noise), c.expected)
        << "kind " << c.kind << " v " << c.v << std::hex << " got "
        << MapTxtColor(map, c.v, kStart, ctx, c.noise);
  }
}

TEST(TxtColorMaps, NoiseComesFromComponentOnesPoint) {
  CTxtColorMap map;
  SetMap(map, 10, Rgb(0, 0, 0), Rgb(100, 100, 100), Rgb(200, 200, 200));
  CTxtContext ctx;
  ctx.component[0] = {1.3, -0.4, 2.2};
  // The same n must come out of TxtColorNoise and be what ApplyTxtColorMap feeds to the map, so a
  // swapped axis in either fails here.
  const double n = FourOctaveNoise(1.3, 2.2, -0.4, 2);  // read as x, z, y
  CTxtResult r;
  r.value = 0.4;
  EXPECT_EQ(ApplyTxtColorMap(map, r, map.colorA, ctx), MapTxtColor(map, 0.4, map.colorA, ctx, n));
  EXPECT_EQ(TxtColorNoise(ctx.component[0]), n);
  // Kind 7 perturbs the ramp by smooth noise at that point, limited to bytes.
  SetMap(map, 7, Rgb(0, 0, 0), Rgb(128, 128, 128), Rgb(255, 255, 255));
  const uint32_t plain = ThreeColorRamp(map.colorA, map.colorB, map.colorC, 0.4);
  EXPECT_EQ(ApplyTxtColorMap(map, r, map.colorA, ctx), PerturbColorByNoise(plain, ctx.component[0]));
  // Guards the check above, which would also pass if the perturbation did nothing.
  EXPECT_NE(PerturbColorByNoise(plain, ctx.component[0]), plain);
  // White cannot get brighter, so a channel pushed past 255 must stop there and not wrap to a
  // small value. The mask leaves the top byte out of the comparison.
  EXPECT_EQ(PerturbColorByNoise(Rgb(255, 255, 255), {0, 0, 0}) & 0xFFFFFF,
            Rgb(255, 255, 255) & 0xFFFFFF);  // noise at the origin is above average there
}

}  // namespace
