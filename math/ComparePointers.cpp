/*
 * Compares pointers by address, copying both out with memcpy so alignment is irrelevant.
 */
#include "math/ComparePointers.h"

#include <cstdint>
#include <cstring>

int ComparePointers(const void* item, const void* key) {
  uintptr_t a, b;
  std::memcpy(&a, item, sizeof a);
  std::memcpy(&b, key, sizeof b);
  return a == b ? 0 : (a < b ? -1 : 1);
}
