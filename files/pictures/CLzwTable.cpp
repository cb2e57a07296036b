#include "files/pictures/CLzwTable.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Code k >= 258 spells at most k - 256 bytes (one more than its prefix), so the store never needs
// more than the 258 single-byte slots and the sum of those lengths.
constexpr size_t StoreBytes() {
  size_t total = CLzwTable::kFirstFreeCode;
  for (size_t k = CLzwTable::kFirstFreeCode; k < CLzwTable::kMaxCodes; ++k) total += k - 256;
  return total;
}
constexpr size_t kStoreBytes = StoreBytes();
constexpr size_t kInitialStoreBytes = 64 * 1024;

}  // namespace

CLzwTable::CLzwTable() {
  try {
    store_.resize(kInitialStoreBytes);
  } catch (const std::bad_alloc&) {
    return;
  }
  length_.reset(new (std::nothrow) uint16_t[kMaxCodes]());
  start_.reset(new (std::nothrow) uint32_t[kMaxCodes]());
  if (!length_ || !start_) return;
  for (int32_t c = 0; c < 256; ++c) {
    store_[c] = uint8_t(c);
    length_[c] = 1;
    start_[c] = uint32_t(c);
  }
  ready_ = true;
  Reset();
}

void CLzwTable::Reset() {
  nextCode_ = kFirstFreeCode;
  used_ = kFirstFreeCode;
}

size_t CLzwTable::CopyString(int32_t code, uint8_t* destination, size_t capacity) const {
  size_t length = length_[code];
  std::memcpy(destination, store_.data() + start_[code], std::min(length, capacity));
  return length;
}

void CLzwTable::AddString(int32_t previous, int32_t code) {
  if (nextCode_ >= kMaxCodes) return;
  size_t length = size_t(length_[previous]) + 1;
  if (length > kStoreBytes - used_) return;
  if (used_ + length > store_.size()) {
    try {
      store_.resize(std::min(kStoreBytes, std::max(store_.size() * 2, used_ + length)));
    } catch (const std::bad_alloc&) {
      ready_ = false;
      return;
    }
  }
  uint8_t* at = store_.data() + used_;
  std::memcpy(at, store_.data() + start_[previous], length - 1);
  // For the code being defined now the first byte is the previous string's own first byte.
  at[length - 1] = store_[start_[code < nextCode_ ? code : previous]];
  start_[nextCode_] = used_;
  length_[nextCode_] = uint16_t(length);
  used_ += uint32_t(length);
  ++nextCode_;
}
