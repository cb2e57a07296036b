// The random sky: repeatable from a seed, new on every draw, within the sliders' ranges, a sun of
// unit length above or on the horizon, and the fields it must leave alone left alone.
#include <gtest/gtest.h>

#include <cmath>

#include "math/CMath.h"
#include "palettes/RandomSky.h"

namespace {

CRndSeed SeedOf(uint32_t value) {
  CRndSeed seed;
  seed.value = value;
  return seed;
}

// Compares the fields a draw sets; those it must keep are left out, as they would say nothing
// about the draw. Doubles are compared exactly, since the same seed goes through the same
// arithmetic.
bool SameRandomFields(const SkyFogSettings& a, const SkyFogSettings& b) {
  for (int32_t c = 0; c < SkyFogSettings::kColourCount; ++c)
    if (a.colours[c] != b.colours[c]) return false;
  return a.stratus == b.stratus && a.cumulus == b.cumulus && a.skyMode == b.skyMode &&
         a.cloudHeight == b.cloudHeight && a.cloudAmplitude == b.cloudAmplitude &&
         a.cloudFrequency == b.cloudFrequency && a.shadowIntensity == b.shadowIntensity &&
         a.fogIntensity == b.fogIntensity && a.fogHeight == b.fogHeight &&
         a.hazeIntensity == b.hazeIntensity && a.cloudCover == b.cloudCover &&
         a.sunDirection.x == b.sunDirection.x && a.sunDirection.y == b.sunDirection.y &&
         a.sunDirection.z == b.sunDirection.z;
}

TEST(RandomSky, ASeedRepeatsItsSkyAndTheNextDrawDiffers) {
  for (uint32_t value : {1u, 77u, 123456u}) {
    // Two seeds of equal value, because each draw advances the one it is given; a shared seed
    // would give the second record a different sky.
    CRndSeed first = SeedOf(value), second = SeedOf(value);
    SkyFogSettings a, b;
    RandomizeSkyFogSettings(a, first);
    RandomizeSkyFogSettings(b, second);
    EXPECT_TRUE(SameRandomFields(a, b)) << value;
    // Starting from a copy of the first sky means that a difference can only come from the second
    // draw. That draw goes on from where the first left the seed.
    SkyFogSettings next = a;
    RandomizeSkyFogSettings(next, first);
    EXPECT_FALSE(SameRandomFields(a, next)) << value;
  }
}

TEST(RandomSky, TheProgramsSeedAdvances) {
  // CMath::gs() is the generator the whole program shares, so its state is put back before the
  // check and other tests see no trace of this one. The fixed 9 makes the two draws the same on
  // every run.
  CRndSeed saved = CMath::gs();
  CMath::gs() = SeedOf(9);
  SkyFogSettings a, b;
  RandomizeSkyFogSettings(a, CMath::gs());
  RandomizeSkyFogSettings(b, CMath::gs());
  CMath::gs() = saved;
  EXPECT_FALSE(SameRandomFields(a, b));
}

// One seed runs on through all 400 draws, and its fixed start makes the counts below the same on
// every run, so they cannot fail by chance.
TEST(RandomSky, ValuesStayInsideTheirRangesAndTheSunIsOfUnitLength) {
  CRndSeed seed = SeedOf(2024);
  // Counts the draws whose y is exactly 0. With about a fifth expected, some 80 of 400, the bound
  // of 20 leaves a wide margin.
  int32_t onHorizon = 0;
  bool sawEveryMode[4] = {};
  for (int i = 0; i < 400; ++i) {
    SkyFogSettings r;
    RandomizeSkyFogSettings(r, seed);
    // Upper bounds are exclusive here and below: the fog, haze and cover values, being integers,
    // run from 0 to 49.
    EXPECT_TRUE(r.cloudHeight >= 0 && r.cloudHeight < 100);
    EXPECT_TRUE(r.cloudAmplitude >= 0 && r.cloudAmplitude < 500);
    EXPECT_TRUE(r.cloudFrequency >= 0 && r.cloudFrequency < 200);
    EXPECT_TRUE(r.shadowIntensity >= 0 && r.shadowIntensity < 100);
    for (int32_t v : {r.fogIntensity, r.fogHeight, r.hazeIntensity, r.cloudCover})
      EXPECT_TRUE(v >= 0 && v < 50);
    // Strictly below white, which also means that the top byte is clear.
    for (uint32_t c : r.colours) EXPECT_LT(c, 0xFFFFFFu);
    EXPECT_LE(r.stratus, 1);
    EXPECT_LE(r.cumulus, 1);
    const FourCC modes[4] = {kSkyModeSoft, kSkyModeDark, kSkyModeCustom, kSkyModeOff};
    // Marks gather over all the draws; the comparison binds tighter than the |=, so a mode once
    // seen stays marked.
    for (int m = 0; m < 4; ++m) sawEveryMode[m] |= r.skyMode == modes[m];
    const C3dVector& d = r.sunDirection;
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0, 1e-12);
    // The y axis points up, so a sun below the horizon would have a negative y.
    EXPECT_GE(d.y, 0.0);
    if (d.y == 0.0) ++onHorizon;
  }
  // About a fifth of the draws fall outside the unit disc and lie on the horizon.
  EXPECT_GT(onHorizon, 20);
  for (bool seen : sawEveryMode) EXPECT_TRUE(seen);
}

// The fields a draw must keep are given values of their own, all non-zero, so that clearing one or
// drawing it anew shows up. A field added to the record but not to the draw belongs in this list
// as well.
TEST(RandomSky, WindMoonRingsRainbowAndOtherOptionsAreKept) {
  SkyFogSettings r;
  r.windDirection = 45, r.windSpeed = 120, r.windTurbulence = 33;
  r.moonPicture = 1, r.moonPhase = 1, r.moonPhaseAngle = 12, r.moonPhaseTA = 7, r.moonPhaseES = 80;
  r.moonPhaseHardness = 25;
  r.rings = 1, r.outerRings = 1, r.ringIntensity = 60, r.ringWidth = 14;
  r.rainbow = 1, r.secondaryBow = 1, r.rainbowWidth = 50, r.rainbowVisibility = 70;
  r.cloudShadows = 1, r.visibleAir500 = 1, r.airDensity = 90, r.illuminationScale = 20;
  r.stars = 1, r.comets = 1, r.sunDisabled = 1, r.sunAboveHorizon = 1, r.linkColourBlend = 50;
  // The copy is taken before the draw and compared field by field, because the rest of the record
  // is meant to change; a failure then names the field.
  const SkyFogSettings before = r;
  CRndSeed seed = SeedOf(5);
  RandomizeSkyFogSettings(r, seed);
  EXPECT_EQ(r.windDirection, before.windDirection);
  EXPECT_EQ(r.windSpeed, before.windSpeed);
  EXPECT_EQ(r.windTurbulence, before.windTurbulence);
  EXPECT_EQ(r.moonPicture, before.moonPicture);
  EXPECT_EQ(r.moonPhase, before.moonPhase);
  EXPECT_EQ(r.moonPhaseAngle, before.moonPhaseAngle);
  EXPECT_EQ(r.moonPhaseTA, before.moonPhaseTA);
  EXPECT_EQ(r.moonPhaseES, before.moonPhaseES);
  EXPECT_EQ(r.moonPhaseHardness, before.moonPhaseHardness);
  EXPECT_EQ(r.rings, before.rings);
  EXPECT_EQ(r.outerRings, before.outerRings);
  EXPECT_EQ(r.ringIntensity, before.ringIntensity);
  EXPECT_EQ(r.ringWidth, before.ringWidth);
  EXPECT_EQ(r.rainbow, before.rainbow);
  EXPECT_EQ(r.secondaryBow, before.secondaryBow);
  EXPECT_EQ(r.rainbowWidth, before.rainbowWidth);
  EXPECT_EQ(r.rainbowVisibility, before.rainbowVisibility);
  // The switch for cloud shadows stays although shadowIntensity is drawn.
  EXPECT_EQ(r.cloudShadows, before.cloudShadows);
  EXPECT_EQ(r.visibleAir500, before.visibleAir500);
  EXPECT_EQ(r.airDensity, before.airDensity);
  EXPECT_EQ(r.illuminationScale, before.illuminationScale);
  EXPECT_EQ(r.stars, before.stars);
  EXPECT_EQ(r.comets, before.comets);
  // The sun's direction is drawn anew, but these two switches are not touched by it.
  EXPECT_EQ(r.sunDisabled, before.sunDisabled);
  EXPECT_EQ(r.sunAboveHorizon, before.sunAboveHorizon);
  EXPECT_EQ(r.linkColourBlend, before.linkColourBlend);
}

}  // namespace
