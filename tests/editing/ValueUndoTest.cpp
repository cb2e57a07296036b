// Undo actions that exchange recorded values with the live ones: object placement (with auto-key),
// the document time and keys of the time room.
#include <gtest/gtest.h>

#include <vector>

#include "math/C3dMatrix.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/CDocumentModel.h"
#include "editing/CKeyUndo.h"
#include "scene/animation/CLinearLerps.h"
#include "editing/CPathKeyUndo.h"
#include "scene/animation/CScalarTracks.h"
#include "editing/CTimeUndo.h"
#include "editing/CTransformUndo.h"
#include "support/FakeEditServices.h"
#include "support/TestObject.h"

namespace {

// Records the parameters it is keyed on instead of keeping tracks.
class KeyedObject : public TestObject {
 public:
  // Logs the parameter and time before the result is decided, so a refused key still shows up in
  // the log: with failOn at 4, keying 2, 3, 4 leaves all three in keyed and returns 9 for the
  // last. Tests can therefore see exactly where a series of keys stopped.
  int32_t SetKey(double time, bool& changed, int32_t parameter) override {
    keyed.push_back(parameter);
    keyTimes.push_back(time);
    changed = true;
    return parameter == failOn ? 9 : 0;
  }
  std::vector<int32_t> keyed;
  std::vector<double> keyTimes;
  // None of the placement parameters 2 to 6 equals this, so keying them succeeds until a test
  // picks one to fail.
  int32_t failOn = -100;
};

// The offset sits in the fourth row, which is why the tests read x, y and z back from m[3][0],
// m[3][1] and m[3][2].
C3dMatrix TranslationMatrix(double x, double y, double z) {
  C3dMatrix m;
  m.SetIdentity();
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// Gives each test a document with fake services. The order of the two members matters: services is
// built from a reference to document, so document has to be constructed first and destroyed last.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CDocumentModel::SetCurrent(&document);
    document.SetEditServices(&services);
  }
  // The current document is a plain pointer to a member of the fixture, so it is cleared before
  // that member goes away.
  void TearDown() override { CDocumentModel::SetCurrent(nullptr); }

  CDocumentModel document;
  FakeEditServices services{document};
};

using TransformUndoTest = DocumentTest;

TEST_F(TransformUndoTest, UndoAndRedoExchangeBothMatrices) {
  // With auto-key off the exchange has to move matrices only, which the empty key log confirms at
  // the end.
  document.Clock().autoKey = false;
  KeyedObject a, b;
  a.Transform().SetLocalMatrix(TranslationMatrix(1, 2, 3));
  a.Transform().SetOriginMatrix(TranslationMatrix(0, 0.5, 0));
  b.Transform().SetLocalMatrix(TranslationMatrix(-1, 0, 0));
  CTransformUndo undo(&document.Clock());
  // AddObject records the matrices as they are at this moment, so it has to come before the edit.
  ASSERT_EQ(undo.AddObject(&a), 0);
  ASSERT_EQ(undo.AddObject(&b), 0);
  // The edit.
  a.Transform().SetLocalMatrix(TranslationMatrix(10, 0, 0));
  a.Transform().SetOriginMatrix(TranslationMatrix(0, 0, 0));
  b.Transform().SetLocalMatrix(TranslationMatrix(0, 7, 0));
  // Read after the edit, so a different serial later can only come from the undo itself.
  const int32_t serialBefore = a.LastChangeSerial();

  // Undo puts the recorded matrices in place and keeps the live ones in their stead; that is what
  // lets Redo bring the edit back: a's y goes 2, 0, and then its x is 10 again.
  ASSERT_EQ(undo.Undo(), 0);
  EXPECT_EQ(a.Transform().LocalMatrix().m[3][1], 2.0);
  EXPECT_EQ(a.Transform().OriginMatrix().m[3][1], 0.5);
  EXPECT_EQ(b.Transform().LocalMatrix().m[3][0], -1.0);
  EXPECT_NE(a.LastChangeSerial(), serialBefore);  // the change was announced
  EXPECT_TRUE(a.Flags() & C3dObject::kWorldBoxDirty);

  ASSERT_EQ(undo.Redo(), 0);
  EXPECT_EQ(a.Transform().LocalMatrix().m[3][0], 10.0);
  EXPECT_EQ(a.Transform().OriginMatrix().m[3][1], 0.0);
  EXPECT_EQ(b.Transform().LocalMatrix().m[3][1], 7.0);
  EXPECT_TRUE(a.keyed.empty());
}

TEST_F(TransformUndoTest, AutoKeyKeysThePlacementParametersAndExtendsTheDuration) {
  KeyedObject a, b;
  // Nothing is edited after the objects are recorded, so this test is about the keys that the
  // exchange writes, not about the matrices.
  CTransformUndo undo(&document.Clock());
  undo.AddObject(&a);
  undo.AddObject(&b);
  document.Clock().autoKey = true;
  // The time of 5 lies beyond the duration of 2, so the undo keys past the end and the document
  // must be at least 5 long afterwards.
  document.Clock().SetDuration(2.0, false);
  document.Clock().SetTime(5.0);
  ASSERT_EQ(undo.Undo(), 0);
  // The comparison is on whole vectors, so order and number count too: each object gets each of
  // these five parameters once, in ascending order.
  const std::vector<int32_t> placement{2, 3, 4, 5, 6};
  EXPECT_EQ(a.keyed, placement);
  EXPECT_EQ(b.keyed, placement);
  for (double t : a.keyTimes) EXPECT_EQ(t, 5.0);
  EXPECT_GE(document.Clock().documentDuration, 5.0);
}

TEST_F(TransformUndoTest, AutoKeyRecordsRealKeysOfThePlacementTracks) {
  TestObject o;
  CTransformUndo undo(&document.Clock());
  ASSERT_EQ(undo.AddObject(&o), 0);
  o.Transform().SetLocalMatrix(TranslationMatrix(2, 0, 0));
  document.Clock().autoKey = true;
  document.Clock().SetTime(3.0);
  ASSERT_EQ(undo.Undo(), 0);
  // Parameters 0 and 1 lie outside the placement group and must stay without a track, while 2 to 6
  // must each have one with a key at 3.0.
  for (int32_t p = 0; p <= 6; ++p) {
    CAnimTrack* track = o.Tracks().GetTrack(p);
    const bool placement = p >= 2;
    // An assertion rather than an expectation, because the track is dereferenced just below.
    ASSERT_EQ(track != nullptr, placement) << p;
    if (placement) {
      EXPECT_TRUE(track->HasKeyAt(3.0)) << p;
    }
  }
}

TEST_F(TransformUndoTest, KeyingErrorEndsTheExchange) {
  KeyedObject a, b;
  // Keying a gets through 2 and 3 and stops at 4, so 5 and 6 are not tried.
  a.failOn = 4;
  CTransformUndo undo(&document.Clock());
  undo.AddObject(&a);
  undo.AddObject(&b);
  // Moves b after it was recorded. If the undo went on to b in spite of the error, x would no
  // longer be 3.
  b.Transform().SetLocalMatrix(TranslationMatrix(3, 0, 0));
  document.Clock().autoKey = true;
  // The error code from SetKey comes back unchanged as the result of Undo.
  EXPECT_EQ(undo.Undo(), 9);
  EXPECT_EQ(a.keyed, (std::vector<int32_t>{2, 3, 4}));
  EXPECT_TRUE(b.keyed.empty());
  EXPECT_EQ(b.Transform().LocalMatrix().m[3][0], 3.0);  // not reached
}

TEST_F(TransformUndoTest, RefusesMissingObjects) {
  CTransformUndo undo(&document.Clock());
  EXPECT_EQ(undo.AddObject(nullptr), 1);
  EXPECT_EQ(undo.Count(), 0u);
}

using TimeUndoTest = DocumentTest;

TEST_F(TimeUndoTest, UndoAndRedoAlternateBetweenTheTwoTimes) {
  document.Clock().SetTime(1.5);
  // The action takes the time of 1.5 when it is constructed, so it must be made before the clock
  // moves on.
  CTimeUndo undo(&document);
  document.Clock().SetTime(4.0);
  ASSERT_EQ(undo.Undo(), 0);
  EXPECT_EQ(document.Clock().documentTime, 1.5);
  ASSERT_EQ(undo.Redo(), 0);
  EXPECT_EQ(document.Clock().documentTime, 4.0);
  ASSERT_EQ(undo.Undo(), 0);
  EXPECT_EQ(document.Clock().documentTime, 1.5);
  // Only the action's own time changes pass through the services. The SetTime calls of the test go
  // straight to the clock and leave no entry here.
  EXPECT_EQ(services.times, (std::vector<double>{1.5, 4.0, 1.5}));
}

TEST_F(TimeUndoTest, FailedTimeChangeExchangesNothing) {
  document.Clock().SetTime(1.0);
  CTimeUndo undo(&document);
  document.Clock().SetTime(2.0);
  // Makes the fake services refuse the time change, and Undo has to hand that 9 back.
  services.setTimeResult = 9;
  EXPECT_EQ(undo.Undo(), 9);
  // The recorded time must survive the refusal. Had it been swapped for 2.0, the second attempt
  // below would lead to 2.0 instead of 1.0.
  EXPECT_EQ(undo.OtherTime(), 1.0);
  services.setTimeResult = 0;
  EXPECT_EQ(undo.Undo(), 0);
  EXPECT_EQ(document.Clock().documentTime, 1.0);
}

// An element with one float track at parameter 0.
class KeyElement : public C3dAnimElement {
 public:
  FourCC GetFamily() const override { return MakeFourCC("3dob"); }
  FourCC GetKind() const override { return MakeFourCC("tstk"); }
  const char* GetClassName() const override { return "KeyElement"; }
  int32_t GetParamCount() const override { return 1; }
  // The base class goes first and its error ends the call. The track is tied to the address of
  // value, so the element must outlive its track, and a parameter other than 0 is refused with 1.
  int32_t CreateTrack(int32_t p) override {
    if (const int32_t result = C3dAnimElement::CreateTrack(p)) return result;
    ++tracksCreated;
    return p == 0 ? Tracks().NewFloatTrack(p, &value, CFloatLerp::Shared()) : 1;
  }
  // Sets the live value before keying, since the key takes its value from there. A failed ASSERT
  // leaves only this helper, not the calling test.
  void Key(double time, float v) {
    value = v;
    bool changed = false;
    ASSERT_EQ(SetKey(time, changed, 0), 0);
  }
  CAnimTrack* Track() { return Tracks().GetTrack(0); }
  // An element without a track gives an empty list, so tests can compare times without caring
  // whether the track or just its keys are gone.
  std::vector<double> Times() {
    std::vector<double> times;
    if (CAnimTrack* t = Track())
      for (int32_t i = 0; i < t->KeyCount(); ++i) times.push_back(t->Key(i)->time);
    return times;
  }
  // Needs an existing track and a valid index. The cast holds because track 0 is made by
  // NewFloatTrack.
  float Value(int32_t i) { return static_cast<CFloatKey*>(Track()->Key(i))->value; }
  float value = 0;
  int tracksCreated = 0;
};

using KeyUndoTest = DocumentTest;

TEST_F(KeyUndoTest, DeletedKeysComeBackOnARecreatedTrack) {
  KeyElement e;
  e.Key(1.0, 10.0f);
  e.Key(2.0, 20.0f);
  // Created on the heap so that it can be deleted while the element is still alive, to see what
  // its destruction leaves behind.
  auto* undo = new CKeyUndo(&services);
  undo->SetKeyFlags(CKeyUndo::kDeletedKeys);
  // Selects the second key before it is recorded, so that the check after the undo can tell a copy
  // that dropped the selection from one that kept it.
  e.Track()->SelectKey(1, true);
  ASSERT_EQ(undo->AddKey(&e, 0, 0, true), 0);
  ASSERT_EQ(undo->AddKey(&e, 0, 1, true), 0);
  // The time room deletes both keys and, with them, the track.
  e.Tracks().DeleteTrack(0);
  ASSERT_EQ(e.Track(), nullptr);

  ASSERT_EQ(undo->Undo(), 0);
  ASSERT_NE(e.Track(), nullptr);
  EXPECT_EQ(e.Times(), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(e.Value(1), 20.0f);
  EXPECT_FALSE(e.Track()->Key(1)->IsSelected());  // copies are kept unselected
  // Two keys return but the track is recreated once, so the track list changes once while the
  // redisplay is asked for per key.
  EXPECT_EQ(services.trackListChanges.size(), 1u);
  EXPECT_EQ(services.redisplayed.size(), 2u);

  ASSERT_EQ(undo->Redo(), 0);
  EXPECT_TRUE(e.Times().empty());
  ASSERT_EQ(undo->Undo(), 0);
  EXPECT_EQ(e.Times(), (std::vector<double>{1.0, 2.0}));
  delete undo;  // the keys stay in the document, the copies are released
  EXPECT_EQ(e.Times(), (std::vector<double>{1.0, 2.0}));
}

TEST_F(KeyUndoTest, ReleasingCopiesDropsATrackLeftWithoutKeys) {
  KeyElement e;
  e.Key(1.0, 10.0f);
  auto* undo = new CKeyUndo(&services);
  undo->SetKeyFlags(CKeyUndo::kDeletedKeys);
  ASSERT_EQ(undo->AddKey(&e, 0, 0, true), 0);
  // Removes the only key behind the action's back. Deleting the action must then take the empty
  // track with it, whereas a track that still has keys stays, as the test above shows.
  e.Track()->DeleteKeyAt(0);
  delete undo;
  EXPECT_EQ(e.Track(), nullptr);
}

TEST_F(KeyUndoTest, MovedKeysReturnToTheirTimesAndStaySorted) {
  KeyElement e;
  e.Key(1.0, 10.0f);
  e.Key(2.0, 20.0f);
  e.Key(3.0, 30.0f);
  CKeyUndo undo(&services);
  undo.SetKeyFlags(CKeyUndo::kMovedKeys);
  ASSERT_EQ(undo.AddKey(&e, 0, 0, false), 0);
  // The time room moves the key at 1 s to 2.5 s and sorts: it is now the second key.
  e.Track()->Key(0)->time = 2.5;
  e.Track()->SortKeys();
  // Tells record 0 that its key now sits at index 1. After sorting, the times are 2.0, 2.5, 3.0,
  // so index 0 would be the key at 2.0 and the undo would move the wrong one.
  ASSERT_EQ(undo.SetNewIndex(0, 1), 0);

  const std::vector<double> before{1.0, 2.0, 3.0};
  const std::vector<double> after{2.0, 2.5, 3.0};
  ASSERT_EQ(undo.Undo(), 0);
  EXPECT_EQ(e.Times(), before);
  // The value travels with its key: 10 is at index 0 after the undo and at index 1 after the redo.
  EXPECT_EQ(e.Value(0), 10.0f);
  ASSERT_EQ(undo.Redo(), 0);
  EXPECT_EQ(e.Times(), after);
  EXPECT_EQ(e.Value(1), 10.0f);
  ASSERT_EQ(undo.Undo(), 0);
  EXPECT_EQ(e.Times(), before);
  // Only record 0 exists, so record 5 is refused.
  EXPECT_EQ(undo.SetNewIndex(5, 0), 1);
}

TEST_F(KeyUndoTest, AddedKeysAreRemovedAndPutBack) {
  KeyElement e;
  e.Key(1.0, 10.0f);
  e.Key(4.0, 40.0f);
  CKeyUndo undo(&services);
  undo.SetKeyFlags(CKeyUndo::kAddedKeys);
  // The key is already in the track when it is recorded, so for added keys the undo takes it out
  // and the redo puts it back with its value.
  ASSERT_EQ(undo.AddKey(&e, 0, 1, true), 0);
  ASSERT_EQ(undo.Undo(), 0);
  EXPECT_EQ(e.Times(), (std::vector<double>{1.0}));
  ASSERT_EQ(undo.Redo(), 0);
  EXPECT_EQ(e.Times(), (std::vector<double>{1.0, 4.0}));
  EXPECT_EQ(e.Value(1), 40.0f);
  EXPECT_EQ(undo.KeyFlags() & CKeyUndo::kUndone, 0);
}

TEST_F(KeyUndoTest, AddKeyRefusesKeysThatDoNotExist) {
  KeyElement e;
  CKeyUndo undo(&services);
  EXPECT_EQ(undo.AddKey(&e, 0, 0, true), 9);  // no track
  e.Key(1.0, 1.0f);
  // The track holds one key, so index 1 is just past its end.
  EXPECT_EQ(undo.AddKey(&e, 0, 1, true), 9);
  EXPECT_EQ(undo.AddKey(&e, 0, -1, false), 9);
  EXPECT_EQ(undo.Count(), 0u);
}

using PathKeyUndoTest = DocumentTest;

TEST_F(PathKeyUndoTest, KnotDragIsTakenBackWithItsSplineSettings) {
  KeyedObject path;
  CSplinePoint knot;
  knot.x = 1;
  knot.tension = 0.25f;
  knot.twist = 0.75f;
  // Points the services at the live knot, so the action writes into this very variable when it
  // locks item 3 of the path.
  services.items[{&path, 3}] = &knot;
  // A reference is the kind of item followed by its index.
  const uint32_t reference[2] = {CPathKeyUndo::kKnotItem, 3};
  CPathKeyUndo undo(&document);
  // Hands over the knot as it is before the drag; the changes below are made to the live one only.
  ASSERT_EQ(undo.AddKey(&path, reference, knot, true), 0);
  // The drag changes position and tension.
  knot.x = 2;
  knot.tension = -0.5f;
  document.Clock().SetTime(2.5);

  ASSERT_EQ(undo.Undo(), 0);
  EXPECT_EQ(knot.x, 1.0);
  EXPECT_EQ(knot.tension, 0.25f);
  EXPECT_EQ(knot.twist, 0.75f);  // the twist stays
  EXPECT_EQ(path.keyed, std::vector<int32_t>{CPathKeyUndo::kShapeParameter});
  EXPECT_EQ(path.keyTimes, std::vector<double>{2.5});  // keyed at the document time
  ASSERT_EQ(undo.Redo(), 0);
  EXPECT_EQ(knot.x, 2.0);
  EXPECT_EQ(knot.tension, -0.5f);
  EXPECT_EQ(knot.twist, 0.75f);
  EXPECT_EQ(services.locks, services.unlocks);
  // Undo and Redo each set the time once, to the value it already has.
  EXPECT_EQ(services.times, (std::vector<double>{2.5, 2.5}));  // the scene is evaluated again
}

// A drag with B, C, T or Alt held changes a key's bias, continuity, tension or twist instead of
// its place: undo takes back whatever the drag changed, for keys as for knots.
TEST_F(PathKeyUndoTest, KeyDragsAreTakenBackWithTheirSplineSettings) {
  struct Case {
    const char* what;
    void (*drag)(CSplinePoint&);
  };
  const Case cases[] = {
      {"a move", [](CSplinePoint& p) { p.y = 6; }},
      {"a tension drag", [](CSplinePoint& p) { p.tension = 0.5f; }},
      {"a continuity drag", [](CSplinePoint& p) { p.continuity = -0.25f; }},
      {"a bias drag", [](CSplinePoint& p) { p.bias = -0.5f; }},
      {"a twist drag", [](CSplinePoint& p) { p.twist = 1.5f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyedObject object;
    // The starting values are all different and none is 0, so a setting that was reset, skipped or
    // mixed up with another would show after the undo.
    CSplinePoint key;
    key.y = 4;
    key.tension = 0.125f;
    key.continuity = 0.25f;
    key.bias = 0.5f;
    key.twist = 0.75f;
    const CSplinePoint before = key;
    services.items[{&object, 0}] = &key;
    const uint32_t reference[2] = {CPathKeyUndo::kKeyItem, 0};
    CPathKeyUndo undo(&document);
    ASSERT_EQ(undo.AddKey(&object, reference, key, false), 0);
    c.drag(key);
    // Kept as a copy because the undo overwrites key, and the redo has to be compared with the
    // dragged state.
    const CSplinePoint dragged = key;

    ASSERT_EQ(undo.Undo(), 0);
    EXPECT_EQ(key.y, before.y);
    EXPECT_EQ(key.tension, before.tension);
    EXPECT_EQ(key.continuity, before.continuity);
    EXPECT_EQ(key.bias, before.bias);
    EXPECT_EQ(key.twist, before.twist);
    ASSERT_EQ(undo.Redo(), 0);
    EXPECT_EQ(key.y, dragged.y);
    EXPECT_EQ(key.tension, dragged.tension);
    EXPECT_EQ(key.continuity, dragged.continuity);
    EXPECT_EQ(key.bias, dragged.bias);
    EXPECT_EQ(key.twist, dragged.twist);
    EXPECT_TRUE(object.keyed.empty()) << "only a knot's path keys its shape";
  }
}

TEST_F(PathKeyUndoTest, AnItemThatCannotBeLockedEndsUndoWith1) {
  KeyedObject object;
  CSplinePoint key;
  const uint32_t reference[2] = {CPathKeyUndo::kKeyItem, 0};
  CPathKeyUndo undo(&document);
  ASSERT_EQ(undo.AddKey(&object, reference, key, false), 0);
  // No item is registered for the object yet, so there is nothing to lock.
  EXPECT_EQ(undo.Undo(), 1);
  services.items[{&object, 0}] = &key;
  // The item is registered by now, so the 1 expected here comes from the kind 0 and not from a
  // missing item.
  const uint32_t wholeObject[2] = {0, 0};
  CPathKeyUndo other(&document);
  ASSERT_EQ(other.AddKey(&object, wholeObject, key, false), 0);
  EXPECT_EQ(other.Undo(), 1);  // not a key or knot
  EXPECT_EQ(services.locks, services.unlocks);
}

// Another document is current while the actions run: each acts on the document it was made for,
// through that document's services and clock alone.
class ActionOfAnotherDocument : public DocumentTest {
 protected:
  // The base SetUp makes document the current one, so the switch to the other document has to come
  // after it. The other clock, with auto-key off and at 9.0, differs from the values the tests
  // give document's clock.
  void SetUp() override {
    DocumentTest::SetUp();
    current.SetEditServices(&currentServices);
    current.Clock().autoKey = false;
    current.Clock().SetTime(9.0);
    CDocumentModel::SetCurrent(&current);
  }

  CDocumentModel current;
  FakeEditServices currentServices{current};
};

TEST_F(ActionOfAnotherDocument, TimeUndoSetsItsOwnDocumentsTime) {
  document.Clock().SetTime(1.5);
  CTimeUndo undo(&document);
  document.Clock().SetTime(4.0);
  ASSERT_EQ(undo.Undo(), 0);
  EXPECT_EQ(document.Clock().documentTime, 1.5);
  EXPECT_EQ(services.times, (std::vector<double>{1.5}));
  EXPECT_TRUE(currentServices.times.empty());
  EXPECT_EQ(current.Clock().documentTime, 9.0);
}

TEST_F(ActionOfAnotherDocument, TransformUndoKeysUnderItsOwnClock) {
  // Auto-key varies on the action's own clock only. An action that asked the current document
  // would key nothing in the second case, or would key at 9.0 instead of 2.0.
  const struct {
    bool autoKey;
    std::vector<int32_t> keyed;
  } cases[] = {{false, {}}, {true, {2, 3, 4, 5, 6}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.autoKey ? "auto-key on" : "auto-key off");
    document.Clock().autoKey = c.autoKey;
    document.Clock().SetTime(2.0);
    KeyedObject a;
    CTransformUndo undo(&document.Clock());
    ASSERT_EQ(undo.AddObject(&a), 0);
    ASSERT_EQ(undo.Undo(), 0);
    EXPECT_EQ(a.keyed, c.keyed);
    for (double t : a.keyTimes) EXPECT_EQ(t, 2.0);
  }
}

TEST_F(ActionOfAnotherDocument, KeyUndoTellsItsOwnServices) {
  KeyElement e;
  e.Key(1.0, 10.0f);
  CKeyUndo undo(&services);
  undo.SetKeyFlags(CKeyUndo::kAddedKeys);
  ASSERT_EQ(undo.AddKey(&e, 0, 0, false), 0);
  ASSERT_EQ(undo.Undo(), 0);
  EXPECT_EQ(services.redisplayed, (std::vector<C3dAnimElement*>{&e}));
  EXPECT_TRUE(currentServices.redisplayed.empty());
}

}  // namespace
