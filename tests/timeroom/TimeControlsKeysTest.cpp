// The time controls strip's key buttons in a stub owner on the headless backend: a short press asks
// the owner, a held one opens the menu of the owner's targets; what the add-key and delete-key
// menus list, and what their choices do to the targets' tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TimeControlsFixture.h"
#include "app/CMenuTable.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "scene/C3dObject.h"

namespace {

// A new sphere of the document, named, with nothing selected.
C3dObject* KeysSphere(CDocWindow& w, const char* name) {
  // A failed creation gives null, which the tests turn into a failure with ASSERT_NE before they
  // touch the sphere.
  if (w.CreateSphere() != 0) return nullptr;
  uint32_t cursor = 0;
  // The new sphere is reached through the selection, so this relies on creation leaving it
  // selected. The cursor starts at 0 to take the first selected object. Clearing the selection
  // afterwards matters when two spheres are made in a row: the second call must not find the first
  // sphere again.
  C3dObject* sphere = w.Selection().Next(cursor);
  if (sphere) sphere->SetName(name);
  w.Selection().Clear();
  return sphere;
}

// A null element and an error from SetKey both come back as false, so one ASSERT_TRUE at the call
// covers them. The changed flag is required by SetKey but is of no interest here.
bool KeysKeyAt(C3dAnimElement* element, double time, int32_t parameter) {
  bool changed = false;
  return element && element->SetKey(time, changed, parameter) == 0;
}

// The parameters of the element whose tracks hold a key at the time.
std::vector<int32_t> KeysKeyedAt(C3dAnimElement& element, double time) {
  std::vector<int32_t> out;
  // A parameter without a track gives a null pointer and is skipped. The result is in ascending
  // parameter order, so a test may compare it directly with a literal list.
  for (int32_t p = 0; p < element.Tracks().Size(); ++p)
    if (CAnimTrack* t = element.Tracks().GetTrack(p); t && t->HasKeyAt(time)) out.push_back(p);
  return out;
}

// The desktop centre of row `row` (1-based) of an open popup.
QPoint KeysPopupRow(const CPopupMenuWindow& p, int32_t row) {
  // Rows count from 1 below a one-pixel top edge, and the point is half a row down. With rows 16
  // pixels high, row 3 would be at top + 1 + 32 + 8 = top + 41.
  const QRect r = p.WindowRect();
  return {r.left + 20, r.top + 1 + (row - 1) * p.RowHeight() + p.RowHeight() / 2};
}

// A button-up at a point of the popup opened `slot`-th, or away from everything when none is open.
void KeysReleaseOnRow(CScriptDriver& s, int32_t slot, int32_t row) {
  s.Then([slot, row](CConsole& c) {
    // The popup is looked up when the step runs, not when it is queued, because it does not exist
    // yet while the test is still writing its script. If it did not open, the release lands at {1,
    // 1} and the test's later expectations fail instead of a null popup being used.
    CPopupMenuWindow* popup = CPopupMenuWindow::OpenPopup(c, slot);
    CEvent e;
    e.kind = CEvent::kButtonUp, e.button = 1;
    e.where = popup ? KeysPopupRow(*popup, row) : QPoint{1, 1};
    c.Post(e);
  });
}

// A button-up on the row of the single-target key menu whose item stands for the parameter.
void KeysReleaseOnParameter(CScriptDriver& s, StripOwnerCanvas& o, int32_t parameter) {
  s.Then([&o, parameter](CConsole& c) {
    CMenuTable* menu = o.strip.KeyMenu();
    CPopupMenuWindow* popup = CPopupMenuWindow::OpenPopup(c, 0);
    int32_t row = 0;
    // The search starts at index kItemSeparator, so a template item before it cannot match by
    // having the same number as its command. Items count from 0 and popup rows from 1, hence i +
    // 1: the item at index 3 is row 4. Row 0 means the parameter was not found, and the release
    // then goes away from the menu.
    for (int32_t i = CTimeControls::kItemSeparator; menu && i < menu->Count(); ++i)
      if (menu->Item(i).command == parameter) row = i + 1;
    CEvent e;
    e.kind = CEvent::kButtonUp, e.button = 1;
    e.where = popup && row > 0 ? KeysPopupRow(*popup, row) : QPoint{1, 1};
    c.Post(e);
  });
}

// Each case presses a button, counts the open popups just before the release, and then checks
// which events reached the owner. At 60 ticks a second the limit of 10 ticks is about 167 ms, so
// the holds of 40 and 120 ms (2 and 7 ticks) are clicks and 400 ms (24 ticks) is not.
TEST(TimeControlsKeys, APressReleasedWithin10TicksIsAClickWhereverThePointerWent) {
  const struct {
    const char* what;
    const char* button;
    uint32_t holdMs;
    bool moveAway;
    bool click;
  } cases[] = {
      {"add key released at once", "add key", 40, false, true},
      {"add key released after 7 ticks away from the button", "add key", 120, true, true},
      {"add key held for 24 ticks opens the menu", "add key", 400, false, false},
      {"del key released at once", "del key", 40, false, true},
      {"del key held opens the menu", "del key", 400, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    // The start value 99 matches neither expected count, so a script step that did not run shows
    // up as a failure.
    size_t popupsOpen = 99;
    const bool add = std::string(c.button) == "add key";
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          CDocWindow& w = *program.peers.Window();
          C3dObject* sphere = KeysSphere(w, "ball");
          // An ASSERT inside the lambda leaves only the lambda. The test body still goes on to its
          // expectations after RunStrip, which is why the variables filled in here start with
          // values those expectations reject.
          ASSERT_NE(sphere, nullptr);
          clock.SetDuration(4.0, false);
          clock.SetTime(1.0);
          // The key lies at the clock's time, so the delete menu has something to list in the held
          // delete case.
          ASSERT_TRUE(KeysKeyAt(sphere, 1.0, C3dObject::kParamPosition));
          // The strip does not know its targets by itself; it asks with a fill event and the owner
          // answers with AddTarget. One callback serves both buttons because each sends its own
          // fill code.
          program.callbacks.onEvent = [&o, sphere](int32_t code) {
            if (code == CTimeControls::kEventFillAddTargets || code == CTimeControls::kEventFillDeleteTargets)
              o.strip.AddTarget(sphere, 0, sphere->GetParamCount(), true);
          };
          program.callbacks.Clear();
          const QPoint at = program.At(c.button);
          CScriptDriver s = program.Script();
          s.WaitMs(20).MoveTo(at).PressAt(at);
          // The pointer leaves the button 30 ms into the hold, and those 30 ms are taken off the
          // wait that follows, so the press still lasts 120 ms in total.
          if (c.moveAway) s.WaitMs(30).MoveBy(0, -150);
          s.WaitMs(c.moveAway ? c.holdMs - 30 : c.holdMs).Then([&](CConsole& console) {
            popupsOpen = size_t(CPopupMenuWindow::OpenCount(console));
          });
          // In the held cases Escape closes the menu first, so that the button-up cannot choose
          // one of its rows.
          if (c.click)
            s.Release();
          else
            s.Key(kVkEscape).WaitMs(50).Release();
        },
        900);
    const int32_t fill = add ? CTimeControls::kEventFillAddTargets : CTimeControls::kEventFillDeleteTargets;
    const int32_t quick = add ? CTimeControls::kEventAddKeys : CTimeControls::kEventDeleteKeys;
    // The targets are asked for once whether the press turns out to be a click or a hold. The
    // quick event, which adds or deletes keys without a menu, comes with the click alone.
    EXPECT_EQ(program.callbacks.Count(fill), 1u);
    EXPECT_EQ(program.callbacks.Count(quick), c.click ? 1u : 0u);
    EXPECT_EQ(popupsOpen, c.click ? 0u : 1u);
  }
}

// Rows 1 and 2 are the template's own items, so row 3 is the first parameter and row 4 the second.
// The choice is made by releasing the held button on the row.
TEST(TimeControlsKeys, TheSingleTargetAddMenuKeysEveryParameterOrOneAndExtendsTheDuration) {
  const struct {
    const char* what;
    int32_t row;
    std::vector<int32_t> keyed;  // parameters keyed at 5 s after the choice (at least, for item 1)
  } cases[] = {
      {"item 1 keys every parameter", 1, {2, 3, 4, 5, 6}},
      {"item 3 keys the first named parameter only", 3, {C3dObject::kParamPosition}},
      {"item 4 keys the next one only", 4, {C3dObject::kParamOrient}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    std::vector<int32_t> keyed;
    double duration = -1.0;
    size_t menuItems = 0;
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          CDocWindow& w = *program.peers.Window();
          C3dObject* sphere = KeysSphere(w, "ball");
          ASSERT_NE(sphere, nullptr);
          clock.SetDuration(4.0, false);
          // The clock is put at 5 s, past the 4 s length, so that the new key falls beyond the end
          // and the choice has to lengthen the document.
          clock.SetClockTime(5.0, false);
          program.callbacks.onEvent = [&o, sphere](int32_t code) {
            if (code == CTimeControls::kEventFillAddTargets)
              o.strip.AddTarget(sphere, 0, sphere->GetParamCount(), true);
          };
          const QPoint at = program.At("add key");
          CScriptDriver s = program.Script();
          s.WaitMs(20).MoveTo(at).PressAt(at).WaitMs(400).Then(
              [&](CConsole&) { menuItems = size_t(o.strip.KeyMenu()->Count()); });
          KeysReleaseOnRow(s, 0, c.row);
          // The sphere pointer is captured by copy because it is a local of the enclosing lambda
          // and this step is only queued here. The variables captured by reference belong to the
          // test body, which outlives the run.
          s.WaitMs(100).Then([&, sphere](CConsole&) {
            keyed = KeysKeyedAt(*sphere, clock.documentTime);
            duration = clock.clockDuration;
          });
        },
        900);
    EXPECT_EQ(menuItems, 7u) << "the template's two items and the five named parameters";
    // Item 1 may also key parameters that have no name in the menu, so the listed ones need only
    // be among the result. The single choices must match exactly, which proves that no other track
    // was touched.
    if (c.row == 1) {
      for (int32_t p : c.keyed) EXPECT_NE(std::find(keyed.begin(), keyed.end(), p), keyed.end()) << p;
    } else {
      EXPECT_EQ(keyed, c.keyed);
    }
    EXPECT_NEAR(duration, 5.0, 1e-9) << "the length reaches the new key";
  }
}

// The sphere always has a position key at 2 s while the clock stands at 1 s. Only the second case
// adds a key at the clock's own time, and that key alone decides whether there is a menu.
TEST(TimeControlsKeys, TheDeleteMenuListsOnlyKeyedTargetsAndIsNotShownWithoutOne) {
  const struct {
    const char* what;
    bool keyed;
    size_t popups;
  } cases[] = {
      {"a target without keys at the time: no menu", false, 0},
      {"a keyed target: its menu", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    size_t popups = 99, items = 99;
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          CDocWindow& w = *program.peers.Window();
          C3dObject* sphere = KeysSphere(w, "ball");
          ASSERT_NE(sphere, nullptr);
          clock.SetDuration(4.0, false);
          clock.SetTime(1.0);
          // A key at another time never counts.
          ASSERT_TRUE(KeysKeyAt(sphere, 2.0, C3dObject::kParamPosition));
          if (c.keyed) {
            ASSERT_TRUE(KeysKeyAt(sphere, 1.0, C3dObject::kParamScale));
          }
          program.callbacks.onEvent = [&o, sphere](int32_t code) {
            if (code == CTimeControls::kEventFillDeleteTargets) o.strip.AddTarget(sphere, 0, 6, true);
          };
          program.callbacks.Clear();
          const QPoint at = program.At("del key");
          CScriptDriver s = program.Script();
          // Both counts are taken while the button is still held, before Escape closes whatever is
          // open.
          s.WaitMs(20).MoveTo(at).PressAt(at).WaitMs(400).Then([&](CConsole& console) {
            popups = size_t(CPopupMenuWindow::OpenCount(console));
            items = size_t(o.strip.KeyMenu()->Count());
          });
          s.Key(kVkEscape).WaitMs(50).Release();
        },
        900);
    EXPECT_EQ(popups, c.popups);
    // Without a keyed target the table itself stays empty, not even holding the template's items.
    // With one it holds 2 + 1 = 3, since the position key at 2 s adds no row.
    EXPECT_EQ(items, c.keyed ? 3u : 0u) << "the template's two items and the keyed scale";
    EXPECT_EQ(program.callbacks.Count(CTimeControls::kEventDeleteKeys), 0u) << "a held press is no click";
  }
}

// The expected counts use -1 for a missing track, to tell it from a track that exists with 0 keys.
// The variables start at -9 so that a read that never happened is not taken for a missing track.
TEST(TimeControlsKeys, DeletingFromTheMenuRemovesTheKeyAndATrackLeftEmpty) {
  const struct {
    const char* what;
    int32_t parameter;  // the item chosen
    bool shift;
    int32_t positionKeys, scaleKeys;  // keys left on each track; -1: the track is gone
  } cases[] = {
      // Position is keyed at 0 s only, scale at 0 s and 2 s.
      {"the last key of a track takes the track", C3dObject::kParamPosition, false, -1, 2},
      {"a track with another key keeps it", C3dObject::kParamScale, false, 1, 1},
      {"with Shift every key of the track goes, and the track", C3dObject::kParamScale, true, 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    int32_t positionKeys = -9, scaleKeys = -9;
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          CDocWindow& w = *program.peers.Window();
          C3dObject* sphere = KeysSphere(w, "ball");
          ASSERT_NE(sphere, nullptr);
          clock.SetDuration(4.0, false);
          clock.SetTime(0.0);
          ASSERT_TRUE(KeysKeyAt(sphere, 0.0, C3dObject::kParamPosition));
          ASSERT_TRUE(KeysKeyAt(sphere, 0.0, C3dObject::kParamScale));
          ASSERT_TRUE(KeysKeyAt(sphere, 2.0, C3dObject::kParamScale));
          program.callbacks.onEvent = [&o, sphere](int32_t code) {
            if (code == CTimeControls::kEventFillDeleteTargets) o.strip.AddTarget(sphere, 0, 6, true);
          };
          const QPoint at = program.At("del key");
          CScriptDriver s = program.Script();
          // Shift goes down before the press and comes up 50 ms after the choice, so it is held
          // both when the menu opens and when the item is picked.
          if (c.shift) s.KeyDown(kVkShift, 0, kModShift);
          s.WaitMs(20).MoveTo(at).PressAt(at).WaitMs(400);
          // The row is found by parameter and not by number, because this menu lists keyed
          // parameters and its rows therefore depend on which keys were set.
          KeysReleaseOnParameter(s, o, c.parameter);
          if (c.shift) s.WaitMs(50).KeyUp(kVkShift);
          s.WaitMs(100).Then([&, sphere](CConsole&) {
            auto keys = [sphere](int32_t p) {
              CAnimTrack* t = sphere->Tracks().GetTrack(p);
              return t ? t->KeyCount() : -1;
            };
            positionKeys = keys(C3dObject::kParamPosition);
            scaleKeys = keys(C3dObject::kParamScale);
          });
        },
        900);
    EXPECT_EQ(positionKeys, c.positionKeys);
    EXPECT_EQ(scaleKeys, c.scaleKeys);
  }
}

// With more than one target the top menu lists the targets, and each target's parameters move into
// a submenu. The test opens the second submenu, picks its third row and checks that the first
// sphere got no key.
TEST(TimeControlsKeys, SeveralTargetsEachGetASubmenuAndTheChoiceKeysItsOwnTarget) {
  TimeControlsProgram program;
  std::vector<std::string> names;
  std::vector<bool> hasSubmenu;
  std::vector<int32_t> firstKeyed, secondKeyed;
  program.RunStrip(
      [&](StripOwnerCanvas& o, CTimeContext& clock) {
        CDocWindow& w = *program.peers.Window();
        C3dObject* first = KeysSphere(w, "first ball");
        C3dObject* second = KeysSphere(w, "second ball");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        clock.SetDuration(4.0, false);
        clock.SetTime(1.0);
        program.callbacks.onEvent = [&o, first, second](int32_t code) {
          if (code != CTimeControls::kEventFillAddTargets) return;
          o.strip.AddTarget(first, 0, 6, true);
          o.strip.AddTarget(nullptr, 0, 6, false);  // a target gone: nothing is added
          // The second target's range starts at parameter 2, unlike the first's, so a choice
          // resolved against the wrong target or the wrong start would key something else.
          o.strip.AddTarget(second, 2, 4, false);
        };
        const QPoint at = program.At("add key");
        CScriptDriver s = program.Script();
        s.WaitMs(20).MoveTo(at).PressAt(at).WaitMs(400).Then([&](CConsole& console) {
          CMenuTable* menu = o.strip.KeyMenu();
          for (int32_t i = 0; i < menu->Count(); ++i) {
            names.push_back(menu->Item(i).Text());
            hasSubmenu.push_back(menu->CustomPopup().ItemAt(i).submenu != nullptr);
          }
          // Resting the pointer on row 2 is what opens the second target's submenu; the 600 ms
          // wait below gives it time to appear. The release then addresses popup 1, the submenu,
          // as popup 0 is the top menu.
          if (CPopupMenuWindow* top = CPopupMenuWindow::OpenPopup(console, 0))
            console.MoveCursorTo(KeysPopupRow(*top, 2));
        });
        // The second target's submenu: the template's two items, then position (its parameter 2).
        s.WaitMs(600);
        KeysReleaseOnRow(s, 1, 3);
        s.WaitMs(100).Then([&, first, second](CConsole&) {
          firstKeyed = KeysKeyedAt(*first, 1.0);
          secondKeyed = KeysKeyedAt(*second, 1.0);
        });
      },
      1500);
  EXPECT_EQ(names, (std::vector<std::string>{"first ball", "second ball"}));
  EXPECT_EQ(hasSubmenu, (std::vector<bool>{true, true}));
  EXPECT_TRUE(firstKeyed.empty());
  EXPECT_EQ(secondKeyed, (std::vector<int32_t>{C3dObject::kParamPosition}));
}

// The menu is built directly, with no press, from one target and its parameter range. An upper
// bound past the last parameter is accepted: 0 to 7 lists 2 to 6, as 0 and 1 have no name.
TEST(TimeControlsKeys, AParameterMenuRunsFromTheFirstToTheLastParameterInclusive) {
  const struct {
    const char* what;
    int32_t first, last;
    std::vector<intptr_t> parameters;  // after the template's two items
  } cases[] = {
      {"the whole object, one past its end as the owners pass it", 0, 7, {2, 3, 4, 5, 6}},
      {"the last is inclusive", 3, 5, {3, 4, 5}},
      {"one parameter", 4, 4, {4}},
      {"unnamed parameters are left out", 0, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    std::vector<intptr_t> parameters;
    int32_t built = -1;
    bool found = false;
    int32_t entry = -1, parameter = -1;
    bool outside = true;
    program.RunStrip([&](StripOwnerCanvas& o, CTimeContext&) {
      CDocWindow& w = *program.peers.Window();
      C3dObject* sphere = KeysSphere(w, "ball");
      ASSERT_NE(sphere, nullptr);
      ASSERT_EQ(o.strip.AddTarget(sphere, c.first, c.last, true), 0);
      CMenuTable* menu = o.strip.KeyMenu();
      ASSERT_NE(menu, nullptr);
      built = o.strip.BuildAddKeyMenu(*menu);
      for (int32_t i = 2; i < menu->Count(); ++i) parameters.push_back(menu->Item(i).command);
      // FindMenuTarget takes a row counted from 1, so Count() is the last row. With the range 3 to
      // 5 the menu has 5 items, and row 5 must lead back to target 0 and parameter 5.
      found = o.strip.FindMenuTarget(&menu->CustomPopup(), menu->Count(), entry, parameter);
      // Past either end of the menu, or a popup that is not the strip's, there is nothing.
      int32_t e = 0, p = 0;
      outside = o.strip.FindMenuTarget(&menu->CustomPopup(), 0, e, p) ||
                o.strip.FindMenuTarget(&menu->CustomPopup(), menu->Count() + 1, e, p) ||
                o.strip.FindMenuTarget(nullptr, 1, e, p);
      // KeyMenu hands out the strip's own table, so the test removes the items it built there.
      menu->RemoveAllItems();
    });
    EXPECT_EQ(built, 0);
    EXPECT_EQ(parameters, c.parameters);
    ASSERT_TRUE(found);
    EXPECT_FALSE(outside);
    EXPECT_EQ(entry, 0);
    // When no parameter is listed, the last row is one of the template's items. It still belongs
    // to target 0, but there is no listed parameter to compare it with.
    if (!c.parameters.empty()) {
      EXPECT_EQ(parameter, c.parameters.back());
    }
  }
}

}  // namespace
