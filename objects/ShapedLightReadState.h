#pragma once
// What the record read of a shaped light leaves for its element read: the entry ids of the
// tracks of its own fall-offs.
#include <cstdint>

#include "quorl/CMemPool.h"

class ShapedLightReadState : public CBaseObject {
 public:
  bool IsValid() const { return true; }
  uint32_t trackIds[2] = {0, 0};  // in parameter order; 0 for a fall-off without keys
};
