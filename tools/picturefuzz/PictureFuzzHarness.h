#pragma once
// The bodies of the picture readers' fuzz targets, shared by the libFuzzer programs and the test
// suite (which replays the seeds and findings through them). Each reads arbitrary bytes as one
// format and, when a picture results, reads it again another way and traps unless both agree.
// Each returns 0, as libFuzzer wants.
#include <cstddef>
#include <cstdint>

int FuzzOneBmp(const uint8_t* data, size_t size);
int FuzzOnePsd(const uint8_t* data, size_t size);
int FuzzOneTiff(const uint8_t* data, size_t size);
int FuzzOnePict(const uint8_t* data, size_t size);

// Pictures larger than this are only checked up to their header: a valid picture of the size
// the readers allow (up to 100 million pixels, a sparse packed BMP of a few bytes among them) is
// correct but takes seconds to fill, which would stall the fuzzer on legitimate input.
constexpr int64_t kFuzzMaxPixels = int64_t(1) << 22;

// Stops the program when a reader breaks one of its promises.
inline void FuzzCheck(bool holds) {
  if (!holds) __builtin_trap();
}
