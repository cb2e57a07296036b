#pragma once
// What the record read of a torus leaves for its element read: the entry ids of the tracks of
// its two radii.
#include <cstdint>

#include "quorl/CMemPool.h"

class TorusReadState : public CBaseObject {
 public:
  bool IsValid() const { return true; }
  uint32_t trackIds[2] = {0, 0};  // minor, then major radius; 0 for a radius without keys
};
