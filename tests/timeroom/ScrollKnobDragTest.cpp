// The track list's scroll knob dragged by the script in the opened room: quick layouts (key
// strips hidden) while it moves, a full one once it has rested 500 ms and after the release; a
// press on the track beside the knob pages.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TrackRowsFixture.h"
#include "TimeRoomDriveFixture.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CScriptDriver.h"

namespace {

using track_rows::AddAnimated;

// Whether every shown row shows its key strip (a full layout) or none does (a quick one).
enum class StripsShown { kNone, kAll, kMixed };

// Counts the shown rows with and without a visible strip; a row lacking the strip part counts as
// without. Eight rows with eight strips give kAll, eight rows with none give kNone, and three with
// five without give kMixed. No shown rows at all give kNone, so a kAll result also proves that
// something is listed.
StripsShown ShownStrips(const CTimeRoom& room) {
  int32_t shown = 0, hidden = 0;
  for (CElement* rowElement : room.RowElements()) {
    if (!rowElement->IsShown()) continue;
    CElement* strip = CTimeRoom::RowPart(rowElement, CTimeRoom::kRowStrip);
    if (strip && strip->IsShown())
      ++shown;
    else
      ++hidden;
  }
  return hidden == 0 && shown > 0 ? StripsShown::kAll : shown == 0 ? StripsShown::kNone : StripsShown::kMixed;
}

// Every shown parameter row has one shown marker per key.
bool MarkersShownForEveryKey(const CTimeRoom& room) {
  for (CElement* rowElement : room.RowElements()) {
    const auto* row = reinterpret_cast<const TrackRow*>(rowElement->UserData(0));
    // Hidden rows, elements without row data and rows without a track are passed over, since key
    // markers are expected for tracks only.
    if (!rowElement->IsShown() || !row || !row->track) continue;
    CElement* strip = CTimeRoom::RowPart(rowElement, CTimeRoom::kRowStrip);
    int32_t markers = 0;
    for (CElement* m : strip->Descendency()) markers += m->IsShown() ? 1 : 0;
    // Too many markers fail as well as too few, so markers left over from a row shown earlier in
    // the same element are noticed.
    if (markers != row->track->KeyCount()) return false;
  }
  return true;
}

// Ten objects of two rows each: more rows than the list shows.
void ListTwentyRows(TimeRoomDriveProgram& program, CTimeRoom& room, CDocWindow& w) {
  (void)program;
  // The second key moves from 1.0 to 1.9 over the ten objects, so the tracks differ in length. A
  // failed ASSERT leaves only this helper, not the calling test.
  for (int32_t i = 0; i < 10; ++i) ASSERT_NE(AddAnimated(w, {0.5, 1.0 + i * 0.1}), nullptr);
  ASSERT_EQ(w.RebuildObjectLists(true), 0);
  w.Selection().Clear();
  ASSERT_EQ(room.RebuildTrackList(true), 0);
  // The button test scrolls as far as row 3, so the list must be able to scroll at least that far.
  ASSERT_GT(room.ScrollRowMax(), 2);
  ASSERT_TRUE(room.ScrollBar()->IsShown());
}

class ScrollKnobDragTest : public TimeRoomDriveTest {};

// The full layout comes once the knob has rested for 500 ms. After the first move the checks fall
// at about 100, 400 and 700 ms of rest, so the first two still find the quick layout and the third
// the full one. The second move starts the quick layouts again, and the release brings a full
// layout without that wait.
TEST_F(ScrollKnobDragTest, AMovingKnobLaysOutQuicklyAndARestingOneFully) {
  const struct {
    const char* what;
    int32_t dy;       // moved by before the check
    uint32_t waitMs;  // then held still this long
    bool release;
    bool quick;
    bool scrolled;  // further than at the previous step
  } steps[] = {
      {"moving: quick layouts", 60, 100, false, true, true},
      {"resting 300 ms: still quick", 0, 300, false, true, false},
      {"resting 300 ms more: a full layout", 0, 300, false, false, false},
      {"moving again: quick", 40, 100, false, true, true},
      {"released: a full layout", 0, 0, true, false, false},
  };
  bool checked = false;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
        ListTwentyRows(*this, room, w);
        CImElement* knob = room.ScrollKnob();
        ASSERT_NE(knob, nullptr);
        const CImage* picture = knob->Pictures().Image();
        ASSERT_NE(picture, nullptr);
        // The knob element spans the whole track and only its picture is knob-sized; dragging
        // shifts the picture's origin inside the element.
        ASSERT_LT(picture->Height(), knob->Location().Height()) << "the knob is smaller than its track";
        ASSERT_EQ(room.ScrollRow(), 0);
        const QRect r = knob->PhLocation();
        CScriptDriver s = Script();
        // The list is at row 0, so the picture lies at the top of the track and 10 pixels down is
        // on the knob, not on the track beside it.
        s.WaitMs(30).PressAt(room.LocalToQuorlDesktop({(r.left + r.right) / 2, r.top + 10})).WaitMs(40);
        int32_t offset = 0;
        // The steps share the last seen row and run after this lambda's locals may be gone, so it
        // is held by a shared pointer that each step copies.
        auto lastRow = std::make_shared<int32_t>(0);
        for (const auto& step : steps) {
          // The offset adds up over the steps, to 60 after the first move and 100 after the
          // second, and is captured by value so that each check keeps the total of its own step.
          offset += step.dy;
          if (step.dy != 0) s.MoveBy(0, step.dy);
          if (step.release) s.Release().WaitMs(60);
          s.WaitMs(step.waitMs).Then([&, step, offset, lastRow, knob](CConsole&) {
            SCOPED_TRACE(step.what);
            // After the release the knob settles on the place of the row shown first.
            const int32_t settle = step.release ? knob->Location().Height() / room.ScrollRowMax() : 0;
            // The origin moves up as the knob moves down, hence the minus sign. While dragging the
            // match must be exact; after the release the knob may be off by up to one row's share
            // of the track.
            EXPECT_NEAR(-knob->ImLogicalOrigin().y, offset, settle) << "the knob follows the pointer";
            EXPECT_EQ(ShownStrips(room), step.quick ? StripsShown::kNone : StripsShown::kAll);
            if (!step.quick) {
              EXPECT_TRUE(MarkersShownForEveryKey(room));
            }
            if (step.scrolled) {
              EXPECT_GT(room.ScrollRow(), *lastRow);
            } else {
              EXPECT_EQ(room.ScrollRow(), *lastRow);
            }
            EXPECT_LT(room.ScrollRow(), room.ScrollRowMax()) << "the knob is short of the track's end";
            EXPECT_EQ(room.FirstShownRow(), room.ScrollRow());
            *lastRow = room.ScrollRow();
          });
        }
        s.Then([&](CConsole&) { checked = true; });
      },
      3000);
  EXPECT_TRUE(checked);
}

// The press lands 3 pixels above the track's lower end, well below the knob at the top. One press
// is expected to reach the last scroll row and leave a full layout, without the quick phase of a
// drag.
TEST_F(ScrollKnobDragTest, APressOnTheTrackBelowTheKnobPagesDown) {
  bool checked = false;
  RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
        ListTwentyRows(*this, room, w);
        CImElement* knob = room.ScrollKnob();
        ASSERT_NE(knob, nullptr);
        const QRect r = knob->PhLocation();
        CScriptDriver s = Script();
        s.WaitMs(30)
            .PressAt(room.LocalToQuorlDesktop({(r.left + r.right) / 2, r.bottom - 3}))
            .WaitMs(40)
            .Release();
        s.WaitMs(60).Then([&](CConsole&) {
          EXPECT_EQ(room.ScrollRow(), room.ScrollRowMax()) << "the press at the track's end pages to the end";
          EXPECT_EQ(ShownStrips(room), StripsShown::kAll);
          checked = true;
        });
      },
      2000);
  EXPECT_TRUE(checked);
}

// Different ways of scrolling or relaying the list must all end in a full layout with every
// marker. The held button moves one row at once and one more every 10 ticks: 400 ms are 24 ticks,
// so rows are added at 0, 10 and 20 and the list ends at row 3.
TEST_F(ScrollKnobDragTest, ScrollButtonsKeysAndAClockChangeShowTheRowsKeys) {
  const struct {
    const char* what;
    const char* pressed;  // a button pressed, or none: the key, or without one the time editor's message
    int32_t controlKey;
    uint32_t holdMs;
    int32_t scrollBefore;
    int32_t scrollAfter;
  } cases[] = {
      {"a click on scroll down moves one row", "scroll down", 0, 20, 0, 1},
      {"a click on scroll up moves one row", "scroll up", 0, 20, 2, 1},
      {"scroll down held 24 ticks: one row at once, one every 10 ticks", "scroll down", 0, 400, 0, 3},
      {"Control+Q opens every track", nullptr, 'Q', 0, 2, 2},
      {"Control+E opens every child", nullptr, 'E', 0, 2, 2},
      {"the time editor changed the clock", nullptr, 0, 0, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          ListTwentyRows(*this, room, w);
          // The key and clock cases start at row 2 and must stay there, so a layout that jumped
          // back to the top would be noticed.
          room.SetScrollRow(c.scrollBefore);
          ASSERT_EQ(room.LayoutRows(true, false, true), 0);
          // A control key goes straight to the room's key handler, a missing button name sends the
          // canvas message, and only the button cases use the pointer.
          if (c.controlKey) {
            CEvent key;
            key.kind = CEvent::kKeyDown, key.key = c.controlKey, key.modifiers = kModControl;
            EXPECT_EQ(room.HandleKeyDown(key), 26);
          } else if (!c.pressed) {
            EXPECT_EQ(TimeRoomProgram::Send(room, CTimeRoom::kCanvasName, CTimeRoom::kCanvasName), 26);
          } else {
            CScriptDriver s = Script();
            s.WaitMs(30).PressAt(Centre(room, c.pressed)).WaitMs(c.holdMs).Release().WaitMs(60);
          }
          // The wait of 600 ms is longer than the 500 ms after which a resting knob gets its full
          // layout, so the checks see the settled list.
          Script().WaitMs(600).Then([&](CConsole&) {
            EXPECT_EQ(room.ScrollRow(), c.scrollAfter);
            EXPECT_EQ(ShownStrips(room), StripsShown::kAll);
            EXPECT_TRUE(MarkersShownForEveryKey(room));
            checked = true;
          });
        },
        1500);
    EXPECT_TRUE(checked);
  }
}

}  // namespace
