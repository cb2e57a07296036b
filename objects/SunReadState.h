#pragma once
// What the record read of the sun leaves for its element read: the entry ids of the tracks of
// its disc colour, halo colour and sun vector.
#include <cstdint>

#include "quorl/CMemPool.h"

class SunReadState : public CBaseObject {
 public:
  bool IsValid() const { return true; }
  uint32_t trackIds[3] = {0, 0, 0};  // in parameter order; 0 for a parameter without keys
};
