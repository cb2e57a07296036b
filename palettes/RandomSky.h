#pragma once
// A random sky for the sky & fog palette's randomize button: cloud types, sky mode, cloud and fog
// values, every sky colour and a sun above the horizon. The wind, moon, ring and rainbow fields
// and the other options stay as they are.
#include "math/CRndSeed.h"
#include "palettes/SkyFogSettings.h"

// Draws from the seed (the program passes the global one, so each call gives another sky); the
// caller rebuilds the sun control's ramps and refreshes the controls.
void RandomizeSkyFogSettings(SkyFogSettings& record, CRndSeed& seed);
