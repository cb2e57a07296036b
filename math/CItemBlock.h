#pragma once
// A memory block sized in items of T: the storage under a dynamic array.
#include <cstddef>
#include <cstdint>

#include "quorl/CMemBlock.h"
#include "quorl/CMemPool.h"

template <class T>
class CItemBlock : public CMemBlock {
 public:
  CItemBlock(uint32_t items, CMemPool* pool, uint32_t flag = 0)
      : CMemBlock(size_t(items) * sizeof(T), pool, 0, flag) {}

  T* Items() { return reinterpret_cast<T*>(Bytes()); }
  const T* Items() const { return reinterpret_cast<const T*>(Bytes()); }
  uint32_t ItemCapacity() const { return uint32_t(Length() / sizeof(T)); }
};
