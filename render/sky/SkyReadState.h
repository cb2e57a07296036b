#pragma once
// What the record read of the sky leaves for its element read: the kinds and ids of the two cloud
// textures and the entry id of every parameter's track (all 0 for a version-1 record).
#include <cstdint>

#include "quorl/QuorlTypes.h"
#include "render/sky/CSkyParams.h"

struct SkyReadState {
  FourCC textureKinds[2] = {0, 0};
  int32_t textureIds[2] = {0, 0};
  uint32_t trackIds[kSkyParamCount] = {};
};
