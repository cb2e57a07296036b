#pragma once
// A typed table of items in a framework spool table. It grows by its growth step, or by as much
// as one call needs when that is more; a growth step of 0 keeps it at its capacity. Operations
// that cannot grow answer false and leave the table as it was. Items are moved as bytes; a fill
// item is copied through T's copy constructor (so types that reset fields on copy keep doing so).
//
// Stored form (the table's storage procedure): a 32-byte header whose first 16 bytes are the item
// size, capacity, growth step and count as big-endian words, then capacity x item size bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "quorl/ByteOrder.h"
#include "quorl/CHolder.h"
#include "quorl/CSpoolTable.h"
#include "quorl/QuorlTypes.h"
#include "quorl/SpoolRecords.h"

template <class T>
class CTypedTable : public CSpoolTable {
 public:
  // Answers 0 when item matches key; for Sort, negative, zero or positive like qsort.
  using Comparator = int (*)(const void* item, const void* key);

  static constexpr int32_t kHeaderSize = 32;

  // The spool system, item size sizeof(T) and initial capacity, then the initial count and the
  // growth step.
  struct Creation : CStCreation {
    uint32_t initialCount = 0;
    uint32_t growthStep = 0;
    Creation(CSpoolSys* system, uint32_t initial, uint32_t step)
        : CStCreation(system, sizeof(T), initial), initialCount(initial), growthStep(step) {}
  };

  // Attachment parameters; a null storage procedure becomes the table's own.
  struct Parms : CSuParms {
    Parms(uint8_t flag, const CResRef& ref, const CSmRef& sm, StorageProc storage, CFEntryProc entry,
          int32_t limit)
        : CSuParms(flag, ref, sm, storage ? storage : &CTypedTable<T>::StorageP, entry, limit) {}
  };

  explicit CTypedTable(const Creation& creation) : CSpoolTable(creation) {
    SetStorage(&CTypedTable<T>::StorageP);
    SetGrowthStep(creation.growthStep);
    SetCount(0);
  }
  CTypedTable(const Creation& creation, const Parms& parms) : CSpoolTable(creation, parms) {
    // A table loaded from its entry keeps the growth step and count it was stored with.
    if (!(parms.flag & 1)) {
      SetGrowthStep(creation.growthStep);
      SetCount(0);
    }
  }

  bool Subscribe(const CSuParms& parms) override {
    CSuParms own = parms;
    if (!own.storage) own.storage = &CTypedTable<T>::StorageP;
    return CSpoolTable::Subscribe(own);
  }

  bool Resize(uint32_t capacity, bool keep, bool flag) {
    return CSpoolTable::Resize(sizeof(T), capacity, keep, flag);
  }

  // Items while the table is held, else null.
  T* Items() { return reinterpret_cast<T*>(Data()); }
  T* ItemAt(uint32_t i) { return i < Count() && Data() ? Items() + i : nullptr; }

  // n new items at pos, the items from pos on moving up; a position at or past the count appends.
  // Each new item is a copy of *fill when given, else keeps the bytes the block holds.
  bool Insert(uint32_t pos, const T* fill, uint32_t n) {
    if (n == 0) return true;
    if (fill) {
      const T value(*fill);  // fill may lie in this table, which growing moves
      return InsertAt(pos, &value, n);
    }
    return InsertAt(pos, nullptr, n);
  }

  // Removes up to n items from pos; false when pos is at or past the count.
  bool Remove(uint32_t pos, uint32_t n) {
    if (pos >= Count()) return false;
    CHolder hold(this, true);
    uint8_t* base = Data();
    if (!base) return false;
    n = std::min(n, Count() - pos);
    std::memmove(base + size_t(pos) * sizeof(T), base + size_t(pos + n) * sizeof(T),
                 size_t(Count() - pos - n) * sizeof(T));
    SetCount(Count() - n);
    return true;
  }

  bool RemoveAll() {
    SetCount(0);
    return true;
  }

  // Copies *source into the items pos .. pos + n - 1 that exist.
  void Set(uint32_t pos, const T* source, uint32_t n) {
    if (pos >= Count() || !source) return;
    const T value(*source);
    CHolder hold(this, true);
    uint8_t* base = Data();
    if (!base) return;
    const uint32_t end = n > Count() - pos ? Count() : pos + n;
    for (uint32_t i = pos; i < end; ++i) ::new (static_cast<void*>(base + size_t(i) * sizeof(T))) T(value);
  }

  bool Sort(Comparator compare) {
    if (Count() < 2) return true;
    CHolder hold(this, true);
    if (!hold.IsHeld()) return false;
    std::qsort(Data(), Count(), sizeof(T), compare);
    return true;
  }

  // The first item from index 0 that matches key.
  bool Find(const void* key, uint32_t& index, Comparator compare) {
    if (Count() == 0) return false;
    CHolder hold(this);
    if (!hold.IsHeld()) return false;
    for (uint32_t i = 0; i < Count(); ++i) {
      if (compare(Data() + size_t(i) * sizeof(T), key) == 0) {
        index = i;
        return true;
      }
    }
    return false;
  }

  // The table's storage procedure: messages 8 (parse header), 9 (build header), 10 (header size);
  // the rest go to the framework's default.
  static bool StorageP(CSpoolMem* block, int32_t message, void* parameter) {
    auto* msg = static_cast<CStorageMsg*>(parameter);
    // The storage procedure also runs while a table is being built (loading in the constructor),
    // so it works on the spool table base only.
    auto* table = static_cast<CSpoolTable*>(static_cast<CSubscriber*>(block));
    switch (message) {
      case kStorageParseHeader: {
        if (!msg || !msg->header || msg->headerSize < 16) {
          table->SetError(kResultOutOfRange);
          return false;
        }
        uint32_t itemSize = 0, capacity = 0, growth = 0, count = 0;
        const size_t h = size_t(msg->headerSize);
        byteorder::Get(msg->header, h, 0, Endian::Big, itemSize);
        byteorder::Get(msg->header, h, 4, Endian::Big, capacity);
        byteorder::Get(msg->header, h, 8, Endian::Big, growth);
        byteorder::Get(msg->header, h, 12, Endian::Big, count);
        // Checked before anything changes, so that a refused header leaves the table whole; a
        // capacity larger than the stored bytes is refused before it is allocated.
        if (itemSize != sizeof(T) || capacity < count || uint64_t(capacity) * itemSize > msg->dataLength) {
          table->SetError(kResultOutOfRange);
          return false;
        }
        if (!table->CSpoolTable::Resize(sizeof(T), capacity, false, true)) return false;
        table->SetLayout(itemSize, capacity, growth, count);
        return true;
      }
      case kStorageBuildHeader: {
        if (!msg || !msg->header || msg->headerSize < 16) {
          table->SetError(kResultOutOfRange);
          return false;
        }
        CByteWriter w(msg->header, size_t(msg->headerSize), Endian::Big);
        w.U32(table->ItemSize());
        w.U32(table->Capacity());
        w.U32(table->GrowthStep());
        w.U32(table->Count());
        return true;
      }
      case kStorageHeaderSize:
        if (msg) msg->headerSize = kHeaderSize;
        return msg != nullptr;
      default:
        return CSpoolMem::StorageP(block, message, parameter);
    }
  }

 private:
  // Makes room for n more items.
  bool Grow(uint32_t n) {
    if (n > UINT32_MAX - Count()) return false;
    const uint32_t needed = Count() + n;
    if (Capacity() >= needed) return true;
    if (GrowthStep() == 0) return false;
    const uint32_t grow = std::max(GrowthStep(), needed - Capacity());
    if (grow > UINT32_MAX - Capacity()) return false;
    return CSpoolTable::Resize(sizeof(T), Capacity() + grow, true, false);
  }

  bool InsertAt(uint32_t pos, const T* fill, uint32_t n) {
    if (!Grow(n)) return false;
    CHolder hold(this, true);
    uint8_t* base = Data();
    if (!base) return false;
    const uint32_t oldCount = Count();
    if (pos > oldCount) pos = oldCount;
    std::memmove(base + size_t(pos + n) * sizeof(T), base + size_t(pos) * sizeof(T),
                 size_t(oldCount - pos) * sizeof(T));
    if (fill) {
      for (uint32_t i = pos; i < pos + n; ++i)
        ::new (static_cast<void*>(base + size_t(i) * sizeof(T))) T(*fill);
    }
    SetCount(oldCount + n);
    return true;
  }
};
