// The track list's options menu as a user reaches it: a press on "render selection" pops it up
// and the script answers it; the chosen command acts on the list.
#include <gtest/gtest.h>

#include <functional>

#include "TimeRoomDriveFixture.h"
#include "TrackRowsFixture.h"
#include "quorl/CScriptDriver.h"

namespace {

using track_rows::AddAnimated;
using track_rows::PositionTrack;
using track_rows::RowElementFor;

// Runs one menu command per table row, each in a newly opened room holding an animated parent with
// an animated child attached. The same predicate is evaluated twice, false before the press and
// true after it, so a command that changes nothing cannot pass. Setup fixes the child-row flag and
// the link before the list is rebuilt, because the rows come from both.
class OptionsMenuPopupTest : public TimeRoomDriveTest {};

TEST_F(OptionsMenuPopupTest, TheChosenCommandActsOnTheList) {
  // The position is the answer handed to the menu, so it must follow the menu's order of entries.
  const struct {
    const char* what;
    bool childrenOpen;  // before the press
    int32_t position;
    std::function<bool(const CTimeRoom&, C3dObject* parent, C3dObject* child)> expected;
  } cases[] = {
      {"Selected Objects Only toggles", false, 1,
       [](const CTimeRoom& r, C3dObject*, C3dObject*) { return !r.SelectedOnly(); }},
      {"Hide All Tracks closes every track row", false, 9,
       [](const CTimeRoom& r, C3dObject* p, C3dObject*) {
         // Passing a track asks for that track's row; the child cases pass null to ask for the
         // object's own row.
         return RowElementFor(r, p, PositionTrack(p)) == nullptr;
       }},
      {"Show All Children opens the child rows", false, 10,
       [](const CTimeRoom& r, C3dObject*, C3dObject* c) { return RowElementFor(r, c, nullptr) != nullptr; }},
      {"Hide All Children closes them", true, 11,
       [](const CTimeRoom& r, C3dObject*, C3dObject* c) { return RowElementFor(r, c, nullptr) == nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          C3dObject* parent = AddAnimated(w, {0.0, 1.0});
          C3dObject* child = AddAnimated(w, {0.0, 1.0});
          ASSERT_TRUE(parent && child);
          ASSERT_EQ(parent->Link().AttachChild(child), 0);
          parent->SetTimelineFlags(TrackRow::kChildRowsShown, c.childrenOpen);
          ASSERT_EQ(w.RebuildObjectLists(true), 0);
          w.Selection().Clear();
          ASSERT_EQ(room.RebuildTrackList(true), 0);
          ASSERT_NE(RowElementFor(room, parent, PositionTrack(parent)), nullptr);
          // The child's row must be present exactly when the flag was set, which gives the show
          // and hide cases opposite starting points.
          ASSERT_EQ(RowElementFor(room, child, nullptr) != nullptr, c.childrenOpen);
          ASSERT_FALSE(c.expected(room, parent, child)) << "not so before the press";
          CScriptDriver s = Script();
          // The answer is queued ahead of the press, because the press is what pops the menu up.
          s.WaitMs(30).AnswerNext(c.position).PressAt(Centre(room, "render selection")).WaitMs(40).Release();
          s.WaitMs(60).Then([&, parent, child](CConsole&) {
            EXPECT_TRUE(c.expected(room, parent, child));
            parent->Link().Clear();
            checked = true;
          });
        },
        1500);
    EXPECT_TRUE(checked);
  }
}

}  // namespace
