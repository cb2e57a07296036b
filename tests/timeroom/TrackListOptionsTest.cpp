// The track list's row buttons and menus: opening rows keeps the undo, the show/hide toggle with
// and without Option, Command on a row text, the row menus' items and repeat modes, and the
// hidden states the room keeps apart from the document's.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "TrackRowsFixture.h"
#include "app/CMenuItem.h"
#include "app/CMenuTable.h"
#include "editing/CEditBuffer.h"
#include "editing/CUndoAction.h"
#include "editing/CUndoRing.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"

namespace {

using track_rows::AddAnimated;
using track_rows::PositionTrack;
using track_rows::RowElementFor;
using track_rows::RowPartMessage;
using track_rows::WithModifiersHeld;

// An undo action that does nothing in either direction; the undo test needs only its address, to
// recognise it again in the ring.
class OptionsTestEdit : public CUndoAction {
 public:
  int32_t Undo() override { return 0; }
  int32_t Redo() override { return 0; }
};

// Walks the root rows only and returns null when none of them carries the element, so a row listed
// under a parent is not found here. The tests that send a message call this afterwards, so that
// they read the row as the message left it.
const TrackRow* RootRowOf(const CTimeRoom& room, const C3dAnimElement* element) {
  for (const TrackRow& row : room.RootRows())
    if (row.element == element) return &row;
  return nullptr;
}

TEST(TrackListOptions, OpeningAndClosingRowsKeepsTheLastUndo) {
  const struct {
    const char* what;
    // Handed to AddAnimated as the row's starting state; after one click every check expects the
    // opposite.
    bool openBefore;
  } cases[] = {
      {"a closed row opens", false},
      {"an open row closes", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow& w) {
      C3dObject* object = AddAnimated(w, {0.0, 1.0}, c.openBefore);
      ASSERT_NE(object, nullptr);
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      w.Selection().Clear();
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      CUndoRing& ring = w.EditBuffer().Ring();
      // The raw pointer is kept for comparison only, since the ring takes ownership on the next
      // line. Nothing here may delete it.
      auto* edit = new OptionsTestEdit;
      ASSERT_EQ(ring.Push(std::unique_ptr<CUndoAction>(edit)).get(), nullptr);
      CElementMessage m =
          RowPartMessage(RowElementFor(room, object, nullptr), CTimeRoom::kRowText, "bar text");
      EXPECT_EQ(room.HandleElementMessage(m), 26);
      const TrackRow* row = RootRowOf(room, object);
      ASSERT_NE(row, nullptr);
      // The open state has to agree in three places: the flag on the room's row, the flag in the
      // object's timeline flags, and whether the position track has a row element at all. For a
      // row that starts closed, all three must turn true.
      EXPECT_EQ((row->flags & TrackRow::kParameterRowsShown) != 0, !c.openBefore);
      EXPECT_EQ((object->TimelineFlags() & TrackRow::kParameterRowsShown) != 0, !c.openBefore);
      EXPECT_EQ(RowElementFor(room, object, PositionTrack(object)) != nullptr, !c.openBefore);
      // Compares addresses: an action pushed by the click would now be the last one, and a ring
      // emptied by it would not give back this pointer.
      EXPECT_EQ(ring.LastAction(), edit);
    });
  }
}

TEST(TrackListOptions, OptionOnAShowHideToggleHidesTheLinkedDescendants) {
  const struct {
    const char* what;
    bool option;
    bool childHidden;
  } cases[] = {
      {"with Option: the child too, its toggle follows", true, true},
      {"without Option: the parent alone", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    // Apart from childHidden, these start at values the checks below reject: -1 is not 26 and is
    // neither toggle index. A failed ASSERT returns only from the lambda it stands in, so the
    // checks after RunRoom still run and must not pass on untouched variables.
    int32_t handled = -1, childIndex = -1;
    bool parentHidden = false, childHidden = false, otherHidden = true;
    program.RunRoom([&](CDocWindow& w) {
      C3dObject* parent = AddAnimated(w, {0.0, 1.0}, false);
      C3dObject* child = AddAnimated(w, {0.0, 1.0}, false);
      C3dObject* other = AddAnimated(w, {0.0, 1.0}, false);
      ASSERT_TRUE(parent && child && other);
      ASSERT_EQ(parent->Link().AttachChild(child), 0);
      // Set before the lists are rebuilt and the room opens, because the test needs the child's
      // own row element and finds it only while the parent shows its child rows.
      parent->SetTimelineFlags(TrackRow::kChildRowsShown, true);
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      w.Selection().Clear();
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      CElement* childRow = RowElementFor(room, child, nullptr);
      ASSERT_NE(childRow, nullptr) << "the child is listed under its parent";
      // The cast gives null if the part is missing or is not a CImElement, and the assert below
      // stops the test before the toggle is used.
      auto* childToggle = dynamic_cast<CImElement*>(CTimeRoom::RowPart(childRow, CTimeRoom::kRowToggle));
      ASSERT_NE(childToggle, nullptr);
      EXPECT_TRUE(childToggle->IsShown());
      CElementMessage m =
          RowPartMessage(RowElementFor(room, parent, nullptr), CTimeRoom::kRowToggle, "bar show/hide");
      // The message and the local pointers are captured by value, so the callback stays valid even
      // if it runs after this body has returned; the results go to variables of the test itself.
      // It is mutable because the copied message is handed on as a non-const object.
      WithModifiersHeld(program, c.option ? uint32_t(kModOption) : 0u,
                        [&, parent, child, other, childToggle, m]() mutable {
                          handled = room.HandleElementMessage(m);
                          parentHidden = parent->Flags() & CTimeRoom::kObjectHidden;
                          childHidden = child->Flags() & CTimeRoom::kObjectHidden;
                          otherHidden = other->Flags() & CTimeRoom::kObjectHidden;
                          // Read after the click: index 0 is expected while the child is shown and
                          // 1 once it is hidden, so the button is checked apart from the object's
                          // flag.
                          childIndex = childToggle->Index();
                          // Comes last, after all states are read, so that undoing the link set up
                          // by AttachChild cannot affect the results.
                          parent->Link().Clear();
                        });
    });
    EXPECT_EQ(handled, 26);
    EXPECT_TRUE(parentHidden);
    EXPECT_EQ(childHidden, c.childHidden);
    EXPECT_FALSE(otherHidden);
    EXPECT_EQ(childIndex, c.childHidden ? 1 : 0);
  }
}

TEST(TrackListOptions, CommandOnARowTextSelectsOnlyAShownObject) {
  const struct {
    const char* what;
    bool hidden;
  } cases[] = {
      {"a shown object is selected, its tracks stay", false},
      {"a hidden object is not selected: its tracks open", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    // Both start opposite to what the case expects, so a callback that never runs fails the
    // checks.
    bool selected = c.hidden, opened = !c.hidden;
    program.RunRoom([&](CDocWindow& w) {
      C3dObject* object = AddAnimated(w, {0.0, 1.0}, false);
      ASSERT_NE(object, nullptr);
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      w.Selection().Clear();
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      // Set once the room is open, because opening can replace the document's hidden state with
      // one of the room's own. Here the click has to meet exactly the state the case names.
      object->SetFlags(CTimeRoom::kObjectHidden, c.hidden);
      CElementMessage m =
          RowPartMessage(RowElementFor(room, object, nullptr), CTimeRoom::kRowText, "bar text");
      WithModifiersHeld(program, kModCommand, [&, object, m]() mutable {
        room.HandleElementMessage(m);
        selected = object->IsSelected();
        const TrackRow* row = RootRowOf(room, object);
        // A missing row counts as not opened instead of being dereferenced.
        opened = row && (row->flags & TrackRow::kParameterRowsShown);
      });
    });
    EXPECT_EQ(selected, !c.hidden);
    EXPECT_EQ(opened, c.hidden);
  }
}

TEST(TrackListOptions, TheTrackMenuOffersWhatTheTrackAllows) {
  const struct {
    const char* what;
    // Picks the key times below: 2 gives keys at 0.0 and 1.0, 1 gives a single key at 0.5, and 0
    // gives a track without keys.
    int keys;
    bool repeatsGreyed;
    bool deleteGreyed;
  } cases[] = {
      {"two keys: everything", 2, false, false},
      {"one key, no duration: only delete", 1, true, false},
      {"no keys: nothing", 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow& w) {
      C3dObject* object = c.keys == 2   ? AddAnimated(w, {0.0, 1.0})
                          : c.keys == 1 ? AddAnimated(w, {0.5})
                                        : AddAnimated(w, {});
      ASSERT_NE(object, nullptr);
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      // The row is put together by hand from the element and its track, so the case without keys
      // does not depend on the room listing a row for it.
      TrackRow row;
      row.element = object;
      row.track = PositionTrack(object);
      std::unique_ptr<CMenuTable> menu;
      ASSERT_EQ(CMenuTable::Create(room.Environment(), CTimeRoom::kTrackRowMenu, menu), 0);
      ASSERT_EQ(menu->BuildPopup(), 0);
      room.MarkTrackRowMenu(*menu, row);
      // The loop counts positions from 1 while Item counts from 0, so positions 1 to 4 are the
      // repeat items at indices 0 to 3. The delete item checked below is at index 5.
      for (int32_t position = 1; position <= 4; ++position)
        EXPECT_EQ(menu->Item(position - 1).Greyed(), c.repeatsGreyed) << "position " << position;
      EXPECT_EQ(menu->Item(5).Greyed(), c.deleteGreyed);
      EXPECT_TRUE(menu->IsChecked(1)) << "a new track does not repeat";
    });
  }
}

// The options are independent switches: the menu ticks each one that is on, not only the last.
TEST(TrackListOptions, TheOptionsMenuTicksEveryOptionThatIsOn) {
  const struct {
    const char* what;
    bool selectedOnly, animatedOnly, showHierarchy;
  } cases[] = {
      {"as the room opens: all three on", true, true, true},
      {"only the first on", true, false, false},
      {"the first off", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow& w) {
      ASSERT_NE(AddAnimated(w, {0.0, 1.0}), nullptr);
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      // All three are set in every case, so the expected ticks rest on the table alone. With
      // false, true, true the menu must tick 2 and 3 and leave 1 clear; ticking just the last one
      // would fail at 2.
      room.SetSelectedOnly(c.selectedOnly);
      room.SetAnimatedOnly(c.animatedOnly);
      room.SetShowHierarchy(c.showHierarchy);
      std::unique_ptr<CMenuTable> menu;
      ASSERT_EQ(CMenuTable::Create(room.Environment(), CTimeRoom::kOptionsMenu, menu), 0);
      ASSERT_EQ(menu->BuildPopup(), 0);
      room.MarkOptionsMenu(*menu);
      EXPECT_EQ(menu->IsChecked(1), c.selectedOnly) << "Selected Objects Only";
      EXPECT_EQ(menu->IsChecked(2), c.animatedOnly) << "Animated Elements Only";
      EXPECT_EQ(menu->IsChecked(3), c.showHierarchy) << "Show Hierarchy";
      // Looked up by its command instead of a fixed position. None of the three setters above
      // concerns it, so the tick is expected in every case.
      EXPECT_TRUE(menu->IsChecked(menu->FindCommand(6))) << "Live Preview";
    });
  }
}

TEST(TrackListOptions, TheElementMenuSetsTheRepeatModeOfKeyedTracksThatLast) {
  const struct {
    const char* what;
    int32_t command;
    // The mode expected on the track that lasts; the other track must not take it.
    int32_t mode;
  } cases[] = {
      {"play once", 1, CAnimTrack::kRepeatNone},
      {"repeat", 4, CAnimTrack::kRepeatClosed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow& w) {
      C3dObject* object = AddAnimated(w, {0.0, 1.0});
      ASSERT_NE(object, nullptr);
      ASSERT_EQ(object->CreateTrack(C3dObject::kParamScale), 0);
      CAnimTrack* lasting = PositionTrack(object);
      CAnimTrack* instant = object->Tracks().GetTrack(C3dObject::kParamScale);
      // A single key gives this track no duration, while the position track runs from 0.0 to 1.0.
      // The command has to tell the two apart within one element.
      instant->AddKeyAt(0.5);
      // Both tracks start in a mode that neither case asks for, so a changed mode and a kept one
      // can both be seen.
      lasting->LoadRepeatMode(CAnimTrack::kRepeatPendulum);
      instant->LoadRepeatMode(CAnimTrack::kRepeatPendulum);
      const int32_t keysBefore = lasting->KeyCount();
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      w.Selection().Clear();
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      // RootRowOf hands out a const row, but the command is run on a non-const one.
      TrackRow* row = const_cast<TrackRow*>(RootRowOf(room, object));
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(room.RunElementRowCommand(*row, c.command), 0);
      EXPECT_EQ(lasting->RepeatMode(), c.mode);
      EXPECT_EQ(lasting->KeyCount(), keysBefore) << "no closing key is added";
      EXPECT_EQ(instant->RepeatMode(), CAnimTrack::kRepeatPendulum)
          << "a track without duration keeps its mode";
    });
  }
}

TEST(TrackListOptions, OpeningAndClosingTheRoomKeepsTheDocumentsHiddenStates) {
  const struct {
    const char* what;
    // Also the exact flags expected back after each closing of the room.
    uint32_t flags;  // before the room opens
    bool hiddenInRoom;
    bool camera;
    bool taken;  // the room keeps a hidden state of its own for it
  } cases[] = {
      {"a shown object hidden in the room", 0, true, false, true},
      {"a hidden object stays hidden", CTimeRoom::kObjectHidden, true, false, false},
      {"a solo-hidden object shown in the room", CTimeRoom::kObjectHidden | CTimeRoom::kObjectSoloHidden,
       false, false, true},
      {"the main camera hidden in the document, shown in the room", CTimeRoom::kObjectHidden, false, true,
       true},
      {"the main camera hidden in the room", 0, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow& w) {
      // The main camera belongs to the window and is fetched, not added. The cast gives both
      // branches of the conditional the same pointer type.
      C3dObject* object =
          c.camera ? static_cast<C3dObject*>(w.Camera(CDocWindow::kMainCamera)) : AddAnimated(w, {0.0, 1.0});
      ASSERT_NE(object, nullptr);
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      // Both bits are cleared first, so the object starts with exactly the case's flags whatever
      // it was created with; with flags of 0 the next line then sets nothing.
      object->SetFlags(CTimeRoom::kObjectHidden | CTimeRoom::kObjectSoloHidden, false);
      object->SetFlags(c.flags, true);
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      EXPECT_EQ((object->TimelineFlags() & CTimeRoom::kTimelineHiddenTaken) != 0, c.taken);
      if (c.taken) {
        EXPECT_FALSE(object->Flags() & CTimeRoom::kObjectHidden) << "the room's first state is shown";
      }
      // Changes the state while the room is open. In the solo-hidden case the object is shown
      // here, yet closing must bring back both the hidden and the solo-hidden bit.
      object->SetFlags(CTimeRoom::kObjectHidden, c.hiddenInRoom);
      ASSERT_EQ(TimeRoomProgram::Send(room, "ok"), 26);
      EXPECT_EQ(object->Flags() & (CTimeRoom::kObjectHidden | CTimeRoom::kObjectSoloHidden), c.flags);
      ASSERT_EQ(program.OpenRoom(), 26);
      // Read again after the second opening, since it decides which state to expect. An object
      // shown in the document but hidden in the room has flags 0 after closing and must be hidden
      // again now; one without a state of its own follows the document.
      const bool taken = (object->TimelineFlags() & CTimeRoom::kTimelineHiddenTaken) != 0;
      EXPECT_EQ((object->Flags() & CTimeRoom::kObjectHidden) != 0,
                taken ? c.hiddenInRoom : (c.flags & CTimeRoom::kObjectHidden) != 0)
          << "the room's own state comes back";
      // A second closing checks that the room state just brought back does not leak into the
      // document either.
      ASSERT_EQ(TimeRoomProgram::Send(*program.Room(), "ok"), 26);
      EXPECT_EQ(object->Flags() & (CTimeRoom::kObjectHidden | CTimeRoom::kObjectSoloHidden), c.flags);
    });
  }
}

}  // namespace

namespace {

// Without a curve track the scales have no times to show: ticks only, no row of "0.0"; with one
// the labels come back.
TEST(TrackListOptions, TheCurveScalesLabelOnlyTheTimesOfAChosenCurveTrack) {
  TimeRoomProgram program;
  program.RunRoom([&](CDocWindow& w) {
    C3dObject* object = AddAnimated(w, {0.0, 2.0});
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(w.RebuildObjectLists(true), 0);
    ASSERT_EQ(program.OpenRoom(), 26);
    CTimeRoom& room = *program.Room();
    // Ink of the labels: above the top scale's ticks (5 rows), right of the right scale's (5).
    auto labelInk = [&] {
      int32_t ink = 0;
      for (const char* name : {"curve scale area top", "curve scale area right"}) {
        CElement* scale = nullptr;
        room.FindByName(name, &scale);
        // An ASSERT cannot be used in a lambda that returns a value, so a missing scale is
        // reported here and then skipped.
        EXPECT_NE(scale, nullptr) << name;
        if (!scale) continue;
        const QRect box = scale->PhLocation();
        // Large enough to hold the scale at its own place, so the coordinates of the box can be
        // used on the picture without shifting them.
        CImage picture(box.right + 1, box.bottom + 1);
        picture.SetIVs(0);
        const bool top = std::string(name).find("top") != std::string::npos;
        EXPECT_EQ(top ? CTimeRoom::DrawCurveScaleTop(scale, picture, picture.Bounds())
                      : CTimeRoom::DrawCurveScaleRight(scale, picture, picture.Bounds()),
                  0);
        // For the top scale the last five rows are left out, for the right scale the first five
        // columns. The right and bottom edges of the box are exclusive.
        for (int32_t y = box.top; y < (top ? box.bottom - 5 : box.bottom); ++y)
          for (int32_t x = top ? box.left : box.left + 5; x < box.right; ++x) ink += picture.Pixel(x, y) != 0;
      }
      return ink;
    };
    ASSERT_EQ(room.CurveRow(), nullptr);
    EXPECT_EQ(labelInk(), 0) << "labels with no curve track chosen";
    CElement* rowElement = RowElementFor(room, object, PositionTrack(object));
    ASSERT_NE(rowElement, nullptr);
    // Choosing the row goes through its text part, and only after the first count, which needs a
    // room with no curve row.
    room.SelectCurveRow(dynamic_cast<CTxElement*>(CTimeRoom::RowPart(rowElement, CTimeRoom::kRowText)));
    ASSERT_NE(room.CurveRow(), nullptr);
    EXPECT_GT(labelInk(), 20) << "no labels for the chosen curve track";
  });
}

TEST(TrackListOptions, TheRightCurveScaleRepeatsItsTickLengths) {
  const struct {
    // Counts the ticks upwards from the lowest one. The lengths run 5, 2, 4, 2 and start over at 5
    // for k = 4, which is why five ticks are enough to see the repeat.
    int32_t k;
    int32_t length;
  } cases[] = {{0, 5}, {1, 2}, {2, 4}, {3, 2}, {4, 5}};
  TimeRoomProgram program;
  program.RunRoom([&](CDocWindow&) {
    ASSERT_EQ(program.OpenRoom(), 26);
    CTimeRoom& room = *program.Room();
    CElement* scale = nullptr;
    room.FindByName("curve scale area right", &scale);
    ASSERT_NE(scale, nullptr);
    const QRect box = scale->PhLocation();
    CImage picture(box.right + 1, box.bottom + 1);
    picture.SetIVs(0);
    ASSERT_EQ(CTimeRoom::DrawCurveScaleRight(scale, picture, picture.Bounds()), 0);
    // The first pixel of the lowest tick serves as the reference colour, so the test does not fix
    // what colour the ticks are drawn in. It must differ from the 0 of the blank picture.
    const uint32_t ink = picture.Pixel(box.left, box.top + 143);
    ASSERT_NE(ink, 0u) << "the lowest tick";
    for (const auto& c : cases) {
      SCOPED_TRACE(c.k);
      // Ticks are 8.6875 rows apart and rounded to whole rows: k = 1 gives 134.3125, so row 134,
      // and k = 2 gives 125.625, so row 126, both counted from the top of the box.
      const int32_t y = box.top + int32_t(std::lround(143.0 - c.k * 8.6875));
      for (int32_t x = 0; x < c.length; ++x) EXPECT_EQ(picture.Pixel(box.left + x, y), ink) << x;
      // The pixel just past the tick must not have its colour, which makes the length exact and
      // not merely a minimum.
      EXPECT_NE(picture.Pixel(box.left + c.length, y), ink);
    }
  });
}

}  // namespace

namespace {

// The options menu names the key of each list option beside it, and that key switches the
// option as the item does.
TEST(TrackListOptions, TheKeyBesideEachListOptionSwitchesIt) {
  const struct {
    FourCC command;
    // A pointer to the option's getter, so one loop can read a different option for each menu
    // command.
    bool (CTimeRoom::*option)() const;
  } items[] = {
      {1, &CTimeRoom::SelectedOnly},
      {2, &CTimeRoom::AnimatedOnly},
      {3, &CTimeRoom::ShowHierarchy},
  };
  TimeRoomProgram program;
  program.RunRoom([&](CDocWindow&) {
    ASSERT_EQ(program.OpenRoom(), 26);
    CTimeRoom& room = *program.Room();
    ASSERT_NE(room.Environment(), nullptr);
    CCanvasResources resources;
    ASSERT_EQ(resources.ReadFrom(*room.Environment()), kResultOK);
    const CMenuRes* menu = resources.Menu(CTimeRoom::kOptionsMenu);
    ASSERT_NE(menu, nullptr);
    for (const auto& item : items) {
      // Stays null when no item has the command, and the assert after the search then ends the
      // test before the caption is read.
      const CMenuItemRes* shown = nullptr;
      for (const CMenuItemRes& it : menu->items)
        if (it.command == item.command) shown = &it;
      ASSERT_NE(shown, nullptr);
      SCOPED_TRACE(shown->caption);
      const std::string prefix = "Ctrl+";
      // Exactly one character may follow the prefix; that is what lets back() below stand for the
      // whole key.
      ASSERT_EQ(shown->keyText.size(), prefix.size() + 1) << "the item names its key: " << shown->keyText;
      ASSERT_EQ(shown->keyText.compare(0, prefix.size(), prefix), 0);
      const bool before = (room.*item.option)();
      CEvent key;
      key.kind = CEvent::kKeyDown;
      // The key comes from the menu's own text, so the text shown and the key handling are tested
      // against each other: an item that named a key the room does not answer to would fail.
      key.key = shown->keyText.back();
      key.modifiers = kModControl;
      EXPECT_EQ(room.HandleKeyDown(key), 26);
      // Each option is compared with its own value from just before the key press, so neither the
      // state the room opens in nor the earlier items in the loop matter.
      EXPECT_NE((room.*item.option)(), before);
    }
  });
}

}  // namespace
