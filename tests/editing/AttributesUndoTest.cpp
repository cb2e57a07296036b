// Attributes undo over a reader that reads what the attributes editor would: each object gets its
// name, placement and flags back on Undo and the edited ones on Redo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "quorl/CAppl.h"
#include "scene/C3dPath.h"
#include "editing/CAttributesUndo.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjAttrs.h"
#include "support/TestObject.h"

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// Fills the record from the object's live state, so what the undo restores can be checked against
// the object itself. Subclasses may alter the result after calling this version.
class FakeReader : public CAttributesReader {
 public:
  int32_t ReadAttributes(CObjAttrs& r, C3dObject* o) override {
    ++reads;
    std::snprintf(r.name, sizeof r.name, "%s", o->Name());
    r.parent = o->Parent();
    r.parentValid = 1;
    const uint32_t f = o->Flags();
    const uint32_t rf = o->RenderFlags();
    r.locked = (f & C3dObject::kLocked) ? 1 : 0;
    r.showAsBox = (f & C3dObject::kShowAsBox) ? 1 : 0;
    r.showOrigin = (f & C3dObject::kShowOrigin) ? 1 : 0;
    r.hidden = (rf & C3dObject::kRenderHidden) ? 1 : 0;
    // The mode is a number in the record but separate bits in the render flags; if several bits
    // were set, the lowest would win.
    r.booleanMode = rf & 0x8 ? 1 : rf & 0x10 ? 2 : rf & 0x20 ? 3 : 0;
    r.propagateOffset = (f & C3dObject::kNoInheritOffset) ? 0 : 1;
    // X has no test of its own: 0 stands for it and also for an object with no axis flag at all. Z
    // is looked at before Y.
    r.trackingAxis = f & C3dObject::kTrackAxisZ ? 2 : f & C3dObject::kTrackAxisY ? 1 : 0;
    // Always shown wins over shown while selected when both flags are set.
    r.trajectory = f & C3dObject::kTrajectoryAlways ? 2 : f & C3dObject::kTrajectoryWhenSelected ? 1 : 0;
    // The origin is the pivot, the offset where the geometry's own origin lies.
    C3dVector p, a, s;
    o->GetWorldPosition(p);
    o->GetWorldRotation(a);
    o->GetSize(s);
    const C3dVector at = o->Transform().WorldMatrix().Translation();
    for (int k = 0; k < 3; ++k) {
      // The record holds lengths at 10.24 to the world unit and angles in degrees, so a pivot at x
      // = 4 is recorded as 40.96. The components are read as consecutive doubles starting at x.
      r.origin.value[k] = (&p.x)[k] * 10.24;
      r.offset.value[k] = at[k] * 10.24;
      r.rotation.value[k] = (&a.x)[k] * kDegrees;
      r.size.value[k] = (&s.x)[k] * 10.24;
    }
    // The record is already filled when an error is returned, so a caller has to go by the result
    // and not by the record's contents.
    return failWith;
  }
  // Counts the calls, which shows when the undo consults the reader and when it relies on what it
  // holds.
  int reads = 0;
  int32_t failWith = 0;
};

class AttributesUndoTest : public ::testing::Test {
 protected:
  void SetUp() override { CDocumentModel::SetCurrent(&document); }
  // Runs before the document member is destroyed, so no pointer to a dead document stays current.
  void TearDown() override { CDocumentModel::SetCurrent(nullptr); }
  static C3dVector World(C3dObject* o) {
    C3dVector p;
    o->GetWorldPosition(p);
    return p;
  }
  CDocumentModel document;
  FakeReader reader;
};

TEST_F(AttributesUndoTest, EachObjectGetsItsAttributesBackAndForth) {
  TestObject a, b;
  a.SetName("Ball");
  b.SetName("Rock");
  a.SetTransform(C3dVector(0, 0, 0), C3dVector(2, 2, 2), C3dVector(1, 2, 3));
  b.SetTransform(C3dVector(0, 0.5, 0), C3dVector(1, 4, 1), C3dVector(-2, 0, 0));
  CAttributesUndo undo(&reader, &document.Clock());
  // The first reading happens here and must come before the edit, as it is what Undo puts back.
  ASSERT_EQ(undo.AddObject(&a), 0);
  ASSERT_EQ(undo.AddObject(&b), 0);
  // The edit.
  a.SetName("Moon");
  a.SetTransform(C3dVector(0, 0, 0), C3dVector(3, 3, 3), C3dVector(5, 0, 0));
  a.SetFlags(C3dObject::kLocked | C3dObject::kShowAsBox, true);
  a.SetRenderFlags(C3dObject::kRenderBoolNegative | C3dObject::kRenderHidden, true);
  // A new object starts with the z axis flag, so it is cleared before x is set. Undo must then do
  // both halves: drop x and bring z back.
  a.SetFlags(C3dObject::kTrackAxisZ, false);
  a.SetFlags(C3dObject::kTrackAxisX | C3dObject::kTrajectoryAlways, true);
  b.SetTransform(C3dVector(0, 1.0, 0), C3dVector(1, 1, 1), C3dVector(0, 7, 0));

  ASSERT_EQ(undo.Undo(), 0);
  // The action is driven without an undo ring here, so the test itself marks it as undone before
  // asking for Redo.
  undo.SetUndone(true);
  EXPECT_STREQ(a.Name(), "Ball");
  EXPECT_NEAR(World(&a).x, 1, 1e-9);
  EXPECT_NEAR(World(&a).z, 3, 1e-9);
  EXPECT_NEAR(World(&b).x, -2, 1e-9);
  C3dVector size;
  b.GetSize(size);
  EXPECT_NEAR(size.y, 4, 1e-9);
  EXPECT_FALSE(a.Flags() & (C3dObject::kLocked | C3dObject::kShowAsBox | C3dObject::kTrackAxisX));
  EXPECT_TRUE(a.Flags() & C3dObject::kTrackAxisZ);
  EXPECT_FALSE(a.RenderFlags() & (C3dObject::kRenderBoolNegative | C3dObject::kRenderHidden));
  EXPECT_FALSE(a.Flags() & C3dObject::kTrajectoryAlways);

  ASSERT_EQ(undo.Redo(), 0);
  EXPECT_STREQ(a.Name(), "Moon");
  EXPECT_NEAR(World(&a).x, 5, 1e-9);
  EXPECT_NEAR(World(&b).y, 7, 1e-9);
  EXPECT_TRUE(a.Flags() & C3dObject::kLocked);
  // The edit set the lock in the object flags alone; applying the record is expected to carry it
  // into the render flags as well.
  EXPECT_TRUE(a.RenderFlags() & C3dObject::kRenderLocked);
  EXPECT_TRUE(a.RenderFlags() & C3dObject::kRenderBoolNegative);
  EXPECT_TRUE(a.Flags() & C3dObject::kTrackAxisX);
  EXPECT_EQ(reader.reads, 4);  // two before, two after; Redo reads nothing
}

TEST_F(AttributesUndoTest, DisabledAxesKeepTheObjectsValue) {
  TestObject a;
  a.SetTransform(C3dVector(0, 0, 0), C3dVector(2, 2, 2), C3dVector(1, 1, 1));
  CObjAttrs record;
  std::snprintf(record.name, sizeof record.name, "Ball");
  // Only the x offset stays enabled: 40.96 in the record is 4 in the world, so x goes from 1 to 4
  // while y keeps its 1.
  record.offset.value[0] = 10.24 * 4;
  record.offset.uniform[1] = record.offset.uniform[2] = 0;
  record.origin.uniform[0] = record.origin.uniform[1] = record.origin.uniform[2] = 0;
  record.rotation.uniform[0] = record.rotation.uniform[1] = record.rotation.uniform[2] = 0;
  record.size.uniform[0] = record.size.uniform[1] = record.size.uniform[2] = 0;
  ASSERT_EQ(CAttributesUndo::ApplyAttributes(record, &a, &document.Clock()), 0);
  EXPECT_NEAR(World(&a).x, 4, 1e-9);
  EXPECT_NEAR(World(&a).y, 1, 1e-9);
  // An inactive object takes its name and links but not its placement.
  a.SetFlags(C3dObject::kInactive, true);
  // Would move the object to x = 9 if the placement were applied.
  record.offset.value[0] = 10.24 * 9;
  ASSERT_EQ(CAttributesUndo::ApplyAttributes(record, &a, &document.Clock()), 0);
  EXPECT_NEAR(World(&a).x, 4, 1e-9);
}

TEST_F(AttributesUndoTest, PathSwitchPlacesTheObjectOnItsPathOrFreesIt) {
  CAppl appl;
  C3dPath path;
  for (const C3dVector& at : {C3dVector(0, 0, 0), C3dVector(4, 0, 0)}) {
    PathKnot knot;
    knot.Init(at);
    ASSERT_TRUE(path.AppendKnots(knot, 1));
  }
  TestObject a;
  ASSERT_EQ(path.Link().AttachChild(&a), 0);
  bool changed = false;
  ASSERT_EQ(a.SetKey(1.0, changed, 2), 0);  // a position track, which the path replaces
  CObjAttrs record;
  // The path position refers to the parent, so the record names the path as parent along with the
  // switch.
  record.parent = &path;
  record.constrainToPath = 1;
  record.pathPosition = 0.5;
  ASSERT_EQ(CAttributesUndo::ApplyAttributes(record, &a, &document.Clock()), 0);
  EXPECT_TRUE(a.Flags() & C3dObject::kOnPath);
  EXPECT_EQ(a.Tracks().GetTrack(2), nullptr);
  EXPECT_FLOAT_EQ(a.PathPosition(), 0.5f);
  float t = 0.5f;
  CSplinePoint expected;
  // The expected place comes from the path's own evaluation at 0.5, so the check does not depend
  // on how the curve spreads its parameter between the two knots.
  ASSERT_EQ(path.GetPositionAt(t, expected), 0);
  EXPECT_NEAR(a.Transform().LocalMatrix().m[3][0], expected.x, 1e-6);
  EXPECT_FALSE(path.HitPending());

  record.constrainToPath = 0;
  ASSERT_EQ(CAttributesUndo::ApplyAttributes(record, &a, &document.Clock()), 0);
  EXPECT_FALSE(a.Flags() & C3dObject::kOnPath);
  // The record still says 0.5, so the zero shows that freeing the object resets its position and
  // ignores the recorded one.
  EXPECT_EQ(a.PathPosition(), 0.0f);
  // Unlinks the object while both it and the path are still alive; the two locals are destroyed
  // one after the other.
  path.Link().Clear();
}

// The attributes dialog's reader gives names in the character set it shows (a stored 0x8E is
// 0xE9 there); the undo gives each object back the name it stored, byte for byte.
TEST_F(AttributesUndoTest, NamesComeBackAsTheObjectStoredThemWhateverTheReaderShows) {
  class ShowingReader : public FakeReader {
   public:
    int32_t ReadAttributes(CObjAttrs& r, C3dObject* o) override {
      const int32_t result = FakeReader::ReadAttributes(r, o);
      // Changes the name only in the record, after the normal reading, so the object's stored
      // bytes stay as they were.
      for (char* c = r.name; *c; ++c)
        if (static_cast<unsigned char>(*c) == 0x8E) *c = static_cast<char>(0xE9);
      return result;
    }
  } showing;
  TestObject a;
  a.SetName("Caf\x8E");
  CAttributesUndo undo(&showing, &document.Clock());
  ASSERT_EQ(undo.AddObject(&a), 0);
  // The space ends the hex escape, which would otherwise swallow any hex digits that followed it.
  a.SetName("Caf\x8E 2");
  // A second, unrelated attribute shows that the rest of the record is still applied when the name
  // comes from elsewhere.
  a.SetRenderFlags(C3dObject::kRenderBoolPositive, true);
  ASSERT_EQ(undo.Undo(), 0);
  undo.SetUndone(true);
  EXPECT_STREQ(a.Name(), "Caf\x8E");
  EXPECT_FALSE(a.RenderFlags() & C3dObject::kRenderBoolPositive);
  ASSERT_EQ(undo.Redo(), 0);
  EXPECT_STREQ(a.Name(), "Caf\x8E 2");
}

TEST_F(AttributesUndoTest, ReaderErrorsAreReported) {
  TestObject a;
  reader.failWith = 9;
  CAttributesUndo undo(&reader, &document.Clock());
  // The reader's own code comes back unchanged, and the object is not kept, so a failed reading
  // leaves nothing to undo.
  EXPECT_EQ(undo.AddObject(&a), 9);
  EXPECT_EQ(undo.Count(), 0u);
  CAttributesUndo none(nullptr, &document.Clock());
  EXPECT_FALSE(none.IsValid());
}

}  // namespace
