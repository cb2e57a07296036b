/*
 * Checks the state a scene object keeps: flags, change serials, bounds, material, tracking and the
 * document it belongs to. A move rewrites the position, rebuilds the matrix and sends a notice
 * under a fresh serial; the notice runs to children and trackers, and an object that has already
 * taken that serial ignores it. Test objects count how often they were aimed, notified or had
 * their bounds computed, which makes repeated or skipped work visible. Two tests make a different
 * document current, since the object's own document must decide.
 */
#include "scene/C3dObject.h"

#include <gtest/gtest.h>

#include <cmath>

#include "materials/C3dBaseMaterial.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"
#include "scene/RealtimeDrawing.h"
#include "support/DocumentMembers.h"
#include "support/TestObject.h"

namespace {

// The order matters: UpdateMatrix builds the matrix from the new position, and the notice must
// follow so that receivers work from the rebuilt matrix. Each call takes a new serial, because a
// notice under one already seen is dropped.
void MoveTo(C3dObject& o, double x) {
  o.Transform().ObjectParams().position.x = x;
  o.Transform().UpdateMatrix();
  o.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
}

TEST(ObjectBase, NewObjectFlagsFamilyAndSerial) {
  // The constructor takes a serial of its own. If this call returns 7, next is 8, o is created
  // with 8, and the call further down returns 9.
  const int32_t next = C3dObject::TakeChangeSerial() + 1;
  TestObject o;
  EXPECT_EQ(o.Flags(), 0x8000060u);
  EXPECT_EQ(o.RenderFlags(), 0u);
  EXPECT_EQ(o.LastChangeSerial(), next);
  EXPECT_EQ(C3dObject::TakeChangeSerial(), next + 1);
  EXPECT_EQ(o.GetFamily(), MakeFourCC("3dob"));
  EXPECT_TRUE(o.IsFamily(MakeFourCC("3dob")));
  EXPECT_FALSE(o.IsFamily(MakeFourCC("lght")));
  EXPECT_TRUE(o.IsValid());
  EXPECT_EQ(o.GetSubElementListCount(), 1);
  EXPECT_EQ(o.GetSubElement(0, 0), nullptr);
  EXPECT_EQ(o.SetFlags(0x2, true), 0x8000062u);
  EXPECT_EQ(o.SetFlags(0x8000000, false), 0x62u);
  EXPECT_EQ(o.SetRenderFlags(0x4 | 0x8, true), 0xcu);
  o.ClearRenderFlags();
  EXPECT_EQ(o.RenderFlags(), 0u);
}

TEST(ObjectBase, SolidAnswerIsTheInsideCountsLowBitOfClosedShapes) {
  struct Case {
    bool closed;
    int32_t inside;
    bool solid;
  };
  // A count of -1 has its low bit set in two's complement and so answers solid, as 1 does; 2 is
  // even and does not. An open shape answers false even at 1.
  const Case cases[] = {
      {true, 0, false}, {true, 1, true}, {true, 2, false}, {true, -1, true}, {false, 1, false}};
  for (const Case& c : cases) {
    TestObject o;
    EXPECT_EQ(o.TracerInsideCount(), 0);
    o.closed = c.closed;
    o.TracerInsideCount() = c.inside;
    EXPECT_EQ(o.IsSolid(CRay()), c.solid) << c.inside;
  }
}

TEST(ObjectBase, NoticeReachingAnObjectTwiceUnderOneSerialIsTakenOnce) {
  // b is a's child and also tracks a: a's notice reaches b through both.
  TestObject a, b, grandchild;
  ASSERT_EQ(a.Link().AttachChild(&b), kResultOK);
  ASSERT_EQ(b.Link().AttachChild(&grandchild), kResultOK);
  ASSERT_EQ(b.SetTrackTarget(&a), kResultOK);
  ASSERT_EQ(a.TrackerCount(), 1u);
  const int32_t serial = C3dObject::TakeChangeSerial();
  // a passes the notice to its children before its trackers. b takes it as a child and hands it on
  // to the grandchild; when it comes again through the tracker list the serial is already b's own,
  // so b does not aim.
  a.TransformChanged(serial, C3dObject::kNoticeTrackers);
  EXPECT_EQ(b.LastChangeSerial(), serial);
  EXPECT_EQ(grandchild.LastChangeSerial(), serial);
  EXPECT_EQ(b.aimed, 0);         // the child path came first and did not ask to aim
  EXPECT_EQ(a.childNotices, 2);  // once from b, once passed up from the grandchild
  // The same serial again changes nothing anywhere.
  a.TransformChanged(serial, C3dObject::kNoticeTrackers | C3dObject::kNoticeAim);
  EXPECT_EQ(b.aimed, 0);
  EXPECT_EQ(a.childNotices, 2);
  // A tracker alone is aimed.
  TestObject watcher;
  ASSERT_EQ(watcher.SetTrackTarget(&a), kResultOK);
  a.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeTrackers);
  EXPECT_EQ(watcher.aimed, 1);
  EXPECT_EQ(b.aimed, 0);  // b took the serial as a child first
}

TEST(ObjectBase, TwoPlacementsWithoutARedrawKeepTheChildsWorldMatrixCurrent) {
  TestObject parent, child;
  ASSERT_EQ(parent.Link().AttachChild(&child), kResultOK);
  child.Transform().ObjectParams().position.y = 1.0;
  child.Transform().UpdateMatrix();
  MoveTo(parent, 5.0);
  EXPECT_EQ(child.Transform().WorldMatrix().m[3][0], 5.0);
  EXPECT_TRUE(parent.RenderFlags() & C3dObject::kRenderChangedSinceDrawn);
  MoveTo(parent, 9.0);  // no redraw in between: the bit is still set
  EXPECT_EQ(child.Transform().WorldMatrix().m[3][0], 9.0);
  EXPECT_TRUE(child.Flags() & C3dObject::kWorldBoxDirty);
}

// The drag asked about is that of the target's own document, whichever document is current.
TEST(ObjectBase, TrackerThatIsTheDraggedViewCameraIsNotAimed) {
  for (const bool ownIsCurrent : {true, false}) {
    SCOPED_TRACE(ownIsCurrent ? "its document current" : "another document current");
    CDocumentModel document, other;
    TestObject target, camera;
    DocumentMembers members(document, {&target, &camera});
    CDocumentModel::SetCurrent(ownIsCurrent ? &document : &other);
    ASSERT_EQ(camera.SetTrackTarget(&target), kResultOK);
    document.SetCurrentViewCamera(&camera);
    document.SetInteractiveDrag(true);
    // This move would normally aim the camera, but the camera is its own document's view camera
    // during a drag. The second move, after the drag ends, aims it once.
    MoveTo(target, 1.0);
    EXPECT_EQ(camera.aimed, 0);
    document.SetInteractiveDrag(false);
    MoveTo(target, 2.0);
    EXPECT_EQ(camera.aimed, 1);
    // The current-document pointer must not outlive the two local documents.
    CDocumentModel::SetCurrent(nullptr);
  }
}

TEST(ObjectBase, TrackingIsNeverMutualAndEndsWithEitherObject) {
  TestObject a;
  {
    TestObject b;
    ASSERT_EQ(b.SetTrackTarget(&a), kResultOK);
    // The refusal is silent: the result is kResultOK, and only the missing target shows that a did
    // not begin to track b.
    EXPECT_EQ(a.SetTrackTarget(&b), kResultOK);
    EXPECT_EQ(a.TrackTarget(), nullptr);
    EXPECT_EQ(b.TrackTarget(), &a);
  }
  EXPECT_EQ(a.TrackerCount(), 0u);
  auto* tracker = new TestObject;
  ASSERT_EQ(tracker->SetTrackTarget(&a), kResultOK);
  {
    TestObject target;
    // Chains are allowed: tracker follows a while a follows target. When target is destroyed, a's
    // pointer to it has to be cleared, and deleting tracker must take it off a's list.
    ASSERT_EQ(a.SetTrackTarget(&target), kResultOK);
    ASSERT_EQ(target.TrackerCount(), 1u);
  }
  EXPECT_EQ(a.TrackTarget(), nullptr);  // the target went away
  delete tracker;
  EXPECT_EQ(a.TrackerCount(), 0u);
}

TEST(ObjectBase, WorldBoundsAreRecomputedOnlyWhenDirty) {
  TestObject o;
  MoveTo(o, 10.0);
  const C3dBox& box = o.GetWorldBounds();
  // The box reaches 1 to either side of the pivot, so x 10 gives 9 to 11. Reading it clears the
  // dirty flag, and the next read returns the stored box, leaving the count at 1.
  EXPECT_EQ(box.min.x, 9.0);
  EXPECT_EQ(box.max.x, 11.0);
  EXPECT_FALSE(o.Flags() & C3dObject::kWorldBoxDirty);
  o.GetWorldBounds();
  EXPECT_EQ(o.boundsComputed, 1);
  MoveTo(o, 20.0);
  EXPECT_EQ(o.GetWorldBounds().max.x, 21.0);
  EXPECT_EQ(o.boundsComputed, 2);
}

TEST(ObjectBase, MaterialIsSharedByUseCountsAndFreedByTheLastHolder) {
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->Flags(), 0x10000u);
  EXPECT_FLOAT_EQ(material->DiffuseColor()[0], 0.499f);
  auto* first = new TestObject;
  TestObject second;
  first->SetMaterial(material);
  second.SetMaterial(material);
  EXPECT_EQ(material->UseCount(), 2);
  first->SetMaterial(material);  // the current one: no change
  EXPECT_EQ(material->UseCount(), 2);
  EXPECT_EQ(second.GetSubElement(0, 0), material);
  // second still holds a use, so the material outlives first and can be read on the next line.
  delete first;
  EXPECT_EQ(material->UseCount(), 1);
  C3dBaseMaterial* other = C3dBaseMaterial::Create();
  ASSERT_NE(other, nullptr);
  second.SetMaterial(
      other);  // the last use of the first material: it goes (the sanitizer sees a leak otherwise)
  EXPECT_EQ(second.Material(), other);
  EXPECT_EQ(other->UseCount(), 1);
}

TEST(ObjectBase, DestroyingAParentLeavesTheChildInPlaceInWorldSpace) {
  TestObject child;
  {
    TestObject parent;
    ASSERT_EQ(parent.Link().AttachChild(&child), kResultOK);
    child.SetRenderFlags(C3dObject::kRenderLinked, true);
    MoveTo(parent, 4.0);
    child.Transform().ObjectParams().position.z = 2.0;
    child.Transform().UpdateMatrix();
    EXPECT_EQ(child.Transform().WorldMatrix().m[3][0], 4.0);
  }
  // The destroyed parent's offset is folded into the child's own position: x goes from 0 to 4
  // while z stays 2, leaving the world matrix unchanged.
  EXPECT_EQ(child.Parent(), nullptr);
  EXPECT_FALSE(child.RenderFlags() & C3dObject::kRenderLinked);
  EXPECT_EQ(child.Transform().WorldMatrix().m[3][0], 4.0);
  EXPECT_EQ(child.Transform().WorldMatrix().m[3][2], 2.0);
  EXPECT_EQ(child.Transform().ObjectParams().position.x, 4.0);
}

TEST(ObjectBase, RealtimeContextAndReadState) {
  TestObject o;
  int context = 0;
  EXPECT_EQ(o.SetRealtimeContext(&context), kResultOK);
  EXPECT_TRUE(o.RealtimeReady());
  // Dropping the geometry ends readiness but keeps the context pointer, so the two are separate
  // pieces of state.
  EXPECT_EQ(o.DropRealtimeGeometry(), kResultOK);
  EXPECT_FALSE(o.RealtimeReady());
  EXPECT_EQ(o.RealtimeContext(), &context);
  EXPECT_EQ(o.CreateReadState(), kResultOK);
  ASSERT_NE(o.ReadState(), nullptr);
  o.DiscardReadState();
  EXPECT_EQ(o.ReadState(), nullptr);
}

// Wire colours are 0x00RRGGBB: their top byte is no alpha, so kernel outlines stay opaque.
TEST(ObjectBase, RealtimeWireColourIsOpaque) {
  TestObject o;
  o.SetWireColor(0x0000FF00);
  EXPECT_TRUE(RealtimeWireColor(o) == greenC);
  // The bytes are 0x80, 0x40 and 0x20, that is 128, 64 and 32 of 255; the top byte is 0 and yet
  // alpha comes out as 1.
  o.SetWireColor(0x00804020);
  const CRGBAColor c = RealtimeWireColor(o);
  EXPECT_FLOAT_EQ(c.r, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.g, 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 32.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  o.Select();
  EXPECT_TRUE(RealtimeWireColor(o) == redC);
}

// A highlighted object is blue while its own document shows highlights, whichever is current.
TEST(ObjectBase, RealtimeWireColourFollowsItsOwnDocumentsHighlights) {
  const struct {
    const char* name;
    bool listed, ownShows, currentShows, blue;
  } cases[] = {{"its document shows them", true, true, false, true},
               {"only the current document shows them", true, false, true, false},
               {"in no document", false, false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDocumentModel own, current;
    TestObject o;
    o.SetWireColor(0x0000FF00);
    o.SetFlags(C3dObject::kHighlighted, true);
    DocumentMembers members(own);
    if (c.listed) members.Add(o);
    own.SetHighlightDisplay(c.ownShows);
    current.SetHighlightDisplay(c.currentShows);
    CDocumentModel::SetCurrent(&current);
    EXPECT_TRUE(RealtimeWireColor(o) == (c.blue ? blueC : greenC));
    CDocumentModel::SetCurrent(nullptr);
  }
}

// An object belongs to the document whose table lists it; one linked under a listed object but not
// listed itself belongs where its parent does; a private table (the clipboard's, undo's) is no
// document's.
TEST(ObjectBase, AnObjectsDocumentIsItsTables) {
  CDocumentModel document;
  CElementTable privateTable;
  TestObject listed, member, privateMember, loose, kept;
  DocumentMembers members(document, {&listed});
  ASSERT_EQ(listed.AttachChild(&member), kResultOK);
  ASSERT_EQ(listed.AttachChild(&privateMember), kResultOK);
  EXPECT_EQ(privateTable.Add(&privateMember), kResultOK);
  EXPECT_EQ(privateTable.Add(&kept), kResultOK);
  // The private table outweighs the link: privateMember hangs under a listed object just as member
  // does, yet it belongs to no document because another table lists it.
  const struct {
    const char* name;
    const C3dObject* object;
    const CDocumentModel* document;
  } cases[] = {{"listed", &listed, &document},
               {"a member not listed", &member, &document},
               {"a member in a private table", &privateMember, nullptr},
               {"in a private table", &kept, nullptr},
               {"in no table", &loose, nullptr}};
  for (const auto& c : cases) EXPECT_EQ(c.object->Document(), c.document) << c.name;
  // The objects are locals, so the table has to let go of them before either side is destroyed.
  privateTable.Remove(&privateMember, false, false);
  privateTable.Remove(&kept, false, false);
}

}  // namespace
