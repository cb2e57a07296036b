// The selection: list and flags kept in step, exclusive adds, select all / invert / by kind and
// family / stones, stepping to the next object with wrap-around, and rebuilding from the flags.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/CKindCyclerBase.h"
#include "scene/CObjectTable.h"
#include "editing/CSelection.h"
#include "support/TestObject.h"

namespace {

// Drives a CSelection over a table of small test objects whose family, kind and targetability a
// test can set. The fixture wires the selection to that table, to a list array and to a recording
// cycler, so a call can be judged by what the list walk yields, by the flag on the objects and by
// what the cycler was told. Objects enter the table in the order they are made, and walks over the
// table are expected to list them in that order. Several tests change flags, links or the table
// behind the selection's back to see which of them the next walk follows.
class KindObject : public TestObject {
 public:
  KindObject(FourCC family, FourCC kind) : family_(family), kind_(kind) {}
  FourCC GetFamily() const override { return family_; }
  FourCC GetKind() const override { return kind_; }
  bool IsTargetable() const override { return targetable; }
  bool targetable = true;

 private:
  FourCC family_;
  FourCC kind_;
};

class RecordingCycler : public CKindCyclerBase {
 public:
  // Records the pointer before answering, so a call that is made to fail through result still
  // shows up in told.
  int32_t SetCurrent(C3dObject* object) override {
    told.push_back(object);
    return result;
  }
  int32_t Refresh() override { return 0; }
  std::vector<C3dObject*> told;
  int32_t result = 0;
};

const FourCC kObj = MakeFourCC("3dob");
const FourCC kCam = MakeFourCC("camr");

class SelectionTest : public ::testing::Test {
 protected:
  // The selection receives addresses of sibling members, so they have to live as long as it does.
  // They are declared before it and are therefore destroyed after it.
  SelectionTest() : list(CDynParms(0, 4)) {
    selection.SetTables(&table, &list);
    selection.SetKindCycler(&cycler);
  }

  // The table gets a raw pointer while objects keeps ownership. Growing the vector moves the
  // unique_ptrs and not the objects, so pointers returned earlier stay valid.
  KindObject* Make(FourCC family = kObj, FourCC kind = MakeFourCC("sphr")) {
    objects.push_back(std::make_unique<KindObject>(family, kind));
    table.Append(objects.back().get(), 1);
    return objects.back().get();
  }
  // Reads the list through the selection's own cursor walk, starting at 0 and ending at the first
  // null.
  std::vector<C3dObject*> List() const {
    std::vector<C3dObject*> out;
    uint32_t cursor = 0;
    while (C3dObject* o = selection.Next(cursor)) out.push_back(o);
    return out;
  }
  // Looks at the object's flag alone and never at the list, so a test can notice when the two
  // differ.
  static bool Selected(const C3dObject* o) { return o->Flags() & C3dObject::kSelected; }
  // Every listed object is flagged, each at most once.
  void ExpectListAgreesWithFlags() const {
    const std::vector<C3dObject*> l = List();
    for (size_t i = 0; i < l.size(); ++i) {
      EXPECT_TRUE(Selected(l[i]));
      // Starting j at i + 1 compares each pair once. A flagged object that is missing from the
      // list is not reported here, since a hidden object may legitimately be in that state.
      for (size_t j = i + 1; j < l.size(); ++j) EXPECT_NE(l[i], l[j]);
    }
  }

  // Declared first and so destroyed last: the raw pointers held by the table and the list do not
  // outlive the objects.
  std::vector<std::unique_ptr<KindObject>> objects;
  CObjectTable table;
  CDynArray<C3dObject*> list;
  RecordingCycler cycler;
  CSelection selection;
};

TEST_F(SelectionTest, AddExclusiveDeselectsTheOthersFirst) {
  KindObject* a = Make();
  KindObject* b = Make();
  KindObject* c = Make();
  KindObject* d = Make();
  for (C3dObject* o : {static_cast<C3dObject*>(a), static_cast<C3dObject*>(b), static_cast<C3dObject*>(c)})
    EXPECT_EQ(selection.Add(o, false), 0);
  EXPECT_EQ(selection.Add(d, true), 0);
  EXPECT_EQ(List(), std::vector<C3dObject*>{d});
  EXPECT_FALSE(Selected(a) || Selected(b) || Selected(c));
  EXPECT_TRUE(Selected(d));
  // The last call alone is compared, so this holds whatever the cycler was told while the others
  // were being deselected.
  EXPECT_EQ(cycler.told.back(), d);
}

TEST_F(SelectionTest, AddOfAnObjectThatCannotBeTargetedChangesNothing) {
  KindObject* sun = Make(MakeFourCC("lght"), MakeFourCC("sunl"));
  sun->targetable = false;
  // Refusing the object is not an error: the answer is 0, and the empty list, the clear flag and
  // the silent cycler show that nothing happened.
  EXPECT_EQ(selection.Add(sun, true), 0);
  EXPECT_EQ(selection.Count(), 0u);
  EXPECT_FALSE(Selected(sun));
  EXPECT_TRUE(cycler.told.empty());
}

TEST_F(SelectionTest, AddAnswersTheCyclersResult) {
  KindObject* a = Make();
  cycler.result = 9;
  // The cycler's error is passed on, but the add is not rolled back: the object stays flagged.
  EXPECT_EQ(selection.Add(a, false), 9);
  EXPECT_TRUE(Selected(a));
}

TEST_F(SelectionTest, RemoveAndToggle) {
  KindObject* a = Make();
  KindObject* b = Make();
  selection.Add(a, false);
  EXPECT_EQ(selection.Remove(a), 0);
  // The second Remove finds nothing to take out and answers 1, unlike the 0 of a successful
  // removal.
  EXPECT_EQ(selection.Remove(a), 1);
  EXPECT_FALSE(Selected(a));

  EXPECT_EQ(selection.Toggle(a, false), 0);
  EXPECT_EQ(selection.Toggle(b, false), 0);
  EXPECT_EQ(List(), (std::vector<C3dObject*>{a, b}));
  selection.Toggle(a, false);
  EXPECT_EQ(List(), std::vector<C3dObject*>{b});
  selection.Toggle(a, true);  // exclusive: b goes
  EXPECT_EQ(List(), std::vector<C3dObject*>{a});
  EXPECT_FALSE(Selected(b));
}

TEST_F(SelectionTest, SelectAllSkipsCamerasHiddenObjectsAndGroupMembers) {
  KindObject* camera = Make(kCam, MakeFourCC("came"));
  KindObject* group = Make(kObj, MakeFourCC("grou"));
  KindObject* member = Make();
  // The child is left out because of its parent, while the group itself still qualifies as an
  // ordinary object.
  ASSERT_EQ(group->Link().AttachChild(member), 0);
  KindObject* hidden = Make();
  hidden->SetFlags(C3dObject::kInactive, true);
  KindObject* plain = Make();
  EXPECT_EQ(selection.SelectAll(), 0);
  EXPECT_EQ(List(), (std::vector<C3dObject*>{group, plain}));
  EXPECT_FALSE(Selected(camera) || Selected(member) || Selected(hidden));
  // Already selected objects are not listed twice.
  EXPECT_EQ(selection.SelectAll(), 0);
  EXPECT_EQ(selection.Count(), 2u);
  // Clears the group's link while both objects still exist, ahead of the fixture destroying them.
  group->Link().Clear();
}

TEST_F(SelectionTest, InvertTwiceGivesBackTheSelectionInDocumentOrder) {
  std::vector<KindObject*> all;
  for (int i = 0; i < 5; ++i) all.push_back(Make());
  KindObject* camera = Make(kCam, MakeFourCC("came"));  // targetable cameras take part
  selection.Add(all[3], false);
  selection.Add(all[1], false);
  ASSERT_EQ(selection.Invert(), 0);
  EXPECT_EQ(List(), (std::vector<C3dObject*>{all[0], all[2], all[4], camera}));
  ExpectListAgreesWithFlags();
  ASSERT_EQ(selection.Invert(), 0);
  // The objects were added as 3, 1 but come back as 1, 3: inverting walks the table, so the order
  // of adding is lost.
  EXPECT_EQ(List(), (std::vector<C3dObject*>{all[1], all[3]}));
  ExpectListAgreesWithFlags();
}

TEST_F(SelectionTest, InvertLeavesHiddenObjectsFlagged) {
  KindObject* a = Make();
  KindObject* hidden = Make();
  selection.Add(hidden, false);
  // Hidden after it was selected, so it still carries the flag when Invert runs. Invert drops it
  // from the list without clearing that flag.
  hidden->SetFlags(C3dObject::kHiddenByIsolate, true);
  ASSERT_EQ(selection.Invert(), 0);
  EXPECT_EQ(List(), std::vector<C3dObject*>{a});
  EXPECT_TRUE(Selected(hidden));
}

TEST_F(SelectionTest, InvertStopsAtTheCyclersFirstError) {
  KindObject* a = Make();
  KindObject* b = Make();
  cycler.result = 9;
  // The cycler fails on the first object, which is already flagged by then; the walk ends there
  // and b is never reached.
  EXPECT_EQ(selection.Invert(), 9);
  EXPECT_TRUE(Selected(a));
  EXPECT_FALSE(Selected(b));
}

TEST_F(SelectionTest, MeshKindLeavesStonesOutAndStonesTakesThem) {
  const FourCC mesh = MakeFourCC("tmsh");
  KindObject* plainMesh = Make(kObj, mesh);
  KindObject* stone = Make(kObj, mesh);
  // This flag is the one difference between the two meshes, so it alone decides which of the two
  // calls below takes the stone.
  stone->SetRenderFlags(0x40000, true);
  KindObject* sphere = Make();

  EXPECT_EQ(selection.SelectKind(kObj, mesh, true), 0);
  EXPECT_EQ(List(), std::vector<C3dObject*>{plainMesh});
  EXPECT_EQ(selection.SelectStones(true), 0);
  EXPECT_EQ(List(), std::vector<C3dObject*>{stone});
  // Without exclusive the matching objects toggle: the stone goes off, the sphere stays.
  selection.Add(sphere, false);
  EXPECT_EQ(selection.SelectStones(false), 0);
  EXPECT_EQ(List(), std::vector<C3dObject*>{sphere});
  EXPECT_FALSE(Selected(stone));
}

TEST_F(SelectionTest, SelectFamilyMatchesTheNamingKind) {
  KindObject* a = Make();
  KindObject* b = Make();
  KindObject* c = Make();
  a->SetNamingKind(3);
  b->SetNamingKind(5);
  c->SetNamingKind(3);
  // The three objects share family and kind codes, so the naming kind is what picks a and c and
  // leaves out b with its 5.
  EXPECT_EQ(selection.SelectFamily(3, true), 0);
  EXPECT_EQ(List(), (std::vector<C3dObject*>{a, c}));
  EXPECT_EQ(selection.SelectFamily(3, false), 0);  // toggles them off again
  EXPECT_EQ(selection.Count(), 0u);
}

TEST_F(SelectionTest, SelectNextWrapsBothWays) {
  KindObject* a = Make();
  KindObject* b = Make();
  KindObject* c = Make();
  // The cursor starts at 0: forward steps go to b, c, then wrap to a.
  const C3dObject* forward[] = {b, c, a, b};
  for (const C3dObject* expected : forward) {
    ASSERT_EQ(selection.SelectNext(true, false), 0);
    EXPECT_EQ(List(), std::vector<C3dObject*>{const_cast<C3dObject*>(expected)});
  }
  // The forward loop ended on b, index 1. One step back gives a at index 0, and the next wraps to
  // c at index 2.
  const C3dObject* backward[] = {a, c};
  for (const C3dObject* expected : backward) {
    ASSERT_EQ(selection.SelectNext(true, true), 0);
    EXPECT_EQ(List(), std::vector<C3dObject*>{const_cast<C3dObject*>(expected)});
  }
}

TEST_F(SelectionTest, SelectNextSkipsWhatDoesNotQualify) {
  KindObject* group = Make(kObj, MakeFourCC("grou"));
  KindObject* member = Make();
  ASSERT_EQ(group->Link().AttachChild(member), 0);
  KindObject* hidden = Make();
  hidden->SetFlags(C3dObject::kInactive, true);
  KindObject* free = Make();
  selection.Add(group, false);
  // From the group: the member (group parent, no plain link) and the hidden object are passed over.
  ASSERT_EQ(selection.SelectNext(false, false), 0);
  EXPECT_EQ(List(), (std::vector<C3dObject*>{group, free}));
  // Every shown object selected but the member: nothing qualifies.
  const uint32_t before = selection.Count();
  // Finding no candidate still answers 0, so the unchanged count is what shows that nothing was
  // added.
  EXPECT_EQ(selection.SelectNext(false, false), 0);
  EXPECT_EQ(selection.Count(), before);
  // Once the document has been isolated, group members are taken too.
  selection.SetIsolationMark(true);
  ASSERT_EQ(selection.SelectNext(false, false), 0);
  EXPECT_TRUE(Selected(member));
  group->Link().Clear();
}

TEST_F(SelectionTest, SelectNextSurvivesATableThatShrank) {
  Make();
  Make();
  KindObject* c = Make();
  selection.SelectNext(true, false);
  selection.SelectNext(true, false);  // cursor on c
  ASSERT_EQ(List(), std::vector<C3dObject*>{c});
  selection.Clear();
  // Takes out two entries from index 1, b and c. The cursor was last on index 2 and index 0 is all
  // that remains, so the next step has to land on a.
  table.RemoveAt(1, 2);
  ASSERT_EQ(selection.SelectNext(true, false), 0);
  EXPECT_EQ(List(), std::vector<C3dObject*>{objects[0].get()});
}

TEST_F(SelectionTest, RebuildFollowsTheFlagsOfShownObjectsInTableOrder) {
  KindObject* a = Make();
  KindObject* b = Make();
  KindObject* c = Make();
  selection.Add(c, false);
  selection.Add(a, false);
  // Flagged directly, without Add, so the list does not know b until Rebuild reads the flags.
  b->SetFlags(C3dObject::kSelected, true);
  // An object taken out of the document keeps its flag but leaves the list.
  c->SetFlags(C3dObject::kSelected, true);
  table.RemoveAt(2, 1);
  ASSERT_EQ(selection.Rebuild(), 0);
  // The list held c, a before. Rebuild drops c, which is no longer in the table, picks up b and
  // puts a first by table order.
  EXPECT_EQ(List(), (std::vector<C3dObject*>{a, b}));
}

TEST_F(SelectionTest, WithoutTablesEveryWalkAnswers9) {
  // No tables are set, so the walks have nothing to go over and answer 9, while Count can still
  // answer 0.
  CSelection bare;
  EXPECT_EQ(bare.SelectAll(), 9);
  EXPECT_EQ(bare.Invert(), 9);
  EXPECT_EQ(bare.Rebuild(), 9);
  EXPECT_EQ(bare.SelectNext(false, false), 9);
  EXPECT_EQ(bare.Count(), 0u);
}

}  // namespace
