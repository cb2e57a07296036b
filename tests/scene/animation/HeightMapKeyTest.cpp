// Height-map keys share their sample blocks by count instead of copying them.
#include <gtest/gtest.h>

#include <utility>

#include "quorl/CAppl.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSpoolSys.h"
#include "scene/animation/CHeightMapKey.h"

namespace {

// Each test gets its own application object and with it a fresh spool system, so block counts
// start at zero and can be compared with plain numbers.
class HeightMapKeyTest : public ::testing::Test {
 protected:
  // A block of side x side samples, not yet shared by anyone.
  CSpoolMem* NewGrid(int32_t side) {
    // Two bytes per sample: side 4 takes 4 * 4 * 2 = 32 bytes. The block has no holder until
    // SetValue passes it to a key.
    auto* block = new CSpoolMem(appl.SpoolSystem(), uint32_t(side * side * 2));
    // GridSize reads the side back from this word, not from the block's length.
    block->SetUserData(CSharedSpool::kGridSizeWord, uint32_t(side));
    return block;
  }
  uint32_t LiveBlocks() const { return appl.SpoolSystem()->BlockCount(); }
  CAppl appl;
};

TEST_F(HeightMapKeyTest, NewAndCopiedKeysHaveNoValue) {
  CHeightMapKey fresh;
  EXPECT_EQ(fresh.time, 0.0);
  EXPECT_EQ(fresh.flags, uint32_t(CAnimKey::kSmooth));
  EXPECT_TRUE(fresh.value.IsEmpty());

  CHeightMapKey source;
  source.time = 3.5;
  source.SetKind(1);
  source.SetValue(NewGrid(4));
  const CHeightMapKey copy(source);
  EXPECT_EQ(copy.time, 3.5);
  EXPECT_EQ(copy.flags, uint32_t(CAnimKey::kSmooth)) << "copies start smooth";
  EXPECT_TRUE(copy.value.IsEmpty()) << "the value is not shared by copying";
  EXPECT_EQ(source.value.ShareCount(), 1u);
}

TEST_F(HeightMapKeyTest, AssignmentSharesTheBlockAndTheLastKeyFreesIt) {
  {
    // The inner scope ends the keys' lives before the final count, which must then be zero.
    CHeightMapKey a, b;
    a.time = 1.0;
    a.SetKind(0);
    a.SetValue(NewGrid(8));
    b.time = 7.0;
    // Gives b a block of its own, so the assignment has something to let go.
    b.SetValue(NewGrid(2));
    EXPECT_EQ(LiveBlocks(), 2u);
    b = a;
    EXPECT_EQ(b.value.Block(), a.value.Block());
    EXPECT_EQ(a.value.ShareCount(), 2u);
    EXPECT_EQ(b.time, 1.0);
    EXPECT_EQ(b.flags, uint32_t(CAnimKey::kSmooth)) << "assignment leaves the flags";
    EXPECT_EQ(LiveBlocks(), 1u) << "b's old block had no other holder";
    EXPECT_EQ(b.value.GridSize(), 8);
    b = a;  // the same block again: no extra reference
    EXPECT_EQ(a.value.ShareCount(), 2u);

    // The count stays 2 because the holders are now a and the new key; b has given up its share.
    CHeightMapKey moved(std::move(b));
    EXPECT_EQ(moved.value.Block(), a.value.Block());
    EXPECT_EQ(a.value.ShareCount(), 2u) << "a move hands the reference over";
  }
  EXPECT_EQ(LiveBlocks(), 0u);
}

}  // namespace
