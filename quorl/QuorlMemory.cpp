#include "quorl/QuorlMemory.h"

#include <malloc.h>

bool KeepLargeBlocksForReuse(size_t keepFree) {
  // 32 MiB is the largest threshold the allocator accepts on 64-bit systems.
  constexpr int kLargestHeapBlock = 32 << 20;
  const int trim = keepFree > size_t(1) << 30 ? 1 << 30 : int(keepFree);
  const bool mapped = mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 1;
  const bool trimmed = mallopt(M_TRIM_THRESHOLD, trim) == 1;
  return mapped && trimmed;
}
