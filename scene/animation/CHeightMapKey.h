#pragma once
// The key of a height field's height-map track: the key head and a shared spooled block of
// side x side 16-bit samples (the side in the block's user word 3). Keys share blocks by count:
// a copy-constructed key has no value until it is given one, and assignment shares the other
// key's block instead of copying its samples.
#include <utility>

#include "scene/animation/CAnimKey.h"
#include "scene/animation/CSharedSpool.h"

class CSpoolMem;

struct CHeightMapKey : CAnimKey {
  using Value = CSharedSpool;
  CSharedSpool value;

  CHeightMapKey() = default;
  // The other key's time; smooth; no value.
  CHeightMapKey(const CHeightMapKey& other) : CAnimKey() { time = other.time; }
  // Moving a key (inside a key array) keeps everything, the block included.
  CHeightMapKey(CHeightMapKey&& other) noexcept : CAnimKey(other), value(std::move(other.value)) {}
  CHeightMapKey& operator=(CHeightMapKey&& other) noexcept {
    static_cast<CAnimKey&>(*this) = other;
    value = std::move(other.value);
    return *this;
  }
  // Shares the other key's block (one more reference) unless it holds that block already, and
  // takes its time; the flags stay.
  CHeightMapKey& operator=(const CHeightMapKey& other) {
    if (other.value.Block() != value.Block()) value.ShareFrom(other.value);
    time = other.time;
    return *this;
  }
  ~CHeightMapKey() = default;  // the handle releases its block

  void SetValue(CSpoolMem* block) { value.Share(block); }
};
