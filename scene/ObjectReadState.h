#pragma once
// What an object's record read leaves for the rest of its element read: the material to read and
// the entry ids of the tracks of parameters 0 to 6.
#include <cstdint>

#include "quorl/CMemPool.h"
#include "quorl/QuorlTypes.h"

class ObjectReadState : public CBaseObject {
 public:
  static constexpr int32_t kTrackCount = 7;

  bool IsValid() const { return true; }
  const char* GetClassName() const { return "C3dObject"; }

  FourCC materialKind = 0;
  int32_t materialId = 0;
  int32_t trackIds[kTrackCount] = {};
};
