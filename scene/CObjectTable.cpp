/*
 * Searches, measures and serializes a list of scene-object pointers that it does not own. The
 * walks go in index order, and selection and placement are read from the objects themselves. The
 * stored header describes only the table's layout, so loading yields null entries whose references
 * the caller resolves afterwards.
 */
#include "scene/CObjectTable.h"

#include <limits>

#include "quorl/ByteOrder.h"
#include "quorl/QuorlResults.h"
#include "quorl/QuorlTypes.h"
#include "scene/C3dObject.h"

// The ancestor handed out need not be in the table itself; an object without a parent counts as
// its own top.
int32_t CObjectTable::FindSelectedTop(C3dObject*& out) const {
  for (uint32_t i = 0; i < Count(); ++i) {
    C3dObject* top = At(i);
    while (C3dObject* parent = top->Parent()) top = parent;
    if (top->Flags() & C3dObject::kSelected) {
      out = top;
      return kResultOK;
    }
  }
  out = nullptr;
  return kResultNotFound;
}

// Start with the cursor at 0 and hand it back unchanged to step through the selection; it stays
// where it was when nothing more is found.
int32_t CObjectTable::NextSelected(C3dObject*& out, uint32_t& cursor) const {
  for (uint32_t i = cursor; i < Count(); ++i)
    if (At(i)->Flags() & C3dObject::kSelected) {
      out = At(i);
      cursor = i + 1;
      return kResultOK;
    }
  out = nullptr;
  return kResultNotFound;
}

int32_t CObjectTable::AppendTree(C3dObject* object, bool withMembers) {
  if (withMembers && object->IsGroup())
    for (uint32_t i = 0; i < object->ChildCount(); ++i) {
      // When a nested append fails, the members appended before it stay in the table.
      const int32_t result = AppendTree(object->Child(i), true);
      if (result != kResultOK) return result;
    }
  return Append(object, 1) ? kResultOK : kResultOutOfMemory;
}

void CObjectTable::UpdateInverseMatrices() {
  // Called for its side effect of filling the object's cache; the returned matrix is not needed.
  for (uint32_t i = 0; i < Count(); ++i) At(i)->Transform().InverseWorldMatrix();
}

void CObjectTable::GetBounds(C3dBox& out) const {
  const double inf = std::numeric_limits<double>::infinity();
  // Minimum above maximum, so the first union simply takes over the first box.
  out = C3dBox(C3dVector(inf), C3dVector(-inf));
  for (uint32_t i = 0; i < Count(); ++i) {
    C3dObject* object = At(i);
    C3dBox box;
    C3dBox::Transform(box, object->GetLocalBounds(), object->Transform().WorldMatrix());
    out.Union(box);
  }
}

uint32_t CObjectTable::Set(uint32_t start, C3dObject* const* value, uint32_t n) {
  if (!value || start >= Count() || n == 0) return start;
  // Comparing with the remaining room avoids overflow in start + n. With 10 items, start 8 and n
  // 5, items 8 and 9 are written and 10 is returned.
  const uint32_t end = n > Count() - start ? Count() : start + n;
  items_.Set(start, value, end - start);
  return end;
}

bool CObjectTable::StoreHeader(uint8_t* out, size_t length) const {
  if (!out || length < kHeaderSize) return false;
  CByteWriter w(out, kHeaderSize, Endian::Big);
  w.U32(kStoredItemSize);
  w.U32(Capacity());
  w.U32(GrowthStep());
  w.U32(Count());
  for (size_t i = 16; i < kHeaderSize; ++i) out[i] = 0;
  return !w.Failed();
}

// The capacity is multiplied in 64 bits, since 0x40000000 x 4 would wrap to 0 in 32 bits and seem
// to fit a block of any length.
int32_t CObjectTable::LoadHeader(const uint8_t* bytes, size_t length) {
  if (!bytes || length < kHeaderSize) return kResultOutOfRange;
  CByteReader r(bytes, kHeaderSize, Endian::Big);
  const uint32_t itemSize = r.U32();
  const uint32_t capacity = r.U32();
  const uint32_t growth = r.U32();
  const uint32_t count = r.U32();
  // Checked before anything changes; a capacity is only taken when its items were stored.
  if (r.Failed() || itemSize != kStoredItemSize || capacity < count ||
      uint64_t(capacity) * kStoredItemSize > length - kHeaderSize)
    return kResultOutOfRange;
  C3dObject* const none = nullptr;
  items_.Release();
  items_.SetGrowthStep(growth);
  if (!items_.Reserve(capacity) || !items_.Append(&none, count)) return kResultOutOfMemory;
  return kResultOK;
}
