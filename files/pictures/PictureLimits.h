#pragma once
// Limits and checked arithmetic shared by the picture readers. Every offset, length and count a
// picture file gives is checked here, in 64 bits, against the bytes present before anything is
// allocated or read, so a damaged field becomes a clear code instead of a huge allocation.
#include <cstdint>

#include "quorl/QuorlTypes.h"

namespace pictures {

// No picture of more pixels than this is made from a file, whatever its format allows.
constexpr int64_t kMaxPicturePixels = 100'000'000;

// Result codes the readers give beyond the framework's own.
constexpr int32_t kResultDecodeFailed = 15;  // a decoder failure or a reader used in the wrong state
constexpr int32_t kResultShortRead = kResultIOError;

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
