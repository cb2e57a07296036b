#pragma once
// The memory the framework's pool is sized by: the machine's physical memory, at least 16 MiB.
#include <cstdint>

constexpr uint64_t kMinimumPoolMemory = 16777216;
uint64_t PhysicalMemoryForPool();
// The rule on its own: `physical` raised to the minimum.
constexpr uint64_t PoolMemoryFor(uint64_t physical) {
  return physical < kMinimumPoolMemory ? kMinimumPoolMemory : physical;
}
