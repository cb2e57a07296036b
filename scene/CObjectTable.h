#pragma once
// A table of scene-object pointers in document order: the document's object, camera and light
// tables and the destinations of the element table's family collections.
#include <cstddef>
#include <cstdint>

#include "math/C3dBox.h"
#include "math/CDynArray.h"

class C3dObject;

class CObjectTable {
 public:
  static constexpr uint32_t kGrowth = 32;
  // Stored header: item size, capacity, growth step and count as big-endian words, zero-padded.
  static constexpr size_t kHeaderSize = 32;
  // An item as stored: a 4-byte object reference (in memory the items are real pointers).
  static constexpr uint32_t kStoredItemSize = 4;

  CObjectTable() : items_(CDynParms(0, kGrowth)) {}
  CObjectTable(const CObjectTable&) = delete;
  CObjectTable& operator=(const CObjectTable&) = delete;

  // Whether the table's storage exists; a walk that must see every entry checks it first.
  bool IsValid() const { return items_.IsValid(); }
  uint32_t Count() const { return items_.Count(); }
  C3dObject* At(uint32_t i) const { return i < items_.Count() ? items_[i] : nullptr; }
  // n copies of the pointer at the end; false, unchanged, when the table cannot grow.
  bool Append(C3dObject* object, uint32_t n) { return items_.Append(&object, n); }
  void RemoveAt(uint32_t index, uint32_t n) { items_.Remove(index, n); }
  void Clear() { items_.Remove(0, items_.Count()); }
  uint32_t Capacity() const { return items_.Capacity(); }
  uint32_t GrowthStep() const { return items_.GrowthStep(); }
  // Writes *value into the items start .. start + n - 1 that exist (the table never grows here);
  // the index after the last item written, or start when nothing was written.
  uint32_t Set(uint32_t start, C3dObject* const* value, uint32_t n);
  int32_t IndexOf(const C3dObject* object) const {
    for (uint32_t i = 0; i < items_.Count(); ++i)
      if (items_[i] == object) return int32_t(i);
    return -1;
  }

  // The first listed object whose topmost ancestor is selected gives that ancestor; 6 when none.
  int32_t FindSelectedTop(C3dObject*& out) const;
  // The first selected object at an index not below the cursor; the cursor moves past it. 6 when
  // none.
  int32_t NextSelected(C3dObject*& out, uint32_t& cursor) const;
  // Appends the object, after its members (depth first) when it is a group and they are asked
  // for. 9 when the table cannot grow.
  int32_t AppendTree(C3dObject* object, bool withMembers);
  // Brings every listed object's inverse world matrix up to date.
  void UpdateInverseMatrices();
  // The union of the listed objects' local boxes through their world matrices; the inverted
  // infinite box for an empty table.
  void GetBounds(C3dBox& out) const;

  // The stored header into kHeaderSize bytes; false when out is shorter.
  bool StoreHeader(uint8_t* out, size_t length) const;
  // Takes a stored block (the header, then capacity x kStoredItemSize bytes of references) as the
  // table's layout: room for the capacity and count null items for the caller to resolve. 16, the
  // table unchanged, for a short block, another item size or a capacity below the count or beyond
  // the block; 9, the table left empty, when the room cannot be had.
  int32_t LoadHeader(const uint8_t* bytes, size_t length);

 private:
  CDynArray<C3dObject*> items_;
};
