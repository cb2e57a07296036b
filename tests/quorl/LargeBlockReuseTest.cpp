// Large blocks stay in the heap for reuse once the program asks for it: a block of a few
// megabytes, freed and taken again, is no longer a fresh mapping from the system each time.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "quorl/QuorlMemory.h"

namespace {

TEST(LargeBlockReuse, BlocksOfAFewMegabytesComeFromTheHeap) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
#endif
  // Before the setting, a 16 MiB block is a mapping of its own.
  void* mapped = std::malloc(size_t(16) << 20);
  ASSERT_NE(mapped, nullptr);
  const size_t mappedBlocks = mallinfo2().hblks;
  std::free(mapped);
  EXPECT_GE(mappedBlocks, 1u);

  ASSERT_TRUE(KeepLargeBlocksForReuse());
  const size_t before = mallinfo2().hblks;
  for (int i = 0; i < 3; ++i) {
    auto* block = static_cast<char*>(std::malloc(size_t(16) << 20));
    ASSERT_NE(block, nullptr);
    std::memset(block, i, size_t(16) << 20);
    EXPECT_EQ(mallinfo2().hblks, before) << "round " << i;
    std::free(block);
  }
  // A freed block stays with the program for the next one.
  EXPECT_GE(mallinfo2().fordblks, size_t(16) << 20);
}

}  // namespace
