#pragma once
// A copy of a sky's settings as sky & fog undo keeps it: the flags, every parameter and the star
// fields. Tracks, cloud textures and the prepared state are not part of it.
#include <cstdint>

#include "render/sky/CSkyFogHost.h"
#include "render/sky/CSkyParams.h"

class CSkySettings : public CSkySnapshot {
 public:
  uint32_t flags = 0;
  CSkyParams params{};
  uint32_t starSeed = 0;
  int32_t starCount = 0;
  int32_t cometCount = 0;
};
