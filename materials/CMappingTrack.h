#pragma once
// The track of a texture's mapping kind: each key holds the mapping mode and its option bits.
// It has no interpolator, so between keys the earlier key's mode and bits hold unchanged.
#include <cstdint>

#include "scene/animation/CAnimKey.h"
#include "scene/animation/CTypedTrack.h"

struct CMappingValue {
  int32_t mode = 0;
  uint32_t flags = 0;
};

using CMappingKey = CValueKey<CMappingValue>;

class CMappingTrack final : public CTypedTrack<CMappingKey, CMappingTrack> {
 public:
  static bool ValuesEqual(const CMappingValue& a, const CMappingValue& b) {
    return a.mode == b.mode && a.flags == b.flags;
  }
};
