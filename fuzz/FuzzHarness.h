#pragma once
// Every fuzz target is one harness function, FuzzHarness_<name>(data, size), in fuzz/harness/<name>.cpp.
// libFuzzer calls it in fuzz builds; the test suite calls it over the kept seeds and findings of
// tests/fixtures/fuzz/<name>/, so a finding stays fixed. A harness answers 0 for any input.
#include <cstddef>
#include <cstdint>

#define TN_FUZZ_DECLARE(name) int FuzzHarness_##name(const uint8_t* data, size_t size);
#include "FuzzTargetList.inc"
#undef TN_FUZZ_DECLARE
