#pragma once
// What a material keeps while the time lies between two channel keys whose textures differ: for
// each such channel, the later key's channel (with uses of its textures) and the position of the
// time between the two keys. Channels not blended stay empty with weight 0.
#include <cstdint>

#include "quorl/CMemPool.h"
#include "materials/C3dBaseMaterial.h"

struct CMaterialKeyBlend : CBaseObject {
  CColorChannel colors[C3dBaseMaterial::kColorChannels];
  CValueChannel values[C3dBaseMaterial::kValueChannels];
  double weights[C3dBaseMaterial::kChannelCount] = {};

  CMatChannel& Channel(int32_t i) {
    return i < C3dBaseMaterial::kColorChannels ? static_cast<CMatChannel&>(colors[i])
                                               : values[i - C3dBaseMaterial::kColorChannels];
  }
  const CMatChannel& Channel(int32_t i) const {
    return i < C3dBaseMaterial::kColorChannels ? static_cast<const CMatChannel&>(colors[i])
                                               : values[i - C3dBaseMaterial::kColorChannels];
  }
};
