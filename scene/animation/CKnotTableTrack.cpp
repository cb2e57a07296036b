/*
 * Compares the knot tables of shape keys and raises or lowers the use counts of a whole track's
 * tables in one pass.
 */
#include "scene/animation/CKnotTableTrack.h"

#include <cstring>

#include "math/CTypedTable.h"
#include "quorl/CHolder.h"
#include "scene/animation/PathKnot.h"

bool CKnotTableTrack::ValuesEqual(const CSharedSpool& a, const CSharedSpool& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  if (a.Block() == b.Block()) return true;
  auto* ta = static_cast<CTypedTable<PathKnot>*>(a.Block());
  auto* tb = static_cast<CTypedTable<PathKnot>*>(b.Block());
  if (ta->Count() != tb->Count()) return false;
  // The knots are read only while both blocks are held; a failed hold counts as unequal.
  CHolder holdA(ta);
  CHolder holdB(tb);
  if (!holdA.IsHeld() || !holdB.IsHeld()) return false;
  return std::memcmp(ta->Data(), tb->Data(), size_t(ta->Count()) * sizeof(PathKnot)) == 0;
}

void CKnotTableTrack::AddKeyValueRefs() {
  for (int32_t i = 0; i < KeyCount(); ++i) TypedKey(i).value.AddRef();
}

// DropRef only lowers the count, so each key still points at its table afterwards, even at 0.
void CKnotTableTrack::DropKeyValueRefs() {
  for (int32_t i = 0; i < KeyCount(); ++i) TypedKey(i).value.DropRef();
}
