#pragma once
// What the picture readers' fuzz harnesses share. Each harness reads arbitrary bytes as one format
// and, when a picture results, reads it again another way and traps unless both agree.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzHarness.h"

// Pictures larger than this are only checked up to their header: a valid picture of the size
// the readers allow (up to 100 million pixels, a sparse packed BMP of a few bytes among them) is
// correct but takes seconds to fill, which would stall the fuzzer on legitimate input.
constexpr int64_t kFuzzMaxPixels = int64_t(1) << 22;

// Stops the program when a reader breaks one of its promises.
inline void FuzzCheck(bool holds) {
  if (!holds) __builtin_trap();
}
