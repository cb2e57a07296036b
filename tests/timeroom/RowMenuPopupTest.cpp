// The row menus as a user reaches them: a Shift-press on a row's text pops the track's or the
// element's menu up, and the script answers it. Greyed items do nothing.
#include <gtest/gtest.h>

#include <vector>

#include "TimeRoomDriveFixture.h"
#include "TrackRowsFixture.h"
#include "quorl/CScriptDriver.h"

namespace {

using track_rows::AddAnimated;
using track_rows::PositionTrack;
using track_rows::RowElementFor;
using track_rows::RowText;

// The tests drive the menu through the script, so the choice must be arranged before the press
// that opens it. If a row or its text is not found, the ASSERT leaves only the helper and the
// check is never queued; each test therefore sets a checked flag in that step and tests it after
// the run.
class RowMenuPopupTest : public TimeRoomDriveTest {
 protected:
  // Shift-presses the text of the row of `element` and `track` (the element's own row for a null
  // track) with the menu answered by item `position`; `check` runs afterwards.
  void ShiftPressRowText(CTimeRoom& room, C3dAnimElement* element, CAnimTrack* track, int32_t position,
                         const CHeadlessBackend::Step& check) {
    CElement* rowElement = RowElementFor(room, element, track);
    ASSERT_NE(rowElement, nullptr);
    CTxElement* text = RowText(rowElement);
    ASSERT_NE(text, nullptr);
    const QRect r = room.LocalToQuorlDesktopRect(text->PhLocation());
    // Shift goes down before the press and comes up after the release, so it is held for the whole
    // click. The waits between let the program handle each event before the next.
    CScriptDriver s = Script();
    HoldKeys(s, kModShift);
    // AnswerNext stands before PressAt because the press pops the menu up, and the answer has to
    // be waiting by then.
    s.WaitMs(30).AnswerNext(position).PressAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}).WaitMs(40);
    s.Release().WaitMs(60);
    ReleaseKeys(s, kModShift);
    s.WaitMs(60).Then(check);
  }
};

// Lists one object whose position track has the keys, its rows open.
C3dObject* ListOneObject(CTimeRoom& room, CDocWindow& w, std::initializer_list<double> keys) {
  C3dObject* object = AddAnimated(w, keys);
  // EXPECT is used because the function returns a value and ASSERT may only stand in functions
  // returning void. The object lists are rebuilt before the track list, so that the rows are made
  // from lists that already hold the new object.
  EXPECT_NE(object, nullptr);
  EXPECT_EQ(w.RebuildObjectLists(true), 0);
  w.Selection().Clear();
  EXPECT_EQ(room.RebuildTrackList(true), 0);
  return object;
}

// A repeat mode needs a track that lasts: two keys at 0 and 1 do, a single key at 0.5 does not, so
// item 4 leaves its mode alone. Deleting needs at least one key, so item 6 removes the one-key
// track but not the empty one.
TEST_F(RowMenuPopupTest, TheTrackMenuActsOnlyThroughTheItemsTheTrackAllows) {
  const struct {
    const char* what;
    std::initializer_list<double> keys;
    int32_t position;
    bool deleted;
    int32_t mode;
  } cases[] = {
      {"two keys: Ping-Pong", {0.0, 1.0}, 3, false, CAnimTrack::kRepeatPendulum},
      {"two keys: Delete Track", {0.0, 1.0}, 6, true, 0},
      {"one key, no duration: Repeat is greyed", {0.5}, 4, false, CAnimTrack::kRepeatNone},
      {"one key, no duration: Delete Track", {0.5}, 6, true, 0},
      {"no keys: Delete Track is greyed", {}, 6, false, CAnimTrack::kRepeatNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          C3dObject* object = ListOneObject(room, w, c.keys);
          ASSERT_NE(object, nullptr);
          CAnimTrack* track = PositionTrack(object);
          ASSERT_NE(track, nullptr);
          // Starting from kRepeatNone makes the Ping-Pong case show a real change and gives the
          // greyed cases a known value to keep.
          ASSERT_EQ(track->RepeatMode(), CAnimTrack::kRepeatNone);
          // After a deletion the captured track pointer may be stale, so it serves only to look
          // for its row and must not be dereferenced; the live track is fetched again from the
          // object.
          ShiftPressRowText(room, object, track, c.position, [&, object, track](CConsole&) {
            CAnimTrack* after = PositionTrack(object);
            EXPECT_EQ(after == nullptr, c.deleted);
            if (after) {
              EXPECT_EQ(after->RepeatMode(), c.mode);
              EXPECT_NE(RowElementFor(room, object, after), nullptr) << "its row stays";
            } else {
              EXPECT_EQ(RowElementFor(room, object, track), nullptr) << "the list was rebuilt without it";
            }
            checked = true;
          });
        },
        2000);
    EXPECT_TRUE(checked);
  }
}

// The object gets one track with keys at 0 and 1 and one with a single key at 0.5. A repeat item
// changes the first alone, while Delete All Tracks removes both, with or without a duration.
TEST_F(RowMenuPopupTest, TheElementMenuSetsTheRepeatModeOfTracksThatLastOrDeletesThemAll) {
  const struct {
    const char* what;
    int32_t position;
    int32_t lastingMode;  // -1: the tracks are gone
  } cases[] = {
      {"Play Once", 1, CAnimTrack::kRepeatNone},
      {"Repeat", 4, CAnimTrack::kRepeatClosed},
      {"Delete All Tracks", 6, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          C3dObject* object = AddAnimated(w, {0.0, 1.0});
          ASSERT_NE(object, nullptr);
          ASSERT_EQ(object->CreateTrack(C3dObject::kParamScale), 0);
          CAnimTrack* lasting = PositionTrack(object);
          CAnimTrack* instant = object->Tracks().GetTrack(C3dObject::kParamScale);
          instant->AddKeyAt(0.5);
          // Both tracks start on a mode that neither tested repeat item sets, so a changed track
          // and an untouched one can be told apart in each case.
          lasting->LoadRepeatMode(CAnimTrack::kRepeatPendulum);
          instant->LoadRepeatMode(CAnimTrack::kRepeatPendulum);
          ASSERT_EQ(w.RebuildObjectLists(true), 0);
          w.Selection().Clear();
          ASSERT_EQ(room.RebuildTrackList(true), 0);
          // A null track picks the object's own row, whose menu acts on all its tracks.
          ShiftPressRowText(room, object, nullptr, c.position, [&, object, lasting, instant](CConsole&) {
            if (c.lastingMode < 0) {
              EXPECT_EQ(PositionTrack(object), nullptr);
              EXPECT_EQ(object->Tracks().GetTrack(C3dObject::kParamScale), nullptr);
            } else {
              EXPECT_EQ(lasting->RepeatMode(), c.lastingMode);
              EXPECT_EQ(instant->RepeatMode(), CAnimTrack::kRepeatPendulum)
                  << "a track without duration keeps it";
            }
            checked = true;
          });
        },
        2000);
    EXPECT_TRUE(checked);
  }
}

}  // namespace
