#pragma once
// The animation track of a path's shape: each key holds a whole knot table, shared by use count
// with the path and the other keys, so keying, copying and cloning the shape copy no knots. Two
// tables are equal when they hold the same knots byte for byte (or neither exists).
#include "scene/animation/CKnotTableKey.h"
#include "scene/animation/CSharedSpool.h"
#include "scene/animation/CTypedTrack.h"

class CKnotTableTrack final : public CTypedTrack<CKnotTableKey, CKnotTableTrack> {
 public:
  static bool ValuesEqual(const CSharedSpool& a, const CSharedSpool& b);
  static void CopyValue(CSharedSpool& to, const CSharedSpool& from) { to.ShareFrom(from); }

  // One more, or one less, use of every key's table (none is deleted here).
  void AddKeyValueRefs() override;
  void DropKeyValueRefs() override;
};
