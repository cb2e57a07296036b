#pragma once
// How the C library's allocator treats large blocks. By default each block of a few megabytes
// (height maps, pictures, document containers) is mapped fresh from the system and handed back
// at its free, so every save, open or render pays the page faults of new memory. The program
// keeps such blocks in its heap for reuse instead, and keeps up to `keepFree` bytes of freed
// memory before returning it.
#include <cstddef>

// Blocks up to 32 MiB come from the heap; true when the allocator took the settings.
bool KeepLargeBlocksForReuse(size_t keepFree = size_t(256) << 20);
