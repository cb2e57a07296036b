#pragma once
// What the record read of a shaped light leaves for its element read: the entry ids of the
// tracks of its own fall-off parameters.
#include <cstdint>

#include "quorl/CMemPool.h"

class ConeLightReadState : public CBaseObject {
 public:
  bool IsValid() const { return true; }
  uint32_t trackId = 0;
};

class CubeLightReadState : public CBaseObject {
 public:
  bool IsValid() const { return true; }
  uint32_t trackIds[2] = {0, 0};  // fall-off X, fall-off Y
};

class CylLightReadState : public CBaseObject {
 public:
  bool IsValid() const { return true; }
  uint32_t trackId = 0;
};
