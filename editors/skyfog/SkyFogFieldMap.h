#pragma once
// Which text field of the sky and fog editor edits which field of the settings record, with the
// range applied to typed values and drags alike. The sun position fields edit the editor's own
// hundredths of the sun direction, not a record field.
#include <cstdint>

#include "palettes/SkyFogSettings.h"

struct SkyFogField {
  int32_t tab;  // 1 sun and moon, 2 clouds, 3 atmosphere
  const char* name;
  int32_t SkyFogSettings::*field;  // null for a sun position component or a byte field
  int32_t minimum, maximum;
  uint8_t SkyFogSettings::*byteField = nullptr;  // the blends are kept as bytes
};

inline constexpr int32_t kSkyFogTabCount = 3;
inline constexpr int32_t kSunPositionLimit = 99;

// In the order of each tab's field list.
inline constexpr SkyFogField kSkyFogFields[] = {
    {1, "illusion a text", &SkyFogSettings::illuminationScale, 1, 100},
    {1, "ring a text", &SkyFogSettings::ringIntensity, 0, 100},
    {1, "ring r text", &SkyFogSettings::ringWidth, 1, 100},
    {1, "phase e text", &SkyFogSettings::moonPhaseES, 0, 100},
    {1, "phase s text", &SkyFogSettings::moonPhaseHardness, 1, 100},
    {1, "position x text", nullptr, -kSunPositionLimit, kSunPositionLimit},
    {1, "position y text", nullptr, -kSunPositionLimit, kSunPositionLimit},
    {1, "position z text", nullptr, -kSunPositionLimit, kSunPositionLimit},
    {1, "shadow text", &SkyFogSettings::shadowIntensity, 0, 100},
    {2, "cloud text speed", &SkyFogSettings::windSpeed, 0, 100},
    {2, "cloud text turbulence", &SkyFogSettings::windTurbulence, 0, 100},
    {2, "cloud text density", &SkyFogSettings::cloudCover, 0, 100},
    {2, "cloud text height", &SkyFogSettings::cloudHeight, 0, 100},
    {2, "cloud text scale", &SkyFogSettings::cloudFrequency, 0, 200},
    {2, "cloud text amp", &SkyFogSettings::cloudAmplitude, -500, 500},
    {3, "atmos text radius", &SkyFogSettings::rainbowWidth, 0, 100},
    {3, "atmos text opacity", &SkyFogSettings::rainbowVisibility, 0, 100},
    {3, "atmos text density", &SkyFogSettings::airDensity, 1, 100},
    {3, "atmos text color", nullptr, 0, 100, &SkyFogSettings::linkColourBlend},
    {3, "atmos text luminance", nullptr, 0, 100, &SkyFogSettings::linkValueBlend},
    {3, "atmos text fog", &SkyFogSettings::fogIntensity, 0, 100},
    {3, "atmos text height", &SkyFogSettings::fogHeight, 0, 100},
    {3, "atmos text haze", &SkyFogSettings::hazeIntensity, 0, 100},
};

// The map's entry for a text element's name, or null.
const SkyFogField* FindSkyFogField(const char* name);
// The record's value of an entry that names a record field (0 for the sun position).
int32_t SkyFogFieldValue(const SkyFogSettings& record, const SkyFogField& entry);
void SetSkyFogFieldValue(SkyFogSettings& record, const SkyFogField& entry, int32_t value);
// A typed value held to the entry's range and truncated to a whole number; `clamped` tells
// whether the range changed it.
int32_t HoldSkyFogValue(const SkyFogField& entry, double typed, bool& clamped);
