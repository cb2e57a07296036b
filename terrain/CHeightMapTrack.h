#pragma once
// The track of a height field's block parameters, the height map and the gradient: each key holds
// a whole block, shared copy-on-write with the live value and with copies of the key. Two keys
// count as equal when their blocks hold the same bytes.
#include "scene/animation/CHeightMapKey.h"
#include "scene/animation/CSharedSpool.h"
#include "scene/animation/CTypedTrack.h"

class CHeightMapTrack final : public CTypedTrack<CHeightMapKey, CHeightMapTrack> {
 public:
  static bool ValuesEqual(const CSharedSpool& a, const CSharedSpool& b) { return a.SameContents(b); }
  static void CopyValue(CSharedSpool& to, const CSharedSpool& from) { to.ShareFrom(from); }
};
