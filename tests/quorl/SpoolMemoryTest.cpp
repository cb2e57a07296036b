/*
 * Exercises the memory blocks a spool system keeps: hold counting, resizing, copying, swapping,
 * failed allocations, and the table and grid layouts built on a block. Bytes are reached between a
 * Hold and its matching Release, and pointers are fetched afresh after a resize. Tests that need
 * an allocation to fail arm CMemPool with FailAllocationsAfter(0) and call StopFailing() at once
 * afterwards, because that switch is static and would outlive the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "quorl/CHolder.h"
#include "quorl/CSgNavigator.h"
#include "quorl/CSpoolGrid.h"
#include "quorl/CSpoolSys.h"
#include "quorl/CSpoolTable.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlTypes.h"

namespace {

class SpoolMemory : public ::testing::Test {
 protected:
  // Outlives the blocks of a test: they are locals of the test body, which ends before the fixture
  // is destroyed.
  CSpoolSys system;
};

TEST_F(SpoolMemory, HoldsNestAndBytesAreReachableOnlyWhileHeld) {
  CSubscriber block(CSuCreation(&system, 16));
  ASSERT_TRUE(block.IsValid());
  EXPECT_EQ(block.Data(), nullptr);
  ASSERT_TRUE(block.Hold());
  ASSERT_TRUE(block.Hold());
  EXPECT_EQ(block.HoldCount(), 2);
  block.Data()[3] = 42;
  EXPECT_TRUE(block.Release(true, false));
  EXPECT_EQ(block.HoldCount(), 1);
  EXPECT_NE(block.Data(), nullptr);
  // False leaves the dirty mark of the earlier release in place; it does not clear it.
  EXPECT_TRUE(block.Release(false, false));
  EXPECT_EQ(block.HoldCount(), 0);
  EXPECT_EQ(block.Data(), nullptr);
  EXPECT_TRUE(block.IsDirty());
  // A release without a hold is a caller fault, reported rather than counted below zero.
  EXPECT_FALSE(block.Release(false, false));
  EXPECT_EQ(block.HoldCount(), 0);
  ASSERT_TRUE(block.Hold());
  EXPECT_EQ(block.Data()[3], 42);
  block.Release(false, false);
}

TEST_F(SpoolMemory, ResizeKeepsOrDropsContentsAndFailsCleanly) {
  CSubscriber block(CSuCreation(&system, 4));
  block.Hold();
  std::memcpy(block.Data(), "abcd", 4);
  ASSERT_TRUE(block.Resize(8, true));
  EXPECT_EQ(std::memcmp(block.Data(), "abcd\0\0\0\0", 8), 0);
  ASSERT_TRUE(block.Resize(2, true));
  EXPECT_EQ(block.Length(), 2u);
  EXPECT_EQ(block.Data()[1], 'b');

  // Zero allocations may succeed from here on. The refused growth to 100 must leave both bytes and
  // the length of 2 as they were.
  CMemPool::FailAllocationsAfter(0);
  EXPECT_FALSE(block.Resize(100, true));
  CMemPool::StopFailing();
  EXPECT_EQ(block.Error(), kResultOutOfMemory);
  EXPECT_EQ(block.Length(), 2u);
  EXPECT_EQ(block.Data()[0], 'a');

  ASSERT_TRUE(block.Resize(3, false));
  EXPECT_EQ(block.Length(), 3u);
  // Contents are not promised after a resize that drops them, so the bytes are set to 9 first; a 0
  // afterwards can then only come from Zero().
  std::memset(block.Data(), 9, 3);
  EXPECT_TRUE(block.Zero());
  EXPECT_EQ(block.Data()[2], 0);
  block.Release(false, false);
}

TEST_F(SpoolMemory, UserWordsCopyAndSwap) {
  CSubscriber a(CSuCreation(&system, 3));
  CSubscriber b(CSuCreation(&system, 5));
  a.SetUserData(0, 1);
  a.SetUserData(3, 128);
  a.SetUserData(4, 99);  // out of range: ignored
  EXPECT_EQ(a.UserData(0), 1u);
  EXPECT_EQ(a.UserData(3), 128u);
  EXPECT_EQ(a.UserData(4), 0u);
  a.Hold();
  std::memcpy(a.Data(), "xyz", 3);
  a.Release(true, false);

  // Copy takes over the length as well: b shrinks from 5 bytes to 3.
  ASSERT_TRUE(b.Copy(&a));
  EXPECT_EQ(b.Length(), 3u);
  b.Hold();
  EXPECT_EQ(std::memcmp(b.Data(), "xyz", 3), 0);
  // Makes b "qyz", so that the swap below can be told from another copy of a.
  b.Data()[0] = 'q';
  b.Release(true, false);

  CSubscriber c(CSuCreation(&system, 7));
  ASSERT_TRUE(c.Swap(&b));
  EXPECT_EQ(c.Length(), 3u);
  EXPECT_EQ(b.Length(), 7u);
  c.Hold();
  EXPECT_EQ(c.Data()[0], 'q');
  c.Release(false, false);
  // Copying and swapping exchange contents, not membership: a, b and c are still three blocks.
  EXPECT_EQ(system.BlockCount(), 3u);
}

TEST_F(SpoolMemory, OutOfMemoryAtCreationGivesAnInvalidBlockThatRefusesHolds) {
  CMemPool::FailAllocationsAfter(0);
  CSubscriber block(CSuCreation(&system, 64));
  CMemPool::StopFailing();
  EXPECT_FALSE(block.IsValid());
  EXPECT_FALSE(block.Hold());
  EXPECT_EQ(block.Error(), kResultOutOfMemory);
}

TEST_F(SpoolMemory, HolderReleasesOnEveryExitAndReportsAFailedRelease) {
  CSubscriber block(CSuCreation(&system, 8));
  {
    // The second argument is the dirty mark that the holder's destructor passes on with its
    // release.
    CHolder holder(&block, true);
    ASSERT_TRUE(holder.IsHeld());
    EXPECT_EQ(block.HoldCount(), 1);
  }
  EXPECT_EQ(block.HoldCount(), 0);
  EXPECT_TRUE(block.IsDirty());

  // The reported error is static, so an earlier failure could otherwise satisfy the check below.
  CHolder::ClearReportedError();
  {
    CHolder holder(&block);
    block.Release(false, false);  // someone else let go of the hold the holder took
    EXPECT_FALSE(holder.Release());
  }
  EXPECT_EQ(CHolder::LastReportedError(), kResultNotHandled);

  CMemPool::FailAllocationsAfter(0);
  CSubscriber invalid(CSuCreation(&system, 8));
  CMemPool::StopFailing();
  CHolder failed(&invalid);
  EXPECT_FALSE(failed.IsHeld());
}

TEST_F(SpoolMemory, SystemGoingAwayLeavesItsBlocksWithoutASystem) {
  // On the heap, so that it can be deleted while the block is still alive.
  auto* other = new CSpoolSys;
  CSubscriber block(CSuCreation(other, 4));
  EXPECT_EQ(other->BlockCount(), 1u);
  ASSERT_TRUE(block.MoveToSystem(&system));
  EXPECT_EQ(other->BlockCount(), 0u);
  EXPECT_EQ(system.BlockCount(), 1u);
  block.MoveToSystem(other);
  delete other;
  EXPECT_EQ(block.System(), nullptr);
  EXPECT_FALSE(block.Subscribe(CSuParms()));  // no system to attach in
}

TEST_F(SpoolMemory, TableResizeKeepsItemsAndCutsTheCount) {
  CSpoolTable table(CStCreation(&system, 8, 4));
  ASSERT_TRUE(table.IsValid());
  EXPECT_EQ(table.Capacity(), 4u);
  EXPECT_EQ(table.Length(), 32u);
  table.SetCount(9);
  EXPECT_EQ(table.Count(), 4u);  // never beyond the capacity
  table.Hold();
  std::memcpy(table.Item(3), "item3---", 8);
  EXPECT_EQ(table.Item(4), nullptr);
  ASSERT_TRUE(table.Resize(8, 10, true, false));
  EXPECT_EQ(std::memcmp(table.Item(3), "item3---", 8), 0);
  // The count was 4 and the capacity is now 2, so the count follows it down.
  ASSERT_TRUE(table.Resize(8, 2, true, false));
  EXPECT_EQ(table.Count(), 2u);
  // item size x capacity beyond a block is refused without touching the table
  EXPECT_FALSE(table.Resize(0x10000, 0x10000, true, false));
  // 0x10000 x 0x10000 is 2^32, which wraps to 0 in 32 bits and would pass for a tiny table.
  EXPECT_EQ(table.Capacity(), 2u);
  EXPECT_EQ(table.ItemSize(), 8u);
  table.Release(false, false);
}

TEST_F(SpoolMemory, GridRowsAndSizeChecks) {
  CSpoolGrid grid(CSgCreation(&system, 1, 10, 4));
  ASSERT_TRUE(grid.IsValid());
  EXPECT_EQ(grid.RowBytes(), 10u);
  struct Case {
    uint32_t w, h, row;
    bool ok;
    uint32_t rowBytes;
  } cases[] = {
      {16, 8, 0, true, 16},  // 0 chooses the row length
      {16, 8, 20, true, 20},
      {16, 8, 15, false, 0},  // a row shorter than the width
      {0x40000000, 4, 0, false, 0},
  };
  // The last case is 0x40000000 x 4 = 2^32, again 0 in 32 bits. A refused grid keeps its width of
  // 2.
  for (const Case& c : cases) {
    CSpoolGrid g(CSgCreation(&system, 1, 2, 2));
    EXPECT_EQ(g.Resize(c.w, c.h, c.row), c.ok) << c.w << "x" << c.h << " row " << c.row;
    if (c.ok) {
      EXPECT_EQ(g.RowBytes(), c.rowBytes);
      EXPECT_EQ(g.Length(), c.rowBytes * c.h);
    } else {
      EXPECT_EQ(g.Width(), 2u);
      EXPECT_EQ(g.Error(), kResultOutOfRange);
    }
  }
  EXPECT_FALSE(CSgNavigator(&grid).IsValid());  // not held: no rows to hand out
  grid.Hold();
  EXPECT_EQ(grid.Row(1) - grid.Row(0), 10);
  EXPECT_EQ(grid.Row(4), nullptr);
  CSgNavigator nav(&grid);
  ASSERT_TRUE(nav.IsValid());
  EXPECT_EQ(nav.Row(3), grid.Row(3));
  EXPECT_EQ(nav.Width(), 10);
  grid.Release(false, false);
  // The order is top, left, bottom, right. The area is clipped to the grid of 4 rows and 10
  // columns: top -3 becomes 0, bottom 99 becomes 4, and right 5 already fits.
  grid.SetActiveArea(CiRect{-3, 2, 99, 5});
  EXPECT_EQ(grid.ActiveArea().top, 0);
  EXPECT_EQ(grid.ActiveArea().bottom, 4);
  EXPECT_EQ(grid.ActiveArea().right, 5);
}

}  // namespace
