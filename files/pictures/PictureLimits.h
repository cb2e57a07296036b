#pragma once
// Limits and checked arithmetic shared by the picture readers. Every offset, length and count a
// picture file gives is checked here, in 64 bits, against the bytes present before anything is
// allocated or read, so a damaged field becomes a clear code instead of a huge allocation.
#include <cstdint>

#include "quorl/QuorlTypes.h"

namespace pictures {

// No picture of more pixels than this is made from a file, whatever its format allows: a larger
// one is refused as too large (104). A file without its format's mark is no picture (102), data
// that does not decode is damaged (2), and a reader used out of turn answers 1.
constexpr int64_t kMaxPicturePixels = 100'000'000;

// True when [offset, offset + length) lies inside `size` bytes; no overflow for any input.
inline bool RangeFits(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

// True when width x height pixels (both at least 1) stay within the budget.
inline bool PixelsWithinBudget(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxPicturePixels && height <= kMaxPicturePixels / width;
}

// a x b when it stays at or below `limit`, else false (inputs not negative).
inline bool CheckedProduct(uint64_t a, uint64_t b, uint64_t limit, uint64_t& out) {
  if (a != 0 && b > limit / a) return false;
  out = a * b;
  return out <= limit;
}

}  // namespace pictures
