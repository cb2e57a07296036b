/*
 * Exercises CSharedSpool, a handle to a spooled block that several handles may share. The number
 * of sharers is kept with the block, so each handle sees the same count; writing through a sharer
 * gives it a private block first, and the last release deletes the block. The tests watch three
 * things together: block pointers for identity, ShareCount for the sharers, and the spool system's
 * block count for leaks or early deletion.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CMemPool.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSpoolSys.h"
#include "scene/animation/CSharedSpool.h"

namespace {

class SharedSpoolTest : public ::testing::Test {
 protected:
  // The failure switch is static and outlives a test. A failed ASSERT returns before the test's
  // own StopFailing call, and without this one later tests would run out of memory too.
  void TearDown() override { CMemPool::StopFailing(); }

  // Each test gets a new CAppl, so the count covers only the blocks of that test.
  uint32_t LiveBlocks() const { return appl.SpoolSystem()->BlockCount(); }

  static std::string Bytes(const CSharedSpool& h) {
    // Keeps an empty handle apart from a block of length zero, and returns before Block() is used.
    if (h.IsEmpty()) return "<empty>";
    CHolder hold(h.Block());
    // The string takes its copy of the bytes before hold goes out of scope.
    return std::string(reinterpret_cast<const char*>(h.Block()->Data()), h.Block()->Length());
  }

  CAppl appl;  // the spool system new blocks live in
};

TEST_F(SharedSpoolTest, WritingThroughOneOfTwoSharersCopiesFirst) {
  CSharedSpool a, b;
  ASSERT_EQ(a.SetBytes("terrain", 7), 0);
  b.ShareFrom(a);
  ASSERT_EQ(a.Block(), b.Block());
  EXPECT_EQ(a.ShareCount(), 2u);
  EXPECT_EQ(LiveBlocks(), 1u);

  // The new contents are a byte longer, so writing them in place would have changed both the text
  // and the length that a sees.
  ASSERT_EQ(b.SetBytes("colours!", 8), 0);
  EXPECT_NE(a.Block(), b.Block());
  EXPECT_EQ(Bytes(a), "terrain");
  EXPECT_EQ(Bytes(b), "colours!");
  EXPECT_EQ(a.ShareCount(), 1u);
  EXPECT_EQ(b.ShareCount(), 1u);
  EXPECT_EQ(LiveBlocks(), 2u);
}

TEST_F(SharedSpoolTest, TheLastReleaseDeletesTheBlock) {
  CSharedSpool a, b;
  ASSERT_EQ(a.SetBytes("x", 1), 0);
  b.ShareFrom(a);
  // The block outlives the handle that created it: no sharer is special, and only the count
  // reaching zero deletes it.
  a.Release();
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(b.ShareCount(), 1u);
  EXPECT_EQ(LiveBlocks(), 1u);
  b.Release();
  EXPECT_EQ(LiveBlocks(), 0u);
  b.Release();  // an empty handle lets go of nothing
  {
    CSharedSpool scoped;
    ASSERT_EQ(scoped.MakeUnique(16), 0);
    EXPECT_EQ(LiveBlocks(), 1u);
  }
  EXPECT_EQ(LiveBlocks(), 0u) << "a handle that goes away lets go of its block";
}

// The pointers compared are those of the block objects. Growing from 8 to 32 bytes keeps the same
// object, whereas a shared block is replaced even when its length already fits.
TEST_F(SharedSpoolTest, MakeUniqueReusesAPrivateBlockAndLeavesASharedOne) {
  CSharedSpool a;
  ASSERT_EQ(a.MakeUnique(8), 0);
  CSpoolMem* first = a.Block();
  ASSERT_EQ(a.MakeUnique(8), 0);
  EXPECT_EQ(a.Block(), first) << "already private and of that length";
  ASSERT_EQ(a.MakeUnique(32), 0);
  EXPECT_EQ(a.Block(), first) << "a private block is resized";
  EXPECT_EQ(a.Block()->Length(), 32u);

  CSharedSpool b;
  b.ShareFrom(a);
  ASSERT_EQ(b.MakeUnique(32), 0);
  EXPECT_NE(b.Block(), first);
  EXPECT_EQ(a.Block(), first);
  EXPECT_EQ(a.ShareCount(), 1u);
  EXPECT_EQ(b.ShareCount(), 1u);
}

TEST_F(SharedSpoolTest, OutOfMemoryLeavesTheHandleEmptyAndTheSharersIntact) {
  CSharedSpool a, b;
  ASSERT_EQ(a.SetBytes("keep", 4), 0);
  b.ShareFrom(a);
  // Both writes below fail with code 9. The first has already given up its share of the old block
  // by then, so b ends up empty instead of falling back to "keep", and a is left as the only
  // holder.
  CMemPool::FailAllocationsAfter(0);
  EXPECT_EQ(b.SetBytes("lost", 4), 9);
  EXPECT_TRUE(b.IsEmpty());
  CSharedSpool c;
  EXPECT_EQ(c.MakeUnique(4), 9);
  EXPECT_TRUE(c.IsEmpty());
  CMemPool::StopFailing();
  EXPECT_EQ(Bytes(a), "keep");
  EXPECT_EQ(a.ShareCount(), 1u);
  EXPECT_EQ(LiveBlocks(), 1u);
}

TEST_F(SharedSpoolTest, CopyFromTakesTheBytesAndTheContentWords) {
  CSharedSpool source;
  ASSERT_EQ(source.SetBytes("\x01\x02\x03\x04", 4), 0);
  source.Block()->SetUserData(CSharedSpool::kContentWord, 77);
  source.SetGridSize(1);
  source.Block()->SetUserData(2, 55);

  CSharedSpool copy;
  ASSERT_EQ(copy.CopyFrom(source.Block()), 0);
  EXPECT_NE(copy.Block(), source.Block());
  EXPECT_EQ(Bytes(copy), Bytes(source));
  EXPECT_EQ(copy.Block()->UserData(CSharedSpool::kContentWord), 77u);
  EXPECT_EQ(copy.GridSize(), 1);
  EXPECT_EQ(copy.Block()->UserData(2), 0u) << "only words 1 and 3 travel with the contents";
  EXPECT_EQ(copy.ShareCount(), 1u);
  EXPECT_EQ(source.ShareCount(), 1u);

  // Copying the shared block one holds makes it private and leaves the others theirs.
  CSharedSpool other;
  other.ShareFrom(copy);
  // The source is the block the handle itself holds, shared with copy, so the handle has to move
  // to a new block.
  ASSERT_EQ(other.CopyFrom(other.Block()), 0);
  EXPECT_NE(other.Block(), copy.Block());
  EXPECT_EQ(Bytes(other), Bytes(source));
  EXPECT_EQ(copy.ShareCount(), 1u);
  CSpoolMem* own = other.Block();
  // Now other is the only holder. Letting go before copying would delete the source, so a private
  // block is simply kept.
  ASSERT_EQ(other.CopyFrom(own), 0);
  EXPECT_EQ(other.Block(), own);
  EXPECT_EQ(other.ShareCount(), 1u);
}

// Two empty handles count as equal, while an empty one differs from any block in either order.
// "ab" is a prefix of "abc", so comparing bytes without the lengths would not be enough.
TEST_F(SharedSpoolTest, SameContentsComparesLengthAndBytes) {
  CSharedSpool empty1, empty2, abc, abc2, abd, ab;
  ASSERT_EQ(abc.SetBytes("abc", 3), 0);
  ASSERT_EQ(abc2.SetBytes("abc", 3), 0);
  ASSERT_EQ(abd.SetBytes("abd", 3), 0);
  ASSERT_EQ(ab.SetBytes("ab", 2), 0);
  struct Case {
    const CSharedSpool* x;
    const CSharedSpool* y;
    bool same;
  } cases[] = {
      {&empty1, &empty2, true}, {&empty1, &abc, false}, {&abc, &empty1, false}, {&abc, &abc2, true},
      {&abc, &abc, true},       {&abc, &abd, false},    {&abc, &ab, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.x->SameContents(*c.y), c.same);
}

TEST_F(SharedSpoolTest, SharingCountsEveryHandleOnce) {
  CSharedSpool a, b;
  ASSERT_EQ(a.MakeUnique(4), 0);
  EXPECT_EQ(a.GridSize(), 0);
  b.Share(a.Block());
  b.Share(a.Block());  // sharing the block already held changes nothing
  EXPECT_EQ(a.ShareCount(), 2u);
  b.ShareFrom(a);
  EXPECT_EQ(a.ShareCount(), 2u);
  // Changes the count without any handle taking the block, so each AddRef needs its DropRef;
  // otherwise the count would never reach zero and the block would stay.
  a.AddRef();
  EXPECT_EQ(a.ShareCount(), 3u);
  a.DropRef();
  EXPECT_EQ(a.ShareCount(), 2u);

  // Set through a and read through c and moved, which shows that the companion is stored with the
  // block and not in the handle.
  a.SetCompanion(42);
  CSharedSpool c;
  c.ShareFrom(a);
  EXPECT_EQ(c.Companion(), 42u);
  CSharedSpool moved(std::move(c));
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_EQ(moved.Companion(), 42u);
  EXPECT_EQ(a.ShareCount(), 3u) << "a move takes the block over without a new share";
  b.Share(nullptr);
  EXPECT_TRUE(b.IsEmpty());
  // The two left are a and moved; b has just let go and c gave its share away in the move.
  EXPECT_EQ(a.ShareCount(), 2u);
  CSharedSpool empty;
  EXPECT_EQ(empty.GridSize(), 0);
  empty.SetGridSize(9);  // nothing to store it in
  EXPECT_EQ(empty.GridSize(), 0);
}

}  // namespace
