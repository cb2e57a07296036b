#pragma once
// A colour gradient of a fixed number of entries (513 by default): ranges of entries are set by
// interpolating between two colour words channel by channel (alpha included), and the entries are
// laid over a picture along its longer side.
#include <cstdint>
#include <vector>

#include "quorl/CImage.h"

class CSpGradient {
 public:
  explicit CSpGradient(int32_t entries = 513);

  int32_t Count() const { return int32_t(entries_.size()); }
  uint32_t Entry(int32_t i) const { return i >= 0 && i < Count() ? entries_[size_t(i)] : 0; }
  // Entries first..last (clipped to the gradient) go from `from` to `to`: 0, or 16 when the
  // range lies outside or is turned over.
  int32_t SetRange(int32_t first, int32_t last, uint32_t from, uint32_t to);
  // Every entry takes the red, green and blue of `color` and keeps its alpha.
  void ApplyColor(uint32_t color);
  // Fills the picture's active area: entry 0 at the left (or top, when the area is taller than
  // wide), the last entry at the other end, each pixel taking the nearest entry.
  int32_t ComputeImage(CImage& image) const;

 private:
  std::vector<uint32_t> entries_;
};
