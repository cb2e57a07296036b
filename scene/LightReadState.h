#pragma once
// What a light's record read leaves for the rest of its element read: the light material to read
// and the entry ids of the tracks of the light parameters (colour, intensity, radius, shadow
// ambient).
#include <cstdint>

#include "quorl/CMemPool.h"
#include "quorl/QuorlTypes.h"

class LightReadState : public CBaseObject {
 public:
  static constexpr int32_t kTrackCount = 4;

  bool IsValid() const { return true; }
  int32_t Query() const { return kResultOK; }

  FourCC materialKind = 0;
  uint32_t materialId = 0;
  uint32_t trackIds[kTrackCount] = {};
};
