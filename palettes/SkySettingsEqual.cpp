/*
 * Compares two records by value, tying the single fields into tuples and checking the colour array
 * separately, with a size check at compile time as a reminder to extend the list.
 */
#include "palettes/SkySettingsEqual.h"

#include <algorithm>
#include <tuple>

namespace {
// A field added to the record must be added to the list below too; this catches the size change.
static_assert(sizeof(SkyFogSettings) == 208, "compare the record's new fields");

// The tuple holds references, not copies, so it must not outlive the record.
auto Fields(const SkyFogSettings& s) {
  return std::tie(s.shadowIntensity, s.fogHeight, s.fogIntensity, s.hazeIntensity, s.cloudHeight,
                  s.cloudCover, s.cloudFrequency, s.cloudAmplitude, s.sunAboveHorizon, s.sunDirection.x,
                  s.sunDirection.y, s.sunDirection.z, s.stratus, s.cumulus, s.cloudShadows,
                  s.cloudsFollowCamera, s.fixedCloudDepth, s.windDirection, s.windSpeed, s.windTurbulence,
                  s.skyMode, s.growAtHorizon, s.illuminationScale, s.rings, s.outerRings, s.ringIntensity,
                  s.ringWidth, s.moonPicture, s.moonPhase, s.moonPhaseAngle, s.moonPhaseTA, s.moonPhaseES,
                  s.moonPhaseHardness, s.sunDisabled, s.sunFromCamera, s.stars, s.comets, s.rainbow,
                  s.secondaryBow, s.rainbowWidth, s.rainbowVisibility, s.visibleAir500, s.visibleAir1000,
                  s.airDensity, s.hazeTakesLight, s.fogTakesLight, s.linkColourBlend, s.linkValueBlend);
}
}  // namespace

// Numbers are compared exactly, without tolerance. A NaN in the sun direction makes a record
// differ even from itself, while 0.0 and -0.0 count as equal.
bool SameSkyFogSettings(const SkyFogSettings& a, const SkyFogSettings& b) {
  return Fields(a) == Fields(b) &&
         std::equal(std::begin(a.colours), std::end(a.colours), std::begin(b.colours));
}
