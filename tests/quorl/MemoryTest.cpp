/*
 * Exercises zero-filled objects, resizable blocks and copies, including what happens when memory
 * runs out. Running out is simulated by a switch in CMemPool that stays on between
 * FailAllocationsAfter and StopFailing, so it is turned off before the results are checked.
 */
#include <gtest/gtest.h>

#include "quorl/CMemBlock.h"
#include "quorl/CMemPool.h"

namespace {

struct Probe : CBaseObject {
  int a;
  double b;
  char text[32];
};

TEST(Memory, BaseObjectsAreZeroFilledAndNullWhenMemoryRunsOut) {
  Probe* p = new Probe;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->a, 0);
  EXPECT_EQ(p->b, 0.0);
  EXPECT_EQ(p->text[31], 0);
  delete p;

  // A count of 0 makes the next allocation fail. The new expression then gives null instead of
  // throwing, so code creating such objects must test the pointer.
  CMemPool::FailAllocationsAfter(0);
  Probe* q = new Probe;
  CMemPool::StopFailing();
  EXPECT_EQ(q, nullptr);
}

TEST(Memory, BlockResizeKeepsContentsAndZeroesGrowth) {
  CMemBlock block(4);
  ASSERT_TRUE(block.IsValid());
  block.Bytes()[0] = 7;
  block.Bytes()[3] = 9;
  ASSERT_TRUE(block.Resize(16, true));
  EXPECT_EQ(block.Length(), 16u);
  EXPECT_EQ(block.Bytes()[0], 7);
  EXPECT_EQ(block.Bytes()[3], 9);
  // Bytes 4 to 15 are the growth from 4 to 16.
  for (size_t i = 4; i < 16; ++i) EXPECT_EQ(block.Bytes()[i], 0) << i;

  CMemPool::FailAllocationsAfter(0);
  EXPECT_FALSE(block.Resize(1024, true));
  CMemPool::StopFailing();
  EXPECT_EQ(block.Length(), 16u);  // a failed resize leaves the block as it was
  EXPECT_EQ(block.Bytes()[3], 9);
}

TEST(Memory, CopiesAreIndependentAndForeignBlocksNeverResize) {
  CMemBlock a(3);
  a.Bytes()[1] = 5;
  CMemBlock b(a);
  b.Bytes()[1] = 6;
  EXPECT_EQ(a.Bytes()[1], 5);
  EXPECT_EQ(b.Bytes()[1], 6);

  uint8_t raw[4] = {1, 2, 3, 4};
  CMemBlock f = CMemBlock::Foreign(raw, sizeof raw);
  EXPECT_TRUE(f.IsForeign());
  EXPECT_FALSE(f.Resize(8));
  EXPECT_EQ(f.Bytes(), raw);
  CMemBlock owned(f);  // copying a foreign block owns the copy
  EXPECT_FALSE(owned.IsForeign());
  EXPECT_EQ(owned.Bytes()[3], 4);
}

}  // namespace
