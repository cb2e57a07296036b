#pragma once
// A growable array in one memory block. It grows by its growth step, or by as much as one call
// needs when that is more; a growth step of 0 keeps it at its capacity. Every operation that
// cannot grow answers false and leaves the array as it was.
//
// Plain items (trivially copyable) are moved as bytes and new ones without a fill item keep
// whatever bytes the block holds. Items with copy logic of their own are moved and copied through
// their constructors and assignments, and new ones without a fill item are default-constructed.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "math/CItemBlock.h"
#include "quorl/CDynParms.h"
#include "quorl/CMemPool.h"
#include "quorl/QuorlCheck.h"

template <class T>
class CDynArray {
 public:
  // Answers 0 when item matches key.
  using Comparator = int (*)(const void* item, const void* key);

  explicit CDynArray(const CDynParms& parms, CMemPool* pool = nullptr, uint32_t flag = 0)
      : pool_(pool ? pool : CMemPool::Objects()),
        block_(parms.count, pool_, flag),
        growthStep_(parms.growthStep),
        capacity_(block_.IsValid() ? parms.count : 0) {}

  CDynArray(const CDynArray& other)
      : pool_(other.pool_), block_(CopyBlock(other)), growthStep_(other.growthStep_) {
    if (block_.IsValid()) {  // a copy that found no memory is an empty, invalid array
      capacity_ = other.capacity_;
      count_ = other.count_;
    }
  }
  CDynArray& operator=(const CDynArray&) = delete;

  ~CDynArray() {
    if constexpr (!kPlain) std::destroy_n(Items(), count_);
  }

  bool IsValid() const { return block_.IsValid(); }
  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t GrowthStep() const { return growthStep_; }
  void SetGrowthStep(uint32_t step) { growthStep_ = step; }
  T* Items() { return block_.Items(); }
  const T* Items() const { return block_.Items(); }
  T& operator[](uint32_t i) {
    TN_CHECK(i < count_);
    return Items()[i];
  }
  const T& operator[](uint32_t i) const {
    TN_CHECK(i < count_);
    return Items()[i];
  }
  const CItemBlock<T>& Block() const { return block_; }

  // n new items at the end, each a copy of *fill when given.
  bool Append(const T* fill, uint32_t n) {
    if (n == 0) return true;
    return fill ? AppendCopies(T(*fill), n) : AppendBlank(n);
  }

  // n new items at pos, the items from pos on moving up; a position at or past the end appends.
  bool Insert(uint32_t pos, const T* fill, uint32_t n) {
    if (pos >= count_) return Append(fill, n);
    if (n == 0) return true;
    if (fill) {
      const T value(*fill);  // fill may lie in this array, which growing moves
      return InsertAt(pos, &value, n);
    }
    return InsertAt(pos, nullptr, n);
  }

  // Removes up to n items from pos; false when pos is at or past the end.
  bool Remove(uint32_t pos, uint32_t n) {
    if (pos >= count_) return false;
    n = std::min(n, count_ - pos);
    T* items = Items();
    if constexpr (kPlain) {
      std::memmove(items + pos, items + pos + n, size_t(count_ - pos - n) * sizeof(T));
    } else {
      std::move(items + pos + n, items + count_, items + pos);
      std::destroy_n(items + count_ - n, n);
    }
    count_ -= n;
    return true;
  }

  // Copies *source into the items pos .. pos + n - 1 that exist.
  void Set(uint32_t pos, const T* source, uint32_t n) {
    if (pos >= count_ || !source) return;
    const T value(*source);
    const uint32_t end = n > count_ - pos ? count_ : pos + n;
    std::fill(Items() + pos, Items() + end, value);
  }

  // Room for n more items whatever the growth step (0 included); false when the block cannot grow.
  bool Reserve(uint32_t n) {
    if (n > UINT32_MAX - count_) return false;
    return count_ + n <= capacity_ || Reallocate(count_ + n);
  }

  // Empties the array and gives its storage back.
  void Release() {
    if constexpr (!kPlain) std::destroy_n(Items(), count_);
    count_ = 0;
    Reallocate(0);
  }

  // Gives back the room beyond the items in use.
  void Compact() {
    if (capacity_ > count_) Reallocate(count_);
  }

  bool First(uint32_t& index) const {
    if (count_ == 0) return false;
    index = 0;
    return true;
  }

  // The first match at or after index; index is unchanged when none matches.
  bool FindNext(const void* key, uint32_t& index, Comparator compare) const {
    for (uint32_t i = index; i < count_; ++i)
      if (compare(Items() + i, key) == 0) {
        index = i;
        return true;
      }
    return false;
  }

  bool Find(const void* key, uint32_t& index, Comparator compare) const {
    uint32_t i = 0;
    if (!FindNext(key, i, compare)) return false;
    index = i;
    return true;
  }

 private:
  static constexpr bool kPlain = std::is_trivially_copyable_v<T>;

  static CItemBlock<T> CopyBlock(const CDynArray& other) {
    if constexpr (kPlain) {
      return other.block_;  // the block copies its bytes
    } else {
      CItemBlock<T> copy(other.capacity_, other.pool_);
      if (copy.IsValid()) std::uninitialized_copy_n(other.Items(), other.count_, copy.Items());
      return copy;
    }
  }

  // Makes room for n more items.
  bool Grow(uint32_t n) {
    if (n > UINT32_MAX - count_) return false;
    const uint32_t needed = count_ + n;
    if (capacity_ >= needed) return true;
    if (growthStep_ == 0) return false;
    const uint32_t grow = std::max(growthStep_, needed - capacity_);
    if (grow > UINT32_MAX - capacity_) return false;
    return Reallocate(capacity_ + grow);
  }

  // Moves the items into storage of exactly newCapacity (not below the count).
  bool Reallocate(uint32_t newCapacity) {
    if constexpr (kPlain) {
      if (!block_.Resize(size_t(newCapacity) * sizeof(T), true)) return false;
    } else {
      CItemBlock<T> fresh(newCapacity, pool_);
      if (!fresh.IsValid()) return false;
      std::uninitialized_move_n(Items(), count_, fresh.Items());
      std::destroy_n(Items(), count_);
      block_ = std::move(fresh);
    }
    capacity_ = newCapacity;
    return true;
  }

  bool AppendCopies(const T& value, uint32_t n) {
    if (!Grow(n)) return false;
    if constexpr (kPlain)
      std::fill_n(Items() + count_, n, value);
    else
      std::uninitialized_fill_n(Items() + count_, n, value);
    count_ += n;
    return true;
  }

  bool AppendBlank(uint32_t n) {
    if (!Grow(n)) return false;
    if constexpr (!kPlain) std::uninitialized_value_construct_n(Items() + count_, n);
    count_ += n;
    return true;
  }

  bool InsertAt(uint32_t pos, const T* fill, uint32_t n) {
    if (!Grow(n)) return false;
    T* items = Items();
    const uint32_t oldCount = count_;
    if constexpr (kPlain) {
      std::memmove(items + pos + n, items + pos, size_t(oldCount - pos) * sizeof(T));
      if (fill) std::fill_n(items + pos, n, *fill);
    } else {
      // Slots past the old end are raw memory: construct there, assign inside.
      for (uint32_t i = oldCount + n; i-- > pos + n;) {
        if (i >= oldCount)
          ::new (static_cast<void*>(items + i)) T(std::move(items[i - n]));
        else
          items[i] = std::move(items[i - n]);
      }
      for (uint32_t i = pos; i < pos + n; ++i) {
        if (i >= oldCount)
          ::new (static_cast<void*>(items + i)) T(fill ? *fill : T());
        else if (fill)
          items[i] = *fill;
      }
    }
    count_ += n;
    return true;
  }

  CMemPool* pool_;
  CItemBlock<T> block_;
  uint32_t growthStep_;
  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
};
