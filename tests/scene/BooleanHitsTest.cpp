// The crossing lists of boolean groups: spans merged within a mode, then intersected and cut,
// with the cut faces taking the right material source.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "scene/CHitRecord.h"
#include "quorl/CMemPool.h"
#include "scene/CBooleanHits.h"
#include "support/TestObject.h"

namespace {

// One member of a boolean group as the tests describe it: its mode, the distances at which the ray
// crosses it, and whether its cut faces take over the material source.
struct Member {
  int32_t kind;
  std::vector<double> crossings;  // sorted, entering first
  bool transfer = false;
};

// Expected crossing of the result: distance, whether it leaves.
using Expected = std::vector<std::pair<double, bool>>;

// Drives CBooleanHits without real geometry: Feed fills the lists from plain numbers, the test
// calls Resolve, and Result reads the outcome back. The order matters, since Resolve works on the
// lists that Feed has merged.
class BooleanHitsFixture : public ::testing::Test {
 protected:
  // Feeds the members into the lists as a boolean group does: each member's crossings into the
  // list of its mode, then that list merged. Members with fewer than two crossings only mark
  // their mode as present.
  void Feed(const std::vector<Member>& members) {
    // Only the lists start afresh. Objects and records pile up over several Feed calls, so a test
    // that wants the latest ones must count from the back of the deque.
    hits.Reset();
    for (const Member& m : members) {
      objects.emplace_back();
      C3dObject* object = &objects.back();
      // Marked before the crossing count is looked at. An intersect member that the ray misses
      // must still be known, as it empties the whole result: {2, 8} intersected with nothing is
      // nothing.
      hits.MarkPresent(m.kind);
      if (m.crossings.size() < 2) continue;
      int32_t index = 0;
      for (double t : m.crossings) {
        records.emplace_back();
        CHitRecord& r = records.back();
        r.distance = t;
        // All three pointers start out equal, so any difference found after Resolve was made by
        // Resolve.
        r.object = r.source = r.resolvedBy = object;
        const CCrossing c{t, index, 0, &r, uint8_t(m.transfer ? 1 : 0), m.kind};
        ASSERT_EQ(InsertCrossing(hits.List(m.kind), c), 0);
        ++index;
      }
      // Merged after each member, so the list holds separate spans again before the next one
      // comes. Adding {2, 4} to {1, 3} gives 1, 2, 3, 4, and the merge keeps the outer ends 1 and
      // 4.
      MergeCrossingSpans(hits.List(m.kind));
    }
  }

  // Resolve leaves the finished spans in the positive list, so that is the one list read here.
  Expected Result() {
    Expected out;
    const CCrossingList& list = hits.List(CBooleanHits::kPositive);
    for (uint32_t i = 0; i < list.Count(); ++i) out.emplace_back(list[i].distance, list[i].Leaves());
    return out;
  }

  CBooleanHits hits;
  std::deque<TestObject> objects;  // stable addresses: the records point at them
  std::deque<CHitRecord> records;
};

TEST_F(BooleanHitsFixture, ModesCombineIntoTheSpansOfTheSolid) {
  using K = CBooleanHits::Kind;
  struct Case {
    const char* name;
    std::vector<Member> members;
    Expected expected;
  };
  const Case cases[] = {
      // clang-format off
      {"positive minus a negative inside it", {{K::kPositive, {2, 8}}, {K::kNegative, {4, 6}}},
       {{2, false}, {4, true}, {6, false}, {8, true}}},
      {"positive intersected", {{K::kPositive, {2, 8}}, {K::kIntersect, {5, 10}}}, {{5, false}, {8, true}}},
      {"intersect member present but missed", {{K::kPositive, {2, 8}}, {K::kIntersect, {}}}, {}},
      {"negative member present but missed", {{K::kPositive, {2, 8}}, {K::kNegative, {}}}, {{2, false}, {8, true}}},
      {"overlapping positives unite", {{K::kPositive, {1, 3}}, {K::kPositive, {2, 4}}}, {{1, false}, {4, true}}},
      {"a member with one crossing adds nothing", {{K::kPositive, {2, 8}}, {K::kPositive, {5}}},
       {{2, false}, {8, true}}},
      {"a negative at the positive's own distance goes first and cuts the start",
       {{K::kPositive, {2, 8}}, {K::kNegative, {2, 5}}}, {{5, false}, {8, true}}},
      {"a negative beyond the positive changes nothing", {{K::kPositive, {2, 4}}, {K::kNegative, {6, 8}}},
       {{2, false}, {4, true}}},
      {"a negative bridging two positive spans", {{K::kPositive, {1, 3, 5, 7}}, {K::kNegative, {2, 6}}},
       {{1, false}, {2, true}, {6, false}, {7, true}}},
      {"a negative swallowing the positive", {{K::kPositive, {3, 4}}, {K::kNegative, {1, 9}}}, {}},
      {"intersect and negative together",
       {{K::kPositive, {0, 10}}, {K::kIntersect, {2, 9}}, {K::kNegative, {4, 5}}},
       {{2, false}, {4, true}, {5, false}, {9, true}}},
      {"no positive crossing leaves nothing", {{K::kNegative, {1, 2}}, {K::kIntersect, {1, 2}}}, {}},
      // clang-format on
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so each relies on the Reset in Feed. As an example, positives 1
    // to 3 and 5 to 7 with a negative from 2 to 6 leave 1 to 2 and 6 to 7.
    Feed(c.members);
    EXPECT_EQ(hits.Resolve(), 0) << c.name;
    EXPECT_EQ(Result(), c.expected) << c.name;
    // Resolve also takes back the presence marks, so that a mode used in one case does not count
    // as present in the next.
    for (int32_t k = 0; k < CBooleanHits::kKinds; ++k) EXPECT_FALSE(hits.IsPresent(k)) << c.name;
  }
}

TEST_F(BooleanHitsFixture, CutFacesTakeTheMaterialSourceOnlyWithTransfer) {
  for (bool transfer : {false, true}) {
    Feed({{CBooleanHits::kPositive, {2, 8}}, {CBooleanHits::kNegative, {4, 6}, transfer}});
    // Every Feed adds two objects and the loop runs twice, so the pair is taken from the end:
    // positive first, negative last.
    C3dObject* positive = &objects[objects.size() - 2];
    C3dObject* negative = &objects.back();
    ASSERT_EQ(hits.Resolve(), 0);
    const CCrossingList& list = hits.List(CBooleanHits::kPositive);
    ASSERT_EQ(list.Count(), 4u);
    // The result runs 2, 4, 6, 8. Entries 1 and 2 are the cut faces at 4 and 6; they came from the
    // negative list and now carry the positive kind.
    for (uint32_t i : {1u, 2u}) {
      EXPECT_EQ(list[i].kind, CBooleanHits::kPositive);
      EXPECT_EQ(list[i].hit->object, negative) << "the face is the negative member's";
      EXPECT_EQ(list[i].hit->resolvedBy, positive) << "carried over from the span it cuts";
      EXPECT_EQ(list[i].hit->source, transfer ? positive : negative);
    }
    EXPECT_EQ(list[0].hit->source, positive);
  }
}

TEST(BooleanCrossings, InsertionKeepsOrderAndPutsNewBeforeEqual) {
  CCrossingList list(CDynParms(0, CBooleanHits::kGrowth));
  CHitRecord a, b, c;
  ASSERT_EQ(InsertCrossing(list, {5.0, 0, 0, &a, 0, 0}), 0);
  ASSERT_EQ(InsertCrossing(list, {1.0, 0, 0, &b, 0, 0}), 0);
  // This rule is what makes a negative that starts at the positive's own distance cut the start:
  // its crossing is met first, so {2, 8} minus {2, 5} begins at 5 and leaves no empty span at 2.
  ASSERT_EQ(InsertCrossing(list, {5.0, 1, 0, &c, 0, 1}), 0);
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list[0].hit, &b);
  EXPECT_EQ(list[1].hit, &c) << "the newcomer stands before the crossing at the same distance";
  EXPECT_EQ(list[2].hit, &a);

  // Marking and removing are separate steps. The survivor moves down to index 0, so indexes taken
  // before the removal no longer hold.
  list[0].removeMark = 1;
  list[2].removeMark = 1;
  RemoveMarkedCrossings(list);
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list[0].hit, &c);
}

TEST(BooleanCrossings, ACrossingThatCannotBeStoredIsReported) {
  CBooleanHits hits;
  CHitRecord p0, p1, n0, n1;
  // Resolve carries resolvedBy over to the cut faces, so the records need a defined value here
  // even though the test does not look at it.
  p0.resolvedBy = p1.resolvedBy = n0.resolvedBy = n1.resolvedBy = nullptr;
  ASSERT_EQ(InsertCrossing(hits.List(CBooleanHits::kPositive), {2.0, 0, 0, &p0, 0, 0}), 0);
  ASSERT_EQ(InsertCrossing(hits.List(CBooleanHits::kPositive), {8.0, 1, 0, &p1, 0, 0}), 0);
  // The negative list has room for its own crossings; moving them to the positive list must grow
  // it past its first block.
  CCrossingList& negative = hits.List(CBooleanHits::kNegative);
  // Forty crossings from 3.0 to 6.9 all fall inside the positive span from 2 to 8, so none can be
  // dropped as lying outside. Records alternate between n0 and n1 for the two ends of each span.
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(InsertCrossing(negative, {3.0 + i * 0.1, i, 0, (i & 1) ? &n1 : &n0, 0, 1}), 0);
  // InsertCrossing does not mark the mode as present; Feed normally does that, so it is done by
  // hand here.
  hits.MarkPresent(CBooleanHits::kNegative);
  // Armed only after both lists are filled, so the failure hits the growth inside Resolve and not
  // the setup.
  CMemPool::FailAllocationsAfter(0);
  const int32_t result = hits.Resolve();
  CMemPool::StopFailing();
  EXPECT_EQ(result, 9);

  // A new list has no room yet, so its first insertion already needs memory. On failure the count
  // stays 0.
  CCrossingList list(CDynParms(0, 4));
  CMemPool::FailAllocationsAfter(0);
  EXPECT_EQ(InsertCrossing(list, {1.0, 0, 0, &p0, 0, 0}), 9);
  CMemPool::StopFailing();
  EXPECT_EQ(list.Count(), 0u);
}

}  // namespace
