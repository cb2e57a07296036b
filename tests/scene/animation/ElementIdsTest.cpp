/*
 * Checks the pool of element ids, where an id comes from Allocate or is taken by Claim, and stays
 * live until it has been released as often as it was taken. The pool is static and shared by the
 * tests, so each one gives back what it holds and counts are compared with an earlier count, not
 * with fixed numbers. Zero stands outside the pool.
 */
#include "scene/animation/ElementIds.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(ElementIds, AllocatedIdsAreNonZeroAndDistinctWhileLive) {
  std::vector<int32_t> ids;
  // Insertion reports false for a value already present, which exposes a repeated id.
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    const int32_t id = ElementIds::Allocate();
    EXPECT_NE(id, 0);
    EXPECT_TRUE(seen.insert(id).second) << "id " << id << " handed out twice";
    EXPECT_TRUE(ElementIds::IsLive(id));
    ids.push_back(id);
  }
  for (int32_t id : ids) ElementIds::Release(id);
  for (int32_t id : ids) EXPECT_FALSE(ElementIds::IsLive(id));
}

TEST(ElementIds, ClaimedIdsAreNeverHandedOut) {
  // Claim the next few candidates the counter would reach; allocation must step over them.
  const int32_t a = ElementIds::Allocate();
  std::vector<int32_t> claimed;
  for (int k = 1; k <= 5; ++k) {
    claimed.push_back(a + k);
    ElementIds::Claim(a + k);
  }
  const int32_t b = ElementIds::Allocate();
  for (int32_t c : claimed) EXPECT_NE(b, c);
  EXPECT_NE(b, a);
  ElementIds::Release(a);
  ElementIds::Release(b);
  for (int32_t c : claimed) ElementIds::Release(c);
}

TEST(ElementIds, AnIdHeldTwiceStaysLiveUntilBothRelease) {
  const int32_t id = ElementIds::Allocate();
  ElementIds::Claim(id);  // e.g. the same entry read into a second element
  // Taken while the id has two holders. It still counts once, so both releases together lower the
  // count by one.
  const uint32_t live = ElementIds::LiveCount();
  ElementIds::Release(id);
  EXPECT_TRUE(ElementIds::IsLive(id));
  ElementIds::Release(id);
  EXPECT_FALSE(ElementIds::IsLive(id));
  EXPECT_EQ(ElementIds::LiveCount(), live - 1);
  ElementIds::Release(id);  // a stray release of a free id changes nothing
  EXPECT_EQ(ElementIds::LiveCount(), live - 1);
}

TEST(ElementIds, ZeroIsNeverLive) {
  // Claiming zero has no effect, so it needs no matching release.
  ElementIds::Claim(0);
  EXPECT_FALSE(ElementIds::IsLive(0));
  ElementIds::Release(0);
  EXPECT_FALSE(ElementIds::IsLive(0));
}

TEST(ElementIds, UniqueEntryIdsSwitchStartsOffAndToggles) {
  EXPECT_FALSE(ElementIds::UniqueEntryIds());
  ElementIds::SetUniqueEntryIds(true);
  EXPECT_TRUE(ElementIds::UniqueEntryIds());
  // The switch is static too, so it goes back to off for whatever runs next.
  ElementIds::SetUniqueEntryIds(false);
  EXPECT_FALSE(ElementIds::UniqueEntryIds());
}

}  // namespace
