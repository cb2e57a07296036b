/*
 * Manages a block that either owns pool memory or points at foreign bytes, with foreign_ deciding
 * which: Free disposes only of owned bytes. A copy is owned and comes from the source's pool; a
 * move takes over the pointer and leaves the source empty and not valid.
 */
#include "quorl/CMemBlock.h"

#include <cstring>
#include <utility>

CMemBlock::CMemBlock(size_t bytes, CMemPool* pool, uint32_t, uint32_t)
    : pool_(pool ? pool : CMemPool::Data()) {
  bytes_ = static_cast<uint8_t*>(pool_->Allocate(bytes));
  valid_ = bytes_ != nullptr;
  length_ = valid_ ? bytes : 0;
}

CMemBlock CMemBlock::Foreign(void* bytes, size_t length) {
  CMemBlock b(0);
  // Even a block of 0 bytes holds an allocation, so it goes back to the pool before foreign_ is
  // set; after that, Free would skip it.
  b.Free();
  b.bytes_ = static_cast<uint8_t*>(bytes);
  b.length_ = length;
  b.valid_ = bytes != nullptr || length == 0;
  b.foreign_ = true;
  return b;
}

CMemBlock::CMemBlock(const CMemBlock& other) : pool_(other.pool_ ? other.pool_ : CMemPool::Data()) {
  bytes_ = static_cast<uint8_t*>(pool_->Allocate(other.length_));
  valid_ = bytes_ != nullptr && other.valid_;
  if (bytes_ && other.length_) std::memcpy(bytes_, other.bytes_, other.length_);
  length_ = bytes_ ? other.length_ : 0;
}

CMemBlock& CMemBlock::operator=(const CMemBlock& other) {
  if (this != &other) {
    // If this copy runs out of memory, the block still gives up its old bytes and ends empty and
    // not valid.
    CMemBlock copy(other);
    *this = std::move(copy);
  }
  return *this;
}

CMemBlock::CMemBlock(CMemBlock&& other) noexcept
    : pool_(other.pool_),
      bytes_(other.bytes_),
      length_(other.length_),
      valid_(other.valid_),
      foreign_(other.foreign_) {
  other.bytes_ = nullptr;
  other.length_ = 0;
  other.valid_ = false;
  other.foreign_ = false;
}

CMemBlock& CMemBlock::operator=(CMemBlock&& other) noexcept {
  if (this != &other) {
    Free();
    pool_ = other.pool_;
    bytes_ = other.bytes_;
    length_ = other.length_;
    valid_ = other.valid_;
    foreign_ = other.foreign_;
    other.bytes_ = nullptr;
    other.length_ = 0;
    other.valid_ = false;
    other.foreign_ = false;
  }
  return *this;
}

CMemBlock::~CMemBlock() { Free(); }

void CMemBlock::Free() {
  if (bytes_ && !foreign_ && pool_) pool_->Dispose(bytes_);
  bytes_ = nullptr;
  length_ = 0;
  valid_ = false;
}

bool CMemBlock::Resize(size_t bytes, bool keep) {
  if (foreign_) return false;
  if (!pool_) pool_ = CMemPool::Data();
  if (keep) {
    void* q = pool_->Reallocate(bytes_, length_, bytes);
    if (!q) return false;
    bytes_ = static_cast<uint8_t*>(q);
  } else {
    // The new memory is taken before the old is disposed of, so a failure here costs nothing.
    void* q = pool_->Allocate(bytes);
    if (!q) return false;
    if (bytes_) pool_->Dispose(bytes_);
    bytes_ = static_cast<uint8_t*>(q);
  }
  length_ = bytes;
  valid_ = true;
  return true;
}
