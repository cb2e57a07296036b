// The list of enclosing objects: growth by ten, removal of the last matching entry, copying,
// walking backwards, the stable sort by key, and the paths where memory runs out.
#include <gtest/gtest.h>

#include <vector>

#include "quorl/CMemPool.h"
#include "render/CEnclosureList.h"

namespace {

// Distinct object addresses for the entries; the list never looks behind them.
C3dObject* Obj(int i) { return reinterpret_cast<C3dObject*>(uintptr_t(0x1000 + 0x10 * i)); }

std::vector<C3dObject*> Objects(const CEnclosureList& list) {
  std::vector<C3dObject*> out;
  for (uint32_t i = 0; i < list.Count(); ++i) out.push_back(list[i].object);
  return out;
}

// The 11th and the 21st entry find the list full, so the capacity goes from 10 to 20 to 30.
TEST(EnclosureList, GrowsByTenAndResetsToTen) {
  CEnclosureList list;
  ASSERT_TRUE(list.IsValid());
  EXPECT_EQ(list.Capacity(), 10u);
  for (int i = 0; i < 23; ++i) ASSERT_TRUE(list.Append(Obj(i), nullptr));
  EXPECT_EQ(list.Count(), 23u);
  EXPECT_EQ(list.Capacity(), 30u);
  for (uint32_t i = 0; i < 23; ++i) {
    EXPECT_EQ(list[i].object, Obj(int(i))) << "entries survive the growth";
    EXPECT_EQ(list[i].key, 0.0);
  }
  ASSERT_TRUE(list.Reset());
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Capacity(), 10u);
}

// The first removal takes index 2, not index 0, and leaves 1, 2 with the part, 2 without. The next
// one passes over the last entry, whose part is null, and takes index 1, so the entry without a
// part moves down to that place.
TEST(EnclosureList, RemoveTakesTheLastMatchingEntryOnly) {
  CEnclosureList list;
  C3dObject* part = Obj(9);
  list.Append(Obj(1), nullptr);
  list.Append(Obj(2), part);
  list.Append(Obj(1), nullptr);
  list.Append(Obj(2), nullptr);
  EXPECT_TRUE(list.Remove(Obj(1), nullptr));
  EXPECT_EQ(Objects(list), (std::vector<C3dObject*>{Obj(1), Obj(2), Obj(2)}));
  EXPECT_TRUE(list.Remove(Obj(2), part)) << "the part must match too";
  EXPECT_EQ(list[1].part, nullptr);
  EXPECT_TRUE(list.Remove(Obj(7), nullptr)) << "an absent entry changes nothing";
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_TRUE(list.Remove(Obj(1), nullptr));
  // The result tells whether entries are left, not whether one was found: the absent entry above
  // gave true, while taking out the last entry gives false.
  EXPECT_FALSE(list.Remove(Obj(2), nullptr)) << "false once the list is empty";
  EXPECT_FALSE(list.Remove(Obj(2), nullptr));
}

TEST(EnclosureList, LastAndPreviousWalkBackwards) {
  CEnclosureList list;
  // A mark that is no valid index: on an empty list Last must return null and leave it alone.
  uint32_t index = 77;
  EXPECT_EQ(list.Last(index), nullptr);
  EXPECT_EQ(index, 77u);
  for (int i = 0; i < 3; ++i) list.Append(Obj(i), nullptr);
  CEnclosure* e = list.Last(index);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(index, 2u);
  std::vector<C3dObject*> seen{e->object};
  while ((e = list.Previous(index))) seen.push_back(e->object);
  EXPECT_EQ(seen, (std::vector<C3dObject*>{Obj(2), Obj(1), Obj(0)}));
  // At index 0 Previous returns null without stepping down, which would wrap the unsigned index
  // round.
  EXPECT_EQ(index, 0u);
  index = 3;
  EXPECT_EQ(list.Previous(index), nullptr) << "an index past the end gives nothing";
}

TEST(EnclosureList, SortByKeyIsStable) {
  CEnclosureList list;
  // Two pairs of equal keys show the stability: objects 1 and 4 share -5 and objects 0 and 2 share
  // -1, and both pairs must keep the order they were appended in.
  const double keys[] = {-1.0, -5.0, -1.0, -3.0, -5.0, 0.0};
  for (int i = 0; i < 6; ++i) {
    list.Append(Obj(i), nullptr);
    list[uint32_t(i)].key = keys[i];
  }
  list.SortByKey();
  EXPECT_EQ(Objects(list), (std::vector<C3dObject*>{Obj(1), Obj(4), Obj(3), Obj(0), Obj(2), Obj(5)}));
}

// The capacity follows the source both ways: up to 20 for twelve entries, back to 10 for an empty
// list.
TEST(EnclosureList, AssignCopiesEntriesAndCapacity) {
  CEnclosureList big, small;
  for (int i = 0; i < 12; ++i) big.Append(Obj(i), Obj(i + 100));
  big[5].key = 2.5;
  small.Append(Obj(50), nullptr);
  ASSERT_TRUE(small.Assign(big));
  EXPECT_EQ(small.Count(), 12u);
  EXPECT_EQ(small.Capacity(), 20u);
  EXPECT_EQ(small[5].part, Obj(105));
  EXPECT_EQ(small[5].key, 2.5);
  CEnclosureList empty;
  ASSERT_TRUE(small.Assign(empty));
  EXPECT_EQ(small.Count(), 0u);
  EXPECT_EQ(small.Capacity(), 10u);
}

TEST(EnclosureList, FailedGrowthLeavesTheListAsItWas) {
  CEnclosureList list, big;
  for (int i = 0; i < 10; ++i) list.Append(Obj(i), nullptr);
  for (int i = 0; i < 15; ++i) big.Append(Obj(i + 20), nullptr);
  // Both calls need memory here: list is full at 10, and the 15 entries of big don't fit into it.
  // The results are kept and checked after StopFailing, so that allocations fail during these two
  // calls only.
  CMemPool::FailAllocationsAfter(0);
  const bool appended = list.Append(Obj(10), nullptr);
  const bool assigned = list.Assign(big);
  CMemPool::StopFailing();
  EXPECT_FALSE(appended);
  EXPECT_FALSE(assigned);
  EXPECT_EQ(list.Count(), 10u);
  EXPECT_EQ(list[9].object, Obj(9));
  EXPECT_TRUE(list.Append(Obj(10), nullptr));
  EXPECT_EQ(list.Capacity(), 20u);
}

}  // namespace
