#pragma once
// The keys selected for dragging together: path-key handles in the order they were selected, and
// a map from each listed handle to its current place in that order. A handle is listed at most
// once; taking one out moves the places of the later ones down with the list.
#include <cstdint>
#include <map>
#include <vector>

class CPathKeyHandle;

class CPathKeySelection {
 public:
  // Appends a handle that is not listed yet: 0, 9 when the list cannot grow (nothing changes).
  int32_t Add(CPathKeyHandle* handle);
  // Takes the handle out; false when it was not listed.
  bool Remove(const CPathKeyHandle* handle);
  bool Find(const CPathKeyHandle* handle, uint32_t& index) const;

  uint32_t Count() const { return uint32_t(list_.size()); }
  CPathKeyHandle* At(uint32_t i) const { return i < list_.size() ? list_[i] : nullptr; }

 private:
  std::vector<CPathKeyHandle*> list_;
  std::map<const CPathKeyHandle*, uint32_t> index_;
};
