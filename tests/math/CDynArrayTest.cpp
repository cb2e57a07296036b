/*
 * Exercises a growable array through its public calls: growth, insertion, removal, overwriting,
 * searching, copying and control of the capacity. Many of the tests run a table of cases, each on
 * a new array loaded with 0, 1, 2 and so on, so that a value shows which position it came from.
 * Results are compared as plain vectors or item by item. A scope guard makes allocation fail, and
 * the tests then check both the refusal and the state left behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "math/CDynArray.h"
#include "quorl/CMemPool.h"

namespace {

using IntArray = CDynArray<int32_t>;

// Gives 0 for a match and 1 for any difference. It defines no order, so it suits searching but not
// sorting.
int CompareInts(const void* item, const void* key) {
  return *static_cast<const int32_t*>(item) == *static_cast<const int32_t*>(key) ? 0 : 1;
}

// Copies Count() items rather than Capacity(), so unused slots never reach a comparison.
std::vector<int32_t> Contents(const IntArray& a) {
  return std::vector<int32_t>(a.Items(), a.Items() + a.Count());
}

// An array holding 0, 1, ..., count - 1.
void FillCounting(IntArray& a, int32_t count) {
  // A failed assertion returns from this helper only; the calling test goes on with a shorter
  // array.
  for (int32_t i = 0; i < count; ++i) ASSERT_TRUE(a.Append(&i, 1));
}

// Makes memory run out for the scope of the guard.
struct OutOfMemory {
  // Zero refuses the very next allocation. Restoring in the destructor also covers a test that
  // leaves early through a failed ASSERT.
  OutOfMemory() { CMemPool::FailAllocationsAfter(0); }
  ~OutOfMemory() { CMemPool::StopFailing(); }
};

TEST(CDynArray, AppendGrowsByTheStepOrByWhatTheCallNeeds) {
  // When count + append exceeds the capacity, the new capacity is the larger of capacity + step
  // and the count needed. For 0/8 with 20 items one step gives only 8, so it becomes 20. Step 0
  // means the array may not grow.
  struct Case {
    uint32_t capacity, step, count, append;
    bool accepted;
    uint32_t newCapacity;
  } cases[] = {
      {4, 8, 3, 5, true, 12},                           // needs 8: one step of 8 on top of 4
      {0, 8, 0, 20, true, 20},                          // needs more than a step: exactly what is needed
      {4, 8, 3, 1, true, 4},                            // fits: no growth
      {4, 8, 4, 1, true, 12},  {4, 0, 4, 1, false, 4},  // fixed and full
      {4, 0, 2, 2, true, 4},                            // fixed but with room
      {4, 0, 2, 3, false, 4},  {2, 1, 2, 0, true, 2},   // nothing to append
  };
  for (const Case& c : cases) {
    IntArray a(CDynParms(c.capacity, c.step));
    FillCounting(a, int32_t(c.count));
    // The filling must fit without growth, or the case would start from another capacity than its
    // row says.
    ASSERT_EQ(a.Capacity(), c.capacity);
    const int32_t fill = -7;
    EXPECT_EQ(a.Append(&fill, c.append), c.accepted) << c.capacity << "/" << c.step << "+" << c.append;
    EXPECT_EQ(a.Capacity(), c.newCapacity) << c.capacity << "/" << c.step << "+" << c.append;
    const uint32_t expectedCount = c.count + (c.accepted ? c.append : 0);
    ASSERT_EQ(a.Count(), expectedCount);
    // Checks the old items after a possible move to a larger block, then each appended copy.
    for (uint32_t i = 0; i < expectedCount; ++i)
      EXPECT_EQ(a[i], i < c.count ? int32_t(i) : fill) << "item " << i;
  }
}

TEST(CDynArray, InsertMovesTheTailUpAndFillsTheGap) {
  struct Case {
    uint32_t pos, n;
    bool withFill;
    std::vector<int32_t> expected;  // -1 stands for the fill item; -2 for "not checked"
  } cases[] = {
      {2, 2, true, {0, 1, -1, -1, 2, 3, 4}},
      {0, 1, true, {-1, 0, 1, 2, 3, 4}},
      {4, 3, true, {0, 1, 2, 3, -1, -1, -1, 4}},
      {5, 2, true, {0, 1, 2, 3, 4, -1, -1}},  // at the end: appends
      {9, 1, true, {0, 1, 2, 3, 4, -1}},      // past the end: appends
      {1, 0, true, {0, 1, 2, 3, 4}},
      {1, 2, false, {0, -2, -2, 1, 2, 3, 4}},  // no fill: the old items still move up
  };
  for (const Case& c : cases) {
    // The array starts full, so each row that inserts something must also grow. Inserting 2 needs
    // 7, and one step of 4 gives 9.
    IntArray a(CDynParms(5, 4));
    FillCounting(a, 5);
    const int32_t fill = -1;
    ASSERT_TRUE(a.Insert(c.pos, c.withFill ? &fill : nullptr, c.n)) << c.pos << "," << c.n;
    // Stops on a wrong count, because the loop below uses the array's count to index the expected
    // values.
    ASSERT_EQ(a.Count(), c.expected.size()) << c.pos << "," << c.n;
    for (uint32_t i = 0; i < a.Count(); ++i)
      if (c.expected[i] != -2) {
        EXPECT_EQ(a[i], c.expected[i]) << "insert " << c.pos << "," << c.n << " item " << i;
      }
  }
}

TEST(CDynArray, InsertOfAnItemOfTheSameArrayCopiesItBeforeGrowing) {
  // Full at 3 items, and one step would give only 4. Inserting 4 needs 7, so the block is replaced
  // while the fill pointer still refers to the old one.
  IntArray a(CDynParms(3, 1));
  FillCounting(a, 3);
  ASSERT_TRUE(a.Insert(0, &a[2], 4));  // the block moves while the array grows
  EXPECT_EQ(Contents(a), (std::vector<int32_t>{2, 2, 2, 2, 0, 1, 2}));
  // Item 4 is now 0. Seven items fill the array again, so this append also has to grow before it
  // can place its copies.
  ASSERT_TRUE(a.Append(&a[4], 3));
  EXPECT_EQ(Contents(a), (std::vector<int32_t>{2, 2, 2, 2, 0, 1, 2, 0, 0, 0}));
}

TEST(CDynArray, RemoveCutsTheRunAtTheEnd) {
  struct Case {
    uint32_t pos, n;
    // Removing zero items counts as success, while a start equal to the count is refused.
    bool result;
    std::vector<int32_t> expected;
  } cases[] = {
      {3, 10, true, {0, 1, 2}},   {0, 2, true, {2, 3, 4}},       {1, 1, true, {0, 2, 3, 4}},
      {4, 1, true, {0, 1, 2, 3}}, {2, 0, true, {0, 1, 2, 3, 4}}, {5, 1, false, {0, 1, 2, 3, 4}},
      {0, 5, true, {}},
  };
  for (const Case& c : cases) {
    // Removal leaves the capacity at 5 whatever the row takes out, even all the items.
    IntArray a(CDynParms(5, 0));
    FillCounting(a, 5);
    EXPECT_EQ(a.Remove(c.pos, c.n), c.result) << c.pos << "," << c.n;
    EXPECT_EQ(Contents(a), c.expected) << c.pos << "," << c.n;
    EXPECT_EQ(a.Capacity(), 5u);
  }
}

TEST(CDynArray, SetOverwritesOnlyExistingItems) {
  // The largest n checks the cut at the end: 2 + 0xFFFFFFFF wraps to 1 in 32 bits, so a limit
  // taken from that sum would be wrong.
  struct Case {
    uint32_t pos, n;
    std::vector<int32_t> expected;
  } cases[] = {
      {1, 2, {0, 9, 9, 3, 4}}, {3, 5, {0, 1, 2, 9, 9}},          {5, 1, {0, 1, 2, 3, 4}},
      {0, 0, {0, 1, 2, 3, 4}}, {2, 0xFFFFFFFF, {0, 1, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    // Three slots stay free behind the five items, and Set must not extend the count into them.
    IntArray a(CDynParms(8, 0));
    FillCounting(a, 5);
    const int32_t nine = 9;
    a.Set(c.pos, &nine, c.n);
    EXPECT_EQ(Contents(a), c.expected) << c.pos << "," << c.n;
  }
}

TEST(CDynArray, FirstFindAndFindNext) {
  IntArray a(CDynParms(0, 4));
  // An arbitrary start value shows that failed searches leave the index alone.
  uint32_t index = 77;
  const int32_t three = 3, absent = 42;
  EXPECT_FALSE(a.First(index));
  EXPECT_FALSE(a.Find(&three, index, CompareInts));
  EXPECT_EQ(index, 77u);

  for (int32_t v : {5, 3, 8, 3, 1}) ASSERT_TRUE(a.Append(&v, 1));
  ASSERT_TRUE(a.First(index));
  EXPECT_EQ(index, 0u);
  ASSERT_TRUE(a.Find(&three, index, CompareInts));
  EXPECT_EQ(index, 1u);
  // The caller steps past a hit before searching on. From 2 the next match is at 3, and from 4
  // there is none.
  ++index;
  ASSERT_TRUE(a.FindNext(&three, index, CompareInts));
  EXPECT_EQ(index, 3u);
  ++index;
  EXPECT_FALSE(a.FindNext(&three, index, CompareInts));
  EXPECT_EQ(index, 4u);  // unchanged when nothing matches
  // Five equals the count, so there is nothing left to search.
  index = 5;
  EXPECT_FALSE(a.FindNext(&three, index, CompareInts));
  index = 2;
  EXPECT_FALSE(a.Find(&absent, index, CompareInts));
  EXPECT_EQ(index, 2u);
}

TEST(CDynArray, OutOfMemoryLeavesTheArrayUnchanged) {
  // The array is full, so both the append and the insert below need a new block.
  IntArray a(CDynParms(4, 4));
  FillCounting(a, 4);
  const int32_t fill = 9;
  {
    OutOfMemory oom;
    EXPECT_FALSE(a.Append(&fill, 1));
    EXPECT_FALSE(a.Insert(1, &fill, 2));
    EXPECT_TRUE(a.Remove(3, 1));      // needs no memory
    EXPECT_TRUE(a.Append(&fill, 1));  // fits in the capacity
  }
  EXPECT_EQ(Contents(a), (std::vector<int32_t>{0, 1, 2, 9}));
  EXPECT_EQ(a.Capacity(), 4u);

  // A count that would wrap is refused without asking for memory.
  EXPECT_FALSE(a.Append(nullptr, 0xFFFFFFFFu));
  // 4 + 0xFFFFFFFD wraps to 1, which would seem to fit a capacity of 4. The check must therefore
  // not rely on the wrapped sum.
  EXPECT_FALSE(a.Insert(0, nullptr, 0xFFFFFFFDu));
  EXPECT_EQ(a.Count(), 4u);
}

TEST(CDynArray, CopiesAreIndependentAndAFailedCopyIsEmpty) {
  IntArray a(CDynParms(6, 3));
  FillCounting(a, 4);
  // The copy takes over capacity and growth step too, not just the four items.
  IntArray b(a);
  ASSERT_TRUE(b.IsValid());
  EXPECT_EQ(b.Capacity(), 6u);
  EXPECT_EQ(b.GrowthStep(), 3u);
  EXPECT_EQ(Contents(b), Contents(a));
  const int32_t nine = 9;
  b.Set(0, &nine, 1);
  EXPECT_EQ(a[0], 0);

  {
    OutOfMemory oom;
    IntArray c(a);
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_EQ(c.Capacity(), 0u);
  }
  IntArray fresh(CDynParms(3, 0));
  EXPECT_TRUE(fresh.IsValid());
  EXPECT_EQ(fresh.Count(), 0u);
  // Declared after the valid array so that only the next construction runs without memory.
  OutOfMemory oom;
  IntArray none(CDynParms(3, 0));
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.Capacity(), 0u);
}

// Items with copy logic of their own (here: a heap string) are moved and copied through their
// constructors; moving them as bytes would leave dangling or doubly freed strings.
struct Snapshot {
  std::string name;
  int32_t value = 0;
};

TEST(CDynArray, ItemsWithCopyLogicSurviveGrowthInsertRemoveAndCopy) {
  // Were the type trivially copyable, the test could pass without exercising any copy logic.
  static_assert(!std::is_trivially_copyable_v<Snapshot>);
  auto label = [](int i) { return "a long enough name to live on the heap #" + std::to_string(i); };
  // Capacity 1 and step 1 make each append after the first grow, so the strings move again and
  // again.
  CDynArray<Snapshot> a(CDynParms(1, 1));
  for (int i = 0; i < 6; ++i) {
    Snapshot s{label(i), i};
    ASSERT_TRUE(a.Append(&s, 1));
  }
  Snapshot inserted{label(100), 100};
  ASSERT_TRUE(a.Insert(2, &inserted, 3));  // grows while moving a tail of four
  ASSERT_TRUE(a.Insert(0, nullptr, 1));    // a default item
  // Before this the values are 0, 0, 1, 100, 100, 100, 2, 3, 4, 5; removal takes the third 100 and
  // the 2.
  ASSERT_TRUE(a.Remove(5, 2));
  ASSERT_TRUE(a.Append(&a[1], 1));

  std::vector<int32_t> values;
  for (uint32_t i = 0; i < a.Count(); ++i) {
    values.push_back(a[i].value);
    // Several items have value 0, but only the default one at the front has an empty name.
    if (a[i].value == 0 && i == 0) {
      EXPECT_TRUE(a[i].name.empty());
    } else {
      EXPECT_EQ(a[i].name, label(a[i].value)) << i;
    }
  }
  EXPECT_EQ(values, (std::vector<int32_t>{0, 0, 1, 100, 100, 3, 4, 5, 0}));

  CDynArray<Snapshot> copy(a);
  ASSERT_EQ(copy.Count(), a.Count());
  copy[3].name = "changed";
  EXPECT_EQ(a[3].name, label(100));
  const Snapshot replacement{label(7), 7};
  // With nine items the run from 7 is cut to two, so item 8 is the last one replaced.
  copy.Set(7, &replacement, 9);
  EXPECT_EQ(copy[8].name, label(7));
  EXPECT_EQ(a[8].name, label(0));
}

}  // namespace

namespace {

// Reserve makes room even in a frozen array; Compact and Release give room back.
TEST(CDynArray, ReserveCompactAndReleaseSetTheCapacity) {
  IntArray a(CDynParms(0, 8));
  FillCounting(a, 3);
  a.SetGrowthStep(0);
  // The room is counted on top of the items present: 3 + 10 = 13, not 10 and not 8 + 10.
  ASSERT_TRUE(a.Reserve(10));
  EXPECT_EQ(a.Capacity(), 13u);
  EXPECT_TRUE(a.Reserve(4)) << "enough room already";
  EXPECT_EQ(a.Capacity(), 13u);
  const int32_t v = 7;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(a.Append(&v, 1)) << "reserved room fills without growing";
  EXPECT_FALSE(a.Append(&v, 1)) << "frozen beyond it";
  // Cuts 13 items back to 5, so that Compact has eight free slots to give up.
  a.Remove(5, 100);
  a.Compact();
  EXPECT_EQ(a.Capacity(), 5u);
  EXPECT_EQ(Contents(a), (std::vector<int32_t>{0, 1, 2, 7, 7}));
  a.Release();
  EXPECT_EQ(a.Count(), 0u);
  EXPECT_EQ(a.Capacity(), 0u);
  {
    OutOfMemory oom;
    EXPECT_FALSE(a.Reserve(1));
  }
  EXPECT_EQ(a.Capacity(), 0u);
}

}  // namespace
