/*
 * Keeps enclosing objects in one pool block that the list owns, moved as raw bytes when its
 * capacity changes. A failed allocation leaves the old block in place, and Reset, Assign and
 * Append return false when there is no storage. Append adds at the end, while Last and Previous
 * walk from the end to the start, so a walk takes its index from Last first.
 */
#include "render/CEnclosureList.h"

#include <cstring>
#include <utility>

#include "quorl/CMemPool.h"

CEnclosureList::CEnclosureList() { Reallocate(kGrowth); }

CEnclosureList::~CEnclosureList() { CMemPool::Objects()->Dispose(items_); }

bool CEnclosureList::Reallocate(uint32_t capacity) {
  auto* fresh =
      static_cast<CEnclosure*>(CMemPool::Objects()->Allocate(sizeof(CEnclosure) * size_t(capacity)));
  if (!fresh) return false;
  if (items_) {
    // Copies only what fits both sizes; count_ is not lowered here, so a caller that shrinks the
    // block has to set it first.
    std::memcpy(fresh, items_, sizeof(CEnclosure) * size_t(count_ < capacity ? count_ : capacity));
    CMemPool::Objects()->Dispose(items_);
  }
  items_ = fresh;
  capacity_ = capacity;
  return true;
}

bool CEnclosureList::Reset() {
  if (!items_) return false;
  count_ = 0;
  return capacity_ == kGrowth || Reallocate(kGrowth);
}

bool CEnclosureList::Assign(const CEnclosureList& other) {
  if (this == &other) return true;
  if (!items_ || !other.items_) return false;
  if (capacity_ != other.capacity_) {
    const uint32_t keep = count_;
    count_ = 0;  // nothing of the old entries needs to survive
    if (!Reallocate(other.capacity_)) {
      count_ = keep;
      return false;
    }
  }
  // The capacities are equal by now, so the other's entries fit.
  std::memcpy(items_, other.items_, sizeof(CEnclosure) * size_t(other.count_));
  count_ = other.count_;
  return true;
}

bool CEnclosureList::Append(C3dObject* object, C3dObject* part) {
  if (!items_) return false;
  // A full list of 10 grows to 20; the first test keeps the 32-bit capacity from wrapping.
  if (count_ == capacity_ && (capacity_ > UINT32_MAX - kGrowth || !Reallocate(capacity_ + kGrowth)))
    return false;
  items_[count_++] = CEnclosure{object, part, 0.0};
  return true;
}

bool CEnclosureList::Remove(C3dObject* object, C3dObject* part) {
  for (uint32_t i = count_; i-- > 0;) {
    if (items_[i].object != object || items_[i].part != part) continue;
    // Closes the gap and keeps the order of the later entries; for the last entry it moves zero
    // bytes.
    std::memmove(items_ + i, items_ + i + 1, sizeof(CEnclosure) * size_t(count_ - i - 1));
    --count_;
    break;
  }
  return count_ != 0;
}

CEnclosure* CEnclosureList::Last(uint32_t& index) {
  if (count_ == 0) return nullptr;
  index = count_ - 1;
  return items_ + index;
}

CEnclosure* CEnclosureList::Previous(uint32_t& index) {
  if (index == 0 || index >= count_) return nullptr;
  return items_ + --index;
}

void CEnclosureList::SortByKey() {
  // Few entries (the objects around one point): exchanges of neighbours keep equal keys in order.
  for (uint32_t n = count_; n > 1; --n) {
    bool swapped = false;
    for (uint32_t i = 1; i < n; ++i) {
      if (items_[i].key < items_[i - 1].key) {
        std::swap(items_[i], items_[i - 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}
