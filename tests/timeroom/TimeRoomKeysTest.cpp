// The time room's keys and the routing of its element messages, with the room open through the
// 'time' command.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TimeRoomFixture.h"
#include "docwindow/CDocWindow.h"
#include "editing/CEditBuffer.h"
#include "editing/CSelection.h"
#include "editing/CUndoAction.h"
#include "editing/CUndoRing.h"
#include "quorl/CConsole.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "timeroom/TrackRow.h"

namespace {

// The key names the letter whatever the modifiers are, while the character is what was typed. In
// the tables below it is 'c' alone, 'C' with Shift, 's' with Command and 0 with Control.
CEvent RoomKey(int32_t key, uint32_t character, uint32_t modifiers) {
  CEvent e;
  e.kind = CEvent::kKeyDown, e.key = key, e.character = character, e.modifiers = modifiers;
  return e;
}

// Opens the room and runs the steps on it.
void WithOpenRoom(TimeRoomProgram& program, const std::function<void(CTimeRoom&, CDocWindow&)>& steps) {
  // A failed ASSERT in here ends this lambda, so the steps never run on a room that did not open,
  // and the failure is still recorded for the test.
  program.RunRoom([&](CDocWindow& w) {
    ASSERT_EQ(program.OpenRoom(), 26);
    CTimeRoom* room = program.Room();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->Visible());
    steps(*room, w);
  });
}

// Every case starts its own program, so the pattern left by one case cannot leak into the next.
// With seven patterns, stepping back from 0 gives 6 and stepping on from 6 gives 0.
TEST(TimeRoomKeys, CStepsTheStripPatternsRoundTheSet) {
  const struct {
    const char* what;
    uint32_t from;
    uint32_t modifiers;
    uint32_t character;
    uint32_t expected;
  } cases[] = {
      {"Shift+C at the first goes to the last", 0, kModShift, 'C', 6},
      {"'c' at the last goes to the first", 6, 0, 'c', 0},
      {"'c' steps on", 3, 0, 'c', 4},
      {"Shift+C steps back", 3, kModShift, 'C', 2},
      {"Ctrl+C steps on as well", 2, kModControl, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    WithOpenRoom(program, [&](CTimeRoom& room, CDocWindow&) {
      // The wrap-round numbers in the table hold for exactly seven pictures, so another count
      // stops the case here instead of failing in a puzzling way below.
      ASSERT_EQ(room.StripPictures().Count(), 7) << "the canvas file's seven strip patterns";
      room.SetPatternShift(c.from);
      EXPECT_EQ(room.HandleKeyDown(RoomKey('C', c.character, c.modifiers)), 26);
      EXPECT_EQ(room.PatternShift(), c.expected);
    });
  }
}

// Each option is read through a function in the table, which lets one body press the key twice and
// see the option flip and flip back.
TEST(TimeRoomKeys, ControlLettersToggleTheListOptions) {
  const struct {
    const char* what;
    int32_t key;
    uint32_t character;
    uint32_t modifiers;
    std::function<bool(const CTimeRoom&)> option;
  } cases[] = {
      {"Ctrl+S selected only", 'S', 0, kModControl, [](const CTimeRoom& r) { return r.SelectedOnly(); }},
      {"Command+s selected only", 'S', 's', kModCommand, [](const CTimeRoom& r) { return r.SelectedOnly(); }},
      {"Ctrl+A animated only", 'A', 0, kModControl, [](const CTimeRoom& r) { return r.AnimatedOnly(); }},
      {"Ctrl+H hierarchy", 'H', 0, kModControl, [](const CTimeRoom& r) { return r.ShowHierarchy(); }},
      {"Ctrl+Q all tracks", 'Q', 0, kModControl, [](const CTimeRoom& r) { return r.AllTracksShown(); }},
      {"Ctrl+E all children", 'E', 0, kModControl, [](const CTimeRoom& r) { return r.AllChildrenShown(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    WithOpenRoom(program, [&](CTimeRoom& room, CDocWindow&) {
      // The state is compared with what the room opened with and not with a fixed value, so the
      // options' defaults do not matter here.
      const bool before = c.option(room);
      EXPECT_EQ(room.HandleKeyDown(RoomKey(c.key, c.character, c.modifiers)), 26);
      EXPECT_EQ(c.option(room), !before);
      EXPECT_EQ(room.HandleKeyDown(RoomKey(c.key, c.character, c.modifiers)), 26);
      EXPECT_EQ(c.option(room), before);
      // Without Control the letter is none of the room's.
      room.HandleKeyDown(RoomKey(c.key, uint32_t(c.key + 32), 0));
      // The plain key was sent with its small letter, 'S' (83) plus 32 being 's' (115). Its answer
      // is not checked, because what counts is that the option stayed.
      EXPECT_EQ(c.option(room), before);
    });
  }
}

// Counts how often it is undone and redone and changes nothing else. Its overrides leave the
// undone state alone, so what IsUndone answers is kept by the code that calls them.
class CountingEdit : public CUndoAction {
 public:
  int32_t Undo() override {
    ++undos;
    return 0;
  }
  int32_t Redo() override {
    ++redos;
    return 0;
  }
  int undos = 0, redos = 0;
};

// One key serves both directions: it undoes the last action, or redoes it when that action is
// already undone.
TEST(TimeRoomKeys, ControlZTakesBackAndRedoesTheLastEdit) {
  const struct {
    const char* what;
    bool edit;
    bool undone;
    int undos, redos;
    bool undoneAfter;
  } cases[] = {
      {"an empty ring: handled, nothing touched", false, false, 0, 0, false},
      {"an edit is taken back", true, false, 1, 0, true},
      {"an edit taken back is made again", true, true, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    WithOpenRoom(program, [&](CTimeRoom& room, CDocWindow& w) {
      CUndoRing& ring = w.EditBuffer().Ring();
      // Drops whatever is in the ring at this point, so that the first case really meets an empty
      // one.
      ring.Clear();
      CountingEdit* edit = nullptr;
      if (c.edit) {
        edit = new CountingEdit;
        // The ring takes ownership and edit stays a borrowed pointer, usable as long as the ring
        // keeps the action. The null answer shows that nothing was handed back, which would be
        // destroyed at the end of this statement.
        ASSERT_EQ(ring.Push(std::unique_ptr<CUndoAction>(edit)).get(), nullptr);
        if (c.undone) {
          ASSERT_EQ(ring.Undo(), 0);
        }
        // Preparing the undone case has already counted one undo. The counter is reset so that the
        // table's numbers cover the key press alone.
        edit->undos = 0;
      }
      const uint32_t last = ring.LastIndex(), write = ring.WriteIndex();
      const size_t rowsBefore = room.RootRows().size();
      EXPECT_EQ(room.HandleKeyDown(RoomKey('Z', 0, kModControl)), 26);
      // Without an edit the ring must be exactly as before, both indices included. The return also
      // keeps the code below from using the null edit.
      if (!edit) {
        EXPECT_EQ(ring.LastAction(), nullptr);
        EXPECT_EQ(ring.LastIndex(), last);
        EXPECT_EQ(ring.WriteIndex(), write);
        EXPECT_EQ(room.RootRows().size(), rowsBefore);
        return;
      }
      EXPECT_EQ(edit->undos, c.undos);
      EXPECT_EQ(edit->redos, c.redos);
      EXPECT_EQ(edit->IsUndone(), c.undoneAfter);
    });
  }
}

// Searches the rows depth first, through parameter rows and child rows, and also accepts a row
// that merely has the element as its owner. It compares addresses and never reads through the
// element, and an empty list gives false.
bool RowsName(const std::vector<TrackRow>& rows, const C3dAnimElement* element) {
  for (const TrackRow& row : rows)
    if (row.element == element || row.owner == element || RowsName(row.parameterRows, element) ||
        RowsName(row.childRows, element))
      return true;
  return false;
}

bool DocumentLists(CDocWindow& w, const C3dObject* object) {
  CObjectTable& objects = w.Model().Objects();
  for (uint32_t i = 0; i < objects.Count(); ++i)
    if (objects.At(i) == object) return true;
  return false;
}

// Ctrl+Z of a creation takes the object out of the document as the Edit menu's Undo does (its
// lists and selection) and the room lists what the document holds; a second Ctrl+Z brings both
// back. Once the undo is dropped the object is freed, and nothing of the room or the document
// reaches it any more.
TEST(TimeRoomKeys, ControlZOfACreationTakesTheObjectOutOfTheDocumentAndTheRows) {
  TimeRoomProgram program;
  WithOpenRoom(program, [&](CTimeRoom& room, CDocWindow& w) {
    ASSERT_EQ(w.CreateSphere(), 0);
    // This records the creation of what is selected, so it relies on the new sphere being
    // selected, as the count of one below confirms.
    ASSERT_EQ(w.EditBuffer().PushCreationOfSelection(), 0);
    ASSERT_EQ(w.RebuildObjectLists(true), 0);
    ASSERT_EQ(w.Selection().Count(), 1u);
    uint32_t cursor = 0;
    C3dObject* sphere = w.Selection().Next(cursor);
    ASSERT_NE(sphere, nullptr);
    // The rows must name the sphere before the undo, or their not naming it afterwards would prove
    // nothing.
    ASSERT_EQ(room.RebuildTrackList(true), 0);
    ASSERT_TRUE(RowsName(room.RootRows(), sphere));

    EXPECT_EQ(room.HandleKeyDown(RoomKey('Z', 0, kModControl)), 26);
    // From here on the sphere's address is just compared and not read through, since after an undo
    // the object lives on outside the document.
    EXPECT_FALSE(DocumentLists(w, sphere)) << "the document still lists the undone sphere";
    EXPECT_EQ(w.Selection().Count(), 0u) << "the undone sphere is still selected";
    EXPECT_FALSE(RowsName(room.RootRows(), sphere)) << "the room still lists the undone sphere";

    EXPECT_EQ(room.HandleKeyDown(RoomKey('Z', 0, kModControl)), 26);
    EXPECT_TRUE(DocumentLists(w, sphere)) << "the redone sphere is not back in the document";
    EXPECT_TRUE(RowsName(room.RootRows(), sphere)) << "the room does not list the redone sphere";

    // The sphere is undone a second time so that nothing but the undo holds it when the undo is
    // dropped.
    EXPECT_EQ(room.HandleKeyDown(RoomKey('Z', 0, kModControl)), 26);
    ASSERT_EQ(w.ForgetUndo(), 0);  // the sphere is freed with the undo that held it
    // The sphere pointer is dangling now and must not be used any more. Rebuilding the rows and
    // pressing the key once more would run into any reference to it that was left behind.
    EXPECT_EQ(room.RebuildTrackList(true), 0);
    EXPECT_EQ(room.HandleKeyDown(RoomKey('Z', 0, kModControl)), 26);
  });
}

TEST(TimeRoomKeys, ReturnEscapeAndCommandNCloseTheRoom) {
  const struct {
    const char* what;
    int32_t key;
    uint32_t character;
    uint32_t modifiers;
    bool closes;
  } cases[] = {
      {"Return", kVkReturn, 13, 0, true},
      {"Escape", kVkEscape, 27, 0, true},
      {"Command+N", 'N', 'n', kModCommand, true},
      {"'n' alone", 'N', 'n', 0, false},
      {"Control+N is not Command+N", 'N', 0, kModControl, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    WithOpenRoom(program, [&](CTimeRoom& room, CDocWindow&) {
      // The open room accounts for one level of the program. Closing it must give back exactly
      // that one, and a key that does not close must leave the level alone.
      const int32_t level = program.Level();
      room.HandleKeyDown(RoomKey(c.key, c.character, c.modifiers));
      EXPECT_EQ(room.Visible(), !c.closes);
      EXPECT_EQ(program.Level(), c.closes ? level - 1 : level);
    });
  }
}

// Clear takes away the in-use mark and keeps the built-in one, so a slot with both flags ends with
// kBuiltIn alone. A slot without parts must survive the call too.
TEST(TimeRoomVelocityPreset, ClearFreesItsPartsAndLeavesTheSlotUnused) {
  const struct {
    const char* what;
    uint32_t flags;
    bool points, picture;
    uint32_t flagsAfter;
  } cases[] = {
      {"a slot in use with both parts", VelocityPreset::kInUse, true, true, 0},
      {"a built-in preset keeps that mark", VelocityPreset::kInUse | VelocityPreset::kBuiltIn, true, false,
       VelocityPreset::kBuiltIn},
      {"an empty slot", 0, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VelocityPreset preset;
    preset.flags = c.flags;
    if (c.points) {
      preset.curve = std::make_unique<CEaseCurve>();
      ASSERT_EQ(preset.curve->Reset(), 0);
    }
    if (c.picture) preset.picture = std::make_unique<CImage>();
    preset.Clear();
    EXPECT_EQ(preset.curve, nullptr);
    EXPECT_EQ(preset.picture, nullptr);
    EXPECT_EQ(preset.flags, c.flagsAfter);
  }
}

// Name, group and kind decide together. The click of ok is answered with 26 and closes the room,
// while the same name with another kind or group gets 0, which leaves the message to others. The
// name "time room" is answered for both groups and kinds tried here.
TEST(TimeRoomRouting, OnlyClicksOfTheRoomAndItsOwnNameReachTheRoom) {
  const struct {
    const char* what;
    const char* name;
    const char* group;
    int32_t kind;
    int32_t answer;
    bool stillOpen;
  } cases[] = {
      {"a click of ok closes", "ok", "time room", CElementMessage::kUsed, 26, false},
      {"a drag step of ok goes to the canvas base", "ok", "time room", CElementMessage::kNotify, 0, true},
      {"a drag end of ok goes to the canvas base", "ok", "time room", CElementMessage::kDragEnd, 0, true},
      {"ok of another group is not the room's", "ok", "time palette", CElementMessage::kUsed, 0, true},
      {"the time editor's update of any kind", "time room", "edit time", CElementMessage::kNotify, 26, true},
      {"the time editor's update as a click", "time room", "drawer 1", CElementMessage::kUsed, 26, true},
      {"a name the room does not know", "no such element", "time room", CElementMessage::kUsed, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    WithOpenRoom(program, [&](CTimeRoom& room, CDocWindow&) {
      CElementMessage m(c.kind, c.name, nullptr, c.group, 0);
      EXPECT_EQ(room.HandleElementMessage(m), c.answer);
      EXPECT_EQ(room.Visible(), c.stillOpen);
    });
  }
}

TEST(TimeRoomRouting, TheTimeEditorOpensFromThreeElements) {
  for (const char* name : {"drawer 1", "drawer 8", "smpte"}) {
    SCOPED_TRACE(name);
    TimeRoomProgram program;
    WithOpenRoom(program, [&](CTimeRoom& room, CDocWindow&) {
      // Messages recorded while the room opened are dropped, so that the single one expected below
      // stems from this click.
      program.recorder->messages.clear();
      EXPECT_EQ(TimeRoomProgram::Send(room, name), 26);
      const auto asked = program.recorder->Named("edit time");
      ASSERT_EQ(asked.size(), 1u);
      // The request carries the group "drawer 1" whichever of the three elements was clicked.
      EXPECT_TRUE(asked[0].GroupIs("drawer 1"));
      EXPECT_EQ(asked[0].kind, CElementMessage::kUsed);
    });
  }
}

TEST(TimeRoomRouting, ScrollUpAtTheFirstRowStillFlushesTheQueue) {
  TimeRoomProgram program;
  WithOpenRoom(program, [&](CTimeRoom& room, CDocWindow&) {
    ASSERT_EQ(room.ScrollRow(), 0);
    // Something has to be waiting in the queue, or finding it empty at the end would say nothing
    // about the flush.
    program.Post(CEvent::kKeyDown, {0, 0}, 0, 'X', 'x');
    CConsole& console = program.appl.Console();
    ASSERT_GT(console.QueuedEvents(), 0u);
    EXPECT_EQ(TimeRoomProgram::Send(room, "scroll up"), 26);
    EXPECT_EQ(room.ScrollRow(), 0);
    EXPECT_EQ(console.QueuedEvents(), 0u);
    CElement* up = nullptr;
    room.FindByName("scroll up", &up);
    // The button becomes the hovered element even though there was nothing left to scroll.
    EXPECT_EQ(room.HoveredElement(), up);
  });
}

}  // namespace
