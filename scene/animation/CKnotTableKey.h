#pragma once
// A key of a path's shape track: the key head and a shared reference to a whole knot table (with
// the companion word that travels with it). Keys share tables by use count: a copy-constructed
// key has no table until it is given one, and assignment shares the other key's table.
#include <utility>

#include "scene/animation/CAnimKey.h"
#include "scene/animation/CSharedSpool.h"

struct CKnotTableKey : CAnimKey {
  using Value = CSharedSpool;
  CSharedSpool value;

  CKnotTableKey() = default;
  // The other key's time; smooth; no table.
  CKnotTableKey(const CKnotTableKey& other) : CAnimKey() { time = other.time; }
  // Moving a key (inside a key array) keeps everything, the table included.
  CKnotTableKey(CKnotTableKey&& other) noexcept : CAnimKey(other), value(std::move(other.value)) {}
  CKnotTableKey& operator=(CKnotTableKey&& other) noexcept {
    static_cast<CAnimKey&>(*this) = other;
    value = std::move(other.value);
    return *this;
  }
  // Shares the other key's table unless it holds that table already, and takes its time.
  CKnotTableKey& operator=(const CKnotTableKey& other) {
    if (other.value.Block() != value.Block()) value.ShareFrom(other.value);
    time = other.time;
    return *this;
  }
  ~CKnotTableKey() = default;  // the handle gives up its table
};
