/*
 * Fills sky and fog settings with random values. All draws come from the caller's one seed in a
 * fixed order, so adding, dropping or moving a draw changes the values that follow it.
 */
#include "palettes/RandomSky.h"

#include <cmath>

#include "math/CMath.h"

namespace {

constexpr int32_t kRandomColourRange = 0xFFFFFF;

// One draw as a fraction in [0, 1).
double NextRandomFraction(CRndSeed& seed) { return double(CMath::rscale()) * double(CMath::randomu_(seed)); }
// One draw as a whole number from 0 to n - 1.
int32_t RandomBelow(CRndSeed& seed, int32_t n) { return int32_t(std::trunc(NextRandomFraction(seed) * n)); }

}  // namespace

void RandomizeSkyFogSettings(SkyFogSettings& r, CRndSeed& seed) {
  r.stratus = CMath::randomu_(seed) & 1;
  r.cumulus = CMath::randomu_(seed) & 1;
  constexpr FourCC kModes[4] = {kSkyModeSoft, kSkyModeDark, kSkyModeCustom, kSkyModeOff};
  // The mask gives 0 to 3, which fits a table of exactly four modes.
  r.skyMode = kModes[CMath::randomu_(seed) & 3];
  // The bound itself is not reached: 100 gives 0 to 99.
  r.cloudHeight = RandomBelow(seed, 100);
  r.cloudAmplitude = RandomBelow(seed, 500);
  r.cloudFrequency = RandomBelow(seed, 200);
  r.shadowIntensity = RandomBelow(seed, 100);
  r.fogIntensity = RandomBelow(seed, 50);
  r.fogHeight = RandomBelow(seed, 50);
  r.hazeIntensity = RandomBelow(seed, 50);
  r.cloudCover = RandomBelow(seed, 50);
  for (int32_t c :
       {SkyFogSettings::kBaseColour, SkyFogSettings::kHorizonColour, SkyFogSettings::kDefaultColour,
        SkyFogSettings::kDomeColour, SkyFogSettings::kAmbientColour, SkyFogSettings::kHazeColour,
        SkyFogSettings::kFogColour, SkyFogSettings::kCumulusColour})
    r.colours[c] = uint32_t(RandomBelow(seed, kRandomColourRange));
  const double s1 = -1.0 + 2.0 * NextRandomFraction(seed);
  const double s2 = -1.0 + 2.0 * NextRandomFraction(seed);
  // With s1 = 0.6 and s2 = 0 the rest is 0.64 and y is 0.8, already of length 1. With both at 0.9
  // the rest is -0.62, so y is 0.
  const double rest = 1.0 - s1 * s1 - s2 * s2;
  // Outside the unit disc the sun lies on the horizon.
  const double y = rest > 0.0 ? std::sqrt(rest) : 0.0;
  // Only points outside the disc need the scaling: 0.9 and 0.9 have length 1.273 and become 0.707
  // each.
  const double length = std::sqrt(s1 * s1 + y * y + s2 * s2);
  r.sunDirection = length > 0.0 ? C3dVector(s1 / length, y / length, s2 / length) : C3dVector(0.0, 1.0, 0.0);
  r.colours[SkyFogSettings::kDiscColour] = uint32_t(RandomBelow(seed, kRandomColourRange));
  r.colours[SkyFogSettings::kHaloColour] = uint32_t(RandomBelow(seed, kRandomColourRange));
}
