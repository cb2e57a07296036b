// Keys moved or deleted in the time room are edits of the document: it counts as changed, so that
// closing or quitting asks to save them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KeyGestureFixture.h"
#include "docwindow/CDocWindow.h"
#include "quorl/CScriptDriver.h"
#include "scene/animation/CEaseCurve.h"
#include "timeroom/CCurveView.h"

namespace {

using key_gestures::DesktopCentreOf;
using key_gestures::ListKeyedSphere;
using key_gestures::MarkersOf;

// Each test lists a keyed sphere in an opened room, clears the document's changed flag, plays a
// mouse gesture and then reads the flag. The flag must be cleared after the sphere is created and
// keyed, and before the gesture under test, or it would not show what the gesture did. The
// RunOpened callback only queues script steps, so the results are checked in a last Then step.
class KeyEditChangesDocumentTest : public TimeRoomDriveTest {};

TEST_F(KeyEditChangesDocumentTest, MovedOrDeletedKeysMarkTheDocumentChanged) {
  enum Edit { kPressOnly, kDrag, kDelete };
  const struct {
    const char* what;
    Edit edit;
    bool changed;
  } cases[] = {
      {"a press that moves nothing", kPressOnly, false},
      {"a key dragged", kDrag, true},
      {"a key deleted", kDelete, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set in the last script step, so a run that ends before its checks fails instead of passing
    // unnoticed.
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {1.0, 2.0, 3.0});
          ASSERT_NE(listed.track, nullptr);
          const std::vector<CElement*> markers = MarkersOf(room, listed.track);
          ASSERT_EQ(markers.size(), 3u);
          // The document as just saved.
          w.SetDocumentFlags(w.DocumentFlags() & ~uint32_t(kDocChanged));
          CScriptDriver s = Script();
          s.WaitMs(30).PressAt(DesktopCentreOf(room, markers[1])).WaitMs(40);
          if (c.edit == kDrag) s.MoveBy(12, 0).WaitMs(40);
          s.Release().WaitMs(60);
          // Backspace acts on the key that the press has just selected.
          if (c.edit == kDelete) s.Key(kVkBack).WaitMs(60);
          // Copied into the step below, because the callback's locals are gone by the time the
          // script runs.
          CAnimTrack* track = listed.track;
          s.Then([&, track](CConsole&) {
            EXPECT_EQ(track->KeyCount(), c.edit == kDelete ? 2 : 3);
            EXPECT_EQ((w.DocumentFlags() & kDocChanged) != 0, c.changed);
            checked = true;
          });
        },
        2000);
    EXPECT_TRUE(checked);
  }
}

// A point added on the velocity curve of the curve track: the curve is saved with the track.
TEST_F(KeyEditChangesDocumentTest, APointAddedOnTheVelocityCurveMarksTheDocumentChanged) {
  bool checked = false;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
        // Two keys are needed: a track with one key does not become the curve track.
        const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {0.0, 2.0});
        ASSERT_NE(listed.track, nullptr);
        CElement* text = nullptr;
        for (CElement* rowElement : room.RowElements()) {
          // A row element carries the address of its TrackRow in user data 0, or 0 when it has
          // none.
          const auto* row = reinterpret_cast<const TrackRow*>(rowElement->UserData(0));
          if (rowElement->IsShown() && row && row->track == listed.track)
            text = CTimeRoom::RowPart(rowElement, CTimeRoom::kRowText);
        }
        ASSERT_NE(text, nullptr);
        CElement* area = room.CurveArea();
        ASSERT_NE(area, nullptr);
        const QRect box = area->PhLocation();
        // The middle of the straight curve that the first press gives the track.
        const CEaseVec px = CCurveView().ToPixel(0.5, 0.5, box.Width(), box.Height());
        // ToPixel counts from the area's corner, so the corner is added before the point is
        // converted to the desktop.
        const QPoint onCurve = room.LocalToQuorlDesktop(
            {box.left + int32_t(std::lround(px.x)), box.top + int32_t(std::lround(px.y))});
        CScriptDriver s = Script();
        s.WaitMs(30).PressAt(DesktopCentreOf(room, text)).WaitMs(40).Release().WaitMs(40);
        // Cleared as a script step, after the press on the row's text has made this the curve
        // track, so that only the press on the curve can set the flag.
        s.Then([&w](CConsole&) { w.SetDocumentFlags(w.DocumentFlags() & ~uint32_t(kDocChanged)); });
        s.WaitMs(30).PressAt(onCurve).WaitMs(40).MoveBy(0, -10).WaitMs(40).Release().WaitMs(60);
        CAnimTrack* track = listed.track;
        s.Then([&, track](CConsole&) {
          ASSERT_NE(track->EaseCurve(), nullptr);
          // The two ends and the point that the press added.
          EXPECT_EQ(track->EaseCurve()->Count(), 3);
          EXPECT_NE(w.DocumentFlags() & kDocChanged, 0u);
          checked = true;
        });
      },
      2000);
  EXPECT_TRUE(checked);
}

}  // namespace
