/*
 * Drives the document's handle actions with presses, drags and releases on handles, and reads the
 * outcome from the object's pivot or point, the undo ring and the count of added keys. The fixture
 * places and selects one object, then hands its actions to the document, which is how a handle's
 * press reaches them. A press must succeed before drags have an effect, and the release ends them.
 * Point handles edit their item through a lock, whose opening and closing the last test checks
 * without a view.
 */
#include <gtest/gtest.h>

#include "docwindow/tools/CDocHandleActions.h"
#include "docwindow/tools/CItemLock.h"
#include "editing/CTransformUndo.h"
#include "quorl/QuorlResults.h"
#include "scene/CHandle.h"
#include "scene/animation/CSplinePoint.h"
#include "ToolStage.h"

namespace {

// An object with one editable point item (kind 1, index 0) that counts its opens and closes.
class PointItemObject : public WireSegmentsObject {
 public:
  // A refusal returns before the count goes up, so opens holds just the successful ones and can be
  // compared with closes. The edit receives the address of the member itself, so a change through
  // it shows in point at once.
  int32_t BeginPartEdit(int32_t kind, int32_t index, PartEdit& out) override {
    if (!editable || kind != 1 || index != 0) return kResultNotHandled;
    ++opens;
    out = {1, this, kind, index, &point};
    return kResultOK;
  }
  // Counts a close whether or not it commits; commits tells the two apart.
  int32_t EndPartEdit(int32_t, bool commit) override {
    ++closes;
    commits += commit ? 1 : 0;
    return kResultOK;
  }
  CSplinePoint point;
  bool editable = true;
  int opens = 0, closes = 0, commits = 0;
};

class HandleActionsStage : public ToolStage {
 protected:
  void SetUp() override {
    ToolStage::SetUp();
    object = Add(new PointItemObject);
    object->segments.push_back({C3dVector(-1.0), C3dVector(1.0)});
    Place(*object, C3dVector(0.0), 1.0);
    SelectObject(object);
    Redraw();
    // Set last, once the object is in place and selected. The document is given a bare pointer to
    // a fixture member, so TearDown has to clear it again before the base stage is taken down.
    document.SetHandleActions(&actions);
  }
  void TearDown() override {
    document.SetHandleActions(nullptr);
    ToolStage::TearDown();
  }
  // The pivot is the local origin carried into the world, so this moves when the pivot does, even
  // if the geometry stays where it is.
  C3dVector WorldPivot() {
    C3dVector p;
    object->Transform().LocalToWorld().TransformPoint(C3dVector(0.0), p);
    return p;
  }
  // Worked out afresh from the present pivot, so a press at this pixel is on the origin even after
  // an earlier drag.
  void PivotPixel(int32_t& x, int32_t& y) { view.ProjectPoint(WorldPivot(), x, y); }

  PointItemObject* object = nullptr;
  CDocHandleActions actions{host};
};

TEST_F(HandleActionsStage, AStillPressOnTheOriginRecordsNoUndoAndNoAddedKey) {
  CObjectHandle& handle = object->OriginHandle();
  int32_t x, y;
  PivotPixel(x, y);
  const C3dVector before = WorldPivot();
  ASSERT_EQ(handle.Press(view, x, y), kResultOK);
  EXPECT_EQ(actions.Pressed(), &handle);
  // No drag came between press and release, so the release must end the press without leaving an
  // action in the ring or sending an added key.
  EXPECT_EQ(handle.Release(view, x, y), kResultOK);
  EXPECT_EQ(actions.Pressed(), nullptr);
  EXPECT_EQ(host.ring.LastAction(), nullptr);
  EXPECT_EQ(host.addedKeys, 0);
  EXPECT_NEAR((WorldPivot() - before).LengthSq(), 0.0, 1e-20);
}

TEST_F(HandleActionsStage, AnOriginDragMovesThePivotAsOneUndoAndSendsAddedKey) {
  CObjectHandle& handle = object->OriginHandle();
  int32_t x, y;
  PivotPixel(x, y);
  const C3dVector before = WorldPivot();
  C3dVector position;
  object->GetPosition(position);
  ASSERT_EQ(handle.Press(view, x, y), kResultOK);
  // Two steps before the release: the ring and the key count below must show one action for the
  // whole drag, and one undo must go back to the start, not to the middle step.
  EXPECT_EQ(handle.Drag(view, x + 20, y), kResultOK);
  EXPECT_EQ(handle.Drag(view, x + 20, y + 10), kResultOK);
  EXPECT_EQ(handle.Release(view, x + 20, y + 10), kResultOK);
  const C3dVector after = WorldPivot();
  EXPECT_GT(after.x, before.x + 0.5);    // right on screen is +x for this camera
  EXPECT_LT(after.y, before.y - 0.2);    // down on screen
  EXPECT_NEAR(after.z, before.z, 1e-9);  // the plane faces the camera
  C3dVector positionAfter;
  object->GetPosition(positionAfter);
  EXPECT_NEAR((positionAfter - position).LengthSq(), 0.0, 1e-18);  // the geometry stays
  ASSERT_NE(host.ring.LastAction(), nullptr);
  EXPECT_EQ(host.addedKeys, 1);
  ASSERT_EQ(host.ring.Undo(), kResultOK);
  EXPECT_NEAR((WorldPivot() - before).LengthSq(), 0.0, 1e-18);
}

TEST_F(HandleActionsStage, ShiftPressPutsThePivotOnThePositionUndoablyAndKeysIt) {
  for (const bool autoKey : {false, true}) {
    SCOPED_TRACE(autoKey ? "auto-key" : "no auto-key");
    // Emptied in each round, so an action found below comes from this round's press.
    host.ring.Clear();
    // The round without auto-key has to run first: tracks made by the other round would stay on
    // the object and HasTracks would answer true.
    document.Clock().autoKey = autoKey;
    CObjectHandle& handle = object->OriginHandle();
    int32_t x, y;
    PivotPixel(x, y);
    SetKeys(true);
    // The pivot already sits on the position: the press still records and keys.
    EXPECT_EQ(handle.Press(view, x, y), kResultOK);
    EXPECT_EQ(actions.Pressed(), nullptr);  // no drag follows
    EXPECT_NE(host.ring.LastAction(), nullptr);
    EXPECT_EQ(object->HasTracks(), autoKey);
    EXPECT_EQ(host.addedKeys, 0);
    SetKeys(false);
  }
}

TEST_F(HandleActionsStage, TheModifierKeysLockAnOriginDragToOneAxis) {
  struct Case {
    bool ctrl, alt;
    int moving;  // the one world axis that moves
  } cases[] = {{true, true, 0}, {false, true, 1}, {true, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moving);
    // Puts the object back to the same placement, so the previous round's drag does not shift the
    // start of this one.
    Place(*object, C3dVector(0.0), 1.0);
    Redraw();
    CObjectHandle& handle = object->OriginHandle();
    int32_t x, y;
    PivotPixel(x, y);
    const C3dVector before = WorldPivot();
    ASSERT_EQ(handle.Press(view, x, y), kResultOK);
    // The keys go down after the press, so the axis is chosen while dragging. Control with Alt
    // leaves x, Alt alone y, Control alone z.
    SetKeys(false, c.ctrl, c.alt);
    // The pointer moves both across and up, so an unlocked drag would change two axes and fail the
    // check below.
    EXPECT_EQ(handle.Drag(view, x + 15, y - 12), kResultOK);
    SetKeys(false);
    handle.Release(view, x + 15, y - 12);
    const C3dVector moved = WorldPivot() - before;
    const double d[3] = {moved.x, moved.y, moved.z};
    for (int axis = 0; axis < 3; ++axis) {
      if (axis == c.moving)
        EXPECT_GT(std::abs(d[axis]), 0.1) << axis;
      else
        EXPECT_NEAR(d[axis], 0.0, 1e-9) << axis;
    }
  }
}

TEST_F(HandleActionsStage, APointHandleMovesItsItemThroughALockThatAlwaysCloses) {
  CPointHandle handle;
  handle.element = object;
  // Kind 1, index 0 is the one item that BeginPartEdit opens.
  handle.itemKind = 1;
  handle.itemIndex = 0;
  int32_t x, y;
  view.ProjectPoint(C3dVector(0.0), x, y);
  handle.PlaceAt(x, y);
  ASSERT_EQ(handle.Press(view, x, y), kResultOK);
  EXPECT_EQ(handle.Drag(view, x + 10, y), kResultOK);
  EXPECT_GT(object->point.x, 0.1);
  EXPECT_NEAR(object->point.z, 0.0, 1e-9);
  EXPECT_EQ(handle.Release(view, x + 10, y), kResultOK);
  EXPECT_EQ(handle.Drag(view, x + 30, y), kResultNotHandled);  // released: no more steps
  EXPECT_EQ(object->opens, 2);
  EXPECT_EQ(object->closes, 2);
  // One of the two opens closes without a commit, so a lock that changed nothing must not report a
  // change.
  EXPECT_EQ(object->commits, 1);  // the step that changed the point
  // An item that cannot be opened declines the press and leaves nothing open.
  object->editable = false;
  EXPECT_EQ(handle.Press(view, x, y), kResultNotHandled);
  EXPECT_EQ(actions.Pressed(), nullptr);
  EXPECT_EQ(object->closes, object->opens);
}

TEST(ItemLockTable, TheScopeClosesTheItemOnceAndReleaseAnswersTheElement) {
  PointItemObject object;
  {
    CItemLock lock(&object, 1, 0, true);
    EXPECT_TRUE(lock.Usable());
    EXPECT_EQ(lock.Data(), &object.point);
    EXPECT_EQ(lock.Release(), kResultOK);
    // The second release and the end of the scope both find the lock already given up, so closes
    // stays at 1.
    EXPECT_EQ(lock.Release(), kResultOK);  // not held any more: nothing
  }
  EXPECT_EQ(object.closes, 1);
  {
    // Kind 2 is refused by BeginPartEdit, so the lock's destructor has nothing to close.
    CItemLock refused(&object, 2, 0, false);
    EXPECT_FALSE(refused.Usable());
  }
  EXPECT_EQ(object.closes, 1);  // never opened, never closed
  // The pair is kind, then index. Open and Close work without a scope, so here the caller must
  // make the matching Close.
  const uint32_t reference[2] = {1, 0};
  int32_t kind = 0;
  EXPECT_EQ(CItemLock::Open(&object, reference, kind), &object.point);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(CItemLock::Close(&object, reference, true), kResultOK);
  EXPECT_EQ(object.closes, 2);
  object.ReleaseReferences();
}

}  // namespace
