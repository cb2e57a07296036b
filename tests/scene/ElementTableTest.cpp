/*
 * Exercises the element table from the outside: what joining, finding, removing and moving do to
 * the list of entries and to an element's id, use count and owner. Elements are mostly made on the
 * heap and handed to a table, which deletes what it still lists when it goes out of scope. An
 * element taken out without deletion belongs to the test again. Two table subclasses hook the
 * arrival and removal notices, one to record ids and one to report failure. Allocation failure is
 * switched on just before the call under test and off again before the results are checked.
 */
#include "scene/CElementTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "quorl/CMemPool.h"
#include "scene/CObjectTable.h"
#include "scene/animation/ElementIds.h"
#include "support/TestObject.h"

namespace {

// A non-object element (a material, a texture) of a family of its own.
class PlainElement : public C3dElement {
 public:
  explicit PlainElement(const char* name) { SetName(name); }
  FourCC GetFamily() const override { return MakeFourCC("matr"); }
  FourCC GetKind() const override { return MakeFourCC("base"); }
  const char* GetClassName() const override { return "PlainElement"; }
};

// An object of a second kind, to test the kind filters.
class OtherKind : public TestObject {
 public:
  FourCC GetKind() const override { return MakeFourCC("oth2"); }
};

// A table that records the id each element has when it arrives.
class RecordingTable : public CElementTable {
 public:
  // The id is read before the base class handles the arrival, so a cleared id is recorded as 0
  // even though the element has a new one by the time the move returns.
  int32_t OnAdd(C3dElement* element) override {
    idsOnArrival.push_back(element->Id());
    return CElementTable::OnAdd(element);
  }
  std::vector<int32_t> idsOnArrival;
};

// A table whose removal notices fail, to test that the loops go on regardless.
class RefusingTable : public CElementTable {
 public:
  // The base handler still does its work, so the element is properly let go; only the answer is
  // replaced by a failure code.
  int32_t OnRemove(C3dElement* element) override {
    CElementTable::OnRemove(element);
    return 77;
  }
};

// The caller owns the result until a table accepts it.
TestObject* Named(const char* name) {
  auto* o = new TestObject;
  o->SetName(name);
  return o;
}

TEST(ElementTable, AddGivesIdUseAndOwnershipAndRefusesASecondTable) {
  CElementTable table, other;
  EXPECT_TRUE(table.IsValid());
  TestObject* o = Named("a");
  EXPECT_FALSE(table.Modified());
  ASSERT_EQ(table.Add(o), kResultOK);
  EXPECT_TRUE(table.Modified());
  EXPECT_NE(o->Id(), 0);
  EXPECT_TRUE(ElementIds::IsLive(o->Id()));
  EXPECT_EQ(o->UseCount(), 1);
  EXPECT_EQ(o->OwningTable(), &table);
  // The refusal does not depend on which table asks: the owner itself is refused just like a
  // stranger, and neither count changes.
  EXPECT_EQ(table.Add(o), kResultAlreadyOwned);
  EXPECT_EQ(other.Add(o), kResultAlreadyOwned);
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(other.Count(), 0u);
}

TEST(ElementTable, FailedGrowthIsTwelveAndChangesNothing) {
  // With the 1 passed here the first Add leaves no spare room, so the second has to allocate,
  // which the forced failure below relies on.
  CElementTable table(nullptr, 1);
  ASSERT_EQ(table.Add(Named("a")), kResultOK);
  // May live on the stack because the refused Add takes no ownership; a table that accepted it
  // would delete it later.
  TestObject loose;
  CMemPool::FailAllocationsAfter(0);
  const int32_t result = table.Add(&loose);
  CMemPool::StopFailing();
  EXPECT_EQ(result, kResultTableFull);
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(loose.OwningTable(), nullptr);
  EXPECT_EQ(loose.UseCount(), 0);
}

TEST(ElementTable, LookupsByIndexNameKindAndId) {
  // The entries end up as 0 first, 1 other, 2 last, all named "twin", and 3 plain, named "Twin".
  // The results expected below follow from these positions.
  CElementTable table;
  TestObject* first = Named("twin");
  OtherKind* other = new OtherKind;
  other->SetName("twin");
  TestObject* last = Named("twin");
  PlainElement* plain = new PlainElement("Twin");
  for (C3dElement* e : std::vector<C3dElement*>{first, other, last, plain})
    ASSERT_EQ(table.Add(e), kResultOK);

  C3dElement* found = first;
  EXPECT_EQ(table.ElementAt(2, found), kResultOK);
  EXPECT_EQ(found, last);
  // Index 4 equals the count, so it is the first invalid one. A failed lookup also clears the
  // result pointer, which still held last from the call before.
  EXPECT_EQ(table.ElementAt(4, found), kResultOutOfRange);
  EXPECT_EQ(found, nullptr);

  // The flag picks the direction: false meets index 0 first, true comes from the end and meets
  // index 2.
  EXPECT_EQ(table.FindNameFrom("twin", found, false), kResultOK);
  EXPECT_EQ(found, first);
  EXPECT_EQ(table.FindNameFrom("twin", found, true), kResultOK);
  EXPECT_EQ(found, last);
  EXPECT_EQ(table.FindNameFrom("TWIN", found, false), kResultNotFound);  // case counts

  // The starting position is itself searched: entry 1 matches at once, so the cursor stays at 1.
  uint32_t cursor = 1;
  EXPECT_EQ(table.FindName(cursor, "twin", found, false), kResultOK);
  EXPECT_EQ(found, other);
  EXPECT_EQ(cursor, 1u);
  // Backwards from 3 the search passes 3, 2, 1 and 0 without a match.
  cursor = 3;
  EXPECT_EQ(table.FindName(cursor, "nobody", found, true), kResultNotFound);
  EXPECT_EQ(cursor, 0u);  // left where the search stopped
  cursor = 4;
  EXPECT_EQ(table.FindName(cursor, "twin", found, false), kResultOutOfRange);

  const FourCC family = C3dObject::kFamily;
  // The kind filter passes over index 0, which has the right name but the wrong kind.
  EXPECT_EQ(table.FindNamed("twin", family, MakeFourCC("oth2"), found), kResultOK);
  EXPECT_EQ(found, other);
  // "Twin" does exist, but on an element of another family.
  EXPECT_EQ(table.FindNamed("Twin", family, MakeFourCC("tsto"), found), kResultNotFound);
  EXPECT_EQ(table.FindById(family, MakeFourCC("tsto"), last->Id(), found), kResultOK);
  EXPECT_EQ(found, last);
  EXPECT_EQ(table.FindById(family, MakeFourCC("oth2"), last->Id(), found), kResultNotFound);

  uint32_t count = 0;
  EXPECT_EQ(table.CountKind(family, MakeFourCC("tsto"), count), kResultOK);
  EXPECT_EQ(count, 2u);

  CObjectTable objects;
  ASSERT_TRUE(objects.Append(first, 1));  // emptied first unless appending
  // Without appending, the entry put in above is dropped; first, other and last follow in table
  // order, and plain is left out by its family.
  EXPECT_EQ(table.CollectFamily(family, objects, false), kResultOK);
  ASSERT_EQ(objects.Count(), 3u);
  EXPECT_EQ(objects.At(0), first);
  EXPECT_EQ(objects.At(2), last);
  // Appending keeps the three entries. Leaving out kind "tsto" drops first and last, so just other
  // is added, at index 3.
  EXPECT_EQ(table.CollectFamilyExcept(family, objects, family, MakeFourCC("tsto"), true), kResultOK);
  ASSERT_EQ(objects.Count(), 4u);
  EXPECT_EQ(objects.At(3), other);
}

TEST(ElementTable, EmptyAndSingleEntryEdges) {
  CElementTable table;
  C3dElement* found = nullptr;
  // In an empty table a cursor beyond the end is not refused as out of range: the answer is "not
  // found" and the cursor goes to 0.
  uint32_t cursor = 5;
  EXPECT_EQ(table.FindName(cursor, "x", found, false), kResultNotFound);
  EXPECT_EQ(cursor, 0u);
  EXPECT_EQ(table.FindNameFrom("x", found, true), kResultNotFound);
  EXPECT_EQ(table.FindNamed("x", C3dObject::kFamily, MakeFourCC("tsto"), found), kResultNotFound);
  EXPECT_EQ(table.ElementAt(0, found), kResultOutOfRange);
  TestObject stranger;
  EXPECT_EQ(table.Remove(&stranger, true, false), kResultNotFound);

  TestObject* only = Named("only");
  ASSERT_EQ(table.Add(only), kResultOK);
  EXPECT_EQ(table.FindNameFrom("only", found, true), kResultOK);
  EXPECT_EQ(found, only);
  // Not held: refused with 6 and left alive although deletion was asked for.
  const int before = TestObject::destroyed;
  EXPECT_EQ(table.Remove(&stranger, true, false), kResultNotFound);
  EXPECT_EQ(TestObject::destroyed, before);
}

TEST(ElementTable, RemoveClosesTheGapAndDeletesOnlyWhenAsked) {
  CElementTable table;
  TestObject* a = Named("a");
  TestObject* b = Named("b");
  TestObject* c = Named("c");
  for (TestObject* o : {a, b, c}) ASSERT_EQ(table.Add(o), kResultOK);
  // The second argument asks for deletion, the third for giving up spare storage, so the capacity
  // falls to the two entries left.
  EXPECT_EQ(table.Remove(b, false, true), kResultOK);
  EXPECT_EQ(table.Capacity(), 2u);
  EXPECT_EQ(b->OwningTable(), nullptr);
  EXPECT_EQ(b->UseCount(), 0);
  C3dElement* found = nullptr;
  ASSERT_EQ(table.ElementAt(1, found), kResultOK);
  EXPECT_EQ(found, c);
  const int before = TestObject::destroyed;
  EXPECT_EQ(DeleteElement(a), kResultOK);  // through its table
  EXPECT_EQ(TestObject::destroyed, before + 1);
  EXPECT_EQ(table.Count(), 1u);
  // It left the table undeleted, so the test has to delete it.
  delete b;
}

TEST(ElementTable, RemoveListedTakesIndicesFromTheLast) {
  CElementTable table;
  std::vector<TestObject*> objects;
  for (const char* name : {"0", "1", "2", "3", "4"}) {
    objects.push_back(Named(name));
    ASSERT_EQ(table.Add(objects.back()), kResultOK);
  }
  CDynArray<uint32_t> indices(CDynParms(0, 4));
  // Listed in rising order on purpose. Taking out index 1 first would shift "3" down to index 2,
  // and index 3 would then hit "4". Working from the last leaves "0", "2" and "4", which is
  // objects[i * 2].
  for (uint32_t i : {1u, 3u}) ASSERT_TRUE(indices.Append(&i, 1));
  EXPECT_EQ(table.RemoveListed(indices, true, false), kResultOK);
  ASSERT_EQ(table.Count(), 3u);
  C3dElement* found = nullptr;
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(table.ElementAt(i, found), kResultOK);
    EXPECT_EQ(found, objects[i * 2]);
  }
}

TEST(ElementTable, RemoveAllEmptiesTheTableEvenWhenRemovalNoticesFail) {
  const int before = TestObject::destroyed;
  {
    // The inner scope ends the table's life before the last count is checked.
    RefusingTable table;
    for (const char* name : {"a", "b", "c"}) ASSERT_EQ(table.Add(Named(name)), kResultOK);
    EXPECT_EQ(table.RemoveAll(true, false), 77);
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(TestObject::destroyed, before + 3);
    ASSERT_EQ(table.Add(Named("d")), kResultOK);
  }
  EXPECT_EQ(TestObject::destroyed, before + 4);  // the destructor deletes what is left
}

TEST(ElementTable, MoveElementBetweenTablesKeepsItsId) {
  CElementTable from, to;
  TestObject* o = Named("o");
  ASSERT_EQ(from.Add(o), kResultOK);
  const int32_t id = o->Id();
  EXPECT_EQ(from.MoveElementTo(o, from), kResultOK);  // already there: nothing happens
  EXPECT_EQ(from.Count(), 1u);
  EXPECT_EQ(from.MoveElementTo(o, to), kResultOK);
  EXPECT_EQ(from.Count(), 0u);
  EXPECT_EQ(to.Count(), 1u);
  EXPECT_EQ(o->OwningTable(), &to);
  EXPECT_EQ(o->UseCount(), 1);
  // Leaving a table does not clear the id, and joining another keeps one that is set.
  EXPECT_EQ(o->Id(), id);
}

TEST(ElementTable, MoveAllToClearsIdsWhenAskedAndKeepsOrder) {
  CElementTable from;
  RecordingTable to, keeping;
  TestObject* a = Named("a");
  TestObject* b = Named("b");
  ASSERT_EQ(from.Add(a), kResultOK);
  ASSERT_EQ(from.Add(b), kResultOK);
  // Entries are taken from the end, so b arrives before a and the order is reversed. The flag
  // clears each id before the arrival.
  EXPECT_EQ(from.MoveAllTo(to, true), kResultOK);
  EXPECT_EQ(to.idsOnArrival, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(from.Count(), 0u);
  ASSERT_EQ(to.Count(), 2u);
  C3dElement* found = nullptr;
  ASSERT_EQ(to.ElementAt(0, found), kResultOK);
  EXPECT_EQ(found, b);  // moved last first
  EXPECT_NE(a->Id(), 0);
  EXPECT_NE(b->Id(), 0);
  EXPECT_EQ(a->OwningTable(), &to);
  const int32_t newIdA = a->Id(), newIdB = b->Id();
  // The second move reverses the order again: a arrives first, this time with its id intact.
  EXPECT_EQ(to.MoveAllTo(keeping, false), kResultOK);
  EXPECT_EQ(keeping.idsOnArrival, (std::vector<int32_t>{newIdA, newIdB}));
  EXPECT_EQ(a->Id(), newIdA);
}

TEST(ElementTable, FailedMoveAllLeavesEveryElementInExactlyOneTable) {
  CElementTable from, to(nullptr, 1);
  std::vector<TestObject*> objects;
  for (const char* name : {"a", "b", "c"}) {
    objects.push_back(Named(name));
    ASSERT_EQ(from.Add(objects.back()), kResultOK);
  }
  // The destination takes one entry, then cannot grow.
  ASSERT_TRUE(to.Resize(1, false, false));
  to.SetGrowthStep(1);
  // The room for one entry is already reserved, so "c", taken first from the end, still fits. "b"
  // then needs growth and fails, leaving "a" and "b" where they were.
  CMemPool::FailAllocationsAfter(0);
  const int32_t result = from.MoveAllTo(to, false);
  CMemPool::StopFailing();
  EXPECT_EQ(result, kResultTableFull);
  EXPECT_EQ(to.Count(), 1u);
  EXPECT_EQ(from.Count(), 2u);
  for (TestObject* o : objects) {
    auto* owner = static_cast<CElementTable*>(o->OwningTable());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(o->UseCount(), 1);
    // Counted over both tables, so an element listed twice, or in neither, is noticed.
    uint32_t listedIn = 0;
    for (CElementTable* t : {&from, &to})
      for (uint32_t i = 0; i < t->Count(); ++i) {
        C3dElement* e = nullptr;
        ASSERT_EQ(t->ElementAt(i, e), kResultOK);
        if (e == o) {
          ++listedIn;
          EXPECT_EQ(owner, t);
        }
      }
    EXPECT_EQ(listedIn, 1u);
  }
  EXPECT_EQ(objects[2]->OwningTable(), static_cast<CElementOwner*>(&to));
  // Both tables delete what they list: nothing is deleted twice (checked by the sanitizer run).
}

}  // namespace
