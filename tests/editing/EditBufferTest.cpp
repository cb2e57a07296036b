// The edit buffer over a small document: undoable deletion with links, cut, copy and paste,
// duplicating with the last step, replicating with its step and limits, and failures that take
// their copies out again.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "objects/C3dGroupType.h"
#include "editing/CConvertUndo.h"
#include "editing/CCreateUndo.h"
#include "editing/CDeleteUndo.h"
#include "scene/CDocumentModel.h"
#include "scene/CDocumentServices.h"
#include "editing/CGroupUndo.h"
#include "editing/CResetOp.h"
#include "editing/CEditBuffer.h"
#include "scene/CElementTable.h"
#include "editing/CReplicateParams.h"
#include "editing/CSelection.h"
#include "support/FakeEditServices.h"
#include "support/TestObject.h"

namespace {

// A test object whose copies can be made to fail.
class CloneableObject : public TestObject {
 public:
  // One counter shared by every object of this class and its subclasses, so a limit set in a test
  // counts copies across all of them. SetUp puts it back to -1, since a static would carry over
  // into the next test.
  static inline int clonesLeft = -1;  // -1: no limit
  // Uses up the limit before copying: with 1 left, the first call copies and the second returns
  // null, which is how the tests make an operation fail part way.
  C3dObject* Clone(CElementTable* table, bool links, bool tracking, bool tracks) override {
    if (clonesLeft == 0) return nullptr;
    if (clonesLeft > 0) --clonesLeft;
    return C3dObject::Clone(table, links, tracking, tracks);
  }
  // An object made through the creator is again a CloneableObject, so it obeys the same limit.
  Creator GetCreator() const override { return &Make; }
  static C3dObject* Make() { return new CloneableObject; }
};

// Is a group by its kind code alone, without being a C3dGroupType, which is enough for the code
// that dissolves groups.
class GroupObject : public CloneableObject {
 public:
  FourCC GetKind() const override { return MakeFourCC("grou"); }
  Creator GetCreator() const override { return &MakeGroup; }
  static C3dObject* MakeGroup() { return new GroupObject; }
};

// Differs from its base only in the family code, by which cutting and deleting are expected to
// leave it in the document.
class CameraObject : public CloneableObject {
 public:
  FourCC GetFamily() const override { return MakeFourCC("camr"); }
};

// Stands in for the document window and records what the buffer tells it: the announcement codes
// in order, and the number of redraws.
class CountingWindow : public CDocumentServices {
 public:
  void ObjInfoChanged(int32_t how) override { announced.push_back(how); }
  void Redraw(bool) override { ++redraws; }
  std::vector<int32_t> announced;
  int redraws = 0;
};

class EditBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDocumentModel::SetCurrent(&document);
    document.SetEditServices(&services);
    document.SetServices(&window);
    document.Clock().autoKey = false;
    // The selection needs its tables before any test selects, and the buffer is built last, over a
    // document that already has its services and window.
    selection.SetTables(&document.Objects(), &document.Selection());
    buffer = new CEditBuffer(document);
    CloneableObject::clonesLeft = -1;
  }
  void TearDown() override {
    // The buffer works on the document by reference, so it goes first. The selection list is
    // emptied next, before the objects it points to are cleared.
    delete buffer;
    document.Selection().Remove(0, document.Selection().Count());
    document.Objects().Clear();
    CDocumentModel::SetCurrent(nullptr);
  }

  // Makes a named object at the given place and puts it in the document, whose table holds it from
  // then on. Row 3 of the matrix is the translation, and UpdateParams brings the separate
  // placement values in line with the matrix just set. The object lists are rebuilt at the end
  // because a new element does not otherwise count as listed for the tests. The check is an EXPECT
  // since ASSERT cannot be used in a function that returns a value.
  template <class T = CloneableObject>
  T* Add(const char* name, double x, double y = 0, double z = 0) {
    T* o = new T;
    o->SetName(name);
    C3dMatrix m;
    m.SetIdentity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    o->Transform().SetLocalMatrix(m);
    o->Transform().UpdateParams();
    EXPECT_EQ(document.Elements().Add(o), 0);
    services.RebuildObjectLists();
    return o;
  }
  // Replaces the selection. The false adds each object to those already chosen, where an exclusive
  // selection would leave just the last.
  void Select(std::initializer_list<C3dObject*> objects) {
    selection.Clear();
    for (C3dObject* o : objects) selection.Add(o, false);
  }
  // Goes by the owning table and not by the object lists, so it also answers for an object that an
  // undo action keeps alive outside the document.
  bool InDocument(const C3dObject* o) { return o->OwningTable() == &document.Elements(); }
  static C3dVector WorldPosition(C3dObject* o) {
    const C3dMatrix& m = o->Transform().LocalToWorld();
    return C3dVector(m.m[3][0], m.m[3][1], m.m[3][2]);
  }
  // World size along one axis, 0 to 2 for x to z. The box is marked dirty first so that it is
  // worked out anew and not taken from before the last move or scale.
  static double Extent(C3dObject* o, int axis) {
    o->SetFlags(C3dObject::kWorldBoxDirty, true);
    const C3dBox& b = o->GetWorldBounds();
    return (&b.max.x)[axis] - (&b.min.x)[axis];
  }
  static C3dVector Centre(C3dObject* o) {
    o->SetFlags(C3dObject::kWorldBoxDirty, true);
    const C3dBox& b = o->GetWorldBounds();
    return (b.min + b.max) * 0.5;
  }
  // The selected objects in the order the selection walks them; Next advances the cursor and
  // returns null at the end.
  std::vector<C3dObject*> Selected() {
    std::vector<C3dObject*> out;
    uint32_t cursor = 0;
    while (C3dObject* o = selection.Next(cursor)) out.push_back(o);
    return out;
  }
  // Being a set, it merges equal names, so a size equal to the number of objects proves that all
  // names differ.
  std::set<std::string> Names() {
    std::set<std::string> names;
    for (uint32_t i = 0; i < document.Objects().Count(); ++i) names.insert(document.Objects().At(i)->Name());
    return names;
  }

  CDocumentModel document;
  CSelection selection;
  // Built from the document and the selection, so it must stay declared after both: members are
  // initialised in order of declaration.
  FakeEditServices services{document, &selection};
  CountingWindow window;
  CEditBuffer* buffer = nullptr;
};

TEST_F(EditBufferTest, DeletingAParentWithItsChildThenUndoingReattachesBoth) {
  C3dObject* root = Add("Root", 1);
  C3dObject* parent = Add("Parent", 3);
  C3dObject* child = Add("Child", 3, 1);
  ASSERT_EQ(root->AttachChild(parent), 0);
  ASSERT_EQ(parent->AttachChild(child), 0);
  // The child is selected as well as its parent, so the deletion meets it twice: on its own and as
  // part of the parent's subtree.
  Select({parent, child});

  ASSERT_EQ(buffer->DeleteSelection(), 0);
  EXPECT_FALSE(InDocument(parent));
  EXPECT_FALSE(InDocument(child));
  EXPECT_EQ(document.Objects().Count(), 1u);
  EXPECT_EQ(root->ChildCount(), 0u);

  // The same command undoes and redoes: the first call after an edit undoes it, the next does it
  // again, and so on.
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_TRUE(InDocument(parent));
  EXPECT_TRUE(InDocument(child));
  EXPECT_EQ(parent->Parent(), root);
  EXPECT_EQ(child->Parent(), parent);
  EXPECT_EQ(parent->ChildCount(), 1u);  // attached once, not twice
  const C3dVector p = WorldPosition(parent);
  const C3dVector c = WorldPosition(child);
  EXPECT_NEAR(p.x, 3, 1e-12);
  EXPECT_NEAR(c.x, 3, 1e-12);
  EXPECT_NEAR(c.y, 1, 1e-12);
  EXPECT_EQ(Selected(), (std::vector<C3dObject*>{parent, child}));  // rebuilt from the flags

  // Redo removes them again without leaving a deleted child on the root.
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_FALSE(InDocument(parent));
  EXPECT_EQ(root->ChildCount(), 0u);
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_EQ(parent->Parent(), root);
  EXPECT_EQ(child->Parent(), parent);
}

TEST_F(EditBufferTest, DeletingTheSecondToLastGroupMemberDissolvesTheGroup) {
  C3dObject* holder = Add("Holder", 0);
  GroupObject* group = Add<GroupObject>("Group", 0);
  C3dObject* a = Add("A", 1);
  C3dObject* b = Add("B", 2);
  ASSERT_EQ(holder->AttachChild(group), 0);
  ASSERT_EQ(group->AttachChild(a), 0);
  ASSERT_EQ(group->AttachChild(b), 0);
  // Called directly and not through the buffer. Of the four objects, A goes, and with one member
  // left the group goes too, which leaves two.
  DeleteObjectTree(a, true, 0, &services);
  EXPECT_EQ(b->Parent(), holder);  // the last member moves to the group's parent
  EXPECT_FALSE(b->RenderFlags() & C3dObject::kRenderLinked);
  EXPECT_EQ(document.Objects().Count(), 2u);  // holder and b: the group is gone
  EXPECT_NEAR(WorldPosition(b).x, 2, 1e-12);
}

TEST_F(EditBufferTest, CopyTakesRootsWithTheirSubtreesInWorldPlacement) {
  C3dObject* parent = Add("Parent", 5);
  C3dObject* child = Add("Child", 6);
  ASSERT_EQ(parent->AttachChild(child), 0);
  Select({parent, child});
  ASSERT_EQ(buffer->Copy(false), 0);
  CElementTable* clip = buffer->Clipboard();
  ASSERT_EQ(clip->Count(), 2u);  // the parent's clone carries a clone of the child
  C3dElement* first = nullptr;
  // Elements come back through the base type, hence the cast before the object can be examined.
  ASSERT_EQ(clip->ElementAt(0, first), 0);
  auto* root = dynamic_cast<C3dObject*>(first);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(root->ChildCount(), 1u);
  EXPECT_STREQ(root->Name(), "Parent");

  // A linked child copied alone stands free where it was.
  Select({child});
  ASSERT_EQ(buffer->Copy(false), 0);
  ASSERT_EQ(clip->Count(), 1u);
  ASSERT_EQ(clip->ElementAt(0, first), 0);
  auto* lone = dynamic_cast<C3dObject*>(first);
  EXPECT_EQ(lone->Parent(), nullptr);
  // The child sits 1 from a parent at 5, so a copy that kept only the local placement would end up
  // at 1 instead of 6.
  EXPECT_NEAR(WorldPosition(lone).x, 6, 1e-12);
}

TEST_F(EditBufferTest, CutPasteAndUndoKeepTheLinks) {
  C3dObject* parent = Add("Parent", 2);
  C3dObject* child = Add("Child", 2, 3);
  C3dObject* other = Add("Other", -4);
  ASSERT_EQ(parent->AttachChild(child), 0);
  Select({parent, child});

  // True makes the copy a cut: the objects also leave the document, in one undoable step.
  ASSERT_EQ(buffer->Copy(true), 0);
  EXPECT_FALSE(InDocument(parent));
  EXPECT_FALSE(InDocument(child));
  EXPECT_EQ(selection.Count(), 0u);
  ASSERT_EQ(buffer->ToggleUndo(), 0);  // the cut comes back
  EXPECT_TRUE(InDocument(parent));
  EXPECT_EQ(child->Parent(), parent);
  ASSERT_EQ(buffer->ToggleUndo(), 0);  // and goes again
  EXPECT_FALSE(InDocument(child));

  ASSERT_EQ(buffer->Paste(), 0);
  std::vector<C3dObject*> pasted = Selected();
  ASSERT_EQ(pasted.size(), 1u);  // the root is selected, its child comes with it
  C3dObject* copy = pasted[0];
  ASSERT_EQ(copy->ChildCount(), 1u);
  C3dObject* childCopy = copy->Child(0);
  EXPECT_TRUE(InDocument(copy));
  EXPECT_TRUE(InDocument(childCopy));
  EXPECT_NEAR(WorldPosition(childCopy).y, 3, 1e-12);
  // Other and the two copies; the originals are still out, as the cut was redone before the paste.
  EXPECT_EQ(document.Objects().Count(), 3u);

  // Undo of the paste takes both copies out, redo brings them back.
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  // The copies can still be asked after the undo because the action keeps them for the redo.
  EXPECT_FALSE(InDocument(copy));
  EXPECT_FALSE(InDocument(childCopy));
  EXPECT_TRUE(InDocument(other));
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_TRUE(InDocument(copy));
  EXPECT_EQ(childCopy->Parent(), copy);
}

TEST_F(EditBufferTest, PastingTwiceGivesDistinctNames) {
  C3dObject* cube = Add("Cube", 0);
  Select({cube});
  ASSERT_EQ(buffer->Copy(false), 0);
  ASSERT_EQ(buffer->Paste(), 0);
  const std::vector<C3dObject*> first = Selected();
  ASSERT_EQ(buffer->Paste(), 0);
  const std::vector<C3dObject*> second = Selected();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(first[0], second[0]);
  EXPECT_FALSE(first[0]->IsSelected());  // each paste selects its own set
  // The original and one copy from each paste, all named differently.
  EXPECT_EQ(Names().size(), 3u);
  EXPECT_STRNE(first[0]->Name(), second[0]->Name());
  EXPECT_STRNE(first[0]->Name(), "Cube");
}

TEST_F(EditBufferTest, ItsEditsGoToItsOwnDocumentWhateverIsCurrent) {
  C3dObject* cube = Add("Cube", 0);
  Select({cube});
  CDocumentModel current;
  // Another, empty document is made current so that an edit sent to the current document would
  // show up there.
  CDocumentModel::SetCurrent(&current);
  ASSERT_EQ(buffer->Copy(true), 0);
  EXPECT_FALSE(InDocument(cube));
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_TRUE(InDocument(cube));
  ASSERT_EQ(buffer->Paste(), 0);
  // The cube that the undo brought back, and its pasted copy.
  EXPECT_EQ(document.Objects().Count(), 2u);
  EXPECT_EQ(current.Elements().Count(), 0u);
  EXPECT_FALSE(window.announced.empty());
  // The other document is a local about to be destroyed, so it must not stay current.
  CDocumentModel::SetCurrent(&document);
}

TEST_F(EditBufferTest, EmptyClipboardPastesNothing) {
  EXPECT_EQ(buffer->Paste(), 0);
  // Pasting nothing counts as success but must not leave an empty step in the undo ring.
  EXPECT_EQ(buffer->Ring().LastAction(), nullptr);
}

TEST_F(EditBufferTest, PasteThatFailsPartWayTakesItsCopiesOut) {
  C3dObject* a = Add("A", 0);
  C3dObject* b = Add("B", 5);
  Select({a, b});
  ASSERT_EQ(buffer->Copy(false), 0);
  // Set after the copy, so the clones made for the clipboard do not use up the limit. The paste
  // then gets one object through and fails with 9 on the second.
  CloneableObject::clonesLeft = 1;
  EXPECT_EQ(buffer->Paste(), 9);
  EXPECT_EQ(document.Objects().Count(), 2u);
  EXPECT_EQ(Names(), (std::set<std::string>{"A", "B"}));
  // A failed paste leaves no step behind, as there would be nothing for it to undo.
  EXPECT_EQ(buffer->Ring().LastAction(), nullptr);
}

TEST_F(EditBufferTest, RepeatingTheLastStepMovesEachCopyOneStepFurther) {
  C3dObject* o = Add("Ball", 0);
  o->Transform().LastStep().move = C3dVector(1, 0, 0);
  Select({o});
  // True repeats the object's last step on the copy. The copies become the selection, so the next
  // call starts from them and not from the original.
  ASSERT_EQ(buffer->DuplicateSelection(true), 0);
  ASSERT_EQ(buffer->PushCreationOfSelection(), 0);
  services.RebuildObjectLists();
  std::vector<C3dObject*> first = Selected();
  ASSERT_EQ(first.size(), 1u);
  // The original at 0 plus one step of 1; the second copy starts at 1 and so lands on 2.
  EXPECT_NEAR(WorldPosition(first[0]).x, 1, 1e-12);
  ASSERT_EQ(buffer->DuplicateSelection(true), 0);  // the copy repeats the step it took over
  services.RebuildObjectLists();
  std::vector<C3dObject*> second = Selected();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NEAR(WorldPosition(second[0]).x, 2, 1e-12);
  EXPECT_EQ(Names().size(), 3u);
}

TEST_F(EditBufferTest, ReplicateHalvesSizeAndOffsetEachPass) {
  C3dObject* o = Add("Block", 0);
  Select({o});
  CReplicateParams params;
  params.offset.x = 4;
  // The scale acts on the offset as well as the size, and each pass builds on the one before: the
  // steps of 4, 2 and 1 add up to centres at 4, 6 and 7.
  params.scale[0] = params.scale[1] = params.scale[2] = 0.5;
  ASSERT_EQ(buffer->ReplicateSelection(3, params), 0);
  services.RebuildObjectLists();
  std::vector<C3dObject*> copies = Selected();
  ASSERT_EQ(copies.size(), 3u);
  const double sizes[] = {1.0, 0.5, 0.25};   // 0.5, 0.25, 0.125 of the 2-unit block
  const double centres[] = {4.0, 6.0, 7.0};  // offsets 4, 2, 1
  for (size_t i = 0; i < 3; ++i) {
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(Extent(copies[i], axis), sizes[i], 1e-9) << i;
    EXPECT_NEAR(Centre(copies[i]).x, centres[i], 1e-9) << i;
  }
  EXPECT_NEAR(Extent(o, 0), 2.0, 1e-12);
  EXPECT_EQ(Names().size(), 4u);
}

TEST_F(EditBufferTest, ReplicateNeverMakesAnExtentSmallerThanOneHundredth) {
  C3dObject* o = Add("Block", 0);
  Select({o});
  CReplicateParams params;
  // Would shrink the 2-unit block to 0.002 along x, so the limit of 0.01 takes over. It holds for
  // each axis by itself: y keeps its 2.
  params.scale[0] = 0.001;
  ASSERT_EQ(buffer->ReplicateSelection(1, params), 0);
  std::vector<C3dObject*> copies = Selected();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NEAR(Extent(copies[0], 0), 0.01, 1e-12);
  EXPECT_NEAR(Extent(copies[0], 1), 2.0, 1e-12);
}

TEST_F(EditBufferTest, ReplicateThatFailsRemovesEveryCopyAndRestoresTheSelection) {
  C3dObject* a = Add("A", 0);
  C3dObject* b = Add("B", 3);
  Select({a, b});
  CReplicateParams params;
  params.offset.y = 1;
  // Two objects a pass: the first pass uses two clones, the second uses the third on A and gets
  // null for B. Copies from both passes therefore have to be removed.
  CloneableObject::clonesLeft = 3;  // the second pass fails on its second object
  EXPECT_EQ(buffer->ReplicateSelection(2, params), 9);
  EXPECT_EQ(Names(), (std::set<std::string>{"A", "B"}));
  EXPECT_EQ(Selected(), (std::vector<C3dObject*>{a, b}));
}

TEST_F(EditBufferTest, CutCopiesACameraButLeavesItInTheDocument) {
  C3dObject* camera = Add<CameraObject>("Camera", 0);
  C3dObject* ball = Add("Ball", 1);
  Select({camera, ball});
  ASSERT_EQ(buffer->Copy(true), 0);
  // The camera is on the clipboard like the ball; it is only the removal that passes it by.
  EXPECT_EQ(buffer->Clipboard()->Count(), 2u);
  EXPECT_TRUE(InDocument(camera));
  EXPECT_FALSE(InDocument(ball));
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_TRUE(InDocument(ball));
}

TEST_F(EditBufferTest, DeletingAnObjectKeepsItsCameraChildAndTakesWhatHangsUnderIt) {
  C3dObject* parent = Add("Parent", 0);
  C3dObject* camera = Add<CameraObject>("Camera", 2);
  C3dObject* lamp = Add("Lamp", 4);
  ASSERT_EQ(parent->AttachChild(camera), 0);
  ASSERT_EQ(camera->AttachChild(lamp), 0);
  Select({parent});
  ASSERT_EQ(buffer->DeleteSelection(), 0);
  EXPECT_TRUE(InDocument(camera));
  // The camera loses its link, since its parent is gone, but must keep its world place at x = 2.
  EXPECT_EQ(camera->Parent(), nullptr);
  EXPECT_EQ(camera->ChildCount(), 0u);
  EXPECT_FALSE(InDocument(lamp));
  EXPECT_NEAR(WorldPosition(camera).x, 2, 1e-12);
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_TRUE(InDocument(lamp));
  EXPECT_EQ(lamp->Parent(), parent);  // it went with the deleted object
  EXPECT_NEAR(WorldPosition(lamp).x, 4, 1e-12);
}

// Each case: whether the lamp that tracks the ball goes with it. The camera, which also tracks the
// ball, stays; Undo gives both their target back, Redo takes it again.
TEST_F(EditBufferTest, UndoingTheDeletionOfATrackedObjectGivesItsTrackersTheTargetBack) {
  // Both rounds use the same document and the objects of the first stay in it, so the second round
  // adds its own three beside them.
  for (const bool lampDeletedToo : {false, true}) {
    C3dObject* camera = Add<CameraObject>("Camera", 0);
    C3dObject* lamp = Add("Lamp", 5);
    C3dObject* ball = Add("Ball", 1);
    ASSERT_EQ(camera->SetTrackTarget(ball), 0);
    ASSERT_EQ(lamp->SetTrackTarget(ball), 0);
    if (lampDeletedToo)
      Select({ball, lamp});
    else
      Select({ball});
    ASSERT_EQ(buffer->DeleteSelection(), 0);
    EXPECT_EQ(camera->TrackTarget(), nullptr) << lampDeletedToo;
    ASSERT_EQ(buffer->ToggleUndo(), 0);
    EXPECT_EQ(camera->TrackTarget(), ball) << lampDeletedToo;
    EXPECT_EQ(lamp->TrackTarget(), ball) << lampDeletedToo;
    // Two trackers, also when the lamp itself was deleted: its link must not be registered once
    // for the lamp's return and again for the ball's.
    EXPECT_EQ(ball->TrackerCount(), 2u) << lampDeletedToo;
    ASSERT_EQ(buffer->ToggleUndo(), 0);
    EXPECT_FALSE(InDocument(ball));
    EXPECT_EQ(camera->TrackTarget(), nullptr) << lampDeletedToo;
    ASSERT_EQ(buffer->ToggleUndo(), 0);
    EXPECT_EQ(camera->TrackTarget(), ball) << lampDeletedToo;
    // Releases the tracking links and the selection so that neither reaches into the next round or
    // the teardown.
    selection.Clear();
    ASSERT_EQ(camera->SetTrackTarget(nullptr), 0);
    ASSERT_EQ(lamp->SetTrackTarget(nullptr), 0);
  }
}

TEST_F(EditBufferTest, GroupUndoDissolvesAndRebuildsTheGroup) {
  auto* group = static_cast<C3dGroupType*>(C3dGroupType::Create());
  ASSERT_NE(group, nullptr);
  group->SetName("Group");
  ASSERT_EQ(document.Elements().Add(group), 0);
  C3dObject* a = Add("A", 1);
  C3dObject* b = Add("B", 2);
  ASSERT_EQ(group->AttachChild(a), 0);
  ASSERT_EQ(group->AttachChild(b), 0);
  // Makes the two members differ, so that the redo has to restore the flag member by member and
  // cannot just set it for the whole group.
  b->SetRenderFlags(C3dObject::kRenderLinked, false);  // a plain member
  services.RebuildObjectLists();
  Select({group});
  // The group is already formed when the action is made, so the action takes its members and their
  // flags from the group as it stands.
  buffer->Ring().Push(std::make_unique<CGroupUndo>(group, &services));

  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_FALSE(InDocument(group));
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(Selected(), (std::vector<C3dObject*>{a, b}));
  EXPECT_NEAR(WorldPosition(b).x, 2, 1e-12);

  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_TRUE(InDocument(group));
  EXPECT_EQ(a->Parent(), group);
  EXPECT_EQ(b->Parent(), group);
  EXPECT_TRUE(a->RenderFlags() & C3dObject::kRenderLinked);
  EXPECT_FALSE(b->RenderFlags() & C3dObject::kRenderLinked);
  EXPECT_TRUE(group->MembersResolved());
  // The redone group must be a finished one: its members resolved and no resolving still under
  // way.
  EXPECT_FALSE(group->Resolving());
  EXPECT_EQ(Selected(), std::vector<C3dObject*>{group});
}

TEST_F(EditBufferTest, ConvertUndoHandsTheLinkBackAndForth) {
  C3dObject* parent = Add("Parent", 1);
  C3dObject* replaced = Add("Old", 2);
  ASSERT_EQ(parent->AttachChild(replaced), 0);
  // The conversion: the replacement takes the link, the replaced object leaves.
  auto* convert = new CConvertUndo(&document.Elements(), &services);
  ASSERT_TRUE(convert->IsValid());
  C3dObject* replacement = Add("New", 2);
  ASSERT_EQ(parent->DetachChild(replaced), 0);
  ASSERT_EQ(parent->AttachChild(replacement), 0);
  // The parent is passed along because the object was detached above and can no longer name it.
  ASSERT_TRUE(convert->Deletion().AddObject(replaced, parent));
  ASSERT_TRUE(convert->Creation().AddObject(replacement));
  buffer->Ring().Push(std::unique_ptr<CUndoAction>(convert));

  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_TRUE(InDocument(replaced));
  EXPECT_FALSE(InDocument(replacement));
  EXPECT_EQ(replaced->Parent(), parent);
  EXPECT_EQ(parent->ChildCount(), 1u);
  // Handing over also copies the settings the two have in common, once per undo, with the
  // replacement as the first of the pair.
  ASSERT_EQ(services.commonCopies.size(), 1u);
  EXPECT_EQ(services.commonCopies[0].first, replacement);

  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_FALSE(InDocument(replaced));
  EXPECT_TRUE(InDocument(replacement));
  EXPECT_EQ(replacement->Parent(), parent);
  EXPECT_EQ(replaced->Parent(), nullptr);
  EXPECT_EQ(parent->ChildCount(), 1u);
}

TEST_F(EditBufferTest, CreateUndoTakesTheObjectsOutAndBackSelected) {
  C3dObject* a = Add("A", 0);
  C3dObject* child = Add("Child", 1);
  ASSERT_EQ(a->AttachChild(child), 0);
  auto* create = new CCreateUndo(&document.Elements());
  ASSERT_TRUE(create->AddObject(a));
  EXPECT_EQ(create->Count(), 2u);  // the subtree comes along
  buffer->Ring().Push(std::unique_ptr<CUndoAction>(create));
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_FALSE(InDocument(a));
  EXPECT_FALSE(InDocument(child));
  EXPECT_EQ(document.Objects().Count(), 0u);
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_TRUE(InDocument(child));
  // Unlike a paste, which selects just the roots, the redo selects the child along with its
  // parent.
  EXPECT_EQ(Selected(), (std::vector<C3dObject*>{a, child}));
}

TEST_F(EditBufferTest, ResetPutsAnObjectBackToTheNewObjectPlacement) {
  C3dObject* o = Add("Box", 3.3, 0.4, -1.2);
  C3dMatrix m = o->Transform().LocalMatrix();
  // Stretches the block to three times its width, so the reset has a size to restore as well as a
  // position.
  m.Scale(3, 1, 1);
  o->Transform().SetLocalMatrix(m);
  CSelectionOp::MatrixList starts{CDynParms(0, 4)};
  // The operation takes one starting matrix for each selected object, in a list that has to
  // outlive it.
  starts.Append(&m, 1);
  Select({o});
  CResetOp reset(&starts);
  ASSERT_EQ(reset.Apply(document.Selection()), 0);
  EXPECT_NEAR(Extent(o, 0), 2.0, 1e-9);
  const C3dVector c = Centre(o);
  // New objects stand on multiples of 2. The remainder is the signed distance to the nearest
  // multiple, so a centre a hair below one gives nearly 0, where fmod would give nearly 2.
  EXPECT_NEAR(std::remainder(c.x, 2.0), 0.0, 1e-9);
  EXPECT_NEAR(std::remainder(c.z, 2.0), 0.0, 1e-9);
}

TEST_F(EditBufferTest, UndoWithNothingToUndoStillRefreshesTheWindow) {
  // Compared as a difference, since the services may have rebuilt the lists before the command is
  // given.
  const int rebuildsBefore = services.rebuilds;
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_EQ(services.beeps, 0);  // the command gives no beep
  EXPECT_EQ(window.redraws, 1);
  EXPECT_EQ(services.rebuilds, rebuildsBefore + 1);
  EXPECT_EQ(window.announced, std::vector<int32_t>{3});
}

TEST_F(EditBufferTest, RedoOfAGroupRemovedAloneSelectsItsMembersFirst) {
  auto* group = static_cast<C3dGroupType*>(C3dGroupType::Create());
  ASSERT_EQ(document.Elements().Add(group), 0);
  C3dObject* a = Add("A", 1);
  C3dObject* b = Add("B", 2);
  C3dObject* other = Add("Other", 3);
  ASSERT_EQ(group->AttachChild(a), 0);
  ASSERT_EQ(group->AttachChild(b), 0);
  services.RebuildObjectLists();
  Select({other});
  auto* remove = new CDeleteUndo(&document.Elements(), &services);
  // Records the group by itself, without its members and with no parent to return to.
  ASSERT_TRUE(remove->AddObject(group, nullptr));
  buffer->Ring().Push(std::unique_ptr<CUndoAction>(remove));
  ASSERT_EQ(buffer->ToggleUndo(), 0);
  EXPECT_TRUE(InDocument(group));
  ASSERT_EQ(buffer->ToggleUndo(), 0);  // the redo
  EXPECT_FALSE(InDocument(group));
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(other->IsSelected());  // the first member was selected exclusively
}

TEST_F(EditBufferTest, DirectorViewAxisIsTheThirdRowOfItsWorldMatrix) {
  EXPECT_EQ(buffer->DirectorViewAxis(), nullptr);
  C3dObject* camera = Add("Director", 0);
  C3dMatrix m;
  m.SetIdentity();
  m.RotateY(0.5);
  camera->Transform().SetLocalMatrix(m);
  document.SetDirectorCamera(camera);
  // The camera has no parent, so its world matrix equals the local one and the axis can be
  // compared with row 2 of m, counted from zero.
  const double* axis = buffer->DirectorViewAxis();
  ASSERT_NE(axis, nullptr);
  EXPECT_NEAR(axis[0], m.m[2][0], 1e-12);
  EXPECT_NEAR(axis[2], m.m[2][2], 1e-12);
  // Takes the camera out of its role before the teardown clears the objects, so the document is
  // not left pointing at it.
  document.SetDirectorCamera(nullptr);
}

}  // namespace
