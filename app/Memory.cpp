/*
 * Multiplies page count by page size; a failed sysconf (-1) makes the product 0, which
 * PoolMemoryFor raises to the minimum.
 */
#include "app/Memory.h"

#include <unistd.h>

uint64_t PhysicalMemoryForPool() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  const uint64_t physical = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
  return PoolMemoryFor(physical);
}
