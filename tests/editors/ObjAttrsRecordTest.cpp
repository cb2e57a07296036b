// The attributes record over the real document: reading several objects makes the fields they
// disagree on mixed, and applying writes only what changed and is not mixed, with one undo action,
// keys under auto-key, and the first error told after every other object was done.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "editors/ObjAttrsRecord.h"
#include "quorl/QuorlResults.h"
#include "objects/C3dSphere.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/animation/CAnimTrack.h"

namespace {

// Reads as the attributes editor does, for the undo action.
class AttrRecordReader : public CAttributesReader {
 public:
  // Only a reference to the window is kept, so a reader belongs inside the RunEditors callback
  // that supplied that window.
  explicit AttrRecordReader(CDocWindow& w) : window(w) {}
  int32_t ReadAttributes(CObjAttrs& record, C3dObject* object) override {
    return ObjAttrsRecord::ReadAttributes(record, object, &window, nullptr);
  }
  CDocWindow& window;
};

// Creates a sphere, hands it to the document, places it and adds it to the selection. Passing
// false to the selection keeps what was selected before, so two calls in a row give a selection of
// two objects. A test that wants the next sphere alone clears the selection in between.
C3dObject* AddSphereAt(CDocWindow& w, const C3dVector& at, const char* name = nullptr) {
  C3dObject* sphere = C3dSphere::Create();
  EXPECT_EQ(w.Model().Elements().Add(sphere), 0);
  if (name) sphere->SetName(name);
  sphere->SetWorldPosition(at);
  EXPECT_EQ(w.Selection().Add(sphere, false), 0);
  return sphere;
}

// A selected sphere at (1, 1, 1), free or the child of a turned and scaled parent (the parent's
// world and local frames then differ in place, turn and size).
C3dObject* AddSphereUnder(CDocWindow& w, bool turnedParent) {
  // Stays null in the free case, which is how the attach step below knows that there is nothing to
  // attach to.
  C3dObject* holder = nullptr;
  if (turnedParent) {
    holder = AddSphereAt(w, C3dVector(0, 3, 0));
    C3dMatrix turned;
    // The axis has length 1 (0.36 + 0.64), so the turn itself adds no scale; the only scale in the
    // parent is the factor 2 set below.
    C3dMatrix::AxisRotation(C3dVector(0, 0.6, 0.8), 0.7, turned);
    turned.Scale(2, 2, 2);
    turned.Translate(0, 3, 0);
    // Replaces the whole local matrix, including the position given by AddSphereAt, which is why
    // the translation to (0, 3, 0) is built in again.
    holder->Transform().SetLocalMatrix(turned);
    // Takes the parent out of the selection, so that the record is later read from the child alone
    // and typed values reach only the child.
    w.Selection().Clear();
  }
  C3dObject* a = AddSphereAt(w, C3dVector(1, 1, 1));
  // A refused attachment is reported as null; callers assert on the pointer before they use it.
  if (holder && holder->AttachChild(a) != 0) return nullptr;
  return a;
}

// Gives the pivot of the object, not its geometry: in the tests below a typed origin moves this
// point while the translation of the world matrix stays. GeometryAt is the counterpart for the
// geometry.
C3dVector WorldAt(C3dObject* o) {
  C3dVector p;
  o->GetWorldPosition(p);
  return p;
}

// The last argument picks the direction of the sync: true fills the state from the selection,
// false in ApplySelected writes it back.
int32_t ReadSelected(ObjAttrsState& state, CDocWindow& w) {
  AttrRecordReader reader(w);
  return ObjAttrsRecord::SyncWithSelection(state, w, reader, true);
}

// The undo action keeps the reader, as it keeps the editor: it must outlive the apply.
int32_t ApplySelected(ObjAttrsState& state, CDocWindow& w, AttrRecordReader& reader) {
  // Expects a state that ReadSelected filled from the same selection, because what counts as
  // changed is the difference between the record and the values read.
  return ObjAttrsRecord::SyncWithSelection(state, w, reader, false);
}

class ObjAttrsRecordTest : public EditorTest {
 protected:
  // Counts the "added key" entries recorded for the time palette. The count runs on across program
  // runs within a test, so a caller takes it before and after a run and compares the difference.
  int AddedKeys() const {
    int n = 0;
    if (!recorder) return n;  // made when the program first starts
    // The comparison yields 0 or 1, so the sum is the number of matching entries.
    for (const std::string& name : SeenOf("time palette")) n += name == "added key";
    return n;
  }
};

// Two objects with different names make the name field invalid. Applied in that state, "Ball" and
// "Rock" stay; with "Moon" typed and the field marked valid, both objects become "Moon".
TEST_F(ObjAttrsRecordTest, NamesApplyOnlyWhenTypedOrSingle) {
  const struct {
    const char* typed;  // null: the name field is left as read
    const char* first;
    const char* second;
  } cases[] = {
      {nullptr, "Ball", "Rock"},
      {"Moon", "Moon", "Moon"},
  };
  for (const auto& c : cases) {
    std::string first, second;
    // Neither 0 nor 1, so a callback that stops before the read cannot pass for a valid or an
    // invalid name. The other tests start their results from impossible values for the same
    // reason.
    uint8_t nameValid = 9;
    std::string readName = "unread";
    RunEditors([&](CDocWindow& w) {
      C3dObject* a = AddSphereAt(w, C3dVector(0, 0, 0), "Ball");
      C3dObject* b = AddSphereAt(w, C3dVector(1, 0, 0), "Rock");
      ObjAttrsState state;
      AttrRecordReader reader(w);
      // A failing ASSERT inside the lambda leaves only the lambda; the checks after RunEditors
      // still run and see the start values.
      ASSERT_EQ(ReadSelected(state, w), 0);
      nameValid = state.record.nameValid;
      // The editor shows an empty field for several names; typing fills it and makes it valid.
      readName = state.record.nameValid ? state.record.name : "";
      if (c.typed) {
        // Writes into the fixed buffer of the record; snprintf cuts a name that is too long and
        // still ends it with a zero.
        std::snprintf(state.record.name, sizeof state.record.name, "%s", c.typed);
        state.record.nameValid = 1;
      }
      ASSERT_EQ(ApplySelected(state, w, reader), 0);
      first = a->Name();
      second = b->Name();
    });
    EXPECT_EQ(nameValid, 0);
    EXPECT_EQ(readName, "");
    EXPECT_EQ(first, c.first) << (c.typed ? c.typed : "untyped");
    EXPECT_EQ(second, c.second) << (c.typed ? c.typed : "untyped");
  }
}

// Two spheres get opposing boolean flags and differ in the hidden flag, then the record is applied
// untouched. If a mixed field were written as an ordinary value, one of the objects would lose its
// own flags.
TEST_F(ObjAttrsRecordTest, DisagreeingFlagsAreMixedAndKept) {
  uint32_t renderA = 0, renderB = 0;
  int32_t booleanMode = 0, hidden = 0, locked = -5;
  RunEditors([&](CDocWindow& w) {
    C3dObject* a = AddSphereAt(w, C3dVector(0, 0, 0));
    C3dObject* b = AddSphereAt(w, C3dVector(1, 0, 0));
    // The first sphere is positive and hidden, the second negative and visible, so both fields
    // disagree, while the lock state, touched on neither, agrees.
    a->SetRenderFlags(C3dObject::kRenderBoolPositive | C3dObject::kRenderHidden, true);
    b->SetRenderFlags(C3dObject::kRenderBoolNegative, true);
    ObjAttrsState state;
    AttrRecordReader reader(w);
    ASSERT_EQ(ReadSelected(state, w), 0);
    booleanMode = state.record.booleanMode;
    hidden = state.record.hidden;
    locked = state.record.locked;
    ASSERT_EQ(ApplySelected(state, w, reader), 0);
    renderA = a->RenderFlags();
    renderB = b->RenderFlags();
  });
  // A choice among several values has its own mixed marker, apart from the one used for on/off
  // switches.
  EXPECT_EQ(booleanMode, CObjAttrs::kMixedChoice);
  EXPECT_EQ(hidden, CObjAttrs::kMixed);
  EXPECT_EQ(locked, CObjAttrs::kOff) << "both unlocked agree";
  EXPECT_TRUE(renderA & C3dObject::kRenderBoolPositive);
  EXPECT_TRUE(renderA & C3dObject::kRenderHidden);
  EXPECT_TRUE(renderB & C3dObject::kRenderBoolNegative);
  // The first sphere's flags must not spread to the second: it stays visible and does not turn
  // positive.
  EXPECT_FALSE(renderB & (C3dObject::kRenderHidden | C3dObject::kRenderBoolPositive));
}

TEST_F(ObjAttrsRecordTest, MixedComponentStaysWhileUniformOnesApply) {
  std::vector<C3dVector> after;
  uint8_t uniform[3] = {9, 9, 9};
  RunEditors([&](CDocWindow& w) {
    std::vector<C3dObject*> spheres;
    // The spheres differ in x only (1, 2, 3) and share y = 4 and z = -2, so the offset reads as
    // mixed in x and uniform in y and z.
    for (double x : {1.0, 2.0, 3.0}) spheres.push_back(AddSphereAt(w, C3dVector(x, 4, -2)));
    ObjAttrsState state;
    AttrRecordReader reader(w);
    ASSERT_EQ(ReadSelected(state, w), 0);
    for (int k = 0; k < 3; ++k) uniform[k] = state.record.offset.uniform[k];
    // The record holds lengths in interface units, 10.24 to one scene unit: 7 * 10.24 = 71.68 is
    // typed here and must arrive as y = 7 in the scene.
    state.record.offset.value[1] = 7 * 10.24;
    state.record.offset.value[2] = 1 * 10.24;
    ASSERT_EQ(ApplySelected(state, w, reader), 0);
    for (C3dObject* s : spheres) after.push_back(WorldAt(s));
  });
  EXPECT_EQ(uniform[0], 0);
  EXPECT_EQ(uniform[1], 1);
  EXPECT_EQ(uniform[2], 1);
  ASSERT_EQ(after.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The x values are still 1, 2 and 3: applying y and z must not pull the spheres together on
    // the mixed axis.
    EXPECT_NEAR(after[size_t(i)].x, 1.0 + i, 1e-9);
    EXPECT_NEAR(after[size_t(i)].y, 7.0, 1e-9);
    EXPECT_NEAR(after[size_t(i)].z, 1.0, 1e-9);
  }
}

// The offset moves the whole object; the origin moves the pivot alone, keeping the geometry.
TEST_F(ObjAttrsRecordTest, OffsetMovesTheObjectAndOriginMovesThePivot) {
  // Deltas and expected movements are in scene units along x. In the last row origin and offset
  // both grow by 3 and the object moves by 3, not by 6: the two changes describe one movement and
  // do not add up.
  const struct {
    const char* what;
    double originDelta, offsetDelta;
    double pivotMoved, geometryMoved;
  } cases[] = {
      {"offset", 0, 3, 3, 3},
      {"origin", 2, 0, 2, 0},
      {"both, locked together", 3, 3, 3, 3},
  };
  for (const auto& c : cases) {
    // No row expects -1, so a callback that stops early fails both checks below.
    double pivotMoved = -1, geometryMoved = -1;
    RunEditors([&](CDocWindow& w) {
      C3dObject* a = AddSphereAt(w, C3dVector(1, 1, 1));
      // Pivot and geometry are measured apart, since a typed origin moves the first by 2 and the
      // second by 0.
      const C3dVector pivot = WorldAt(a), geometry = a->Transform().WorldMatrix().Translation();
      ObjAttrsState state;
      AttrRecordReader reader(w);
      ASSERT_EQ(ReadSelected(state, w), 0);
      // The delta is added to the value just read, so a delta of 0 leaves the field exactly as
      // read and it counts as unchanged.
      state.record.origin.value[0] += c.originDelta * 10.24;
      state.record.offset.value[0] += c.offsetDelta * 10.24;
      ASSERT_EQ(ApplySelected(state, w, reader), 0);
      pivotMoved = WorldAt(a).x - pivot.x;
      geometryMoved = a->Transform().WorldMatrix().Translation().x - geometry.x;
    });
    EXPECT_NEAR(pivotMoved, c.pivotMoved, 1e-9) << c.what;
    EXPECT_NEAR(geometryMoved, c.geometryMoved, 1e-9) << c.what;
  }
}

// Under auto-key: what a typed vector change keys, and that a change below the threshold is none.
TEST_F(ObjAttrsRecordTest, AutoKeyKeysOnlyWhatChanged) {
  const struct {
    const char* what;
    int vector;  // 1 offset, 2 rotation
    int axis;
    // In the units of the record: degrees for the rotation, interface units for the offset. The
    // tiny offset comes to 0.5e-10 scene units.
    double delta;
    int expectedTrack;  // -1: no track at all
  } cases[] = {
      {"rotation", 2, 1, 30.0, C3dObject::kParamOrient},
      {"tiny offset", 1, 0, 0.5e-10 * 10.24, -1},
      {"offset", 1, 2, 10.24, C3dObject::kParamPosition},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<int>> keysPerObject;
    double moved = -1;
    double duration = 0;
    // Taken before the run, because the recorder still holds the entries of the earlier cases.
    const int keysBefore = AddedKeys();
    RunEditors([&](CDocWindow& w) {
      CTimeContext& clock = w.Model().Clock();
      clock.autoKey = true;
      clock.SetDuration(1.0, false);
      // The clock is set to 2.0 although the animation lasts 1.0, so a key made now lies past the
      // old end.
      clock.SetTime(2.0);
      C3dObject* a = AddSphereAt(w, C3dVector(1, 2, 3));
      // Placed exactly where the first sphere is, so that no component is mixed and the typed
      // delta applies to both.
      C3dObject* b = AddSphereAt(w, C3dVector(1, 2, 3));
      ObjAttrsState state;
      AttrRecordReader reader(w);
      ASSERT_EQ(ReadSelected(state, w), 0);
      // A reference, not a copy: the delta has to land in the record that is applied next.
      CAttrVector& v = c.vector == 1 ? state.record.offset : state.record.rotation;
      v.value[c.axis] += c.delta;
      ASSERT_EQ(ApplySelected(state, w, reader), 0);
      for (C3dObject* o : {a, b}) {
        std::vector<int> counts;
        // Walks the animatable parameters in order, so the key counts can be compared with the
        // expected track and also show a key that landed on a track it should not touch. A missing
        // track counts as 0 keys.
        for (int p = C3dObject::kParamPathT; p <= C3dObject::kParamOrigin; ++p) {
          const CAnimTrack* track = o->Tracks().GetTrack(p);
          counts.push_back(track ? track->KeyCount() : 0);
        }
        keysPerObject.push_back(counts);
      }
      // The x of the pivot is not meant to change in any row: the rotation turns the sphere about
      // its pivot, the real offset is typed in z, and the tiny one must be dropped.
      moved = std::fabs(WorldAt(a).x - 1.0);
      duration = clock.documentDuration;
    });
    ASSERT_EQ(keysPerObject.size(), 2u) << c.what;
    // The index is the parameter number minus 1, which relies on kParamPathT being 1 and on the
    // parameters following one another without a gap.
    for (const auto& counts : keysPerObject)
      for (int p = C3dObject::kParamPathT; p <= C3dObject::kParamOrigin; ++p)
        EXPECT_EQ(counts[size_t(p - 1)], p == c.expectedTrack ? 1 : 0) << c.what << " parameter " << p;
    // Both spheres get a key, yet the palette is told once for the whole apply, so the difference
    // is 1 and not 2.
    EXPECT_EQ(AddedKeys() - keysBefore, c.expectedTrack < 0 ? 0 : 1) << c.what;
    // An exact comparison on purpose: 0.5e-10 added to 1.0 is still visible in a double, so a tiny
    // offset that was applied after all would fail here.
    EXPECT_EQ(moved, 0.0) << c.what;
    // Holds for the tiny offset too, which makes no key, so a duration of 2.0 alone does not show
    // that a key was added.
    EXPECT_NEAR(duration, 2.0, 1e-9) << c.what << ": the animation reaches the key time";
  }
}

// The choice has four values but the object has one bit for it: 1 sets the bit, while 0, 2 and 3
// clear it.
TEST_F(ObjAttrsRecordTest, AlignmentChoicesOtherThanOneClearTheAlignBit) {
  const struct {
    int32_t choice;
    bool aligned;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}};
  for (const auto& c : cases) {
    uint32_t flags = 0;
    RunEditors([&](CDocWindow& w) {
      C3dObject* a = AddSphereAt(w, C3dVector(0, 0, 0));
      // Start from the other state so that every choice is a change.
      a->SetFlags(C3dObject::kAlignToTrajectory, !c.aligned);
      ObjAttrsState state;
      AttrRecordReader reader(w);
      ASSERT_EQ(ReadSelected(state, w), 0);
      // Written straight into the record, as if picked in the editor. The flag was put in the
      // opposite state before the read, so an apply that did nothing would fail in each row.
      state.record.alignment = c.choice;
      ASSERT_EQ(ApplySelected(state, w, reader), 0);
      flags = a->Flags();
    });
    EXPECT_EQ((flags & C3dObject::kAlignToTrajectory) != 0, c.aligned) << c.choice;
  }
}

// Each choice and switch lands on its own bits, and a mixed one leaves both objects' bits alone.
TEST_F(ObjAttrsRecordTest, ChoicesAndSwitchesSetTheirFlagBits) {
  // After the edit, the bits in set must all be on and those in clear all off, on both spheres. A
  // 0 in either column means that the row checks nothing on that side.
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edit)(CObjAttrs&);
    uint32_t set, clear;
  } cases[] = {
      {"trajectory always", [](CObjAttrs& r) { r.trajectory = CObjAttrs::kTrajectoryAlways; },
       C3dObject::kTrajectoryAlways, C3dObject::kTrajectoryWhenSelected},
      {"trajectory hidden", [](CObjAttrs& r) { r.trajectory = CObjAttrs::kTrajectoryHidden; }, 0,
       C3dObject::kTrajectoryAlways | C3dObject::kTrajectoryWhenSelected},
      {"tracking along -x",
       [](CObjAttrs& r) {
         // Axis 0 is x, and the direction is a separate field with its own bit. Choosing x must
         // also drop the y and z bits, since the axes exclude one another.
         r.trackingAxis = 0;
         r.negativeAxis = 1;
       },
       C3dObject::kTrackAxisX | C3dObject::kTrackNegativeAxis,
       C3dObject::kTrackAxisY | C3dObject::kTrackAxisZ},
      {"handles hidden, tangents and ribbon",
       [](CObjAttrs& r) {
         // This switch is inverted on the object: showing handles off means that the disabling bit
         // is on. The inheritance switches further down work the same way, with off setting a
         // kNoInherit bit.
         r.showHandles = CObjAttrs::kOff;
         r.showTangents = r.showAsRibbon = CObjAttrs::kOn;
       },
       C3dObject::kKeyHandlesDisabled | C3dObject::kTrajectoryTangents | C3dObject::kTrajectoryRibbon, 0},
      {"no inherited rotation or distance",
       [](CObjAttrs& r) { r.propagateRotation = r.propagateDistance = CObjAttrs::kOff; },
       C3dObject::kNoInheritRotation | C3dObject::kNoInheritDistance,
       C3dObject::kNoInheritOffset | C3dObject::kNoInheritSize},
      {"mixed tracking axis", [](CObjAttrs& r) { r.trackingAxis = CObjAttrs::kMixedChoice; },
       C3dObject::kTrackAxisZ, C3dObject::kTrackAxisX | C3dObject::kTrackAxisY},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> flags;
    RunEditors([&](CDocWindow& w) {
      C3dObject* a = AddSphereAt(w, C3dVector(0, 0, 0));
      C3dObject* b = AddSphereAt(w, C3dVector(1, 0, 0));
      ObjAttrsState state;
      AttrRecordReader reader(w);
      ASSERT_EQ(ReadSelected(state, w), 0);
      // The row with the mixed axis also goes through a full apply; it expects the z bit that a
      // new sphere starts with to survive.
      c.edit(state.record);
      ASSERT_EQ(ApplySelected(state, w, reader), 0);
      flags = {a->Flags(), b->Flags()};
    });
    for (uint32_t f : flags) {
      EXPECT_EQ(f & c.set, c.set) << c.what;
      EXPECT_EQ(f & c.clear, 0u) << c.what;
    }
  }
}

// The repeat choice reaches a position track of two keys or more (the closed loop asks the track
// for three), mapped to the track's setting.
TEST_F(ObjAttrsRecordTest, RepeatChoiceMapsToTheTrackSetting) {
  // The record and the track number their repeat modes separately, so the table pairs the
  // constants instead of comparing them directly.
  const struct {
    int32_t choice;
    int32_t track;
  } cases[] = {{CObjAttrs::kRepeat, CAnimTrack::kRepeatOpen},
               {CObjAttrs::kRepeatPendulum, CAnimTrack::kRepeatPendulum},
               {CObjAttrs::kRepeatCircular, CAnimTrack::kRepeatClosed}};
  for (const auto& c : cases) {
    int32_t read = -9, keyedMode = -9, oneKey = -9;
    RunEditors([&](CDocWindow& w) {
      // One sphere gets three position keys, enough for the closed loop as well, so the same
      // object serves all rows. The other gets a single key and shows that the choice passes such
      // a track by.
      C3dObject* keyed = AddSphereAt(w, C3dVector(0, 0, 0));
      C3dObject* single = AddSphereAt(w, C3dVector(1, 0, 0));
      bool changed = false;
      for (double t : {0.0, 1.0, 2.0}) ASSERT_EQ(keyed->SetKey(t, changed, C3dObject::kParamPosition), 0);
      ASSERT_EQ(single->SetKey(0.0, changed, C3dObject::kParamPosition), 0);
      ObjAttrsState state;
      AttrRecordReader reader(w);
      ASSERT_EQ(ReadSelected(state, w), 0);
      // Taken before the choice is written, to show what a selection with fresh tracks reads as.
      read = state.record.repeatMode;
      state.record.repeatMode = c.choice;
      ASSERT_EQ(ApplySelected(state, w, reader), 0);
      keyedMode = keyed->Tracks().GetTrack(C3dObject::kParamPosition)->RepeatMode();
      oneKey = single->Tracks().GetTrack(C3dObject::kParamPosition)->RepeatMode();
    });
    EXPECT_EQ(read, CObjAttrs::kRepeatOne) << c.choice;
    EXPECT_EQ(keyedMode, c.track) << c.choice;
    // The track with one key keeps its setting without failing the apply, which is still expected
    // to return 0.
    EXPECT_EQ(oneKey, CAnimTrack::kRepeatNone) << c.choice;
  }
}

// In origin coordinates the selection is read again: components on which the origins disagree
// are mixed, and the origin vector of the record stays as it was.
TEST_F(ObjAttrsRecordTest, RereadInOriginCoordinatesMixesDisagreeingComponents) {
  uint8_t uniform[3] = {9, 9, 9};
  // The two origin values start out different, so the equality check at the end fails if the
  // callback never gets that far.
  double offsetX = 0, originBefore = 1, originAfter = 2;
  RunEditors([&](CDocWindow& w) {
    // The loop value is used twice: as the world x of the sphere and as the y of its origin. World
    // positions therefore disagree in x and origins in y, which tells the two coordinate modes
    // apart.
    for (double y : {2.0, 5.0}) {
      C3dObject* s = AddSphereAt(w, C3dVector(y, 0, 0));
      C3dMatrix origin;
      origin.SetIdentity();
      origin.Translate(1, y, 3);
      s->Transform().SetOriginMatrix(origin);
    }
    ObjAttrsState state;
    ASSERT_EQ(ReadSelected(state, w), 0);
    originBefore = state.record.origin.value[0];
    // The mode has to be set before the reread, because the reread takes the coordinates from the
    // record.
    state.record.coordinateMode = CObjAttrs::kOriginCoordinates;
    ObjAttrsRecord::RereadTransform(state, w);
    for (int k = 0; k < 3; ++k) uniform[k] = state.record.offset.uniform[k];
    offsetX = state.record.offset.value[0];
    originAfter = state.record.origin.value[0];
  });
  // In origin coordinates x is 1 and z is 3 on both spheres, so these are uniform, while y is 2 on
  // one and 5 on the other. World coordinates would have given a mixed x instead.
  EXPECT_EQ(uniform[0], 1);
  EXPECT_EQ(uniform[1], 0);
  EXPECT_EQ(uniform[2], 1);
  // The shared origin x of 1 scene unit, in interface units.
  EXPECT_NEAR(offsetX, 10.24, 1e-9);
  EXPECT_EQ(originAfter, originBefore);
}

TEST_F(ObjAttrsRecordTest, SizeZeroLeavesThatAxisUnscaled) {
  C3dVector before{}, after{};
  RunEditors([&](CDocWindow& w) {
    C3dObject* a = AddSphereAt(w, C3dVector(2, 0, 0));
    a->GetSize(before);
    ObjAttrsState state;
    AttrRecordReader reader(w);
    ASSERT_EQ(ReadSelected(state, w), 0);
    // Zero is typed together with a real change in y, so the test shows that only the zero axis is
    // skipped and the rest of the size still applies: x keeps its size, y becomes three times as
    // large.
    state.record.size.value[0] = 0.0;
    state.record.size.value[1] *= 3.0;
    ASSERT_EQ(ApplySelected(state, w, reader), 0);
    a->GetSize(after);
  });
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, 3.0 * before.y, 1e-9);
  EXPECT_NEAR(after.z, before.z, 1e-9);
}

// A typed size so small that nothing could be sized from it afterwards would leave the object flat
// for good: it is refused like 0, while a small size that can still be sized back applies.
TEST_F(ObjAttrsRecordTest, ASizeTooSmallToSizeBackFromIsNotApplied) {
  struct Case {
    const char* what;
    // One interface unit is 1/10.24 scene units, so a millionth comes to about 9.8e-8 in the scene
    // and a billionth to about 9.8e-11. The limit between applied and refused lies somewhere
    // between the two.
    double typed;  // size x in interface units
    bool applies;
  };
  const Case cases[] = {
      {"a billionth", 1e-9, false},
      {"a negative billionth", -1e-9, false},
      {"a millionth", 1e-6, true},
  };
  for (const Case& c : cases) {
    C3dVector before{}, flat{}, back{};
    RunEditors([&](CDocWindow& w) {
      C3dObject* a = AddSphereAt(w, C3dVector(2, 0, 0));
      a->GetSize(before);
      AttrRecordReader reader(w);
      ObjAttrsState state;
      ASSERT_EQ(ReadSelected(state, w), 0);
      state.record.size.value[0] = c.typed;
      // A refused size is not an error: the apply returns 0 and the object keeps its size.
      ASSERT_EQ(ApplySelected(state, w, reader), 0);
      a->GetSize(flat);
      // Typed back to its first size, the object must follow.
      ObjAttrsState again;
      // A new state is read so that the second edit starts from the object as the first one left
      // it, possibly almost flat.
      ASSERT_EQ(ReadSelected(again, w), 0);
      again.record.size.value[0] = 10.24 * before.x;
      ASSERT_EQ(ApplySelected(again, w, reader), 0);
      a->GetSize(back);
    });
    // The tolerance is much finer than elsewhere because the applied size is itself only about
    // 9.8e-8; with 1e-6 a size of zero would pass as well.
    EXPECT_NEAR(flat.x, c.applies ? c.typed * ObjAttrsRecord::kSceneUnitsPerInterfaceUnit : before.x, 1e-12)
        << c.what;
    EXPECT_NEAR(flat.y, before.y, 1e-9) << c.what;
    // For the millionth this is the real proof: the object went almost flat and still came back to
    // its first size.
    EXPECT_NEAR(back.x, before.x, 1e-9) << c.what << ": sized back";
  }
}

// Typed rotation and size are world values, also under a turned and scaled parent.
TEST_F(ObjAttrsRecordTest, TypedRotationAndSizeReadBackAsTyped) {
  const struct {
    const char* what;
    bool parented;
  } cases[] = {{"free", false}, {"under a turned parent", true}};
  for (const auto& c : cases) {
    CAttrVector rotation, size;
    C3dVector sizeBefore{};
    RunEditors([&](CDocWindow& w) {
      C3dObject* a = AddSphereUnder(w, c.parented);
      ASSERT_NE(a, nullptr);
      a->GetSize(sizeBefore);
      ObjAttrsState state;
      AttrRecordReader reader(w);
      ASSERT_EQ(ReadSelected(state, w), 0);
      state.record.rotation.value[0] = 10;
      state.record.rotation.value[1] = 20;
      state.record.rotation.value[2] = 30;
      // Only x is doubled. Under the turned parent a size applied in the wrong frame would also
      // show up in y, which is checked to be unchanged.
      state.record.size.value[0] *= 2.0;
      ASSERT_EQ(ApplySelected(state, w, reader), 0);
      CAttrVector origin, offset;
      // Reads the transform from the object itself and not from the record, which would merely
      // return what was typed. Origin and offset are filled too but not checked.
      ObjAttrsRecord::ReadWorldTransform(a, origin, offset, rotation, size);
    });
    EXPECT_NEAR(rotation.value[0], 10, 1e-6) << c.what;
    EXPECT_NEAR(rotation.value[1], 20, 1e-6) << c.what;
    EXPECT_NEAR(rotation.value[2], 30, 1e-6) << c.what;
    // GetSize gives scene units and the record interface units, hence the factor 10.24 beside the
    // doubling.
    EXPECT_NEAR(size.value[0], 2 * 10.24 * sizeBefore.x, 1e-6) << c.what;
    EXPECT_NEAR(size.value[1], 10.24 * sizeBefore.y, 1e-6) << c.what;
  }
}

TEST_F(ObjAttrsRecordTest, GroupMembersTakeShowAsBoxButTheGroupNeverShowsItsOrigin) {
  // Every member, down through a group inside the group and that group itself.
  std::vector<bool> membersBoxed;
  bool groupShowsOrigin = true, lock = false;
  RunEditors([&](CDocWindow& w) {
    // Two spheres are grouped first; the new group and a third sphere are then grouped again,
    // which makes a group within a group.
    AddSphereAt(w, C3dVector(0, 0, 0));
    AddSphereAt(w, C3dVector(3, 0, 0));
    C3dObject* inner = nullptr;
    ASSERT_EQ(w.GroupSelection(&inner), 0);
    ASSERT_NE(inner, nullptr);
    AddSphereAt(w, C3dVector(0, 6, 0));
    C3dObject* group = nullptr;
    ASSERT_EQ(w.GroupSelection(&group), 0);
    ASSERT_NE(group, nullptr);
    // Set on the outer group before the read and never touched in the record, so the members have
    // to take the box display from the group's own state during the apply.
    group->SetFlags(C3dObject::kShowAsBox, true);
    ObjAttrsState state;
    AttrRecordReader reader(w);
    ASSERT_EQ(ReadSelected(state, w), 0);
    lock = state.originOffsetLock;
    // A change the group must not accept: the apply still succeeds, but the flag stays off.
    state.record.showOrigin = CObjAttrs::kOn;
    ASSERT_EQ(ApplySelected(state, w, reader), 0);
    for (C3dObject* g : {group, inner})
      for (uint32_t i = 0; i < g->ChildCount(); ++i)
        membersBoxed.push_back(g->Child(i)->Flags() & C3dObject::kShowAsBox);
    groupShowsOrigin = group->Flags() & C3dObject::kShowOrigin;
  });
  EXPECT_TRUE(lock) << "a group locks origin and offset together";
  // Four entries: the inner group and the third sphere in the outer group, then the two spheres in
  // the inner one.
  EXPECT_EQ(membersBoxed, std::vector<bool>(4, true));
  EXPECT_FALSE(groupShowsOrigin);
}

TEST_F(ObjAttrsRecordTest, OriginModeKeepsTheOriginValueOfAnEmptyComponent) {
  C3dVector originAt{}, worldBefore{}, worldAfter{};
  RunEditors([&](CDocWindow& w) {
    C3dObject* a = AddSphereAt(w, C3dVector(4, 5, 6));
    C3dMatrix origin;
    origin.SetIdentity();
    origin.Translate(1, 2, 3);
    a->Transform().SetOriginMatrix(origin);
    // Measured after the origin was set, so the comparison at the end covers only what the apply
    // does.
    worldBefore = a->Transform().WorldMatrix().Translation();
    ObjAttrsState state;
    AttrRecordReader reader(w);
    ASSERT_EQ(ReadSelected(state, w), 0);
    state.record.coordinateMode = CObjAttrs::kOriginCoordinates;
    // After this the offset fields hold the origin (1, 2, 3), in interface units, instead of the
    // world position.
    ObjAttrsRecord::RereadTransform(state, w);
    state.record.offset.value[0] = 8 * 10.24;
    // A component that is not uniform counts as empty, whatever number is still in its value.
    state.record.offset.uniform[1] = 0;  // the field was emptied
    ASSERT_EQ(ApplySelected(state, w, reader), 0);
    originAt = a->Transform().OriginMatrix().Translation();
    worldAfter = a->Transform().WorldMatrix().Translation();
  });
  EXPECT_NEAR(originAt.x, 8, 1e-9);
  EXPECT_NEAR(originAt.y, 2, 1e-9) << "the origin's own value, not the world one";
  EXPECT_NEAR(originAt.z, 3, 1e-9);
  // The origin x went from 1 to 8, and the object follows by the same 7 in the world.
  EXPECT_NEAR(worldAfter.x, worldBefore.x + 7, 1e-9);
  EXPECT_NEAR(worldAfter.y, worldBefore.y, 1e-9);
}

// Three spheres are linked to a path in one apply, and the middle one fails. The test checks that
// the loop goes on past the failure, that the error is returned and told once, and that a single
// undo restores the names and links of all three.
TEST_F(ObjAttrsRecordTest, AFailingObjectLeavesTheOthersAppliedUndoableAndTold) {
  std::vector<std::string> names;
  std::vector<std::string> namesAfterUndo;
  int32_t result = 0;
  std::vector<int32_t> told;
  RunEditors([&](CDocWindow& w) {
    // A path of one knot has a position but no frame: only the object aligned to it fails.
    auto* path = static_cast<C3dPath*>(C3dPath::Create());
    ASSERT_EQ(w.Model().Elements().Add(path), 0);
    PathKnot knot;
    knot.Init(C3dVector(0, 0, 0));
    ASSERT_TRUE(path->AppendKnots(knot, 1));
    std::vector<C3dObject*> spheres;
    for (const char* name : {"One", "Two", "Three"})
      spheres.push_back(AddSphereAt(w, C3dVector(1, 1, 1), name));
    // Only "Two" needs a direction from the path; the others need just a position, which one knot
    // can give.
    spheres[1]->SetFlags(C3dObject::kAlignToTrajectory, true);
    ObjAttrsState state;
    AttrRecordReader reader(w);
    ASSERT_EQ(ReadSelected(state, w), 0);
    state.record.parent = path;
    // The parent is applied only when it is marked valid, in the same way as the name; null would
    // otherwise be unclear between no parent and a mixed one.
    state.record.parentValid = 1;
    state.record.constrainToPath = CObjAttrs::kOn;
    std::snprintf(state.record.name, sizeof state.record.name, "Moved");
    state.record.nameValid = 1;
    result = ApplySelected(state, w, reader);
    for (C3dObject* s : spheres)
      names.push_back(std::string(s->Name()) + (s->Parent() == path ? "@path" : ""));
    // Copied before the undo, so that messages from the undo cannot get into the list.
    told = appl.Loop().Told();
    w.EditCommand(MakeFourCC("undo"));
    // Here a parent of whatever kind adds the suffix, so the check demands that the spheres are
    // linked to nothing after the undo.
    for (C3dObject* s : spheres)
      namesAfterUndo.push_back(std::string(s->Name()) + (s->Parent() ? "@path" : ""));
  });
  EXPECT_NE(result, 0);
  // "Two" already has its new name but no parent: the name is written before the link, and what
  // was done before the failure is not taken back.
  EXPECT_EQ(names, std::vector<std::string>({"Moved@path", "Moved", "Moved@path"}))
      << "the failing object stops where its frame failed";
  EXPECT_EQ(told, std::vector<int32_t>({result}));
  EXPECT_EQ(namesAfterUndo, std::vector<std::string>({"One", "Two", "Three"}))
      << "one undo takes all three back";
}

// A parent that hangs below the object (or is the object) would link it to itself: refused, told
// once, and the object stays linked where it was.
TEST_F(ObjAttrsRecordTest, AParentThatWouldLinkTheObjectToItselfIsRefusedAndTheOldLinkStays) {
  int32_t result = 0;
  std::vector<int32_t> told;
  std::vector<bool> keptHolder;
  RunEditors([&](CDocWindow& w) {
    C3dObject* holder = AddSphereAt(w, C3dVector(0, 3, 0), "Holder");
    w.Selection().Clear();
    C3dObject* mover = AddSphereAt(w, C3dVector(1, 1, 1), "Mover");
    w.Selection().Clear();
    C3dObject* child = AddSphereAt(w, C3dVector(2, 1, 1), "Child");
    w.Selection().Clear();
    // Builds the chain holder, mover, child. Linking the mover to its own child, or to itself,
    // would close a loop.
    ASSERT_EQ(holder->AttachChild(mover), 0);
    ASSERT_EQ(mover->AttachChild(child), 0);
    // Both kinds of loop are tried on the same objects, so the second pass also relies on the
    // first refusal having left the chain whole.
    for (C3dObject* loop : {child, mover}) {
      ASSERT_EQ(w.Selection().Add(mover, true), 0);
      ObjAttrsState state;
      AttrRecordReader reader(w);
      ASSERT_EQ(ReadSelected(state, w), 0);
      state.record.parent = loop;
      state.record.parentValid = 1;
      // Overwritten by the second pass; the list of told errors is what covers both refusals.
      result = ApplySelected(state, w, reader);
      keptHolder.push_back(mover->Parent() == holder);
    }
    told = appl.Loop().Told();
  });
  EXPECT_EQ(result, kResultCycle);
  EXPECT_EQ(told, std::vector<int32_t>({kResultCycle, kResultCycle})) << "each refusal told once";
  EXPECT_EQ(keptHolder, std::vector<bool>({true, true})) << "the refused link took the object off its parent";
}

TEST_F(ObjAttrsRecordTest, UndoAndRedoRoundTripEveryChangedAttribute) {
  struct Snapshot {
    std::string name;
    uint32_t flags;
    C3dObject* parent;
    C3dVector at;
  };
  // Takes one flag from the object flags and one from the render flags and joins them in a single
  // number, masking out the other bits so that unrelated flags cannot disturb the comparison.
  auto snap = [](C3dObject* o) {
    return Snapshot{o->Name(),
                    (o->Flags() & C3dObject::kShowAsBox) | (o->RenderFlags() & C3dObject::kRenderHidden),
                    o->Parent(), WorldAt(o)};
  };
  std::vector<Snapshot> before, after, undone, redone;
  C3dObject* holder = nullptr;
  RunEditors([&](CDocWindow& w) {
    holder = AddSphereAt(w, C3dVector(-5, 0, 0), "Holder");
    // The holder must not be in the selection, or it would be edited too and be asked to become
    // its own parent.
    w.Selection().Clear();
    std::vector<C3dObject*> objects = {AddSphereAt(w, C3dVector(1, 2, 3), "Ball"),
                                       AddSphereAt(w, C3dVector(4, 2, 0), "Rock")};
    for (C3dObject* o : objects) before.push_back(snap(o));
    ObjAttrsState state;
    AttrRecordReader reader(w);
    ASSERT_EQ(ReadSelected(state, w), 0);
    std::snprintf(state.record.name, sizeof state.record.name, "Moon");
    state.record.nameValid = 1;
    state.record.showAsBox = CObjAttrs::kOn;
    state.record.hidden = CObjAttrs::kOn;
    // The spheres share y = 2, so the typed 9 applies to both; x and z differ and stay mixed.
    state.record.offset.value[1] = 9 * 10.24;
    state.record.parent = holder;
    state.record.parentValid = 1;
    ASSERT_EQ(ApplySelected(state, w, reader), 0);
    for (C3dObject* o : objects) after.push_back(snap(o));
    ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    for (C3dObject* o : objects) undone.push_back(snap(o));
    // The same command again takes the undo back: a second "undo" works as redo, which is why the
    // result is compared with the edited state.
    ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    for (C3dObject* o : objects) redone.push_back(snap(o));
  });
  ASSERT_EQ(after.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(after[i].name, "Moon");
    EXPECT_EQ(after[i].flags, uint32_t(C3dObject::kShowAsBox) | uint32_t(C3dObject::kRenderHidden));
    EXPECT_EQ(after[i].parent, holder);
    EXPECT_NEAR(after[i].at.y, 9, 1e-9);
    for (const std::vector<Snapshot>* state : {&undone, &redone}) {
      // The address of the list tells which state to expect: the one before the edit for the
      // undone list, the edited one for the redone list.
      const Snapshot& want = state == &undone ? before[i] : after[i];
      const Snapshot& got = (*state)[i];
      EXPECT_EQ(got.name, want.name) << i;
      EXPECT_EQ(got.flags, want.flags) << i;
      EXPECT_EQ(got.parent, want.parent) << i;
      EXPECT_NEAR(got.at.x, want.at.x, 1e-9) << i;
      EXPECT_NEAR(got.at.y, want.at.y, 1e-9) << i;
      EXPECT_NEAR(got.at.z, want.at.z, 1e-9) << i;
    }
  }
}

// One edit of the dialog: the selection read, the record changed as typed, OK.
void EditSelected(CDocWindow& w, const std::function<void(CObjAttrs&)>& type) {
  // A new state for each edit, so that the change is measured against the object as the previous
  // edit left it.
  ObjAttrsState state;
  AttrRecordReader reader(w);
  // A failing ASSERT returns from this helper only; the calling test goes on, with the failure
  // recorded.
  ASSERT_EQ(ReadSelected(state, w), 0);
  type(state.record);
  ASSERT_EQ(ApplySelected(state, w, reader), 0);
}

// Where the geometry sits, as the translation of the world matrix; moving the pivot alone leaves
// it unchanged.
C3dVector GeometryAt(C3dObject* o) { return o->Transform().WorldMatrix().Translation(); }

// Reads the selection afresh and returns the origin field in scene units, so that it can be
// compared directly with WorldAt. Meant for a single selected object, since a mixed component has
// no common value.
C3dVector OriginRead(CDocWindow& w) {
  ObjAttrsState state;
  EXPECT_EQ(ReadSelected(state, w), 0);
  const CAttrVector& o = state.record.origin;
  return C3dVector(o.value[0], o.value[1], o.value[2]) * (1.0 / 10.24);
}

// The tolerance of 1e-6 leaves room for rounding when angles and sizes are taken out of a matrix
// and put back.
void ExpectAt(const C3dVector& got, const C3dVector& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-6) << what;
  EXPECT_NEAR(got.y, want.y, 1e-6) << what;
  EXPECT_NEAR(got.z, want.z, 1e-6) << what;
}

// The origin is the pivot in the world however the object was turned or sized: it reads back as
// the pivot, an OK without a change moves nothing, and a typed origin is where the pivot goes.
TEST_F(ObjAttrsRecordTest, TheOriginIsThePivotInTheWorldAfterATurn) {
  // The rows vary what happens between setting the origin and reading it again; an origin kept in
  // the object's own turned or scaled frame would read back wrongly in all but the first.
  const struct {
    const char* what;
    double turnZ;      // degrees typed after the origin was set; 0: no turn
    double sizeXBy;    // factor on the typed size x; 1: not resized
    bool underParent;  // a turned and scaled parent
  } cases[] = {
      {"unturned", 0, 1, false},
      {"turned a quarter", 90, 1, false},
      {"turned by 100 degrees", 100, 1, false},
      {"turned and resized", 30, 2, false},
      {"under a turned parent, turned", 45, 1, true},
  };
  for (const auto& c : cases) {
    C3dVector pivot{}, originRead{}, geometryBefore{}, pivotAfterOk{}, geometryAfterOk{};
    C3dVector typed{}, pivotAfterTyping{}, geometryAfterTyping{}, typedRead{};
    RunEditors([&](CDocWindow& w) {
      C3dObject* a = AddSphereUnder(w, c.underParent);
      ASSERT_NE(a, nullptr);
      // Moves the pivot 3 scene units away from the geometry first. With the two at the same
      // point, a turn or a size could not drive them apart and a mistake would go unseen.
      EditSelected(w, [](CObjAttrs& r) { r.origin.value[0] += 3 * 10.24; });
      if (c.turnZ != 0) EditSelected(w, [&](CObjAttrs& r) { r.rotation.value[2] = c.turnZ; });
      if (c.sizeXBy != 1) EditSelected(w, [&](CObjAttrs& r) { r.size.value[0] *= c.sizeXBy; });
      pivot = WorldAt(a);
      geometryBefore = GeometryAt(a);
      originRead = OriginRead(w);

      // Nothing is typed, so reading and applying must cancel out; a pivot converted differently
      // in the two directions would drift here.
      EditSelected(w, [](CObjAttrs&) {});
      pivotAfterOk = WorldAt(a);
      geometryAfterOk = GeometryAt(a);

      // The step differs on each axis, so swapped or turned axes cannot give the right point by
      // chance.
      typed = pivot + C3dVector(-2, 1, 0.5);
      EditSelected(w, [&](CObjAttrs& r) {
        for (int k = 0; k < 3; ++k) r.origin.value[k] = typed[k] * 10.24;
      });
      pivotAfterTyping = WorldAt(a);
      geometryAfterTyping = GeometryAt(a);
      typedRead = OriginRead(w);
    });
    SCOPED_TRACE(c.what);
    ExpectAt(originRead, pivot, "the origin read is not the pivot");
    ExpectAt(pivotAfterOk, pivot, "an OK without a change moved the pivot");
    ExpectAt(geometryAfterOk, geometryBefore, "an OK without a change moved the object");
    ExpectAt(pivotAfterTyping, typed, "the typed origin is not where the pivot went");
    ExpectAt(geometryAfterTyping, geometryBefore, "typing the origin moved the object");
    ExpectAt(typedRead, typed, "the typed origin does not read back");
  }
}

// Turning twice about an origin set once: both turns swing the object about the same world point,
// with an OK without a change between them.
TEST_F(ObjAttrsRecordTest, ASecondTurnSwingsAboutTheSameOrigin) {
  C3dVector pivotFirst{}, pivotSecond{}, geometryFirst{}, geometrySecond{};
  RunEditors([&](CDocWindow& w) {
    C3dObject* a = AddSphereAt(w, C3dVector(1, 1, 1));
    // Puts the pivot at (4, 1, 1) while the geometry stays at (1, 1, 1), which makes a turning arm
    // of 3 along x.
    EditSelected(w, [](CObjAttrs& r) { r.origin.value[0] += 3 * 10.24; });
    EditSelected(w, [](CObjAttrs& r) { r.rotation.value[2] = 90; });
    pivotFirst = WorldAt(a);
    geometryFirst = GeometryAt(a);
    EditSelected(w, [](CObjAttrs&) {});
    // The typed angle is the final rotation and not an addition: from 90 to 180 the object turns
    // by another quarter.
    EditSelected(w, [](CObjAttrs& r) { r.rotation.value[2] = 180; });
    pivotSecond = WorldAt(a);
    geometrySecond = GeometryAt(a);
  });
  ExpectAt(pivotFirst, C3dVector(4, 1, 1), "the first turn moved the pivot");
  ExpectAt(pivotSecond, C3dVector(4, 1, 1), "the second turn moved the pivot");
  // A quarter turn about z keeps the distance to the pivot and takes the object off the x line;
  // the half turn puts it on the pivot's other side.
  EXPECT_NEAR((geometryFirst - pivotFirst).LengthSq(), 9, 1e-9);
  // At a distance of 3 from the pivot and with the same x, the object has left the x line
  // completely; on which side it lies is left open.
  EXPECT_NEAR(geometryFirst.x, 4, 1e-9);
  // The half turn takes the arm from -3 to +3 in x, so the object goes from 1 to 4 + 3 = 7.
  ExpectAt(geometrySecond, C3dVector(7, 1, 1), "the second turn swung about another point");
}

// An object whose pivot lies away from its geometry: undoing an edit of the attributes gives back
// both where they were, and redoing gives back both as the edit left them.
TEST_F(ObjAttrsRecordTest, UndoAndRedoKeepAMovedPivotApartFromTheGeometry) {
  // The row with the name changes no position at all, yet its undo must still put pivot and
  // geometry back at their separate places.
  const struct {
    const char* what;
    std::function<void(CObjAttrs&)> edit;
  } cases[] = {
      {"origin typed", [](CObjAttrs& r) { r.origin.value[0] += 2 * 10.24; }},
      {"name typed",
       [](CObjAttrs& r) {
         std::snprintf(r.name, sizeof r.name, "Moon");
         r.nameValid = 1;
       }},
      {"turned", [](CObjAttrs& r) { r.rotation.value[2] = 90; }},
  };
  for (const auto& c : cases) {
    C3dVector pivotBefore{}, geometryBefore{}, pivotEdited{}, geometryEdited{};
    C3dVector pivotUndone{}, geometryUndone{}, pivotRedone{}, geometryRedone{};
    RunEditors([&](CDocWindow& w) {
      C3dObject* a = AddSphereAt(w, C3dVector(1, 1, 1));
      // A separate edit with its own undo step. The single undo below must therefore return to the
      // pivot at (4, 1, 1), not to the untouched sphere at (1, 1, 1).
      EditSelected(w, [](CObjAttrs& r) { r.origin.value[0] += 3 * 10.24; });
      pivotBefore = WorldAt(a);
      geometryBefore = GeometryAt(a);
      EditSelected(w, c.edit);
      pivotEdited = WorldAt(a);
      geometryEdited = GeometryAt(a);
      ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
      pivotUndone = WorldAt(a);
      geometryUndone = GeometryAt(a);
      ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
      pivotRedone = WorldAt(a);
      geometryRedone = GeometryAt(a);
    });
    SCOPED_TRACE(c.what);
    // Checks the starting point: if the pivot had not moved, it would coincide with the geometry
    // and the remaining checks would prove little.
    ExpectAt(pivotBefore, C3dVector(4, 1, 1), "the pivot was not moved first");
    ExpectAt(pivotUndone, pivotBefore, "the undone pivot");
    ExpectAt(geometryUndone, geometryBefore, "the undone object");
    ExpectAt(pivotRedone, pivotEdited, "the redone pivot");
    ExpectAt(geometryRedone, geometryEdited, "the redone object");
  }
}

}  // namespace
