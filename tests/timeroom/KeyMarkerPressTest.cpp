// Pressing and dragging key markers in the opened room on the virtual clock: selection by press,
// a plain drag's time step, and the one undo the drag leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "KeyGestureFixture.h"
#include "TimeRoomDriveFixture.h"
#include "docwindow/CDocWindow.h"
#include "objects/C3dSphere.h"
#include "quorl/CElement.h"
#include "quorl/CScriptDriver.h"
#include "scene/C3dObject.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {

// Builds a keyed sphere in an opened room, looks up the markers of its track and plays scripted
// mouse input on them. Each test works in two stages: the setup lambda creates the keys and rows
// and queues the input, and a closing Then step compares the track with the expected times and
// selection. The drag tests then call Undo on the window's ring and look at the track again. The
// local flag checked is set at the end of that last step, so a script that stops short fails the
// test.
constexpr int32_t kPressedParameter = C3dObject::kParamPosition;

// Converts the element's physical rectangle to desktop coordinates, the space PressAt is given
// here, and takes the midpoint by integer division: edges 10 and 21 give 15.
QPoint DesktopCentre(CTimeRoom& room, CElement* e) {
  const QRect r = room.LocalToQuorlDesktopRect(e->PhLocation());
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class KeyMarkerPressTest : public TimeRoomDriveTest {};

// The middle of three keys is pressed, so a neighbour on either side can show that it was neither
// selected nor moved.
TEST_F(KeyMarkerPressTest, APressSelectsOnlyItsKeyAndADragMovesItOneStepPerPixel) {
  bool checked = false;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext& clock) {
        C3dObject* sphere = nullptr;
        ASSERT_EQ(w.CreateObject(sphere, &C3dSphere::Create, true), 0);
        ASSERT_EQ(w.RebuildObjectLists(true), 0);
        clock.SetDuration(8.0, false);
        bool changed = false;
        for (double t : {1.0, 2.0, 3.0}) ASSERT_EQ(sphere->SetKey(t, changed, kPressedParameter), 0);
        // The flag has to be set before the rebuild, which lists the parameter rows that carry the
        // markers looked up below.
        sphere->SetTimelineFlags(TrackRow::kParameterRowsShown, true);
        ASSERT_EQ(room.RebuildTrackList(true), 0);
        CAnimTrack* track = sphere->Tracks().GetTrack(kPressedParameter);
        ASSERT_NE(track, nullptr);
        std::vector<CElement*> markers = key_gestures::MarkersOf(room, track);
        ASSERT_EQ(markers.size(), 3u);
        // Read before the drag, because the expected step is worked out from it once the script
        // has run.
        const double scale = clock.timeScale;
        CScriptDriver s = Script();
        s.WaitMs(20)
            .PressAt(DesktopCentre(room, markers[1]))
            .WaitMs(40)
            .MoveBy(10, 0)
            .WaitMs(40)
            .Release()
            .WaitMs(60);
        // The track pointer and scale are locals of the setup lambda, so they are captured by
        // value; room, window and checked outlive it and go by reference.
        s.Then([&, track, scale](CConsole&) {
          EXPECT_FALSE(track->Key(0)->IsSelected());
          EXPECT_TRUE(track->Key(1)->IsSelected()) << "the pressed key";
          EXPECT_FALSE(track->Key(2)->IsSelected()) << "a press without Shift deselects the others";
          // Ten pixels at 0.01 times the scale each: with a scale of 1 the key goes from 2.0 to
          // 2.1.
          EXPECT_NEAR(track->Key(1)->time, 2.0 + 10 * 0.01 * scale, 1e-6);
          EXPECT_NEAR(track->Key(0)->time, 1.0, 1e-9);
          CUndoRing& ring = w.EditBuffer().Ring();
          // Fetched before Undo is called, to show that the drag itself put an action in the ring.
          CUndoAction* action = ring.At(ring.LastIndex());
          ASSERT_NE(action, nullptr) << "the drag left one undo";
          ASSERT_EQ(ring.Undo(), 0);
          EXPECT_NEAR(track->Key(1)->time, 2.0, 1e-9) << "undo restores the time";
          checked = true;
        });
      },
      2000);
  EXPECT_TRUE(checked);
}

// A sphere keyed at the times with its parameter rows open, listed by a rebuild of the room.
CAnimTrack* ListedKeyedSphere(CTimeRoom& room, CDocWindow& w, std::initializer_list<double> times,
                              C3dObject*& sphere) {
  // EXPECT is used throughout because ASSERT returns without a value and cannot stand in a
  // function that returns a pointer; callers test the returned track for null instead.
  EXPECT_EQ(w.CreateObject(sphere, &C3dSphere::Create, true), 0);
  EXPECT_EQ(w.RebuildObjectLists(true), 0);
  w.Model().Clock().SetDuration(8.0, false);
  bool changed = false;
  for (double t : times) EXPECT_EQ(sphere->SetKey(t, changed, kPressedParameter), 0);
  sphere->SetTimelineFlags(TrackRow::kParameterRowsShown, true);
  EXPECT_EQ(room.RebuildTrackList(true), 0);
  return sphere->Tracks().GetTrack(kPressedParameter);
}

// The 50 pixel drag takes the copy from 1.0 to 1.5, between the two sources, so it becomes key 1
// and the key at 3.0 becomes key 2 until the undo.
TEST_F(KeyMarkerPressTest, AControlDragMovesCopiesThatUndoRemoves) {
  bool checked = false;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
        C3dObject* sphere = nullptr;
        CAnimTrack* track = ListedKeyedSphere(room, w, {1.0, 3.0}, sphere);
        ASSERT_NE(track, nullptr);
        std::vector<CElement*> markers = key_gestures::MarkersOf(room, track);
        ASSERT_EQ(markers.size(), 2u);
        CScriptDriver s = Script();
        // Control goes down before the press and comes up only after the release, so the whole
        // gesture runs with it held.
        HoldKeys(s, kModControl);
        s.WaitMs(20)
            .PressAt(DesktopCentre(room, markers[0]))
            .WaitMs(40)
            .MoveBy(50, 0)
            .WaitMs(40)
            .Release()
            .WaitMs(60);
        ReleaseKeys(s, kModControl);
        s.WaitMs(30).Then([&, track](CConsole&) {
          ASSERT_EQ(track->KeyCount(), 3) << "the copy joined the track";
          EXPECT_NEAR(track->Key(0)->time, 1.0, 1e-9) << "the source stays";
          EXPECT_NEAR(track->Key(1)->time, 1.5, 1e-6) << "the copy moved";
          CUndoRing& ring = w.EditBuffer().Ring();
          ASSERT_EQ(ring.Undo(), 0);
          // The count is asserted first, since the lines below index keys 0 and 1.
          ASSERT_EQ(track->KeyCount(), 2) << "undo removes the copy";
          EXPECT_NEAR(track->Key(0)->time, 1.0, 1e-9);
          EXPECT_NEAR(track->Key(1)->time, 3.0, 1e-9);
          checked = true;
        });
      },
      2000);
  EXPECT_TRUE(checked);
}

TEST_F(KeyMarkerPressTest, DeletingATracksLastKeyRemovesTheTrack) {
  bool checked = false;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
        C3dObject* sphere = nullptr;
        CAnimTrack* track = ListedKeyedSphere(room, w, {2.0}, sphere);
        ASSERT_NE(track, nullptr);
        std::vector<CElement*> markers = key_gestures::MarkersOf(room, track);
        ASSERT_EQ(markers.size(), 1u);
        CScriptDriver s = Script();
        // A press and release with no move between them selects the key, which is what
        // DeleteSelectedKeys then works on.
        s.WaitMs(20).PressAt(DesktopCentre(room, markers[0])).WaitMs(40).Release().WaitMs(60);
        // Captures the sphere and not the track: the track goes with its last key, so it has to be
        // looked up again through its owner.
        s.Then([&, sphere](CConsole&) {
          ASSERT_EQ(room.DeleteSelectedKeys(), 0);
          EXPECT_EQ(sphere->Tracks().GetTrack(kPressedParameter), nullptr) << "the empty track went";
          EXPECT_TRUE(room.KeyedTracks().empty());
          EXPECT_TRUE(room.SelectedMarkers().empty());
          EXPECT_FALSE(room.RebuildPending()) << "the list was rebuilt";
          checked = true;
        });
      },
      2000);
  EXPECT_TRUE(checked);
}

}  // namespace
