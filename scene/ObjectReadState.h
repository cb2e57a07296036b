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
  // The links of older documents and presets: this object's own id, the id of the next member of
  // its group and, for a group, the id of its first member; -1 when none. Resolving the groups
  // after such a read turns them into links.
  int32_t linkOwnId = -1;
  int32_t linkNextId = -1;
  int32_t linkFirstMemberId = -1;
};
