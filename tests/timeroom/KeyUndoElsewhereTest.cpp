// A key edit made in the opened room and taken back by the program's Undo command (not the
// room's own key): the room hears of it through the document and shows the keys again on its
// next heartbeat.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "KeyGestureFixture.h"
#include "app/CUIController.h"
#include "editing/CUndoAction.h"
#include "quorl/CEvent.h"
#include "quorl/CTxElement.h"
#include "quorl/CScriptDriver.h"
#include "quorl/QuorlTypes.h"
#include "support/CountingUndo.h"

namespace {

using key_gestures::DesktopCentreOf;
using key_gestures::ExpectTimesNear;
using key_gestures::KeyTimes;
using key_gestures::ListKeyedSphere;
using key_gestures::MarkersOf;

class KeyUndoElsewhereTest : public TimeRoomDriveTest {};

TEST_F(KeyUndoElsewhereTest, TheRoomsRowsFollowAnUndoOfTheProgram) {
  const struct {
    const char* what;
    std::vector<double> keys;
    int32_t dx;  // the first key's drag; 0: the key is deleted instead
  } cases[] = {
      {"a moved key goes back, its marker too", {1.0, 3.0}, 50},
      {"a deleted last key comes back with its track and row", {2.0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, c.keys);
          ASSERT_NE(listed.track, nullptr);
          const std::vector<CElement*> before = MarkersOf(room, listed.track);
          ASSERT_EQ(before.size(), c.keys.size());
          std::vector<int32_t> places;
          for (CElement* m : before) places.push_back(m->Location().left);
          C3dObject* sphere = listed.sphere;
          CScriptDriver s = Script();
          s.WaitMs(30).PressAt(DesktopCentreOf(room, before[0])).WaitMs(40);
          if (c.dx != 0) s.MoveBy(c.dx, 0).WaitMs(40);
          s.Release().WaitMs(40);
          if (c.dx == 0) s.Key(kVkBack).WaitMs(40);
          s.Then([&, sphere](CConsole&) {
            CAnimTrack* track = sphere->Tracks().GetTrack(key_gestures::kGestureParameter);
            if (c.dx == 0)
              EXPECT_EQ(track, nullptr) << "the track went with its last key";
            else
              EXPECT_NE(KeyTimes(track), c.keys) << "the key moved";
            EXPECT_EQ(appl.Controller().DoCommand(MakeFourCC("undo")), 26);
          });
          s.WaitMs(60).Then([&, sphere, places](CConsole&) {
            EXPECT_FALSE(room.KeyRowsStale()) << "a heartbeat showed the keys again";
            CAnimTrack* track = sphere->Tracks().GetTrack(key_gestures::kGestureParameter);
            ASSERT_NE(track, nullptr);
            ExpectTimesNear(KeyTimes(track), c.keys);
            if (c.dx == 0) {
              // The object lost its only track, and with it its open rows: its own row is back.
              bool listed = false;
              for (CElement* rowElement : room.RowElements()) {
                const auto* row = reinterpret_cast<const TrackRow*>(rowElement->UserData(0));
                listed = listed || (rowElement->IsShown() && row && row->element == sphere && !row->track);
              }
              EXPECT_TRUE(listed) << "the object is listed again";
            } else {
              const std::vector<CElement*> after = MarkersOf(room, track);
              ASSERT_EQ(after.size(), c.keys.size()) << "the row shows a marker per key";
              for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i]->Location().left, places[i]) << i;
            }
            // The keyed tracks and the selected markers still agree with the keys.
            for (const KeyedTrack& keyed : room.KeyedTracks()) EXPECT_GT(keyed.track->SelectedCount(), 0);
            EXPECT_EQ(int32_t(room.SelectedMarkers().size()), c.dx == 0 ? 0 : track->SelectedCount());
            checked = true;
          });
        },
        2000);
    EXPECT_TRUE(checked);
  }
}

// Every key of the element's tracks, as (parameter, time).
std::vector<std::pair<int32_t, double>> AllKeys(C3dAnimElement& element) {
  std::vector<std::pair<int32_t, double>> keys;
  for (int32_t p = 0; p < element.GetParamCount(); ++p)
    if (const CAnimTrack* track = element.Tracks().GetTrack(p))
      for (int32_t i = 0; i < track->KeyCount(); ++i) keys.emplace_back(p, track->Key(i)->time);
  return keys;
}

// A velocity preset given to the curve track is one undo step: the room's Ctrl+Z takes it back
// and gives it again, the program's Undo after the room does the same, and no older edit is
// taken back in its place. Giving it adds no keys.
TEST_F(KeyUndoElsewhereTest, AnAppliedVelocityPresetIsItsOwnUndoStepAndAddsNoKeys) {
  bool checked = false;
  int32_t earlierUndone = 0;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
        const key_gestures::KeyedSphere listed = ListKeyedSphere(room, w, {0.0, 4.0});
        ASSERT_NE(listed.track, nullptr);
        C3dObject* sphere = listed.sphere;
        CAnimTrack* track = listed.track;
        ASSERT_EQ(w.PushUndo(std::make_unique<CountingUndo>(earlierUndone)), 0);
        CTxElement* text = nullptr;
        for (CElement* row : room.RowElements()) {
          const auto* shown = reinterpret_cast<const TrackRow*>(row->UserData(0));
          if (row->IsShown() && shown && shown->track == track)
            text = dynamic_cast<CTxElement*>(CTimeRoom::RowPart(row, CTimeRoom::kRowText));
        }
        ASSERT_NE(text, nullptr);
        room.SelectCurveRow(text);
        ASSERT_EQ(room.CurveRow() ? room.CurveRow()->track : nullptr, track);
        ASSERT_EQ(track->EaseCurve(), nullptr);
        const auto keysBefore = AllKeys(*sphere);
        // The first shipped curve after the straight line.
        ASSERT_EQ(room.PressPresetSlot(room.PresetSlot(1), false), 0);
        ASSERT_NE(track->EaseCurve(), nullptr);
        EXPECT_EQ(AllKeys(*sphere), keysBefore) << "the preset added keys";
        CScriptDriver s = Script();
        s.WaitMs(30).Key('Z', 0, kModControl).WaitMs(40).Then([&, track](CConsole&) {
          EXPECT_EQ(track->EaseCurve(), nullptr) << "Ctrl+Z in the room left the preset's curve";
          EXPECT_EQ(room.CurveOfRow(), nullptr);
          EXPECT_EQ(earlierUndone, 0) << "Ctrl+Z took back an older edit";
        });
        s.Key('Z', 0, kModControl).WaitMs(40).Then([&, sphere, track, keysBefore](CConsole&) {
          EXPECT_NE(track->EaseCurve(), nullptr) << "the second Ctrl+Z gives the curve again";
          EXPECT_EQ(room.CurveOfRow(), track->EaseCurve());
          EXPECT_EQ(earlierUndone, 0);
          EXPECT_EQ(TimeRoomProgram::Send(room, "ok"), 26);
          // After the room, the program's Undo takes back the same curve, and only that.
          EXPECT_EQ(appl.Controller().DoCommand(MakeFourCC("undo")), 26);
          EXPECT_EQ(track->EaseCurve(), nullptr);
          EXPECT_EQ(earlierUndone, 0);
          EXPECT_EQ(AllKeys(*sphere), keysBefore);
          checked = true;
        });
      },
      2000);
  EXPECT_TRUE(checked);
}

}  // namespace
