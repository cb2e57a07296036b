// The terrain editor's canvas: opening a height field into its copies, "ok" and "cancel", the
// range written back, the colour choice and table, the elevation buttons' pressed look.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "TerrainEditorFixture.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CScriptDriver.h"
#include "quorl/CTxElement.h"
#include "app/Cursors.h"

namespace {

// Drives the terrain editor in the headless program by broadcast messages and scripted input, and
// compares what it then holds with the height field it was opened on. The editor works on a live
// copy and keeps an undo copy beside it, so the tests look at three sets of heights: the field's,
// the live ones and the undo ones. "ok" carries the live copy to the field, "cancel" drops it.
// Fields are made before the window runs, so they outlive the editor's use of them and can be
// checked again afterwards. Scripted steps are queued first and run later on the virtual clock.
constexpr const char* kStripGroup = "time controls";

// Red rises while green falls and blue stays at 0x40: entry 0 is 0x00FF40, entry 255 is 0xFF0040.
// Red and green would meet only at 127.5, so no entry is a grey and the table can't be mistaken
// for the grey colour map.
std::vector<uint32_t> RampGradient() {
  std::vector<uint32_t> colours(256);
  for (uint32_t i = 0; i < 256; ++i) colours[i] = (i << 16) | ((255 - i) << 8) | 0x40;
  return colours;
}

// Nothing is edited between opening and "ok", so any difference afterwards comes from the copying
// in or the writing back. The heights, the gradient and its shift are each compared, as one could
// be lost without the others.
TEST_F(TerrainEditorTest, OpenThenOkLeavesHeightsGradientAndShiftBitEqual) {
  auto field = MakeTerrain(64, 7);
  const std::vector<uint32_t> gradient = RampGradient();
  ASSERT_EQ(field->SetGradient(gradient.data()), 0);
  field->SetGradShift(37);
  // Read before the editor opens, so that the comparison at the end rests on the field's own
  // samples and not on something the editor has touched.
  const std::vector<uint16_t> before = Samples(*field);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Target(), field.get());
    EXPECT_EQ(Use("ok", kStripGroup), 26);
    EXPECT_EQ(editor->LiveCopy(), nullptr) << "the live copy goes once written back";
    EXPECT_EQ(editor->Target(), nullptr);
  });
  EXPECT_EQ(Samples(*field), before);
  EXPECT_EQ(GradientOf(*field), gradient);
  EXPECT_EQ(field->GradShift(), 37);
}

TEST_F(TerrainEditorTest, CancelAfterEditsLeavesTheObjectUntouched) {
  auto field = MakeTerrain(32, 3);
  const std::vector<uint16_t> before = Samples(*field);
  // Both limits lie inside 0..1 and differ from the range set later in the editor. Had "cancel"
  // written that range back, the field would hold values at or just beyond 0 and 1 instead of 0.2
  // and 0.8.
  const double clipLow = 0.2, clipHigh = 0.8;
  field->SetClip(clipLow, clipHigh);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    // Each pass overwrites the whole live copy in place. After the last one its first sample is
    // 5000 where the field's is 3, so a live copy sharing the field's memory would fail the
    // comparison below.
    for (uint32_t seed = 1; seed <= 5; ++seed) FillTerrain(*editor->LiveCopy(), seed * 1000u);
    editor->SetClipRange(0.0, 1.0);
    EXPECT_EQ(Use("cancel", kStripGroup), 26);
    EXPECT_EQ(editor->LiveCopy(), nullptr);
  });
  EXPECT_EQ(Samples(*field), before);
  EXPECT_DOUBLE_EQ(field->ClipMin(), clipLow);
  EXPECT_DOUBLE_EQ(field->ClipMax(), clipHigh);
}

TEST_F(TerrainEditorTest, OkWritesTheEditedHeightsBack) {
  auto field = MakeTerrain(32, 3);
  std::vector<uint16_t> edited;
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    FillTerrain(*editor->LiveCopy(), 4242);
    // Taken while the editor is open, because "ok" gives up the live copy and there is nothing
    // left to read after it. The vector lives in the test body for the comparison after the run.
    edited = Samples(*editor->LiveCopy());
    EXPECT_EQ(Use("ok", kStripGroup), 26);
  });
  EXPECT_EQ(Samples(*field), edited);
}

// The range reaching either end is written back as the height field's own default, a little
// beyond; any other range stays as it is.
TEST_F(TerrainEditorTest, ClipEndsBecomeTheDefaultsOthersStay) {
  struct Case {
    double low, high, wantLow, wantHigh;
  };
  // The four rows cover both ends reached, the high end alone, the low end alone and neither. With
  // 0.25..1.0, for example, the low limit stays 0.25 and the high one becomes 1.00001, so each end
  // is judged by itself.
  const Case cases[] = {
      {0.0, 1.0, -0.00001, 1.00001},
      {0.25, 1.0, 0.25, 1.00001},
      {0.0, 0.75, -0.00001, 0.75},
      {0.3, 0.6, 0.3, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
    auto field = MakeTerrain(16, 1);
    field->SetClip(c.low, c.high);
    // A program of its own for each case, so no editor state passes from one range to the next;
    // the fixture's own program stays idle here. It is declared after the field and therefore
    // destroyed before it, which keeps the field alive for as long as the editor could refer to
    // it.
    TerrainEditorProgram program;
    program.RunWithWindow([&](CDocWindow&) {
      ASSERT_NE(program.OpenOn(*field), nullptr);
      EXPECT_EQ(program.Use("ok", kStripGroup), 26);
    });
    EXPECT_DOUBLE_EQ(field->ClipMin(), c.wantLow);
    EXPECT_DOUBLE_EQ(field->ClipMax(), c.wantHigh);
  }
}

// The coloured terrain is opened first and the plain one second, in the same editor. A colour
// choice or a shift of 12 left over from the first opening would then show up in the second, which
// the other order could not reveal.
TEST_F(TerrainEditorTest, ColourMapChoiceFollowsTheGradient) {
  auto plain = MakeTerrain(16, 1);
  auto coloured = MakeTerrain(16, 2);
  const std::vector<uint32_t> gradient = RampGradient();
  ASSERT_EQ(coloured->SetGradient(gradient.data()), 0);
  coloured->SetGradShift(12);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*coloured);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ColourMapChoice(), CTerrainEditor::kOwnGradientColourMap);
    EXPECT_EQ(editor->GradientShift(), 12);
    EXPECT_EQ(Use("cancel", kStripGroup), 26);
    ASSERT_EQ(OpenOn(*plain), editor);
    EXPECT_EQ(editor->ColourMapChoice(), CTerrainEditor::kGreyColourMap);
    EXPECT_EQ(editor->GradientShift(), 0);
    EXPECT_EQ(Use("cancel", kStripGroup), 26);
  });
}

TEST_F(TerrainEditorTest, ColourTableEndsAreBlackAndWhiteBeforeAColourMap) {
  RunWithWindow([&](CDocWindow&) {
    // Fetched without opening a terrain, since opening sets the editor up and the table would then
    // already hold a colour map.
    CTerrainEditor* editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsValid());
    ASSERT_FALSE(editor->IsSetUp()) << "set-up loads a colour map";
    EXPECT_EQ(editor->ColourTableEntry(0), 0u);
    EXPECT_EQ(editor->ColourTableEntry(1), 0x010101u);
    EXPECT_EQ(editor->ColourTableEntry(128), 0x808080u);
    EXPECT_EQ(editor->ColourTableEntry(255), 0xFFFFFFu);
    // The table goes on past the 256 grey levels: entry 256 is black again and entry 257 white.
    // Below that, entry i repeats i in all three channels, so 128 gives 0x808080.
    EXPECT_EQ(editor->ColourTableEntry(256), 0u);
    EXPECT_EQ(editor->ColourTableEntry(257), 0xFFFFFFu);
  });
}

TEST_F(TerrainEditorTest, OpeningTakesTheRangeAndBringsTheEditorUpModal) {
  auto field = MakeTerrain(64, 9);
  field->SetClip(-0.5, 0.4);
  RunWithWindow([&](CDocWindow&) {
    // Levels are compared with the one found here instead of a fixed number: one higher while the
    // editor is up, and the same again after "cancel".
    const int32_t level = Level();
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Level(), level + 1);
    EXPECT_TRUE(editor->Visible());
    EXPECT_DOUBLE_EQ(editor->ClipLow(), 0.0) << "clamped into 0..1";
    EXPECT_DOUBLE_EQ(editor->ClipHigh(), 0.4);
    EXPECT_EQ(editor->RangeLow(), 0);
    // The range is also kept on the 16-bit height scale, cut to a whole number: 0.4 * 65535 is
    // 26214. The low limit is taken after clamping, so -0.5 gives 0 and not a negative height.
    EXPECT_EQ(editor->RangeHigh(), int32_t(0.4 * 65535.0));
    // The radius is in pixels of a map drawn 256 wide. With 64 samples to a side each sample
    // covers 4 pixels, so a brush of size 10 would have a radius of 40.
    EXPECT_EQ(editor->BrushRadiusPx(), editor->Brush().size * 256 / 64);
    EXPECT_EQ(Samples(*editor->LiveCopy()), Samples(*field));
    EXPECT_EQ(Samples(*editor->UndoCopy()), Samples(*field));
    EXPECT_NE(editor->LiveCopy()->HeightMap().Block(), field->HeightMap().Block()) << "copies of their own";
    EXPECT_EQ(Use("cancel", kStripGroup), 26);
    EXPECT_EQ(Level(), level);
    EXPECT_FALSE(editor->Visible());
  });
}

// A write-back that fails (here: track tables of different sizes) is heard, gives the object its
// own heights back and keeps the editor open with the edit, so that nothing is lost.
TEST_F(TerrainEditorTest, FailingOkKeepsTheEditorOpenWithItsCopies) {
  auto field = MakeTerrain(32, 5);
  const std::vector<uint16_t> before = Samples(*field);
  RunWithWindow([&](CDocWindow&) {
    const int32_t level = Level();
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    FillTerrain(*editor->LiveCopy(), 777);
    const std::vector<uint16_t> edited = Samples(*editor->LiveCopy());
    // Kept so that the check after the failed "ok" can tell the very same copy from a new one with
    // equal heights.
    C3dHeightField* live = editor->LiveCopy();
    // Makes the live copy's track table five entries longer than its parameter count, so that it
    // no longer matches the field's. The heights stay valid, which leaves the table sizes as the
    // cause of the refusal.
    ASSERT_EQ(live->Tracks().GrowTo(live->GetParamCount() + 5), 0);
    const int32_t beeps = Beeps();
    EXPECT_EQ(Use("ok", kStripGroup), kResultSizeMismatch);
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(Level(), level + 1);
    ASSERT_EQ(editor->LiveCopy(), live);
    EXPECT_NE(editor->UndoCopy(), nullptr);
    EXPECT_EQ(Samples(*live), edited);
    EXPECT_EQ(Samples(*field), before);
    // The failed "ok" must leave the editor able to close: "cancel" still works and brings the
    // modal level back down.
    EXPECT_EQ(Use("cancel", kStripGroup), 26);
    EXPECT_EQ(Level(), level);
  });
  EXPECT_EQ(Samples(*field), before);
}

// Space held at the press leaves the button shown pressed (the brush paints its operation) until
// another elevation button is pressed.
TEST_F(TerrainEditorTest, ButtonPressedWithSpaceStaysPressed) {
  auto field = MakeTerrain(64, 5);
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        // Gives the index of the picture shown, or -1 when the element is missing or is no image,
        // so that a wrong name can't pass for picture 0.
        auto picture = [editor](const char* name) {
          CElement* e = Named(*editor, name);
          auto* image = dynamic_cast<CImElement*>(e);
          return image ? image->Index() : -1;
        };
        CScriptDriver script = Script();
        script.KeyDown(kVkSpace, ' ')
            .WaitMs(30)
            .PressAt(*editor, "elev smoothing")
            .WaitMs(30)
            .Release()
            .WaitMs(30);
        // Space is let go before the check, so the button has to stay pressed by the editor's own
        // record and not because the key is still down.
        script.KeyUp(kVkSpace).WaitMs(30);
        // The step runs after this lambda has returned, so it copies the editor pointer and the
        // helper; references to these locals would dangle.
        script.Then([editor, picture](CConsole&) {
          ASSERT_NE(editor->PressedButton(), nullptr);
          EXPECT_EQ(editor->PressedButton()->Name(), "elev smoothing");
          EXPECT_EQ(picture("elev smoothing"), 1);
        });
        // This press comes without Space. It must release the held button and not take its place,
        // so afterwards no button is recorded as pressed.
        script.PressAt(*editor, "elev invert").WaitMs(30).Release().WaitMs(30);
        script.Then([editor, picture](CConsole&) {
          EXPECT_EQ(editor->PressedButton(), nullptr);
          EXPECT_EQ(picture("elev smoothing"), 0);
          EXPECT_EQ(picture("elev invert"), 0) << "pressed without Space it springs back";
        });
      },
      600);
}

// A picture painted in the deep texture editor reaches the heights by its answer, once the painter
// has closed with "ok"; the previous heights stay in the undo copy. The answer is taken only at the
// editor's own modal level and only while its picture waits: any other is passed on.
TEST_F(TerrainEditorTest, PaintedPictureAnswerSetsTheLiveHeights) {
  auto field = MakeTerrain(32, 11);
  const std::vector<uint16_t> before = Samples(*field);
  // Set at the very end of the scripted step, so a step that never ran or broke off early fails
  // the test instead of passing unnoticed.
  bool answered = false;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        const int32_t level = Level();
        EXPECT_EQ(Use(CTerrainEditor::kCanvasName, "dte"), 0) << "no picture waits";
        CScriptDriver script = Script();
        // The key and its modifiers stay down through the next step, where the picture is loaded,
        // and are let go after it.
        script.KeyDown(kVkControl, 0, kModCommand | kModOption).WaitMs(30);
        script.Then([this, editor, level, &before, &answered](CConsole&) {
          // From here a picture waits, and the painter stands at a higher modal level. The answer
          // sent by hand two lines on is therefore passed on with 0, and the live heights stay as
          // they were.
          ASSERT_TRUE(editor->LoadPictureIntoHeights(editor->LiveCopy(), true));
          ASSERT_GT(Level(), level) << "the painter is up";
          EXPECT_EQ(Use(CTerrainEditor::kCanvasName, "dte"), 0) << "an answer above the editor's level";
          EXPECT_EQ(Samples(*editor->LiveCopy()), before) << "nothing changes before the answer";
          // Closing the painter brings the level back to the editor's, and the answer that comes
          // with it is accepted. The heights have changed by the time this call returns, so they
          // can be read straight away.
          EXPECT_EQ(Use("ok", "dte"), 26);
          EXPECT_EQ(Level(), level);
          const std::vector<uint16_t> heights = Samples(*editor->LiveCopy());
          ASSERT_EQ(heights.size(), before.size());
          EXPECT_NE(heights, before) << "the painted picture became the heights";
          EXPECT_EQ(Samples(*editor->UndoCopy()), before);
          EXPECT_TRUE(editor->Edited());
          // The first answer used up the waiting picture. A repeated one returns 0 and must leave
          // both the result and the heights alone.
          EXPECT_EQ(Use(CTerrainEditor::kCanvasName, "dte"), 0) << "the picture is used once";
          EXPECT_EQ(Samples(*editor->LiveCopy()), heights);
          answered = true;
        });
        script.KeyUp(kVkControl).WaitMs(30);
        // A step of its own, so the editor is still cancelled when a failed assertion leaves the
        // step before it early.
        script.Then([this](CConsole&) { EXPECT_EQ(Use("cancel", kStripGroup), 26); });
      },
      600);
  EXPECT_TRUE(answered);
  EXPECT_EQ(Samples(*field), before);
}

// The tabs of the three panels: each shows its panel alone.
TEST_F(TerrainEditorTest, TabsShowOnePanelAtATime) {
  struct Case {
    const char* element;
    const char* group;
    int32_t panel;
  };
  // The rows form one walk and depend on their order: each tab belongs to the panel the row before
  // has shown. The panels go 0, 1, 2, 1, 0, 2, 0, which takes every change from one panel to
  // another once.
  const Case cases[] = {
      {"elev filtering tab", "elevation panel", 1},    {"filter pictures tab", "filtering panel", 2},
      {"pictures filtering tab", "pictures panel", 1}, {"filter elevation tab", "filtering panel", 0},
      {"elev pictures tab", "elevation panel", 2},     {"pictures elevation tab", "pictures panel", 0},
  };
  auto field = MakeTerrain(64, 1);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    // In the order of the numbers Panel() returns, so that the index can be compared with the
    // expected panel.
    const char* panels[] = {"elevation panel", "filtering panel", "pictures panel"};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.element);
      EXPECT_EQ(Use(c.element, c.group), 26);
      EXPECT_EQ(editor->Panel(), c.panel);
      for (int32_t i = 0; i < 3; ++i) {
        CElement* panel = nullptr;
        ASSERT_EQ(editor->FindByName(panels[i], &panel), 0);
        EXPECT_EQ(panel->IsShown(), i == c.panel) << panels[i];
      }
    }
    EXPECT_EQ(Use("cancel", kStripGroup), 26);
  });
}

// "elev switch" turns every two-operation button to its second picture pair and back, and swaps
// the two cursors of each button.
TEST_F(TerrainEditorTest, SwitchTogglesTheSecondSet) {
  auto field = MakeTerrain(64, 1);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    auto element = [editor](const char* name) {
      CElement* e = Named(*editor, name);
      return dynamic_cast<CImElement*>(e);
    };
    CImElement* background = element("elev background");
    CImElement* two = element("elev 2 dampen/raise edges");
    CImElement* one = element("elev smoothing");
    ASSERT_TRUE(background && two && one);
    // Read before the first switch, as the switch exchanges these two values in place. They must
    // differ, or the swap could not be seen.
    const double firstCursor = two->Value(2), secondCursor = two->Value(3);
    EXPECT_NE(firstCursor, secondCursor);
    // One row for each of three presses, there, back and there again. Pictures come in pairs, so a
    // button's second set starts at index 2, while the background has single pictures and goes to
    // 1. The button with one operation stays at 0.
    const int32_t expected[][3] = {{1, 2, 0}, {0, 0, 0}, {1, 2, 0}};  // background, two-set, one-set
    for (const auto& want : expected) {
      EXPECT_EQ(Use("elev switch", "elevation panel"), 26);
      EXPECT_EQ(background->Index(), want[0]);
      EXPECT_EQ(two->Index(), want[1]);
      EXPECT_EQ(one->Index(), want[2]);
      EXPECT_EQ(two->Value(2), want[0] == 1 ? secondCursor : firstCursor);
    }
    EXPECT_EQ(Use("cancel", kStripGroup), 26);
  });
}

// Over an elevation button the pointer takes the button's cursor of the shown set; it is the
// arrow again once the pointer leaves.
TEST_F(TerrainEditorTest, ButtonsShowTheirSetsCursor) {
  auto field = MakeTerrain(64, 1);
  std::vector<int32_t> seen;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        // Element rectangles are in the editor's coordinates while the script moves the pointer on
        // the desktop, so the centre is converted.
        auto centre = [editor](const char* name) {
          CElement* e = Named(*editor, name);
          const QRect r = e ? e->PhLocation() : QRect{};
          return editor->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        };
        auto note = [&seen](CConsole&) { seen.push_back(RememberedCursorKind()); };
        CScriptDriver script = Script();
        script.MoveTo(centre("elev smoothing")).WaitMs(30).Then(note);
        script.MoveTo(centre("elev 2 dampen/raise edges")).WaitMs(30).Then(note);
        script.MoveTo(editor->LocalToQuorlDesktop({700, 450})).WaitMs(30).Then(note);  // bare frame
        // The sets change while the pointer is on the bare frame, so the next cursor noted comes
        // from entering the button afresh.
        script.Then([this](CConsole&) { Use("elev switch", "elevation panel"); });
        script.MoveTo(centre("elev 2 dampen/raise edges")).WaitMs(30).Then(note);
        script.MoveTo(centre("elev 2 spikes/blob maker")).WaitMs(30).Then(note);
        script.Then([this](CConsole&) { Use("cancel", kStripGroup); });
      },
      600);
  // One entry for each note, in script order. The third, 0, is the arrow over the bare frame. The
  // dampen and raise button gives 112 before the switch and 124 after it, while the spikes button
  // gives 112 in the second set.
  const std::vector<int32_t> expected = {112, 112, 0, 124, 112};
  EXPECT_EQ(seen, expected);
}

// The help line speaks of what the pointer is over: passing from an element with a line onto the
// range brackets' strip (its bracket column or its grey ramp, which have none) empties it, and the
// element pointed at again says its line again.
TEST_F(TerrainEditorTest, TheHelpLineEmptiesOverTheBracketStrip) {
  struct Pass {
    const char* from;
    int32_t bracketX;  // across the strip, from its left edge
  };
  const Pass passes[] = {
      {"3d preview", 4}, {"3d preview", 22}, {"elev raise lower", 4}, {"level control", 22}};
  auto field = MakeTerrain(64, 1);
  struct Said {
    std::string over, bracket, back;
  };
  // Given its full size at once, because the queued steps keep references to the strings in it;
  // growing the vector later would move them.
  std::vector<Said> said(std::size(passes));
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        auto named = [editor](const char* name) { return Named(*editor, name); };
        auto* help = dynamic_cast<CTxElement*>(named("help line"));
        CElement* brackets = named("bracket area");
        ASSERT_NE(help, nullptr);
        ASSERT_NE(brackets, nullptr);
        // The level strip stands beside the 3D preview once a colour map was chosen.
        named("level control")->Show(true);
        auto centre = [&](const char* name) {
          const QRect r = named(name)->PhLocation();
          return editor->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        };
        const QRect strip = brackets->PhLocation();
        CScriptDriver script = Script();
        for (size_t i = 0; i < std::size(passes); ++i) {
          const Pass& p = passes[i];
          // The step refers to the string handed in, not to the parameter, so it may be used after
          // this helper has returned. The help line is read when the step runs.
          auto note = [help](std::string& into) {
            return [help, &into](CConsole&) { into = help->TxString(); };
          };
          script.MoveTo(centre(p.from)).WaitMs(40).Then(note(said[i].over));
          script
              .MoveTo(editor->LocalToQuorlDesktop({strip.left + p.bracketX, (strip.top + strip.bottom) / 2}))
              .WaitMs(40)
              .Then(note(said[i].bracket));
          script.MoveTo(centre(p.from)).WaitMs(40).Then(note(said[i].back));
        }
        script.Then([this](CConsole&) { Use("cancel", kStripGroup); });
      },
      900);
  for (size_t i = 0; i < std::size(passes); ++i) {
    SCOPED_TRACE(std::string(passes[i].from) + " to x " + std::to_string(passes[i].bracketX));
    // Without a line to begin with, an empty help line over the strip would prove nothing.
    EXPECT_FALSE(said[i].over.empty()) << "the element has no help line to leave";
    EXPECT_EQ(said[i].bracket, "") << "the line of the element left stayed";
    EXPECT_EQ(said[i].back, said[i].over);
  }
}

// "on" and "off" show and hide the crop frame and light the one pressed; the 3D view shows once
// the editor is up.
TEST_F(TerrainEditorTest, CropOnAndOffShowAndHideTheFrame) {
  auto field = MakeTerrain(64, 1);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    auto named = [editor](const char* name) { return Named(*editor, name); };
    auto index = [&named](const char* name) {
      auto* image = dynamic_cast<CImElement*>(named(name));
      return image ? image->Index() : -1;
    };
    ASSERT_NE(named("3d preview"), nullptr);
    EXPECT_TRUE(named("3d preview")->IsShown());
    EXPECT_FALSE(named("crop item")->IsShown());
    EXPECT_EQ(index("off"), 1);
    struct Step {
      const char* press;
      bool frame;
      int32_t on, off;
    };
    // "on" comes twice in a row to show that it sets the state and does not toggle it; the last
    // row shows the frame coming back after "off".
    const Step steps[] = {{"on", true, 1, 0}, {"on", true, 1, 0}, {"off", false, 0, 1}, {"on", true, 1, 0}};
    for (const Step& s : steps) {
      Use(s.press, CTerrainEditor::kCanvasName);
      EXPECT_EQ(named("crop item")->IsShown(), s.frame) << s.press;
      EXPECT_EQ(index("on"), s.on);
      EXPECT_EQ(index("off"), s.off);
    }
    EXPECT_EQ(Use("cancel", kStripGroup), 26);
  });
}

}  // namespace
