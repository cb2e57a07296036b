// The terrain editor's keys and option popups, driven as a user does: keys and presses through
// the script on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TerrainEditorFixture.h"
#include "app/CImageClipboard.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CScriptDriver.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "terrain/CHeightMapTrack.h"
#include "terrain/CTerrainBrush.h"
#include "terrain/TerrainGridOps.h"
#include "terraineditor/CHeightGridHolder.h"

namespace {

// The sides of every height-map key.
std::vector<int32_t> KeySides(C3dHeightField& field) {
  // An empty list means that the field has no height-map track, or that the track there is of
  // another type: dynamic_cast turns both into null. The resolution test relies on this for its
  // case without keys.
  std::vector<int32_t> sides;
  auto* track = dynamic_cast<CHeightMapTrack*>(field.Tracks().GetTrack(C3dHeightField::kParamHeightMap));
  if (!track) return sides;
  // The sides come in the order of the track's keys, so a caller can compare the list with one
  // written out by hand, such as {64, 64, 128} for two old keys and a new one at a finer
  // resolution.
  for (int32_t i = 0; i < track->KeyCount(); ++i) sides.push_back(track->TypedKey(i).value.GridSize());
  return sides;
}

// The fixture is itself a TerrainEditorProgram, which the tests with a single run use directly.
// The tests that loop over a table make a program of their own for each case, so that no option,
// key or clock setting carries over. ChooseInPopup is static and takes the script and editor as
// arguments, so it serves both kinds.
class TerrainOptionsKeysTest : public ::testing::Test, public TerrainEditorProgram {
 protected:
  // Presses a popup element of the editor and, once its menu is up, releases on row `row`.
  static void ChooseInPopup(CScriptDriver& s, CTerrainEditor& editor, const char* element, int32_t row,
                            std::shared_ptr<std::vector<bool>> checks = nullptr,
                            std::shared_ptr<std::vector<bool>> greyed = nullptr) {
    // The element is looked up and its place taken while the script is being written, not when the
    // press happens, so the editor must already be open and laid out. An unknown name fails the
    // test and adds no steps.
    CElement* e = nullptr;
    EXPECT_EQ(editor.FindByName(element, &e), 0) << element;
    if (!e) return;
    const QRect r = e->PhLocation();
    // Element rectangles are in the editor's own coordinates while the script presses in desktop
    // coordinates, hence the conversion. Five pixels in from the corner lands inside the element
    // rather than on its edge.
    const QPoint at = editor.LocalToQuorlDesktop({r.left + 5, r.top + 5});
    // The button goes down and is not released by the script: the menu is up while it is held, and
    // the step after the wait sends the release itself. The step runs later than this function, so
    // it holds the row and the shared vectors by value.
    s.WaitMs(30).PressAt(at).WaitMs(200).Then([row, checks, greyed](CConsole& c) {
      CPopupMenuWindow* open = CPopupMenuWindow::OpenPopup(c, 0);
      ASSERT_NE(open, nullptr) << "no menu up";
      // Rows are recorded before one is chosen, so the vectors show the menu as it opened and not
      // the effect of the choice. They are appended to, never cleared: a vector passed to two
      // calls would hold both menus one after the other. Entry i belongs to row i + 1.
      for (int32_t i = 0; i < open->Count(); ++i) {
        if (checks) checks->push_back(open->ItemAt(i).check);
        if (greyed) greyed->push_back(open->ItemAt(i).greyed);
      }
      const QRect w = open->WindowRect();
      // Rows count from 1 and the first starts one pixel below the window's top. With a row height
      // of 16, row 4 would give top + 1 + 48 + 8, the middle of the fourth row.
      const QPoint p{w.left + 20, w.top + 1 + (row - 1) * open->RowHeight() + open->RowHeight() / 2};
      // The cursor moves to the row before the release is posted, so that the cursor and the event
      // agree on the place.
      c.MoveCursorTo(p);
      CEvent up;
      up.kind = CEvent::kButtonUp, up.where = p, up.button = 1;
      c.Post(up);
    });
    // The release is only posted above. This wait gives the menu time to take it and the editor
    // time to act, so callers can read the result in their next step.
    s.WaitMs(60);
  }
};

// Ctrl+X lowers every sample by 256 plus the level fraction's share of the half range, Shift
// raises by the same; both clamp.
TEST_F(TerrainOptionsKeysTest, CtrlXLowersAndShiftRaisesByTheLevelFraction) {
  struct Case {
    double fraction;
    bool raise;
    // The signed amount added to each sample before clamping: 256 at fraction 0, and 256 + 32767 =
    // 33023 at fraction 1.
    int32_t change;
  };
  const Case cases[] = {{0.0, false, -256}, {1.0, false, -33023}, {0.0, true, 256}, {1.0, true, 33023}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fraction " << c.fraction << (c.raise ? " raise" : " lower"));
    TerrainEditorProgram program;
    // Heights over the whole range, so that both clamps are reached.
    auto field = MakeTerrain(32, 7);
    {
      // The holder lives only inside this block, so the samples are written and the holder is gone
      // before the editor opens the field.
      CHeightGridHolder held(field.get());
      ASSERT_TRUE(held.Held());
      // A ramp over all 1024 samples: the first is 0, the second 65535 / 1023 = 64, the last
      // 65535. The largest product, 1023 * 65535, still fits in 32 bits.
      for (int32_t i = 0; i < 32 * 32; ++i) held.Samples()[i] = uint16_t(i * 65535 / (32 * 32 - 1));
    }
    std::vector<uint16_t> before;
    // Results of script steps go through shared pointers, because the steps are stored and run
    // after the setup function has returned. What the setup function fills in itself, like the
    // heights before the key, can be a plain local captured by reference.
    auto after = std::make_shared<std::vector<uint16_t>>();
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          editor->Brush().levelFraction = c.fraction;
          // The starting heights are read from the live copy, the one the key changes, so both
          // readings come from the same terrain.
          before = Samples(*editor->LiveCopy());
          const uint32_t mods = kModControl | (c.raise ? kModShift : 0u);
          program.Script().WaitMs(100).Key('X', 0, mods).WaitMs(40).Then([after, editor](CConsole&) {
            *after = Samples(*editor->LiveCopy());
          });
        },
        400);
    ASSERT_EQ(after->size(), before.size());
    size_t wrong = 0, clamped = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      // The sum is formed in 32 bits, so it can go below 0 or above 65535 before it is clamped
      // instead of wrapping. With a change of -256, a sample of 300 becomes 44 and one of 200
      // becomes 0.
      const int32_t want = std::clamp(int32_t(before[i]) + c.change, 0, 65535);
      // Results on either end are counted to prove that the case exercises the clamp; without them
      // a version that wrapped around could pass.
      if (want == 0 || want == 65535) ++clamped;
      if ((*after)[i] != want) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(clamped, 0u) << "the terrain reaches the clamp somewhere";
  }
}

// Ctrl+A opens the range fully, Ctrl+F reverses the colour map and keys the gradient, Ctrl+L pins
// the brush level at the top (Shift: the bottom).
TEST_F(TerrainOptionsKeysTest, RangeColourMapAndLevelKeys) {
  // The cases carry no expected values. Each key's effect is worked out after the run from the key
  // itself, and the other settings are expected to stand as they were set, so every case also
  // checks that its key leaves the rest alone.
  struct Case {
    char key;
    uint32_t modifiers;
  };
  const Case cases[] = {
      {'A', kModControl}, {'F', kModControl}, {'L', kModControl}, {'L', kModControl | kModShift}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " modifiers " << c.modifiers);
    TerrainEditorProgram program;
    auto field = MakeTerrain(32, 3);
    // The starting values of -1 cannot come from a range, a fraction or a key count, so a script
    // step that did not run shows up as a failure.
    struct Seen {
      double low = -1, high = -1, fraction = -1;
      int32_t level = -1;
      uint32_t first = 0, last = 0;
      int32_t gradientKeys = -1;
    };
    auto seen = std::make_shared<Seen>();
    uint32_t firstBefore = 0, lastBefore = 0;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          // Auto-key has to be on for Ctrl+F to set a gradient key as well as turn the map round.
          w.Model().Clock().autoKey = true;
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          // The range and the level start away from both ends. If they started at 0, 1 or a pinned
          // level, a key that did nothing could not be told from one that worked.
          editor->SetClipRange(0.25, 0.75);
          editor->Brush().levelFraction = 0.5;
          // Fraction and level are separate fields, so both are set here to agree. The check at
          // the end compares the level with LevelOfFraction in every case, including those whose
          // key does not touch the brush.
          editor->Brush().level = CTerrainBrush::LevelOfFraction(0.5);
          // Entries 1 and 256 stand for the two ends of the colour map; reversing it must exchange
          // them.
          firstBefore = editor->ColourTableEntry(1), lastBefore = editor->ColourTableEntry(256);
          program.Script().WaitMs(100).Key(c.key, 0, c.modifiers).WaitMs(40).Then([seen, editor](CConsole&) {
            seen->low = editor->ClipLow(), seen->high = editor->ClipHigh();
            seen->fraction = editor->Brush().levelFraction, seen->level = editor->Brush().level;
            seen->first = editor->ColourTableEntry(1), seen->last = editor->ColourTableEntry(256);
            // Without a gradient track there is nothing to count, so a missing track reads as zero
            // keys.
            CAnimTrack* t = editor->LiveCopy()->Tracks().GetTrack(C3dHeightField::kParamGradient);
            seen->gradientKeys = t ? t->KeyCount() : 0;
          });
        },
        400);
    const bool rangeKey = c.key == 'A', mapKey = c.key == 'F', levelKey = c.key == 'L';
    EXPECT_EQ(seen->low, rangeKey ? 0.0 : 0.25);
    EXPECT_EQ(seen->high, rangeKey ? 1.0 : 0.75);
    ASSERT_NE(firstBefore, lastBefore) << "the map must not read the same both ways";
    EXPECT_EQ(seen->first, mapKey ? lastBefore : firstBefore);
    EXPECT_EQ(seen->last, mapKey ? firstBefore : lastBefore);
    // The number of gradient keys is checked only for Ctrl+F; for the other keys it is recorded
    // but nothing is claimed about it.
    if (mapKey) {
      EXPECT_EQ(seen->gradientKeys, 1);
    }
    // Ctrl+L gives fraction 0.0, with Shift 1.0, and the other keys leave the 0.5 set before.
    const double fraction = !levelKey ? 0.5 : (c.modifiers & kModShift) ? 1.0 : 0.0;
    EXPECT_EQ(seen->fraction, fraction);
    EXPECT_EQ(seen->level, CTerrainBrush::LevelOfFraction(fraction));
  }
}

// Ctrl+Z exchanges the undo copy and the live copy: once undoes Ctrl+X, twice is the identity.
TEST_F(TerrainOptionsKeysTest, CtrlZTwiceIsTheIdentity) {
  auto field = MakeTerrain(32, 9);
  std::vector<uint16_t> opened;
  auto lowered = std::make_shared<std::vector<uint16_t>>();
  auto once = std::make_shared<std::vector<uint16_t>>();
  auto twice = std::make_shared<std::vector<uint16_t>>();
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        opened = Samples(*editor->LiveCopy());
        // Makes a script step that reads the heights into the given vector. The inner function
        // copies the editor pointer and the shared pointer, because the outer one is gone by the
        // time the step runs.
        auto read = [editor](std::shared_ptr<std::vector<uint16_t>> into) {
          return [editor, into](CConsole&) { *into = Samples(*editor->LiveCopy()); };
        };
        Script()
            .WaitMs(100)
            .Key('X', 0, kModControl)
            .WaitMs(40)
            .Then(read(lowered))
            .Key('Z', 0, kModControl)
            .WaitMs(40)
            .Then(read(once))
            .Key('Z', 0, kModControl)
            .WaitMs(40)
            .Then(read(twice));
      },
      500);
  // An empty vector would mean that the script never reached its first reading. The next check
  // makes sure Ctrl+X changed something, since otherwise an undo that did nothing would pass too.
  ASSERT_FALSE(lowered->empty());
  EXPECT_NE(*lowered, opened);
  EXPECT_EQ(*once, opened) << "one undo brings back the terrain before Ctrl+X";
  EXPECT_EQ(*twice, *lowered) << "the second brings back the lowered terrain";
}

// A new resolution resamples the terrain; with "resize keys too" every height-map key follows
// and no key is set, without it auto-key sets one. The current resolution changes nothing.
TEST_F(TerrainOptionsKeysTest, ResolutionChoices) {
  // One row of the menu chosen under one set of conditions. The expected key sides are in key
  // order, with a key set by auto-key at the end because its time is the latest.
  struct Case {
    const char* what;
    bool keysFirst;      // two keys at 64 before the change
    bool resizeKeysOff;  // item 9 chosen first
    int32_t row;         // 3 is 64, 4 is 128
    int32_t side;
    std::vector<int32_t> keySides;
  };
  // With the option on, both old keys go from 64 to 128 and no third appears. With it off they
  // stay at 64 and auto-key adds one at 128. Without keys and with the option on, the list stays
  // empty although auto-key is on.
  const Case cases[] = {
      {"128 with resize keys", true, false, 4, 128, {128, 128}},
      {"128 without resize keys", true, true, 4, 128, {64, 64, 128}},
      {"128 without keys", false, false, 4, 128, {}},
      {"the current 64 again", true, false, 3, 64, {64, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerrainEditorProgram program;
    auto field = MakeTerrain(64, 5);
    auto side = std::make_shared<int32_t>(0);
    auto sides = std::make_shared<std::vector<int32_t>>();
    auto unchanged = std::make_shared<bool>(false);
    auto checks = std::make_shared<std::vector<bool>>();
    auto greyed = std::make_shared<std::vector<bool>>();
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          CTimeContext& clock = w.Model().Clock();
          // The clock gets a duration long enough for the times used below: keys at 1 and 2, and
          // the change itself at 3.
          clock.SetDuration(10.0, false);
          if (c.keysFirst) {
            for (double t : {1.0, 2.0}) {
              clock.SetTime(t);
              // KeyCommand(0) sets a height-map key at the current time from the terrain as it
              // stands, so these two keys have the old side of 64.
              EXPECT_EQ(editor->KeyCommand(0), 0);
            }
          }
          // The change is made at a time that has no key. At 1 or 2 an automatic key would fall on
          // an existing one, and the list would not show a third entry.
          clock.SetTime(3.0);
          clock.autoKey = true;
          auto opened = std::make_shared<const std::vector<uint16_t>>(Samples(*editor->LiveCopy()));
          CScriptDriver s = program.Script();
          s.WaitMs(100);
          // Item 9 is a toggle that is greyed without keys, so a case that turns it off must also
          // set keys first. This first call passes no vectors, which leaves only the nine rows of
          // the second menu in them.
          if (c.resizeKeysOff) ChooseInPopup(s, *editor, "resolution popup", 9);
          ChooseInPopup(s, *editor, "resolution popup", c.row, checks, greyed);
          s.WaitMs(40).Then([=](CConsole&) {
            *side = editor->LiveCopy()->Side();
            *sides = KeySides(*editor->LiveCopy());
            *unchanged = Samples(*editor->LiveCopy()) == *opened;
            // Closing comes last in the step because the readings above go through the editor's
            // live copy.
            editor->Close(false);
          });
        },
        1200);
    EXPECT_EQ(*side, c.side);
    EXPECT_EQ(*sides, c.keySides);
    // Vectors of different length compare unequal, so going from 64 * 64 to 128 * 128 samples
    // counts as changed whatever the heights are. Only the case that picks the current side must
    // leave every sample the same.
    EXPECT_EQ(*unchanged, c.side == 64);
    // The menu showed 64 checked, the resize option as it stood, and offered it only with keys.
    ASSERT_EQ(checks->size(), 9u);
    // Index 2 is row 3, the side the terrain has while the menu is open; the row for 128 next to
    // it is still unchecked, since the rows are read before the choice.
    EXPECT_TRUE((*checks)[2]) << "64 is checked";
    EXPECT_FALSE((*checks)[3]);
    EXPECT_EQ((*checks)[8], !c.resizeKeysOff);
    EXPECT_EQ((*greyed)[8], !c.keysFirst) << "resizing keys is offered only while there are keys";
  }
}

// "hf options" item 1 clears partly or fully set solid sides and sets all of them when none is.
TEST_F(TerrainOptionsKeysTest, SolidSidesItemClearsAnySetSide) {
  // The sides the terrain starts with, the sides after the item is chosen, and whether the item
  // was checked when the menu opened. A partly set terrain shows the check as well, which is why
  // choosing the item clears it.
  struct Case {
    uint32_t sides;
    uint32_t after;
    bool checked;
  };
  const Case cases[] = {
      {C3dHeightField::kTopCap | C3dHeightField::kWallLeft, 0, true},
      {C3dHeightField::kAllSides, 0, true},
      {0, C3dHeightField::kAllSides, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sides " << c.sides);
    TerrainEditorProgram program;
    auto field = MakeTerrain(32, 1);
    // The sides are set on the field before it is opened, so that the editor's live copy and its
    // menu start from them.
    field->SetSolidSides(c.sides);
    // A nonzero start, so that a reading that never happened is not mistaken for cleared sides.
    auto after = std::make_shared<uint32_t>(0xFFu);
    auto checks = std::make_shared<std::vector<bool>>();
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          CScriptDriver s = program.Script();
          s.WaitMs(100);
          ChooseInPopup(s, *editor, "hf options", 1, checks);
          s.Then([=](CConsole&) { *after = editor->LiveCopy()->SolidSides(); });
        },
        600);
    EXPECT_EQ(*after, c.after);
    ASSERT_EQ(checks->size(), 3u);
    EXPECT_EQ((*checks)[0], c.checked);
  }
}

// The editor options toggle from menu 403; item 3 is the full-canvas preview.
TEST_F(TerrainOptionsKeysTest, TerrainOptionsToggle) {
  // Each row is paired with the function that reads its option, so one loop can test them all.
  struct Case {
    int32_t row;
    std::function<bool(const CTerrainEditor&)> option;
  };
  const Case cases[] = {
      {1, [](const CTerrainEditor& e) { return e.Spinning(); }},
      {5, [](const CTerrainEditor& e) { return e.LivePreviewOn(); }},
      {6, [](const CTerrainEditor& e) { return e.BrushCircleShown(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row);
    TerrainEditorProgram program;
    auto field = MakeTerrain(32, 1);
    bool before = false;
    auto after = std::make_shared<bool>(false);
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          // The test compares with the option's state at opening rather than a fixed value, so it
          // holds whether an option starts on or off.
          before = c.option(*editor);
          CScriptDriver s = program.Script();
          s.WaitMs(100);
          ChooseInPopup(s, *editor, "terrain options", c.row);
          // The case is captured by reference, which is sound because the table outlives the run.
          // The editor pointer is a local of the setup function and has to be copied.
          s.Then([=, &c](CConsole&) { *after = c.option(*editor); });
        },
        600);
    EXPECT_NE(*after, before);
  }
}

// The full-canvas preview of a still terrain renders once and stays, on its grey, until a key.
TEST_F(TerrainOptionsKeysTest, BigPreviewOfAStillTerrainDrawsOnceUntilAKey) {
  auto field = MakeTerrain(32, 2);
  auto during = std::make_shared<std::vector<int32_t>>();
  auto greyDuring = std::make_shared<bool>(false);
  auto framesAfter = std::make_shared<int32_t>(-1);
  auto restored = std::make_shared<bool>(false);
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        // The canvas colour is taken before Ctrl+W, as the preview replaces it with its own grey
        // and the last step compares against this value.
        const uint32_t background = editor->BkColor();
        Script()
            .WaitMs(300)
            .Key('W', 0, kModControl)
            .WaitMs(100)
            .Then([=](CConsole&) {
              // The frame count is read twice, 100 ms and 500 ms after Ctrl+W. Equal counts show
              // that no frame was drawn in the 400 ms between.
              during->push_back(editor->BigPreviewFrames());
              *greyDuring = editor->BkColor() == 0xFF323232u;
            })
            .WaitMs(400)
            .Then([=](CConsole&) { during->push_back(editor->BigPreviewFrames()); })
            .Key(kVkSpace, ' ')
            .WaitMs(60)
            .Then([=](CConsole&) {
              *framesAfter = editor->BigPreviewFrames();
              *restored = editor->BkColor() == background;
            });
      },
      1200);
  // One frame by the first reading and still one at the second. The count after the space key must
  // also be 1, so ending the preview renders no further frame.
  EXPECT_EQ(*during, (std::vector<int32_t>{1, 1}));
  EXPECT_TRUE(*greyDuring);
  EXPECT_EQ(*framesAfter, 1);
  EXPECT_TRUE(*restored) << "a key ends the preview and the canvas gets its colour back";
}

// Tab shows the next panel and pauses half a second; Shift+Tab also switches the elevation set.
TEST_F(TerrainOptionsKeysTest, TabCyclesThePanelsWithAPause) {
  auto field = MakeTerrain(32, 2);
  auto panels = std::make_shared<std::vector<int32_t>>();
  auto backgroundIndex = std::make_shared<int32_t>(-1);
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        // Appends the panel shown at the moment the step runs; the order of the readings is what
        // the final comparison checks.
        auto panel = [=](CConsole&) { panels->push_back(editor->Panel()); };
        // A second Tab 100 ms after the first waits out the pause before it shows its panel.
        Script()
            .WaitMs(100)
            .Key(kVkTab)
            .WaitMs(100)
            .Key(kVkTab)
            .WaitMs(30)
            .Then(panel)
            .WaitMs(600)
            .Then(panel)
            .Key(kVkTab)
            .WaitMs(600)
            .Then(panel)
            .Key(kVkTab, 0, kModShift)
            .WaitMs(600)
            .Then([=](CConsole&) {
              CElement* e = nullptr;
              // The index is read only if the element is found; otherwise it stays at -1 and the
              // last check fails.
              if (editor->FindByName("elev background", &e) == 0)
                *backgroundIndex = dynamic_cast<CImElement*>(e)->Index();
            });
      },
      3000);
  // Opening shows panel 0. The first Tab at 100 ms shows panel 1, and the second at 200 ms is
  // still waiting when the reading at 230 ms gives 1. The pause is over by the next reading, which
  // gives 2, and the third Tab wraps round to 0.
  EXPECT_EQ(*panels, (std::vector<int32_t>{1, 2, 0}));
  EXPECT_EQ(*backgroundIndex, 1) << "Shift+Tab shows the other elevation set";
}

// Ctrl+C puts the heights on the clipboard as a grey picture; Ctrl+V of it gives them back to 8
// bits in the same orientation. Ctrl+V with an empty clipboard changes nothing.
TEST_F(TerrainOptionsKeysTest, CopyAndPasteHeightsThroughTheClipboard) {
  auto field = MakeTerrain(64, 11);
  std::vector<uint16_t> opened;
  auto afterEmptyPaste = std::make_shared<std::vector<uint16_t>>();
  auto afterPaste = std::make_shared<std::vector<uint16_t>>();
  auto held = std::make_shared<bool>(false);
  // The clipboard belongs to the application's controller, not to the editor, so its content does
  // not depend on the editor. It is cleared here to make the first Ctrl+V a paste from an empty
  // clipboard, and again after the run to leave nothing behind.
  CImageClipboard* clipboard = &appl.Controller().ImageClipboard();
  clipboard->Clear();
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        opened = Samples(*editor->LiveCopy());
        Script()
            .WaitMs(100)
            .Key('V', 0, kModControl)
            .WaitMs(40)
            .Then([=](CConsole&) { *afterEmptyPaste = Samples(*editor->LiveCopy()); })
            .Key('C', 0, kModControl)
            .WaitMs(40)
            .Then([=](CConsole&) {
              *held = clipboard->HoldsImage();
              // Something else in the terrain meanwhile, so that the paste has to bring it back.
              CHeightGridHolder live(editor->LiveCopy());
              std::fill_n(live.Samples(), 64 * 64, uint16_t(0));
            })
            .Key('V', 0, kModControl)
            .WaitMs(40)
            .Then([=](CConsole&) { *afterPaste = Samples(*editor->LiveCopy()); });
      },
      600);
  appl.Controller().ImageClipboard().Clear();
  EXPECT_EQ(*afterEmptyPaste, opened);
  ASSERT_TRUE(*held);
  // The loops below index both vectors by the 64 * 64 grid, so their sizes must agree first.
  ASSERT_EQ(afterPaste->size(), opened.size());
  // Each way loses at most one of the 256 grey levels. The terrain changes fast along both axes,
  // so that a picture turned over would miss most samples by far more.
  constexpr int32_t kTwoLevels = 2 * 256;
  // Two counts are kept: samples that miss their own place, and samples that miss the place they
  // would have if the picture were turned upside down. The second shows that the first can tell
  // the two orientations apart.
  size_t wrong = 0, wrongIfTurned = 0;
  for (int32_t row = 0; row < 64; ++row)
    for (int32_t column = 0; column < 64; ++column) {
      const int32_t pasted = (*afterPaste)[size_t(row * 64 + column)];
      // A height has 65536 steps and a grey 256, so one grey level covers 256 heights. A sample of
      // 5000 may come back anywhere from 4488 to 5512.
      if (std::abs(pasted - int32_t(opened[size_t(row * 64 + column)])) > kTwoLevels) ++wrong;
      // The same column is read from the mirrored row: row 0, column 5 is compared with sample 63
      // * 64 + 5 = 4037.
      if (std::abs(pasted - int32_t(opened[size_t((63 - row) * 64 + column)])) > kTwoLevels) ++wrongIfTurned;
    }
  EXPECT_EQ(wrong, 0u);
  // More than 2048 of the 4096 samples must disagree with the mirrored terrain. With a nearly
  // symmetric terrain the orientation would not really be tested.
  EXPECT_GT(wrongIfTurned, size_t(64 * 64 / 2));
}

}  // namespace

namespace {

// Each height key works on an undo copy of the terrain as it stood, redraws, and keys the height
// map once when auto-key is on. Ctrl+Z afterwards shows which copy the key left as the "before".
TEST_F(TerrainOptionsKeysTest, HeightKeysTable) {
  constexpr int32_t n = 32;
  using Samples16 = std::vector<uint16_t>;
  struct Step {
    int32_t key;
    uint32_t modifiers;
  };
  // The expected heights are a function of the opened ones, because those are known only once the
  // editor is open.
  struct Case {
    const char* what;
    std::vector<Step> keys;
    std::function<Samples16(const Samples16&)> expected;
  };
  // Turns each height about the middle of the range: 0 becomes 65535 and 1000 becomes 64535.
  // Applied twice it gives the original back.
  auto inverted = [](const Samples16& s) {
    Samples16 out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = uint16_t(65535 - s[i]);
    return out;
  };
  auto equalized = [](const Samples16& s) {
    // The kernel stretches the copy it is given.
    Samples16 out = s;
    ApplyGridKernel(s.data(), out.data(), n, 9);
    return out;
  };
  const std::vector<Case> cases = {
      {"Ctrl+I inverts", {{'I', kModControl}}, inverted},
      {"Ctrl+E stretches to the full range", {{'E', kModControl}}, equalized},
      {"Ctrl+N clears", {{'N', kModControl}}, [](const Samples16& s) { return Samples16(s.size(), 0); }},
      {"Ctrl+Alt+N brings back the terrain edited",
       {{'I', kModControl}, {'N', kModControl | kModOption}},
       [](const Samples16& s) { return s; }},
      {"N is a checkpoint for Ctrl+Z", {{'I', kModControl}, {'N', 0}, {'Z', kModControl}}, inverted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerrainEditorProgram program;
    auto field = MakeTerrain(n, 21);
    Samples16 opened;
    auto after = std::make_shared<Samples16>();
    auto keys = std::make_shared<int32_t>(-1);
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          CTimeContext* clock = &w.Model().Clock();
          // Auto-key is on for the whole script, so each step of a case may set a key, not only
          // its last one.
          clock->autoKey = true;
          opened = Samples(*editor->LiveCopy());
          CScriptDriver s = program.Script();
          s.WaitMs(100);
          // Each key gets its own 40 ms to finish, so that the next one works on its result.
          for (const Step& k : c.keys) s.Key(k.key, 0, k.modifiers).WaitMs(40);
          s.Then([=](CConsole&) {
            *after = Samples(*editor->LiveCopy());
            CAnimTrack* track = editor->LiveCopy()->Tracks().GetTrack(C3dHeightField::kParamHeightMap);
            *keys = track ? track->KeyCount() : 0;
            clock->autoKey = false;
          });
        },
        600);
    EXPECT_EQ(*after, c.expected(opened));
    // The test never moves the clock, so a later operation writes to the key the earlier one set.
    // Even the case with three key presses ends with a single key.
    EXPECT_EQ(*keys, 1) << "every key keys the height map at the one time";
  }
}

// Lower-case k brings every height-map key to the terrain's resolution; upper-case K does not.
TEST_F(TerrainOptionsKeysTest, LowerCaseKResizesTheKeys) {
  struct Case {
    uint32_t character;
    uint32_t modifiers;
    std::vector<int32_t> sides;
  };
  // Both cases press the same key code; only the character and Shift differ. The command therefore
  // has to go by the character, and the upper-case one must leave the keys at 16.
  const Case cases[] = {{'k', 0, {32, 32}}, {'K', kModShift, {16, 16}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << char(c.character));
    TerrainEditorProgram program;
    auto field = MakeTerrain(16, 3);
    auto sides = std::make_shared<std::vector<int32_t>>();
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          CTimeContext& clock = w.Model().Clock();
          clock.SetDuration(10.0, false);
          // Both keys are set while the terrain is still at 16, which gives them a side different
          // from the one it has when k is pressed.
          for (double t : {1.0, 2.0}) {
            clock.SetTime(t);
            EXPECT_EQ(editor->KeyCommand(0), 0);
          }
          // The terrain alone goes to 32: the keys stay at 16.
          ASSERT_EQ(editor->LiveCopy()->Resample(32), 0);
          program.Script().WaitMs(100).Key('K', c.character, c.modifiers).WaitMs(40).Then([=](CConsole&) {
            *sides = KeySides(*editor->LiveCopy());
          });
        },
        400);
    EXPECT_EQ(*sides, c.sides);
  }
}

}  // namespace

namespace {

// A turning or animated terrain renders a frame after frame until the key; the turn grows by
// 0.07857 a frame, and an animated terrain's clock comes back to where it stood.
TEST_F(TerrainOptionsKeysTest, BigPreviewOfATurningOrAnimatedTerrainKeepsRendering) {
  // Exactly one cause of movement is active in each case, so the checks can tell the turn from the
  // animation.
  struct Case {
    const char* what;
    bool spin;
    bool animated;
  };
  const Case cases[] = {{"turning", true, false}, {"animated", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerrainEditorProgram program;
    auto field = MakeTerrain(32, 2);
    // The clock readings start at different values, -1 and -2, so the check that the clock came
    // back cannot pass when the steps did not run.
    struct Seen {
      int32_t frames1 = 0, frames2 = 0;
      double yaw1 = 0, yaw2 = 0;
      double clockBefore = -1, clockDuring = -1, clockAfter = -2;
    };
    auto seen = std::make_shared<Seen>();
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          CTimeContext* clock = &w.Model().Clock();
          if (c.animated) {
            clock->SetDuration(4.0, false);
            for (double t : {1.0, 2.0}) {
              clock->SetTime(t);
              // Each key gets other heights, with seeds 1000 and 2000, so that the terrain really
              // changes between them. The fill must come before KeyCommand, which keys the terrain
              // as it stands.
              TerrainEditorProgram::FillTerrain(*editor->LiveCopy(), uint32_t(t * 1000));
              EXPECT_EQ(editor->KeyCommand(0), 0);
            }
            // The clock stands between the two keys when the preview starts, and this is the time
            // it has to come back to.
            clock->SetTime(1.5);
          }
          CScriptDriver s = program.Script();
          s.WaitMs(100);
          // Row 1 toggles the spin, so this turns it on only because a newly opened editor has it
          // off.
          if (c.spin) ChooseInPopup(s, *editor, "terrain options", 1);
          // Read in a step of its own just before Ctrl+W, so it is the time at which the preview
          // finds the clock.
          s.Then([=](CConsole&) { seen->clockBefore = clock->clockTime; })
              .Key('W', 0, kModControl)
              .WaitMs(50)
              .Then([=](CConsole&) {
                // Frames and yaw are read in the same step, here and again 100 ms later, so that
                // each yaw belongs to its frame count.
                seen->frames1 = editor->BigPreviewFrames();
                seen->yaw1 = editor->Preview().yaw;
                seen->clockDuring = clock->clockTime;
              })
              .WaitMs(100)
              .Then([=](CConsole&) {
                seen->frames2 = editor->BigPreviewFrames();
                seen->yaw2 = editor->Preview().yaw;
              })
              .Key(kVkSpace, ' ')
              .WaitMs(60)
              .Then([=](CConsole&) { seen->clockAfter = clock->clockTime; });
        },
        800);
    EXPECT_GE(seen->frames1, 1);
    EXPECT_GT(seen->frames2, seen->frames1) << "frames go on until the key";
    if (c.spin) {
      // The turn is tied to the number of frames and not to elapsed time, so the test need not
      // know the frame rate: five frames between the readings make 0.39285.
      EXPECT_NEAR(seen->yaw2 - seen->yaw1, 0.07857 * (seen->frames2 - seen->frames1), 1e-9);
    } else {
      // Without the spin the yaw must not move at all, although frames go on being drawn.
      EXPECT_DOUBLE_EQ(seen->yaw2, seen->yaw1);
      EXPECT_NE(seen->clockDuring, seen->clockBefore) << "the clock plays meanwhile";
      EXPECT_DOUBLE_EQ(seen->clockAfter, seen->clockBefore);
    }
  }
}

}  // namespace

namespace {

// After a height key the brush's "before" is the terrain before the key: painting toward it
// undoes Ctrl+X where the brush passes, and nowhere else.
TEST_F(TerrainOptionsKeysTest, BrushPaintsBackTheTerrainBeforeAHeightKey) {
  auto field = MakeTerrain(64, 4);
  std::vector<uint16_t> opened;
  auto lowered = std::make_shared<std::vector<uint16_t>>();
  auto painted = std::make_shared<std::vector<uint16_t>>();
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        opened = Samples(*editor->LiveCopy());
        CElement* view = nullptr;
        ASSERT_EQ(editor->FindByName("2d preview", &view), 0);
        const QRect r = view->PhLocation();
        const QPoint middle = editor->LocalToQuorlDesktop({r.left + 128, r.top + 128});
        Script().WaitMs(100).Key('X', 0, kModControl).WaitMs(40).Then([=](CConsole&) {
          *lowered = Samples(*editor->LiveCopy());
          // The behaviour is chosen after Ctrl+X and the stamp is painted in the same step by
          // calling PaintPreview directly, so no press or cursor movement takes part in the
          // result.
          editor->Brush().SetBehavior(CTerrainBrush::kToReference);
          editor->PaintPreview(middle);
          *painted = Samples(*editor->LiveCopy());
        });
      },
      400);
  ASSERT_EQ(painted->size(), opened.size());
  // A sample counts as raised when it lies above the lowered height and not above the opened one,
  // since a stamp may go only part of the way. With 5000 opened and 4744 lowered, 4800 is raised,
  // 4744 is untouched and 5100 counts as elsewhere.
  size_t raised = 0, elsewhere = 0;
  for (size_t i = 0; i < opened.size(); ++i) {
    if ((*painted)[i] > (*lowered)[i] && (*painted)[i] <= opened[i]) ++raised;
    if ((*painted)[i] != (*lowered)[i] && !((*painted)[i] > (*lowered)[i] && (*painted)[i] <= opened[i]))
      ++elsewhere;
  }
  EXPECT_GT(raised, 10u) << "the stamp moves toward the terrain before Ctrl+X";
  // Every sample that differs from the lowered terrain must have moved toward the opened one.
  // Samples the brush did not reach are equal to the lowered height and count in neither group.
  EXPECT_EQ(elsewhere, 0u);
}

}  // namespace

namespace {

// "hf options" items 2 and 3: smooth normals toggle; keeping the gradient, once turned on with
// auto-key, keys the gradient at the current time.
TEST_F(TerrainOptionsKeysTest, SmoothNormalsAndKeepGradientItems) {
  struct Case {
    int32_t row;
    bool autoKey;
    bool smoothAfter;
    bool keepAfter;
    int32_t gradientKeys;
  };
  // Row 2 turns smooth normals off and leaves the gradient option alone; row 3 does the reverse.
  // The last two cases differ only in auto-key, which shows that the gradient key comes from
  // auto-key and not from the option by itself.
  const Case cases[] = {
      {2, false, false, false, 0},
      {3, false, true, true, 0},
      {3, true, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " auto-key " << c.autoKey);
    TerrainEditorProgram program;
    auto field = MakeTerrain(32, 1);
    field->SetSmoothNormals(true);
    // Both flags start opposite to what the editor opens with: smooth normals are on and the
    // gradient is not kept.
    struct Seen {
      bool smooth = false, keep = true;
      int32_t keys = -1;
    };
    auto seen = std::make_shared<Seen>();
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          ASSERT_FALSE(editor->KeepsGradient()) << "a terrain without colours starts without keeping them";
          CTimeContext* clock = &w.Model().Clock();
          clock->autoKey = c.autoKey;
          CScriptDriver s = program.Script();
          s.WaitMs(100);
          ChooseInPopup(s, *editor, "hf options", c.row);
          s.Then([=](CConsole&) {
            seen->smooth = editor->LiveCopy()->SmoothNormals();
            seen->keep = editor->KeepsGradient();
            CAnimTrack* track = editor->LiveCopy()->Tracks().GetTrack(C3dHeightField::kParamGradient);
            seen->keys = track ? track->KeyCount() : 0;
            clock->autoKey = false;
          });
        },
        600);
    EXPECT_EQ(seen->smooth, c.smoothAfter);
    EXPECT_EQ(seen->keep, c.keepAfter);
    EXPECT_EQ(seen->keys, c.gradientKeys);
  }
}

}  // namespace

namespace {

// Ctrl+Z exchanges the heights only: the solid sides and smooth normals chosen after the key stay.
TEST_F(TerrainOptionsKeysTest, UndoKeepsTheSidesAndNormalsChosenSince) {
  auto field = MakeTerrain(32, 3);
  // With no sides set, item 1 sets them all, and with smooth normals on, item 2 turns them off.
  // Both end up different from the start, so an undo that also restored them would be noticed.
  field->SetSolidSides(0);
  field->SetSmoothNormals(true);
  std::vector<uint16_t> opened;
  struct Seen {
    std::vector<uint16_t> heights;
    uint32_t sides = 0;
    bool smooth = true;
  };
  auto seen = std::make_shared<Seen>();
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        opened = Samples(*editor->LiveCopy());
        CScriptDriver s = Script();
        s.WaitMs(100).Key('X', 0, kModControl).WaitMs(40);
        // Both choices come after Ctrl+X and before Ctrl+Z, when the undo copy already exists with
        // the old sides and normals.
        ChooseInPopup(s, *editor, "hf options", 1);
        ChooseInPopup(s, *editor, "hf options", 2);
        s.Key('Z', 0, kModControl).WaitMs(40).Then([=](CConsole&) {
          seen->heights = Samples(*editor->LiveCopy());
          seen->sides = editor->LiveCopy()->SolidSides();
          seen->smooth = editor->LiveCopy()->SmoothNormals();
        });
      },
      800);
  EXPECT_EQ(seen->heights, opened) << "the heights come back";
  EXPECT_EQ(seen->sides, uint32_t(C3dHeightField::kAllSides));
  EXPECT_FALSE(seen->smooth);
}

// Right after opening, before any operation, a height key leaves the brush's "after" the terrain
// as opened: painting toward it undoes Ctrl+X where the brush passes.
TEST_F(TerrainOptionsKeysTest, BrushPaintsTowardTheAfterSnapshotBeforeAnyOperation) {
  auto field = MakeTerrain(64, 6);
  std::vector<uint16_t> opened;
  auto lowered = std::make_shared<std::vector<uint16_t>>();
  auto painted = std::make_shared<std::vector<uint16_t>>();
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        opened = Samples(*editor->LiveCopy());
        CElement* view = nullptr;
        ASSERT_EQ(editor->FindByName("2d preview", &view), 0);
        const QRect r = view->PhLocation();
        const QPoint middle = editor->LocalToQuorlDesktop({r.left + 128, r.top + 128});
        CScriptDriver s = Script();
        s.WaitMs(100).Key('X', 0, kModControl).WaitMs(40).Then([=](CConsole&) {
          *lowered = Samples(*editor->LiveCopy());
          // The behaviour is set in the step after Ctrl+X and before the press, so the stamp
          // paints toward the copy that the height key left in place.
          editor->Brush().SetBehavior(CTerrainBrush::kToCurrent);
        });
        // Here the stamp comes from a real press on the preview, unlike the test above that calls
        // PaintPreview. These steps are added to the same script and so run after the behaviour is
        // set.
        s.MoveTo(middle).PressAt(middle).WaitMs(40).Release().WaitMs(60).Then(
            [=](CConsole&) { *painted = Samples(*editor->LiveCopy()); });
      },
      600);
  ASSERT_EQ(painted->size(), opened.size());
  size_t raised = 0;
  // Only samples between the lowered and the opened height are counted. More than ten of them
  // prove that the stamp took effect; the rest of the terrain is not checked here.
  for (size_t i = 0; i < opened.size(); ++i)
    if ((*painted)[i] > (*lowered)[i] && (*painted)[i] <= opened[i]) ++raised;
  EXPECT_GT(raised, 10u) << "the first stamp is painted";
}

// Ctrl+Shift+E on a side between two of its generator's levels (48) grows back to that side: the
// grid, the box and the terrain's size in the scene stay as they were.
TEST_F(TerrainOptionsKeysTest, AnErodedFractalOfASideBetweenLevelsKeepsTheTerrainsSideAndSize) {
  auto field = MakeTerrain(48, 2);
  // The origin parameters are updated before each reading of the scale, here and in the step
  // below, so that both widths come from current values.
  field->Transform().UpdateOriginParams();
  // The width in the scene is the number of samples along a side times the scale. It would change
  // if the side came back as something other than 48, or if the scale were adapted to another
  // side.
  const double widthBefore = 48 * field->Transform().OriginParams().scale.x;
  const double boxHalfBefore = field->GetLocalBounds().max.x;
  struct Seen {
    int32_t side = 0;
    double boxHalf = 0, width = 0;
  };
  auto seen = std::make_shared<Seen>();
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        // Everything is read from the live copy after the key, while the values to compare with
        // come from the field before it was opened.
        Script().WaitMs(100).Key('E', 0, kModControl | kModShift).WaitMs(60).Then([=](CConsole&) {
          C3dHeightField& live = *editor->LiveCopy();
          seen->side = live.Side();
          seen->boxHalf = live.GetLocalBounds().max.x;
          live.Transform().UpdateOriginParams();
          seen->width = live.Side() * live.Transform().OriginParams().scale.x;
        });
      },
      2000);
  EXPECT_EQ(seen->side, 48) << "the eroded fractal left the terrain's own side";
  EXPECT_DOUBLE_EQ(seen->boxHalf, boxHalfBefore);
  EXPECT_NEAR(seen->width, widthBefore, 1e-12);
}

}  // namespace

namespace {

// Ctrl+Z after a new resolution brings the heights of before it back with the box and scale of
// their side: the terrain keeps its size in the scene, at either resolution.
TEST_F(TerrainOptionsKeysTest, UndoOfANewResolutionBringsBackTheMatchingBox) {
  struct Case {
    const char* what;
    bool keyFirst;  // Ctrl+X before the new resolution
  };
  const Case cases[] = {{"right after opening", false}, {"after a height key", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerrainEditorProgram program;
    auto field = MakeTerrain(64, 8);
    ASSERT_EQ(field->HeightMapChanged(0), 0);  // the box and scale of a terrain of its side
    field->Transform().UpdateOriginParams();
    // This width is the reference for both readings. At 128 samples the scale must be half of what
    // it is at 64 for the product to stay the same.
    const double width = 64 * field->Transform().OriginParams().scale.x;
    struct Seen {
      int32_t side = 0;
      double boxHalf = 0, width = 0;
      std::vector<uint16_t> heights;
    };
    auto changed = std::make_shared<Seen>(), undone = std::make_shared<Seen>();
    std::vector<uint16_t> before;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          // The same reading is needed after the change and after the undo, so this makes a step
          // that fills whichever record it is given.
          auto read = [editor](std::shared_ptr<Seen> into) {
            return [editor, into](CConsole&) {
              C3dHeightField& live = *editor->LiveCopy();
              into->side = live.Side();
              into->boxHalf = live.GetLocalBounds().max.x;
              live.Transform().UpdateOriginParams();
              into->width = live.Side() * live.Transform().OriginParams().scale.x;
              into->heights = Samples(live);
            };
          };
          CScriptDriver s = program.Script();
          s.WaitMs(100);
          if (c.keyFirst) s.Key('X', 0, kModControl).WaitMs(40);
          // Read in the script, after the optional Ctrl+X, so in the second case these are the
          // lowered heights and not the opened ones. The vector outlives the run and is captured
          // by reference; the editor pointer is a local of the setup function and is copied.
          s.Then([&, editor](CConsole&) { before = Samples(*editor->LiveCopy()); });
          // Row 4 is 128, twice the side the field was made with.
          ChooseInPopup(s, *editor, "resolution popup", 4);
          s.WaitMs(40).Then(read(changed));
          s.Key('Z', 0, kModControl).WaitMs(40).Then(read(undone));
        },
        1200);
    EXPECT_EQ(changed->side, 128);
    // Half the side plus 0.01: 128 / 2 gives 64.01 here, and 64 / 2 gives 32.01 after the undo. A
    // box left over from the other resolution would be off by 32.
    EXPECT_DOUBLE_EQ(changed->boxHalf, 64.01);
    EXPECT_NEAR(changed->width, width, 1e-12);
    // Side, heights, box and scale have to come back together. Restoring the heights alone would
    // leave 64 samples with the scale for 128, and the terrain would be half as wide in the scene.
    EXPECT_EQ(undone->side, 64);
    EXPECT_EQ(undone->heights, before) << "the heights of before the new resolution";
    EXPECT_DOUBLE_EQ(undone->boxHalf, 32.01);
    EXPECT_NEAR(undone->width, width, 1e-12);
  }
}

}  // namespace
