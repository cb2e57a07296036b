// The libFuzzer entry of one target; TN_FUZZ_HARNESS names its harness function.
#include "fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return TN_FUZZ_HARNESS(data, size);
}
