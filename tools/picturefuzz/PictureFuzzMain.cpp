// One libFuzzer program per picture reader: the harness body is chosen when building.
#include "tools/picturefuzz/PictureFuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return TARNVALE_PICTURE_HARNESS(data, size);
}
