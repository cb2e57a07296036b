// Key markers pressed and dragged by the script in the opened room: Shift toggles a key's
// selection, Option stretches only when more than one key was selected, the rubber band selects
// the markers strictly inside it, and a marker dragged past the strip's edge scrolls the strips.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "KeyGestureFixture.h"
#include "editing/CEditBuffer.h"
#include "editing/CUndoRing.h"
#include "quorl/CScriptDriver.h"
#include "quorl/CTxElement.h"

namespace {

using key_gestures::DesktopCentreOf;
using key_gestures::DesktopOf;
using key_gestures::ExpectTimesNear;
using key_gestures::KeySelection;
using key_gestures::KeyTimes;
using key_gestures::ListKeyedSphere;
using key_gestures::LocalCentre;
using key_gestures::MarkersOf;

// One press of a gesture: on the marker of key `marker`, with the keys held, moved by dx pixels.
struct MarkerPress {
  // Index in key order: 0, 1 and 2 are the keys at 1, 2 and 3 s.
  int32_t marker;
  // Modifier bits held during this press only; 0 for none.
  uint32_t keys;
  // With 0 no move is sent at all, which makes it a still press. 100 pixels are 1 clock second.
  int32_t dx;
};

// RunPresses plays a table of presses on three fixed keys and hands the track to a check; tests
// that need other keys, scrolling or a rubber band queue their own script. Each run opens the room
// anew, so a case starts with nothing selected and its first press has to build up the selection
// it needs.
class KeyMarkerGestureTest : public TimeRoomDriveTest {
 protected:
  // Presses in turn on three keys at 1, 2 and 3 s; `check` sees the track afterwards.
  void RunPresses(const std::vector<MarkerPress>& presses,
                  const std::function<void(CAnimTrack*, double scale)>& check) {
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext& clock) {
          const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {1.0, 2.0, 3.0});
          ASSERT_NE(listed.track, nullptr);
          const std::vector<CElement*> markers = MarkersOf(room, listed.track);
          ASSERT_EQ(markers.size(), 3u);
          CScriptDriver s = Script();
          // Markers only move in the last press, so their places can be taken now.
          for (const MarkerPress& p : presses) {
            // The keys go down before the press and come up after the release, so the whole drag
            // sees them and the next press starts without them.
            HoldKeys(s, p.keys);
            s.WaitMs(30).PressAt(DesktopCentreOf(room, markers[size_t(p.marker)])).WaitMs(40);
            if (p.dx != 0) s.MoveBy(p.dx, 0).WaitMs(40);
            s.Release().WaitMs(40);
            ReleaseKeys(s, p.keys);
          }
          CAnimTrack* track = listed.track;
          const double scale = clock.timeScale;
          // Kept in a member because the check receives only the track and the scale; it is set
          // before the script runs the check.
          framesPerSecond_ = clock.framesPerSecond;
          // The track and the scale are copied since they are locals of the callback, which has
          // returned when this step runs. The check and the flag belong to RunPresses, which waits
          // for the run, so references to them hold.
          s.WaitMs(30).Then([&, track, scale](CConsole&) {
            check(track, scale);
            checked = true;
          });
        },
        3000);
    EXPECT_TRUE(checked);
  }

  // The clock's frame rate in the last run.
  double framesPerSecond_ = 0.0;
};

TEST_F(KeyMarkerGestureTest, ShiftTogglesAPressedKeyAndAStillPressSelectsItAlone) {
  const struct {
    const char* what;
    std::vector<MarkerPress> presses;
    std::vector<bool> selection;
  } cases[] = {
      {"Shift on a selected key deselects it and the drag moves nothing",
       {{0, 0, 0}, {1, kModShift, 0}, {0, kModShift, 20}},
       {false, true, false}},
      {"Shift on an unselected key adds it", {{0, 0, 0}, {2, kModShift, 0}}, {true, false, true}},
      {"a still press on an unselected key leaves it selected alone",
       {{0, 0, 0}, {1, kModShift, 0}, {2, 0, 0}},
       {false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // In the first case the presses select key 0, add key 1 and take key 0 out again. The last one
    // also drags 20 pixels while key 1 is still selected, and the times show that not even that
    // key moves.
    RunPresses(c.presses, [&](CAnimTrack* track, double) {
      EXPECT_EQ(KeySelection(track), c.selection);
      ExpectTimesNear(KeyTimes(track), {1.0, 2.0, 3.0});
    });
  }
}

TEST_F(KeyMarkerGestureTest, OptionStretchesOnlyWhenMoreThanOneKeyWasSelected) {
  // Each drag is +10 pixels at 0.01 s a pixel: 0.1 clock seconds.
  const struct {
    const char* what;
    std::vector<MarkerPress> presses;
    std::vector<double> clockSteps;  // of each key
  } cases[] = {
      {"nothing selected before: a plain drag of the pressed key", {{1, kModOption, 10}}, {0, 0.1, 0}},
      {"one key selected before, Shift adds a second: both move as in a plain drag",
       {{0, 0, 0}, {2, kModOption | kModShift, 10}},
       {0.1, 0, 0.1}},
      {"three selected: the first and last stay, the pressed one moves",
       {{0, 0, 0}, {1, kModShift, 0}, {2, kModShift, 0}, {1, kModOption, 10}},
       {0, 0.1, 0}},
      {"two selected, an unselected key without Shift is stretched alone",
       {{0, 0, 0}, {1, kModShift, 0}, {2, kModOption, 10}},
       {0, 0, 0.1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The second case tells a drag from a stretch: a stretch would hold key 0, the first of the
    // selected keys, in place, but it moves by 0.1 with the pressed one. In the last case the
    // press without Shift drops the other two keys from the selection, so the pressed key is the
    // only one left to move.
    RunPresses(c.presses, [&](CAnimTrack* track, double scale) {
      const double start[] = {1.0, 2.0, 3.0};
      std::vector<double> want;
      // Only the step is scaled, from clock seconds to track time; the starting times were set on
      // the track as they are.
      for (size_t i = 0; i < 3; ++i) want.push_back(start[i] + c.clockSteps[i] * scale);
      ExpectTimesNear(KeyTimes(track), want);
    });
  }
}

TEST_F(KeyMarkerGestureTest, AKeyDraggedOntoAnotherStopsAFrameShortAndKeepsEveryKey) {
  // Keys at 1, 2 and 3 s; 100 pixels are 1 clock second. Times below are in clock seconds, `f`
  // standing for frames: a key kept a frame short lies at that time plus `frames` frames.
  const struct {
    const char* what;
    std::vector<MarkerPress> presses;
    // Where the drag alone would put the keys, with times below 0 raised to 0. In the third case
    // 250 pixels take 2.5 s off the keys at 1 and 2, so both end at 0.
    std::vector<double> seconds;
    // Frames added to that time, signed towards the side the key came from: -1 before the key it
    // was dropped on, 1 after it. At 25 frames a second the first case would expect 2.96.
    // ExpectTimesNear allows 1e-5, much less than a frame, so a key lying exactly on the other
    // would fail.
    std::vector<double> frames;
  } cases[] = {
      {"the middle key dragged right onto the last", {{1, 0, 100}}, {1.0, 3.0, 3.0}, {0, -1, 0}},
      {"the middle key dragged left onto the first", {{1, 0, -100}}, {1.0, 1.0, 3.0}, {0, 1, 0}},
      {"the first two dragged together past time 0",
       {{0, 0, 0}, {1, kModShift, -250}},
       {0.0, 0.0, 3.0},
       {0, 1, 0}},
      {"a key dragged near another, not onto it, stays where it was dropped",
       {{1, 0, 90}},
       {1.0, 2.9, 3.0},
       {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunPresses(c.presses, [&](CAnimTrack* track, double scale) {
      // The rate is a divisor below.
      ASSERT_GT(framesPerSecond_, 0.0);
      std::vector<double> want;
      for (size_t i = 0; i < c.seconds.size(); ++i)
        want.push_back((c.seconds[i] + c.frames[i] / framesPerSecond_) * scale);
      ExpectTimesNear(KeyTimes(track), want);
    });
  }
}

TEST_F(KeyMarkerGestureTest, TheRubberBandSelectsOnlyMarkersStrictlyInsideIt) {
  // Corners relative to the centre of the middle key's marker; the band runs from the first to
  // the second.
  const struct {
    const char* what;
    // Offsets in pixels. They reach at most 40 to either side, which keeps the markers of the
    // other two keys out of the band.
    QPoint from, to;
    bool selects;
  } cases[] = {
      {"the right edge through the centre", {-40, -6}, {0, 6}, false},
      {"the right edge a pixel past the centre", {-40, -6}, {1, 6}, true},
      {"the top edge through the centre", {-40, 0}, {40, 6}, false},
      {"the top edge a pixel above the centre", {-40, -1}, {40, 6}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {1.0, 2.0, 3.0});
          ASSERT_NE(listed.track, nullptr);
          const std::vector<CElement*> markers = MarkersOf(room, listed.track);
          ASSERT_EQ(markers.size(), 3u);
          // Canvas coordinates, so that the offsets can be added before the conversion to the
          // desktop.
          const QPoint centre = LocalCentre(markers[1]);
          CScriptDriver s = Script();
          // Held past the click delay, the press draws a band.
          s.WaitMs(30)
              .PressAt(DesktopOf(room, {centre.x + c.from.x, centre.y + c.from.y}))
              .WaitMs(250)
              .MoveTo(DesktopOf(room, {centre.x + c.to.x, centre.y + c.to.y}))
              .WaitMs(150)
              .Release()
              .WaitMs(60);
          CAnimTrack* track = listed.track;
          s.Then([&, track](CConsole&) {
            // What counts is the marker's centre against the band's edges: an edge running through
            // the centre leaves the key out, and one pixel more takes it in.
            EXPECT_EQ(KeySelection(track), (std::vector<bool>{false, c.selects, false}));
            // The room's list of selected markers has to agree with the flags on the keys.
            EXPECT_EQ(room.SelectedMarkers().size(), c.selects ? 1u : 0u);
            checked = true;
          });
        },
        2000);
    EXPECT_TRUE(checked);
  }
}

TEST_F(KeyMarkerGestureTest, AMarkerDraggedPastTheStripsEdgeScrollsByTheOvershoot) {
  const struct {
    const char* what;
    int32_t scrollBefore;
    double key;
    int32_t dx;
    // The start plus dx at 100 pixels a second: 1 + 6 = 7 and 2 - 1 = 1. The last case would reach
    // -0.5 and stops at 0.
    double movedTo;  // clock seconds
    bool rightEdge;
  } cases[] = {
      {"past the right edge", 0, 1.0, 600, 7.0, true},
      {"past the left edge of a scrolled strip", 150, 2.0, -100, 1.0, false},
      {"to time 0 of a scrolled strip: the scroll stops at 0", 150, 2.0, -250, 0.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext& clock) {
          // The second key at 7.9 lies beyond every drop place, so the rule that keeps keys a
          // frame apart does not alter the result.
          const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {c.key, 7.9});
          ASSERT_NE(listed.track, nullptr);
          room.SetScrollX(c.scrollBefore);
          // SetScrollX is followed by this call to bring the strips to the new scroll. The markers
          // are collected afterwards, so that the press uses their scrolled places.
          ASSERT_EQ(room.ScrollKeyStrips(), 0);
          const std::vector<CElement*> markers = MarkersOf(room, listed.track);
          ASSERT_EQ(markers.size(), 2u);
          CElement* marker = markers[0];
          CElement* strip = marker->Parent();
          ASSERT_NE(strip, nullptr);
          // The strip's bounds before the drag, against which the marker's final place is
          // measured.
          const QRect visible = strip->PhLocation();
          // The script presses at the marker's place on the desktop, so the marker must not be
          // scrolled out. At 100 pixels a second the key at 2 s lies 200 pixels along the strip,
          // and a scroll of 150 still leaves it in view.
          ASSERT_GE(LocalCentre(marker).x, visible.left) << "the pressed marker is in view";
          CScriptDriver s = Script();
          s.WaitMs(30)
              .PressAt(DesktopCentreOf(room, marker))
              .WaitMs(40)
              .MoveBy(c.dx, 0)
              .WaitMs(40)
              .Release()
              .WaitMs(60);
          CAnimTrack* track = listed.track;
          const double scale = clock.timeScale;
          s.Then([&, track, marker, strip, visible, scale](CConsole&) {
            EXPECT_NEAR(track->Key(0)->time, c.movedTo * scale, 1e-5);
            EXPECT_GE(room.ScrollX(), 0);
            // Without this check a marker that reached the edge with no scrolling at all could
            // pass.
            EXPECT_NE(room.ScrollX(), c.scrollBefore) << "the strips scrolled";
            const QRect shown = marker->PhLocation();
            if (c.rightEdge)
              EXPECT_EQ(shown.right, visible.right) << "the marker stops at the right edge";
            else
              EXPECT_EQ(shown.left, visible.left) << "the marker stops at the left edge";
            // The strip's origin has to match the room's scroll, or the markers would be drawn at
            // places that belong to another scroll.
            EXPECT_EQ(strip->Origin().x, room.ScrollX()) << "the strip follows the scroll";
            checked = true;
          });
        },
        2000);
    EXPECT_TRUE(checked);
  }
}

TEST_F(KeyMarkerGestureTest, ADragOfManyStepsIsOneUndo) {
  bool checked = false;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext& clock) {
        const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {1.0, 2.0, 3.0});
        ASSERT_NE(listed.track, nullptr);
        const std::vector<CElement*> markers = MarkersOf(room, listed.track);
        ASSERT_EQ(markers.size(), 3u);
        CScriptDriver s = Script();
        s.WaitMs(30).PressAt(DesktopCentreOf(room, markers[1])).WaitMs(40);
        // The steps add up to 10 pixels, 0.1 clock seconds, and go back once, so the path differs
        // from the final offset.
        for (int32_t dx : {4, 7, -1}) s.MoveBy(dx, 0).WaitMs(40);
        s.Release().WaitMs(60);
        CAnimTrack* track = listed.track;
        const double scale = clock.timeScale;
        s.Then([&, track, scale](CConsole&) {
          ExpectTimesNear(KeyTimes(track), {1.0, 2.0 + 0.1 * scale, 3.0});
          // A single undo has to take back the whole drag. If each step were recorded by itself,
          // it would only reverse the last one and leave the key 11 pixels from its start.
          ASSERT_EQ(w.EditBuffer().Ring().Undo(), 0);
          ExpectTimesNear(KeyTimes(track), {1.0, 2.0, 3.0});
          checked = true;
        });
      },
      2000);
  EXPECT_TRUE(checked);
}

TEST_F(KeyMarkerGestureTest, APressOnATrackRowMakesItsTrackTheCurveTrack) {
  const struct {
    const char* what;
    std::vector<double> keys;
    bool onMarker;
    bool curveTrack;
  } cases[] = {
      {"on a key of a two-key track", {1.0, 3.0}, true, true},
      {"beside the keys of a two-key track", {1.0, 3.0}, false, true},
      {"on the key of a one-key track", {2.0}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, c.keys);
          ASSERT_NE(listed.track, nullptr);
          const std::vector<CElement*> markers = MarkersOf(room, listed.track);
          ASSERT_EQ(markers.size(), c.keys.size());
          QPoint at = LocalCentre(markers[0]);
          // 40 pixels to the right is still on the strip but between the markers, as the keys at 1
          // and 3 s are 200 pixels apart.
          if (!c.onMarker) at.x += 40;
          CScriptDriver s = Script();
          s.WaitMs(30).PressAt(DesktopOf(room, at)).WaitMs(40).Release().WaitMs(60);
          CAnimTrack* track = listed.track;
          s.Then([&, track](CConsole&) {
            // The room's curve row and the mark on the track are two records of the same choice
            // and must agree, also when a one-key track is refused.
            EXPECT_EQ(room.CurveRow() != nullptr && room.CurveRow()->track == track, c.curveTrack);
            EXPECT_EQ(track->CurveMarked(), c.curveTrack);
            // Without a curve track there is no row text whose colour could be compared.
            if (c.curveTrack) {
              ASSERT_NE(room.CurveRowText(), nullptr);
              EXPECT_EQ(room.CurveRowText()->TxStyle().color, room.CurveTrackRowStyle().color);
            }
            checked = true;
          });
        },
        2000);
    EXPECT_TRUE(checked);
  }
}

TEST_F(KeyMarkerGestureTest, DeletingDownToOneKeyRestylesTheRowAndDropsTheCurveTrack) {
  bool checked = false;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
        const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {1.0, 3.0});
        ASSERT_NE(listed.track, nullptr);
        const std::vector<CElement*> markers = MarkersOf(room, listed.track);
        ASSERT_EQ(markers.size(), 2u);
        CScriptDriver s = Script();
        // The press makes the track the curve track and selects its key; Backspace deletes it.
        s.WaitMs(30).PressAt(DesktopCentreOf(room, markers[1])).WaitMs(40).Release().WaitMs(40);
        // Leaves one key, too few for a curve between keys.
        s.Key(kVkBack).WaitMs(60);
        CAnimTrack* track = listed.track;
        C3dObject* sphere = listed.sphere;
        s.Then([&, track, sphere](CConsole&) {
          ASSERT_EQ(track->KeyCount(), 1);
          EXPECT_EQ(room.CurveRow(), nullptr) << "a one-key track is no curve track";
          EXPECT_FALSE(track->CurveMarked());
          CTxElement* text = nullptr;
          for (CElement* rowElement : room.RowElements()) {
            const auto* row = reinterpret_cast<const TrackRow*>(rowElement->UserData(0));
            // The row is looked up after the deletion, by object and track, so the check does not
            // rest on an element from before the list changed.
            if (rowElement->IsShown() && row && row->element == sphere && row->track == track)
              text = dynamic_cast<CTxElement*>(CTimeRoom::RowPart(rowElement, CTimeRoom::kRowText));
          }
          ASSERT_NE(text, nullptr);
          // The expected colour is read from the room's own style for single-key rows, so a
          // changed palette does not break the test.
          EXPECT_EQ(text->TxStyle().color, room.SingleKeyRowStyle().color);
          checked = true;
        });
      },
      2000);
  EXPECT_TRUE(checked);
}

TEST_F(KeyMarkerGestureTest, ASelectedKeyStillMovesAfterAnotherRowOpens) {
  bool checked = false;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext& clock) {
        const key_gestures::KeyedSphere other = ListKeyedSphere(room, w, {0.5, 1.5});
        ASSERT_NE(other.sphere, nullptr);
        // ListKeyedSphere opens the parameter rows, so they are closed again for the script to
        // open. The next ListKeyedSphere call rebuilds the list and makes this visible.
        other.sphere->SetTimelineFlags(TrackRow::kParameterRowsShown, false);
        const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {1.0, 2.0, 3.0});
        ASSERT_NE(listed.track, nullptr);
        CElement* otherText = nullptr;
        for (CElement* rowElement : room.RowElements()) {
          const auto* row = reinterpret_cast<const TrackRow*>(rowElement->UserData(0));
          // The object's own row has no track; its parameter rows name the same object but have
          // one.
          if (rowElement->IsShown() && row && row->element == other.sphere && !row->track)
            otherText = CTimeRoom::RowPart(rowElement, CTimeRoom::kRowText);
        }
        ASSERT_NE(otherText, nullptr);
        CScriptDriver s = Script();
        // Select the middle key, open the other object's rows, then drag the selected key.
        s.WaitMs(30).PressAt(DesktopCentreOf(room, MarkersOf(room, listed.track)[1])).WaitMs(40).Release();
        // A press on the object's text opens its parameter rows, which changes the list while the
        // key is selected.
        s.WaitMs(40).PressAt(DesktopCentreOf(room, otherText)).WaitMs(40).Release().WaitMs(60);
        CAnimTrack* track = listed.track;
        const double scale = clock.timeScale;
        C3dObject* otherSphere = other.sphere;
        s.Then([&, track, otherSphere, scale](CConsole&) {
          // Collected again, because the opened rows can give the key another marker element or
          // another place.
          const std::vector<CElement*> markers = MarkersOf(room, track);
          ASSERT_EQ(markers.size(), 3u);
          // User data 0 of a marker is its selected state; user data 1 holds the key index that
          // MarkersOf sorts by.
          EXPECT_EQ(markers[1]->UserData(0), 1) << "the key's marker is still selected";
          EXPECT_TRUE((otherSphere->TimelineFlags() & TrackRow::kParameterRowsShown) != 0)
              << "the other rows opened";
          // The drag needs its own script, queued from inside this step, because the place to
          // press is known only once the other rows are open.
          CScriptDriver drag = Script();
          drag.WaitMs(20)
              .PressAt(DesktopCentreOf(room, markers[1]))
              .WaitMs(40)
              .MoveBy(10, 0)
              .WaitMs(40)
              .Release();
          // The track and the scale are copied once more, since the copies held by the outer step
          // need not outlive it.
          drag.WaitMs(60).Then([&, track, scale](CConsole&) {
            ExpectTimesNear(KeyTimes(track), {1.0, 2.0 + 0.1 * scale, 3.0});
            checked = true;
          });
        });
      },
      2500);
  EXPECT_TRUE(checked);
}

}  // namespace
