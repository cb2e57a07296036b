#pragma once
// Whether two sky settings records hold the same values, field by field (the record has padding,
// so it is never compared as bytes).
#include "palettes/SkyFogSettings.h"

bool SameSkyFogSettings(const SkyFogSettings& a, const SkyFogSettings& b);
