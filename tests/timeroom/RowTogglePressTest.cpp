// The show/hide toggle of an object's row pressed by the script in the opened room: it hides the
// object, with Option its linked descendants too, and every shown toggle follows.
#include <gtest/gtest.h>

#include "TimeRoomDriveFixture.h"
#include "TrackRowsFixture.h"
#include "quorl/CImElement.h"
#include "quorl/CScriptDriver.h"

namespace {

using track_rows::AddAnimated;
using track_rows::RowElementFor;

// Both tests link a child to a parent, press a part of the parent's row at its middle, and read
// the outcome from the objects' flags as well as from the rows. The rows must be rebuilt after
// linking, since the presses and checks work on the elements made then.
class RowTogglePressTest : public TimeRoomDriveTest {};

// The same press runs with and without Option. The parent is hidden in both cases, and the child's
// flag and toggle must agree with each other: both changed with Option, both untouched without.
TEST_F(RowTogglePressTest, OptionHidesTheLinkedDescendantsAndTheirTogglesFollow) {
  const struct {
    const char* what;
    uint32_t keys;
    bool childHidden;
  } cases[] = {
      {"without Option: the parent alone", 0, false},
      {"with Option: the child too", kModOption, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          C3dObject* parent = AddAnimated(w, {0.0, 1.0}, false);
          C3dObject* child = AddAnimated(w, {0.0, 1.0}, false);
          ASSERT_TRUE(parent && child);
          ASSERT_EQ(parent->Link().AttachChild(child), 0);
          // The child's row exists only while the parent's child rows are open, and the test needs
          // its toggle to see whether it follows.
          parent->SetTimelineFlags(TrackRow::kChildRowsShown, true);
          // The room keeps its own hidden state for both, as for objects there when it opened.
          for (C3dObject* o : {parent, child}) o->SetTimelineFlags(CTimeRoom::kTimelineHiddenTaken, true);
          ASSERT_EQ(w.RebuildObjectLists(true), 0);
          w.Selection().Clear();
          ASSERT_EQ(room.RebuildTrackList(true), 0);
          CElement* parentRow = RowElementFor(room, parent, nullptr);
          CElement* childRow = RowElementFor(room, child, nullptr);
          ASSERT_TRUE(parentRow && childRow);
          auto* parentToggle =
              dynamic_cast<CImElement*>(CTimeRoom::RowPart(parentRow, CTimeRoom::kRowToggle));
          auto* childToggle = dynamic_cast<CImElement*>(CTimeRoom::RowPart(childRow, CTimeRoom::kRowToggle));
          ASSERT_TRUE(parentToggle && childToggle);
          ASSERT_TRUE(parentToggle->IsShown());
          // The script presses in desktop coordinates, so the toggle's place in the room is
          // converted first.
          const QRect r = room.LocalToQuorlDesktopRect(parentToggle->PhLocation());
          CScriptDriver s = Script();
          // For the case without Option the key mask is 0, so the same sequence serves both cases.
          // The keys are released only after the button, which keeps Option down for the whole
          // press.
          HoldKeys(s, c.keys);
          s.WaitMs(30)
              .PressAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2})
              .WaitMs(40)
              .Release()
              .WaitMs(40);
          ReleaseKeys(s, c.keys);
          s.WaitMs(30).Then([&, parent, child, parentToggle, childToggle](CConsole&) {
            EXPECT_TRUE(parent->Flags() & CTimeRoom::kObjectHidden);
            EXPECT_EQ((child->Flags() & CTimeRoom::kObjectHidden) != 0, c.childHidden);
            // Picture 1 stands for a hidden object and 0 for a shown one. The child's toggle was
            // not pressed itself, so its picture shows that the other rows' toggles are updated
            // too.
            EXPECT_EQ(parentToggle->Index(), 1);
            EXPECT_EQ(childToggle->Index(), c.childHidden ? 1 : 0);
            // Takes the link made above apart again, so that the run ends with two unlinked
            // objects.
            parent->Link().Clear();
            checked = true;
          });
        },
        1500);
    EXPECT_TRUE(checked);
  }
}

// One press on the arrow reverses the state in either direction. It is checked twice, by the
// child's row being there or not and by the parent's flag, because the row list could be rebuilt
// without the flag having changed, or the reverse.
TEST_F(RowTogglePressTest, TheExpandArrowOpensAndClosesTheChildRows) {
  const struct {
    const char* what;
    bool openBefore;
  } cases[] = {{"a closed parent opens", false}, {"an open parent closes", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool checked = false;
    RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
          C3dObject* parent = AddAnimated(w, {0.0, 1.0}, false);
          C3dObject* child = AddAnimated(w, {0.0, 1.0}, false);
          ASSERT_TRUE(parent && child);
          ASSERT_EQ(parent->Link().AttachChild(child), 0);
          parent->SetTimelineFlags(TrackRow::kChildRowsShown, c.openBefore);
          ASSERT_EQ(w.RebuildObjectLists(true), 0);
          w.Selection().Clear();
          ASSERT_EQ(room.RebuildTrackList(true), 0);
          // Confirms that the flag set above really decides whether the child has a row; otherwise
          // the reversed check after the press would prove nothing.
          ASSERT_EQ(RowElementFor(room, child, nullptr) != nullptr, c.openBefore);
          CElement* arrow = CTimeRoom::RowPart(RowElementFor(room, parent, nullptr), CTimeRoom::kRowArrow);
          ASSERT_NE(arrow, nullptr);
          // The arrow has to be visible to be pressed; the linked child gives the parent something
          // to open.
          ASSERT_TRUE(arrow->IsShown());
          const QRect r = room.LocalToQuorlDesktopRect(arrow->PhLocation());
          CScriptDriver s = Script();
          s.WaitMs(30)
              .PressAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2})
              .WaitMs(40)
              .Release()
              .WaitMs(60);
          s.Then([&, parent, child](CConsole&) {
            // The child's row is looked up afresh, because opening or closing changes which row
            // elements stand for which objects.
            EXPECT_EQ(RowElementFor(room, child, nullptr) != nullptr, !c.openBefore);
            EXPECT_EQ((parent->TimelineFlags() & TrackRow::kChildRowsShown) != 0, !c.openBefore);
            parent->Link().Clear();
            checked = true;
          });
        },
        1500);
    EXPECT_TRUE(checked);
  }
}

}  // namespace
