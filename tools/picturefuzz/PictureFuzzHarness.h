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

// Stops the program when a reader breaks one of its promises.
inline void FuzzCheck(bool holds) {
  if (!holds) __builtin_trap();
}
