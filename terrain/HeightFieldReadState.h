#pragma once
// What a height field's record read leaves for its element read: the entry ids of the tracks of
// its own parameters (0 for none).
#include <cstdint>

#include "quorl/CMemPool.h"

class HeightFieldReadState : public CBaseObject {
 public:
  static constexpr int32_t kTrackCount = 5;
  ~HeightFieldReadState() override = default;

  int32_t trackIds[kTrackCount] = {};
};
