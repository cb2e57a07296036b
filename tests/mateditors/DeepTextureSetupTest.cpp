// The deep texture editor's set-up editor in the program: the code word each control rebuilds,
// the octave count's clicks and drags, the angle limits and the Shift direction drag, what cancel
// puts back, which set-ups open; and the cube preview's pixels and matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "DeepTextureFixture.h"
#include "mateditors/dte/SetupPreview.h"
#include "quorl/CImNavigator.h"
#include "quorl/CTxElement.h"

namespace {

constexpr int32_t kSetupVkShift = 0x10;

// Opens the editor on a known texture whose component 1 noise and phase have code
// dims 2, kind 5, mode 1, octaves 3, adjusted by `adjust`, then opens the set-up editor on the
// noise (or the phase) of `slot`, runs `script` and `check`.
void RunSetup(bool noise, int32_t slot, const std::function<void(CTxtData&)>& adjust,
              const std::function<void(CDeepTextureEditor&, CScriptDriver&)>& script,
              const std::function<void(CDeepTextureEditor&)>& check, uint32_t ms = 400) {
  DeepTextureProgram program;
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  CTxtData& d = caller->TextureData();
  FillKnownTexture(d, 3, 4);
  // The components' phases and the global phase get different codes, angles and offsets, so a
  // set-up editor opened on the wrong one shows other numbers.
  for (CTxtComponent& c : d.components) c.phase = {SetupCode(2, 5, 1, 3), 100, 10, 20, {5, 6, 7}};
  d.components[0].noise.code = SetupCode(2, 5, 1, 3);
  d.globalPhase = {SetupCode(1, 6, 2, 4), 50, 30, 40, {8, 9, 10}};
  // This runs last, so a test can override what was filled in above, and before EditTexture, so
  // the editor opens with the change. An empty function is skipped.
  if (adjust) adjust(d);
  program.RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = program.Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        // Opening works on the selected component, so the selection has to come first. Slots 0 to
        // 2 are the components; slot 3 stands for the texture itself, which has a global phase but
        // no noise.
        if (noise) {
          editor->SelectNoiseComponent(slot, true);
          editor->OpenNoiseSetup();
        } else {
          editor->SelectPhaseComponent(slot, true);
          editor->OpenPhaseSetup();
        }
        CScriptDriver s = program.Script();
        s.WaitMs(30);
        // script is called at once and only queues steps, whereas check is itself a queued step
        // that runs after them. Code in script that must see the effect of an earlier step has to
        // go into a Then; read directly, the editor still shows the state before the first step.
        script(*editor, s);
        s.WaitMs(40).Then([&, editor](CConsole&) { check(*editor); });
      },
      ms);
}

void ClickSetup(CScriptDriver& s, CDeepTextureEditor& editor, const char* name) {
  s.PressAt(editor, name).WaitMs(20).Release().WaitMs(40);
}

// Menu answers count from 1 and the parts of the code from 0: item 8 of the type menu gives kind 7
// and item 4 of the mode menu gives mode 3. Answer 0 picks nothing and must leave the code alone.
// The dims part also counts from 0, so "1D noise" gives 0.
struct CodeCase {
  const char* element;
  int32_t answer;  // the menu item chosen, 0 for none
  int32_t expected;
};

TEST(DeepTextureSetupTest, EachControlRebuildsTheCodeWordKeepingTheOtherParts) {
  const CodeCase cases[] = {
      {"1D noise", 0, SetupCode(0, 5, 1, 3)},         {"2D noise", 0, SetupCode(1, 5, 1, 3)},
      {"nedit noise type", 8, SetupCode(2, 7, 1, 3)}, {"nedit noise mode", 4, SetupCode(2, 5, 3, 3)},
      {"nedit noise mode", 0, SetupCode(2, 5, 1, 3)}, {"nedit octaves", 0, SetupCode(2, 5, 1, 4)}};
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + std::to_string(c.answer));
    int32_t code = -1, undoCode = -1, preparedDims = -1, preparedOctaves = -1;
    RunSetup(
        true, 0, nullptr,
        [&](CDeepTextureEditor& editor, CScriptDriver& s) {
          // The answer has to be ready before the click, since the menu opens from that click.
          // Controls without a menu get a 0 here.
          s.AnswerNext(c.answer);
          ClickSetup(s, editor, c.element);
        },
        [&](CDeepTextureEditor& editor) {
          code = editor.Data().components[0].noise.code;
          undoCode = editor.UndoTexture().TextureData().components[0].noise.code;
          // The prepared state is derived from the code word and must follow it. After the octave
          // click, for example, the code holds 4 octaves and octaveCount has to be 4 too.
          preparedDims = editor.Data().components[0].noiseState.dims;
          preparedOctaves = editor.Data().components[0].noiseState.octaveCount;
        });
    EXPECT_EQ(code, c.expected);
    EXPECT_EQ(preparedDims, SetupCodeDims(c.expected));
    EXPECT_EQ(preparedOctaves, SetupCodeOctaves(c.expected));
    // A menu closed without a choice leaves the code as it was, so there is no change whose undo
    // copy could be checked.
    if (c.expected != SetupCode(2, 5, 1, 3)) {
      EXPECT_EQ(undoCode, SetupCode(2, 5, 1, 3)) << "the copy before the change";
    }
  }
}

struct OctaveCase {
  int32_t start;
  bool shift;
  int32_t dragPx;  // 0: a click
  int32_t expected;
};

// From 3 octaves a click gives 4 and a Shift click 2. A drag moves in whole steps: 12 pixels right
// gives 5, 9 pixels left gives 2. A move of 100 pixels stops at 8 or 0, and clicks at either limit
// stay there.
TEST(DeepTextureSetupTest, TheOctaveCountStepsOnAClickAndFollowsADragWithinZeroAndEight) {
  const OctaveCase cases[] = {{8, false, 0, 8},  {0, true, 0, 0},    {3, false, 0, 4},  {3, true, 0, 2},
                              {3, false, 12, 5}, {3, false, 100, 8}, {3, false, -9, 2}, {3, false, -100, 0}};
  for (const OctaveCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + (c.shift ? " shift" : "") + " by " + std::to_string(c.dragPx));
    int32_t code = -1;
    std::string shown;
    RunSetup(
        true, 0, [&](CTxtData& d) { d.components[0].noise.code = SetupCode(2, 5, 1, c.start); },
        [&](CDeepTextureEditor& editor, CScriptDriver& s) {
          // Shift goes down before the press and comes up after the release, so it holds at both
          // ends of the click.
          if (c.shift) s.KeyDown(kSetupVkShift, 0, kModShift).WaitMs(10);
          s.PressAt(editor, "nedit octaves");
          // A drag waits 300 ms with the button down before it moves. Together with the other
          // waits, including those in RunSetup, this makes 460 ms, more than RunSetup's default of
          // 400, so this test passes 800.
          if (c.dragPx != 0)
            s.WaitMs(300).MoveBy(c.dragPx, 0).WaitMs(60);
          else
            s.WaitMs(20);
          s.Release().WaitMs(30);
          if (c.shift) s.KeyUp(kSetupVkShift, 0).WaitMs(10);
        },
        [&](CDeepTextureEditor& editor) {
          code = editor.Data().components[0].noise.code;
          // If the element is not a text element the cast gives null and shown stays empty, which
          // fails the comparison and does not crash.
          if (auto* t = dynamic_cast<CTxElement*>(editor.Element("nedit octaves"))) shown = t->ShownText();
        },
        800);
    EXPECT_EQ(code, SetupCode(2, 5, 1, c.expected));
    EXPECT_EQ(shown, std::to_string(c.expected));
  }
}

// angle1 is the number in "nedit XY value" and angle2 the one in "nedit YZ value". A case with dx
// and dy both 0 is a plain click.
struct AngleCase {
  const char* element;
  float angle1, angle2;
  int32_t dx, dy;
  bool shift;
  float expected1, expected2;
};

// 350 + 20 stops at 360 and -355 - 10 at -360; 359.5 plus a click on the right arrow also ends at
// exactly 360. With Shift both angles take the smaller of the two moves: for 7 and -3 that is -3,
// so 10 and 20 become 7 and 17; for -2 and 5 it is -2, giving 8 and 18.
TEST(DeepTextureSetupTest, AnglesStayWithinAFullTurnAndShiftTurnsBothByTheSmallerMove) {
  const AngleCase cases[] = {
      {"nedit XY value", 350, 0, 20, 0, false, 360, 0},   {"nedit YZ value", 0, -355, -10, 0, false, 0, -360},
      {"nedit XY right", 359.5f, 0, 0, 0, false, 360, 0}, {"nedit direction", 10, 20, 7, -3, false, 17, 17},
      {"nedit direction", 10, 20, 7, -3, true, 7, 17},    {"nedit direction", 10, 20, -2, 5, true, 8, 18}};
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy) +
                 (c.shift ? " shift" : ""));
    float a1 = 0, a2 = 0;
    std::string shown1, shown2;
    RunSetup(
        false, 1,
        [&](CTxtData& d) {
          d.components[1].phase.angle1 = c.angle1;
          d.components[1].phase.angle2 = c.angle2;
        },
        [&](CDeepTextureEditor& editor, CScriptDriver& s) {
          if (c.shift) s.KeyDown(kSetupVkShift, 0, kModShift).WaitMs(10);
          s.PressAt(editor, c.element).WaitMs(20);
          if (c.dx || c.dy) s.MoveBy(c.dx, c.dy).WaitMs(30);
          s.Release().WaitMs(30);
          if (c.shift) s.KeyUp(kSetupVkShift, 0).WaitMs(10);
        },
        [&](CDeepTextureEditor& editor) {
          a1 = editor.Data().components[1].phase.angle1;
          a2 = editor.Data().components[1].phase.angle2;
          if (auto* t = dynamic_cast<CTxElement*>(editor.Element("nedit XY value"))) shown1 = t->ShownText();
          if (auto* t = dynamic_cast<CTxElement*>(editor.Element("nedit YZ value"))) shown2 = t->ShownText();
        });
    // The direction drag turns angle 2 by dy as well: 20 - 3 = 17.
    EXPECT_EQ(a1, c.expected1);
    EXPECT_EQ(a2, c.expected2);
    EXPECT_EQ(shown1, std::to_string(int32_t(c.expected1)));
    EXPECT_EQ(shown2, std::to_string(int32_t(c.expected2)));
  }
}

TEST(DeepTextureSetupTest, TheFrequencyDragAddsToAllThreeFrequencies) {
  float f[3] = {};
  RunSetup(
      true, 0, nullptr,
      [&](CDeepTextureEditor& editor, CScriptDriver& s) {
        // The two moves belong to one drag and add up. Only the horizontal part counts, so the 4
        // pixels down in the second move leave the result at 14.
        s.PressAt(editor, "nedit freq").WaitMs(20).MoveBy(6, 0).WaitMs(30).MoveBy(-2, 4).WaitMs(30);
        s.Release().WaitMs(30);
      },
      [&](CDeepTextureEditor& editor) {
        std::memcpy(f, editor.Data().components[0].noise.frequency, sizeof f);
      });
  for (float v : f) EXPECT_EQ(v, 14.0f) << "10 + 6 - 2";
}

struct CancelCase {
  bool noise;
  int32_t slot;
};

TEST(DeepTextureSetupTest, CancelPutsBackTheSetupOfTheOpeningWhateverUndoDidBetween) {
  for (const CancelCase& c : {CancelCase{true, 0}, CancelCase{false, 2}, CancelCase{false, 3}}) {
    SCOPED_TRACE(std::string(c.noise ? "noise " : "phase ") + std::to_string(c.slot));
    CTxtData opened{}, edited{}, after{};
    bool hidden = false;
    RunSetup(
        c.noise, c.slot, nullptr,
        [&](CDeepTextureEditor& editor, CScriptDriver& s) {
          s.Then([&](CConsole&) { opened = editor.Data(); });
          // These steps replace the undo copy several times before the cancel: a change of dims, a
          // drag, an undo and one more change. Cancel can therefore not rely on the undo texture
          // and needs the set-up as it was when the editor opened. The last click leaves something
          // to cancel after the undo.
          ClickSetup(s, editor, "1D noise");
          s.PressAt(editor, "nedit X value").WaitMs(20).MoveBy(25, 0).WaitMs(30).Release().WaitMs(30);
          s.Key(kDteVkZ, 0, kModControl).WaitMs(40);
          s.PressAt(editor, "nedit YZ right").WaitMs(20).Release().WaitMs(30);
          s.Then([&](CConsole&) { edited = editor.Data(); });
          ClickSetup(s, editor, "nedit cancel");
        },
        [&](CDeepTextureEditor& editor) {
          after = editor.Data();
          hidden = !editor.SetupOpen();
        },
        500);
    // The parameters and the prepared state are joined as raw bytes. A cancel that restored the
    // parameters but left the state prepared for the edited code would still show up as a
    // difference.
    auto words = [&](const CTxtData& d) -> std::string {
      if (c.noise)
        return std::string(reinterpret_cast<const char*>(&d.components[c.slot].noise),
                           sizeof(CTxtNoiseParams)) +
               std::string(reinterpret_cast<const char*>(&d.components[c.slot].noiseState),
                           sizeof(CTxtNoiseState));
      const CTxtPhaseParams& p = c.slot == 3 ? d.globalPhase : d.components[c.slot].phase;
      const CTxtNoiseState& st = c.slot == 3 ? d.globalPhaseState : d.components[c.slot].phaseState;
      return std::string(reinterpret_cast<const char*>(&p), sizeof p) +
             std::string(reinterpret_cast<const char*>(&st), sizeof st);
    };
    EXPECT_NE(words(edited), words(opened)) << "the panel changed the set-up";
    EXPECT_EQ(words(after), words(opened));
    EXPECT_TRUE(hidden);
  }
}

TEST(DeepTextureSetupTest, TheTextureHasNoNoiseToEditButItsPhaseIsTheGlobalOne) {
  int32_t noiseResult = -1;
  // Each flag starts as the opposite of what is expected, so the checks fail if the queued step
  // never runs.
  bool openAfterNoise = true, openAfterPhase = false, editsGlobal = false;
  RunSetup(
      false, 3, nullptr,
      [&](CDeepTextureEditor& editor, CScriptDriver& s) {
        s.Then([&](CConsole&) {
          // Comparing addresses shows that the set-up editor works directly on the global phase of
          // the working texture and not on a copy of it.
          editsGlobal = editor.Setup().phase == &editor.Data().globalPhase;
          openAfterPhase = editor.SetupOpen();
          // The phase set-up must be closed first. Otherwise SetupOpen could still be true from
          // it, and would say nothing about the refused noise set-up.
          editor.CancelSetupEdit();
          editor.SelectNoiseComponent(3, true);
          noiseResult = editor.OpenNoiseSetup();
          openAfterNoise = editor.SetupOpen();
        });
      },
      [](CDeepTextureEditor&) {});
  EXPECT_TRUE(editsGlobal);
  EXPECT_TRUE(openAfterPhase);
  EXPECT_EQ(noiseResult, 0);
  EXPECT_FALSE(openAfterNoise);
}

struct PixelCase {
  int32_t column, row;
  uint32_t grey;
};

// Worked backwards, 175 means a weight of 160 and 205 a weight of 100. The points lie on the left,
// right and top faces, and include the image's edges: column 0, column 67, row 0 and row 51.
TEST(DeepTextureSetupPreviewTest, TheExactPreviewShadesTheThreeFacesByTheirWeights) {
  // No pattern: every point has the value 0.5, so each face shows 255 - 0.5 x its weight.
  CImage image(68, 52);
  SetupPreviewInput in;
  in.frequency[0] = in.frequency[1] = in.frequency[2] = 40;
  in.code = SetupCode(2, 0, 0, 3);
  ASSERT_EQ(DrawSetupPreviewInto(image, in), 0);
  const PixelCase cases[] = {{30, 30, 175}, {0, 51, 175},  {44, 26, 205}, {67, 40, 205},
                             {40, 10, 127}, {34, 26, 127}, {20, 0, 127}};
  CImNavigator nav(image);
  for (const PixelCase& c : cases)
    EXPECT_EQ(*nav.PixelAt(c.column, c.row), c.grey * 0x010101u) << c.column << "," << c.row;
}

TEST(DeepTextureSetupPreviewTest, TheFastPreviewShowsStripesOfTheTable) {
  CImage image(68, 52);
  SetupPreviewInput in;
  in.frequency[0] = 1000;  // row 0 of the matrix: 11000, 0, 0
  in.code = SetupCode(0, 9, 0, 3);
  // Entry 5 holds the value 5, so in the sums below the remainder is the index and the factor 5 is
  // the value found there. The added 131072 is 16384 x 8: it keeps u positive without moving the
  // stripes. The shift rounds down, so -44000 >> 12 is -11.
  const std::array<int32_t, 8> table = {0, 2, 4, 6, 8, 5, 3, 1};
  ASSERT_EQ(DrawSetupPreviewFastInto(image, in, table), 0);
  // (30, 30): point (-4, -4, 0), u = (-44000 >> 12) + 131072 = 131061, 5 mod 8: 255 - 5 x 16.
  // (40, 10): point (-10, 0, 16), u = 131045, 5 mod 8: 255 - 5 x 25. (44, 26): x = 0, table 0.
  const PixelCase cases[] = {{30, 30, 175}, {40, 10, 130}, {44, 26, 255}};
  CImNavigator nav(image);
  for (const PixelCase& c : cases)
    EXPECT_EQ(*nav.PixelAt(c.column, c.row), c.grey * 0x010101u) << c.column << "," << c.row;
  // In 2D the larger of the two coordinates' values shows: with Y's row the same as X's, the same.
  in.frequency[1] = 0;
  in.code = SetupCode(1, 9, 0, 3);
  ASSERT_EQ(DrawSetupPreviewFastInto(image, in, table), 0);
  EXPECT_EQ(*nav.PixelAt(30, 30), 175u * 0x010101u) << "Y's row is 0: table[0] = 0 is smaller";
}

// The nine numbers are the matrix row by row, with one row for each frequency.
struct MatrixCase {
  int32_t angle1, angle2;
  std::array<double, 9> expected;  // for frequencies 100, 200, 300 at scale 1
};

// Each row keeps its own frequency, 100, 200 or 300, and a quarter turn only moves it to another
// column or changes its sign. Angle 1 alone moves the entries of rows 0 and 1, angle 2 alone those
// of rows 1 and 2. The small tolerance is needed because the cosine of 90 degrees is not exactly 0
// in floating point.
TEST(DeepTextureSetupPreviewTest, TheMatrixTurnsTheFrequenciesByBothAngles) {
  const MatrixCase cases[] = {{0, 0, {100, 0, 0, 0, 200, 0, 0, 0, 300}},
                              {90, 0, {0, 100, 0, -200, 0, 0, 0, 0, 300}},
                              {0, 90, {100, 0, 0, 0, 0, 200, 0, 300, 0}},
                              {90, 90, {0, 0, -100, -200, 0, 0, 0, 300, 0}}};
  for (const MatrixCase& c : cases) {
    SetupPreviewInput in;
    in.frequency[0] = 100;
    in.frequency[1] = 200;
    in.frequency[2] = 300;
    in.angle1 = c.angle1;
    in.angle2 = c.angle2;
    const std::array<double, 9> m = SetupPreviewMatrix(in, 1.0);
    for (size_t i = 0; i < 9; ++i)
      EXPECT_NEAR(m[i], c.expected[i], 1e-6) << c.angle1 << "/" << c.angle2 << " @" << i;
    const std::array<double, 9> scaled = SetupPreviewMatrix(in, 0.00625);
    EXPECT_NEAR(scaled[0], c.expected[0] * 0.00625, 1e-9);
  }
}

}  // namespace

namespace {

struct SetupKeyCase {
  int32_t vk;
  bool kept;  // Return keeps the change, Escape puts the opening's set-up back
};

TEST(DeepTextureSetupTest, ReturnAndEscapeCloseTheSetupEditorAsOkAndCancel) {
  for (const SetupKeyCase& c : {SetupKeyCase{13, true}, SetupKeyCase{27, false}}) {
    SCOPED_TRACE(c.vk);
    int32_t code = -1;
    bool open = true, editorVisible = false;
    RunSetup(
        true, 0, nullptr,
        [&](CDeepTextureEditor& editor, CScriptDriver& s) {
          ClickSetup(s, editor, "1D noise");
          s.Key(c.vk, uint32_t(c.vk)).WaitMs(60);
        },
        [&](CDeepTextureEditor& editor) {
          code = editor.Data().components[0].noise.code;
          open = editor.SetupOpen();
          editorVisible = editor.Visible();
        });
    EXPECT_FALSE(open);
    EXPECT_TRUE(editorVisible) << "only the set-up editor closes";
    EXPECT_EQ(code, c.kept ? SetupCode(0, 5, 1, 3) : SetupCode(2, 5, 1, 3));
  }
}

TEST(DeepTextureSetupTest, UndoWhileOpenShowsTheSetupAfterTheSwap) {
  std::string before, afterChange, afterUndo;
  RunSetup(
      false, 0, nullptr,
      [&](CDeepTextureEditor& editor, CScriptDriver& s) {
        // The steps below hold copies of shownX, since it is a local of this function, which only
        // queues them. It looks the element up again at each call and so reads what is shown at
        // that moment.
        auto shownX = [&editor] {
          auto* t = dynamic_cast<CTxElement*>(editor.Element("nedit X value"));
          return t ? t->ShownText() : std::string();
        };
        s.Then([&, shownX](CConsole&) { before = shownX(); });
        // The X offset starts at 5, and 15 pixels to the right make it 20. The undo must refresh
        // the open panel as well as the data, or the text would stay at 20.
        s.PressAt(editor, "nedit X value").WaitMs(20).MoveBy(15, 0).WaitMs(30).Release().WaitMs(30);
        s.Then([&, shownX](CConsole&) { afterChange = shownX(); });
        s.Key(kDteVkZ, 0, kModControl).WaitMs(40);
        s.Then([&, shownX](CConsole&) { afterUndo = shownX(); });
      },
      [](CDeepTextureEditor&) {});
  EXPECT_EQ(before, "5");
  EXPECT_EQ(afterChange, "20");
  EXPECT_EQ(afterUndo, "5");
}

}  // namespace
