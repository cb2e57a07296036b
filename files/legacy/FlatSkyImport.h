#pragma once
// The sky of the oldest flat files: the 158-byte sky block (inside the world record and each sky
// preset record) applied to a sky and its sun, and the two cloud texture records.
#include <cstdint>

class C3dBaseSky;
class C3dSunLight;

// Applies the block over the sky's defaults: parameters, flags, the three unnamed doubles, the
// sun's colours and direction. 2 for a sun direction of no length (or not finite).
int32_t ApplyFlatSkyBlock(const uint8_t* block, C3dBaseSky& sky, C3dSunLight& sun);
// Fills the sky's cloud textures 0 (high) and 1 (low) from the two 232-byte records. 0, 9.
int32_t ImportFlatCloudTextures(const uint8_t* high, const uint8_t* low, C3dBaseSky& sky);
// The defaults of a sun made by the world import, before its sky block.
void SetFlatSunDefaults(C3dSunLight& sun);
