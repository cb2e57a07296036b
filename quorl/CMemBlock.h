#pragma once
// A growable block of bytes from a memory pool, or a non-owning view of foreign bytes.
#include <cstddef>
#include <cstdint>

#include "quorl/CMemPool.h"

class CMemBlock {
 public:
  // An owned block of `bytes` zero bytes; `word` and `flag` are kept for callers that pass them.
  explicit CMemBlock(size_t bytes = 0, CMemPool* pool = nullptr, uint32_t word = 0, uint32_t flag = 0);
  // A non-owning block over foreign bytes: never freed, never resized.
  static CMemBlock Foreign(void* bytes, size_t length);

  CMemBlock(const CMemBlock& other);  // copies the bytes (a foreign block copies into an owned one)
  CMemBlock& operator=(const CMemBlock& other);
  CMemBlock(CMemBlock&& other) noexcept;
  CMemBlock& operator=(CMemBlock&& other) noexcept;
  ~CMemBlock();

  // New length in bytes; keep = true keeps the contents (grown bytes are zero). False, with the
  // block unchanged, when memory runs out or the block is foreign.
  bool Resize(size_t bytes, bool keep = true);

  bool IsValid() const { return valid_; }
  bool IsForeign() const { return foreign_; }
  uint8_t* Bytes() { return bytes_; }
  const uint8_t* Bytes() const { return bytes_; }
  size_t Length() const { return length_; }

 private:
  void Free();

  CMemPool* pool_ = nullptr;
  uint8_t* bytes_ = nullptr;
  size_t length_ = 0;
  bool valid_ = false;
  bool foreign_ = false;
};
