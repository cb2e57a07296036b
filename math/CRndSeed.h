#pragma once
// The random seed record: three 32-bit words. Every draw of CMath's generator changes all three,
// so equal seeds give equal sequences on every machine.
#include <cstdint>

struct CRndSeed {
  uint32_t value = 0;
  uint32_t counter = 0;
  uint32_t accumulator = 0;
};
