// The deep texture editor's noise, phase and filter panels in the program: the spring-loaded noise
// shuttle, the arrows' steps, the phase amplitude's limits, when the edit buttons are offered,
// the filter reset, the pace of the value drags, the curve drag's modifiers, and the curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DeepTextureFixture.h"
#include "app/CMenuTable.h"
#include "app/CharacterSets.h"
#include "mateditors/dte/FilterCurve.h"
#include "quorl/CImNavigator.h"
#include "quorl/CTxElement.h"

namespace {

// Only Shift needs a code here, since the Alt and Ctrl codes come from the fixture. KeyDown takes
// the key and the modifier mask as separate arguments, so both are passed at each use.
constexpr int32_t kPanelsVkShift = 0x10;

std::string PanelText(CDeepTextureEditor& editor, const char* name) {
  auto* t = dynamic_cast<CTxElement*>(editor.Element(name));
  return t ? t->ShownText() : "<none>";
}

// The -1 lies outside the opacities the tests expect (0, 0.75 and 1), so a missing element cannot
// pass for a hidden one.
double PanelOpacity(CDeepTextureEditor& editor, const char* name) {
  auto* im = dynamic_cast<CImElement*>(editor.Element(name));
  return im ? im->ImOpacity() : -1;
}

// Holds the modifiers of `mods` (Shift, Alt) around the steps `body` adds.
template <typename Body>
void WithModifiers(CScriptDriver& s, uint32_t mods, Body body) {
  // Shift goes down first with its own bit alone. Alt follows with the whole of `mods`, so with
  // both held its event carries both bits. With `mods` 0 only the steps of `body` are added.
  if (mods & kModShift) s.KeyDown(kPanelsVkShift, 0, kModShift).WaitMs(10);
  if (mods & kModOption) s.KeyDown(kDteVkAlt, 0, mods).WaitMs(10);
  body();
  // Released in the reverse order, after the steps of `body`, so the whole press and release
  // happens with the modifiers down.
  if (mods & kModOption) s.KeyUp(kDteVkAlt, 0).WaitMs(10);
  if (mods & kModShift) s.KeyUp(kPanelsVkShift, 0).WaitMs(10);
}

// The frequency is read three times: twice with the knob held still off centre, once after
// release. The results are locals of the test body because the script's steps write to them by
// reference. `editor` is a local of the set-up lambda, so the steps copy the pointer.
TEST_F(DeepTextureTest, TheNoiseShuttleHeldOffCentreKeepsShiftingAndSpringsBack) {
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  FillKnownTexture(caller->TextureData(), 2, 3);
  float start = 0, held = 0, later = 0, released = 0, undoFrequency = 0;
  std::string textWhileHeld, textAfter;
  int32_t knobAfter = 0, centre = 0, v = 0;
  RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        // Slot 1 is the second component, whose frequencies FillKnownTexture sets to 11.
        editor->SelectNoiseComponent(1, true);
        start = editor->Data().components[1].noise.frequency[0];
        const auto& scales = editor->ScrubberScales();
        // The shift expected from each pass for a knob 30 pixels off centre, cut to a whole
        // number. The 30 must stay equal to the MoveBy distance below, or the shown text and the
        // multiples checked at the end no longer match.
        v = int32_t(30 / scales.noiseScale);
        // The knob's place at rest: the left edge of its pin plus the centre offset, in the same
        // coordinates as the knob's own left edge read after release.
        centre = editor->Element("noise scrubber pin")->PhLocation().left + scales.noiseCentre;
        CScriptDriver s = Script();
        s.PressAt(*editor, "noise scrubber").WaitMs(20).MoveBy(30, 0).WaitMs(100);
        s.Then([&, editor](CConsole&) {
          held = editor->Data().components[1].noise.frequency[0];
          textWhileHeld = PanelText(*editor, "noise value");
        });
        // The pointer does not move between the two readings, so growth here can come only from
        // time passing with the knob held.
        s.WaitMs(100).Then(
            [&, editor](CConsole&) { later = editor->Data().components[1].noise.frequency[0]; });
        s.Release().WaitMs(60).Then([&, editor](CConsole&) {
          released = editor->Data().components[1].noise.frequency[0];
          textAfter = PanelText(*editor, "noise value");
          knobAfter = editor->Element("noise scrubber")->PhLocation().left;
          undoFrequency = editor->UndoTexture().TextureData().components[1].noise.frequency[0];
        });
        s.WaitMs(60);
      },
      400);
  ASSERT_GT(v, 0);
  EXPECT_EQ(textWhileHeld, std::to_string(v));
  // Two whole shifts are the least that tells repeated adding from a single one; the exact number
  // of passes depends on timing.
  EXPECT_GE(held - start, 2.0f * float(v)) << "added on every pass, not once";
  EXPECT_GT(later, held) << "still growing while the knob is held still";
  // Only whole shifts of `v` may have been added, so neither the springing back nor the release
  // leaves a partial step behind.
  EXPECT_EQ(int32_t(released - start) % v, 0);
  EXPECT_EQ(textAfter, "0");
  EXPECT_EQ(knobAfter, centre);
  EXPECT_EQ(undoFrequency, start) << "the copy before the scrub";
}

// `heldStep` is the size of the steps after the first. The first step is 1 whatever the modifiers,
// which is why the short click with Shift and Alt also expects a change of 1.
struct NoiseArrowCase {
  uint32_t mods;
  uint32_t holdMs;
  int32_t heldStep;  // 0: a click, one step only
};

TEST_F(DeepTextureTest, TheNoiseArrowsStepOneFirstThenByTheModifiers) {
  const NoiseArrowCase cases[] = {
      {kModShift | kModOption, 20, 0}, {0, 400, 1}, {kModShift, 400, 10}, {kModShift | kModOption, 400, 50}};
  for (const NoiseArrowCase& c : cases) {
    SCOPED_TRACE("mods " + std::to_string(c.mods) + " held " + std::to_string(c.holdMs));
    // Each case runs in a program of its own, so no selection, undo copy or held key carries over
    // to the next.
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 2, 3);
    float start = 0, end = 0, other = 0;
    std::string text;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          editor->SelectNoiseComponent(0, true);
          // The last of the three frequencies is read here, while the shuttle test reads the
          // first, so between them the tests look at both ends of the array.
          start = editor->Data().components[0].noise.frequency[2];
          CScriptDriver s = program.Script();
          WithModifiers(s, c.mods,
                        [&] { s.PressAt(*editor, "noise right arrow").WaitMs(c.holdMs).Release(); });
          s.WaitMs(40).Then([&, editor](CConsole&) {
            end = editor->Data().components[0].noise.frequency[2];
            other = editor->Data().components[1].noise.frequency[2];
            text = PanelText(*editor, "noise value");
          });
        },
        700);
    // The change is 1 plus whole held steps. With Shift and Alt, two held steps give 1 + 2 * 50 =
    // 101: that is more than 51, and (101 - 1) % 50 is 0. How many steps fit into the hold is left
    // open.
    const int32_t change = int32_t(end - start);
    if (c.heldStep == 0) {
      EXPECT_EQ(change, 1);
    } else {
      EXPECT_GT(change, 1 + c.heldStep) << "several held steps";
      EXPECT_EQ((change - 1) % c.heldStep, 0);
    }
    // Component 1 was filled with 10 + 1 = 11 and must still hold exactly that.
    EXPECT_EQ(other, 11.0f) << "only the panel's component";
    EXPECT_EQ(text, "0");
  }
}

// Slots 0 to 2 are the components' phases and slot 3 is the texture's global phase, both when the
// start value is set and when the result is read.
struct PhaseArrowCase {
  int32_t slot;
  float start;
  const char* arrow;
  uint32_t mods;
  float expected;
};

TEST_F(DeepTextureTest, ThePhaseArrowsStepByTheModifiersWithinZeroAndAThousand) {
  // Unlike the noise arrows, the first step already follows the modifiers: 500 goes to 510 with
  // Shift and to 499 without. The limits cut a step short: 995 + 10 stops at 1000 and 5 - 10 stops
  // at 0. Going from 950 to 1000 lands on the limit itself.
  const PhaseArrowCase cases[] = {{0, 950, "phase right arrow", kModShift | kModOption, 1000},
                                  {0, 995, "phase right arrow", kModShift, 1000},
                                  {3, 5, "phase left arrow", kModShift, 0},
                                  {3, 500, "phase left arrow", 0, 499},
                                  {1, 500, "phase right arrow", kModShift, 510}};
  for (const PhaseArrowCase& c : cases) {
    SCOPED_TRACE(std::string(c.arrow) + " from " + std::to_string(c.start));
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 2, 3);
    // The start value goes into the caller's texture before the editor opens on it, so the arrow
    // steps from that value.
    CTxtData& d = caller->TextureData();
    (c.slot == 3 ? d.globalPhase : d.components[c.slot].phase).amplitude = c.start;
    float end = -1;
    std::string text;
    int32_t knob = 0, expectedKnob = 0;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          editor->SelectPhaseComponent(c.slot, true);
          CScriptDriver s = program.Script();
          WithModifiers(s, c.mods, [&] { s.PressAt(*editor, c.arrow).WaitMs(20).Release(); });
          s.WaitMs(40).Then([&, editor](CConsole&) {
            CTxtData& w = editor->Data();
            end = (c.slot == 3 ? w.globalPhase : w.components[c.slot].phase).amplitude;
            text = PanelText(*editor, "phase value");
            knob = editor->Element("phase scrubber")->PhLocation().left;
            // The phase knob is measured from the left edge of its pin with no centre offset, so
            // amplitude 0 sits at the pin's edge. The product is cut to a whole pixel.
            expectedKnob = editor->Element("phase scrubber pin")->PhLocation().left +
                           int32_t(c.expected * editor->ScrubberScales().phaseScale);
          });
        },
        300);
    EXPECT_EQ(end, c.expected);
    EXPECT_EQ(text, std::to_string(int32_t(c.expected)));
    EXPECT_EQ(knob, expectedKnob);
  }
}

// Starting from 500, the middle of the range, the same distance is dragged to either side, so both
// limits are tested alike.
TEST_F(DeepTextureTest, ThePhaseSliderStopsAtBothEnds) {
  for (int32_t dx : {-400, 400}) {
    SCOPED_TRACE(dx);
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 2, 3);
    caller->TextureData().components[0].phase.amplitude = 500;
    float end = -1;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          editor->SelectPhaseComponent(0, true);
          CScriptDriver s = program.Script();
          // The drag comes in two moves of 200 pixels with a wait between them, so the slider
          // follows an ongoing drag and not just one jump.
          s.PressAt(*editor, "phase scrubber").WaitMs(20).MoveBy(dx / 2, 0).WaitMs(30).MoveBy(dx / 2, 0);
          s.WaitMs(30).Release().WaitMs(30);
          s.Then([&, editor](CConsole&) { end = editor->Data().components[0].phase.amplitude; });
        },
        300);
    EXPECT_EQ(end, dx < 0 ? 0.0f : 1000.0f);
  }
}

// An opacity of 0.75 means the button is offered and 0 that it is not. The noise panel on slot 3
// expects 0 even with kind 5, while the phase panel does offer its button there.
struct EditOfferCase {
  bool noise;
  int32_t slot;
  int32_t kind;  // the pattern kind of that slot's noise or phase
  double expected;
};

TEST_F(DeepTextureTest, TheEditButtonsAreOfferedOnlyForAPatternKind) {
  const EditOfferCase cases[] = {{true, 0, 5, 0.75},  {true, 1, 0, 0},  {true, 3, 5, 0},
                                 {false, 0, 5, 0.75}, {false, 2, 0, 0}, {false, 3, 7, 0.75},
                                 {false, 3, 0, 0}};
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  std::vector<double> seen;
  RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        for (const EditOfferCase& c : cases) {
          CTxtData& d = editor->Data();
          // Every component goes back to 20, which is kind 5 with the two low bits clear, so that
          // no code set for an earlier case remains in another slot.
          for (CTxtComponent& comp : d.components) comp.noise.code = comp.phase.code = 4 * 5;
          // The kind sits above the two low bits, as in FillKnownTexture: kind 5 gives 2 + 4 * 5 =
          // 22 and kind 0 gives 2.
          const int32_t code = 2 + 4 * c.kind;
          if (c.slot == 3) {
            d.globalPhase.code = code;
            for (CTxtComponent& comp : d.components) comp.noise.code = 4 * 5;
          } else if (c.noise) {
            d.components[c.slot].noise.code = code;
          } else {
            d.components[c.slot].phase.code = code;
          }
          // The opacity is read directly after the selection, with no script step between, so
          // selecting a slot must update the button at once.
          if (c.noise) {
            editor->SelectNoiseComponent(c.slot, true);
            seen.push_back(PanelOpacity(*editor, "noise edit"));
          } else {
            editor->SelectPhaseComponent(c.slot, true);
            seen.push_back(PanelOpacity(*editor, "phase edit"));
          }
        }
      },
      100);
  // An ASSERT inside the lambda leaves only the lambda. Without this check a short `seen` would
  // make the loop below compare fewer cases, or none.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].expected) << "case " << i;
}

// Only whether the two other panels are shown depends on Alt. Their slot changes in both runs.
TEST_F(DeepTextureTest, AltWithASlotButtonShowsTheOtherPanelsOnThatSlot) {
  for (bool alt : {false, true}) {
    SCOPED_TRACE(alt);
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 3, 3);
    bool phaseShown = false, filterShown = false;
    intptr_t phaseSlot = -1, filterSlot = -1;
    double mainNoise = -1;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          // The phase and filter panels closed, as their rocks close them.
          editor->PanelElement(CDeepTextureEditor::kPhasePanel)->Hide(false);
          editor->PanelElement(CDeepTextureEditor::kFilterPanel)->Hide(false);
          // Starting on slot 0 makes the click on "noise comp2", which is slot 1, a real change of
          // slot.
          editor->SelectNoiseComponent(0, true);
          CScriptDriver s = program.Script();
          WithModifiers(s, alt ? uint32_t(kModOption) : 0u,
                        [&] { s.PressAt(*editor, "noise comp2").WaitMs(20).Release(); });
          s.WaitMs(40).Then([&, editor](CConsole&) {
            phaseShown = editor->PanelElement(CDeepTextureEditor::kPhasePanel)->IsShown();
            filterShown = editor->PanelElement(CDeepTextureEditor::kFilterPanel)->IsShown();
            // The first user data value of a panel is the slot it works on. It is read from the
            // panel element, so it can be checked while the panel is hidden.
            phaseSlot = editor->PanelElement(CDeepTextureEditor::kPhasePanel)->UserData(0);
            filterSlot = editor->PanelElement(CDeepTextureEditor::kFilterPanel)->UserData(0);
            mainNoise = PanelOpacity(*editor, "c2 noise");
          });
        },
        300);
    EXPECT_EQ(phaseShown, alt);
    EXPECT_EQ(filterShown, alt);
    // Slot 1 is expected even without Alt, so a hidden panel has to follow the selection too.
    EXPECT_EQ(phaseSlot, 1);
    EXPECT_EQ(filterSlot, 1);
    EXPECT_EQ(mainNoise, 1.0) << "the main panel mirrors the noise panel's slot";
  }
}

TEST_F(DeepTextureTest, TheFilterResetKeepsTheTypeAndShowsTheDefaults) {
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  FillKnownTexture(caller->TextureData(), 2, 3);
  // In field order: type, count, A and B. Count, A and B all differ from the defaults 2, 1 and 0,
  // so a field the reset missed would show.
  caller->TextureData().components[1].filter = {7, 9, 0.25f, -3.5f};
  CTxtFilter after{}, undo{};
  std::string a, b, n;
  RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        editor->SelectFilterComponent(1, true);
        CScriptDriver s = Script();
        s.PressAt(*editor, "filter reset").WaitMs(20).Release().WaitMs(40);
        s.Then([&, editor](CConsole&) {
          after = editor->Data().components[1].filter;
          undo = editor->UndoTexture().TextureData().components[1].filter;
          a = PanelText(*editor, "filter A value");
          b = PanelText(*editor, "filter B value");
          // The panel's C value shows the filter's count, hence the expected "2".
          n = PanelText(*editor, "filter C value");
        });
      },
      300);
  EXPECT_EQ(after.type, 7);
  EXPECT_EQ(after.count, 2);
  EXPECT_EQ(after.a, 1.0f);
  EXPECT_EQ(after.b, 0.0f);
  EXPECT_EQ(a, "1");
  EXPECT_EQ(b, "0");
  EXPECT_EQ(n, "2");
  EXPECT_EQ(undo.b, -3.5f) << "the copy before the reset";
}

// The pace starts at -10 for a move of 10. Moves in unbroken passes leave it there, while a still
// pass after each move lets the next one add another -10.
TEST(FilterDragPaceTest, MovesPassAfterPassKeepThePaceAndStillPassesBetweenGrowIt) {
  FilterDragPace together;
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(together.Moved(10), -10) << "pass " << i;
  FilterDragPace apart;
  for (int32_t expected : {-10, -20, -30}) {
    EXPECT_EQ(apart.Moved(10), expected);
    apart.Still();
  }
}

// `d` is the distance moved and `s` the pace, such as FilterDragPace returns.
struct ValueChangeCase {
  int32_t d, s;
  double expected;
};

TEST(FilterDragPaceTest, TheChangeGrowsWithThePaceWithinOne) {
  // The values fit `d` divided by the whole part of 5000 / |s|: pace 30 gives 166, so a move of
  // -10 changes the value by -10 / 166. Pace 0 divides by 5000. The sign comes from `d` alone, and
  // the result stays within -1 and 1, as 4000 at pace -10 would otherwise give 8.
  const ValueChangeCase cases[] = {{10, 0, 0.002}, {10, -10, 0.02},  {10, -20, 0.04}, {-10, 30, -10.0 / 166},
                                   {10, 6000, 1},  {-10, -6000, -1}, {4000, -10, 1}};
  for (const ValueChangeCase& c : cases)
    EXPECT_DOUBLE_EQ(FilterValueChange(c.d, c.s), c.expected) << c.d << " at " << c.s;
}

TEST_F(DeepTextureTest, AValueDragWithStillPassesBetweenMovesSpeedsUp) {
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  FillKnownTexture(caller->TextureData(), 2, 3);
  caller->TextureData().components[0].filter = {3, 4, 0.5f, 0};
  CTxtFilter after{};
  std::string shown;
  bool pointerBack = false;
  QPoint press{};
  RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        editor->SelectFilterComponent(0, true);
        // The press point is kept because the pointer must be back on exactly this spot after the
        // release.
        press = At("filter A value");
        CScriptDriver s = Script();
        s.PressAt(press).WaitMs(20);
        // Each wait must be long enough for a pass without movement. Otherwise the pace would stay
        // at -10 and the three moves would add only 3 * 0.02.
        for (int32_t i = 0; i < 3; ++i) s.MoveBy(10, 0).WaitMs(30);
        s.Release().WaitMs(30).Then([&, editor](CConsole& console) {
          after = editor->Data().components[0].filter;
          shown = PanelText(*editor, "filter A value");
          pointerBack = console.PointerLoc().x == press.x && console.PointerLoc().y == press.y;
        });
      },
      300);
  // Paces of -10, -20 and -30 add 10 / 500, 10 / 250 and 10 / 166, taking 0.5 to about 0.62024.
  // Each sum is rounded to float because the field is a float and is stored after every move.
  const float expected = float(float(float(0.5f + 10.0 / 500) + 10.0 / 250) + 10.0 / 166);
  EXPECT_FLOAT_EQ(after.a, expected);
  EXPECT_EQ(after.b, 0.0f);
  char text[32];
  // The panel shows five significant digits, so the expected text is made from the value actually
  // reached.
  std::snprintf(text, sizeof text, "%.5g", double(after.a));
  EXPECT_EQ(shown, text);
  EXPECT_TRUE(pointerBack);
}

struct CurveDragCase {
  uint32_t mods;
  bool aChanges, bChanges;
};

TEST_F(DeepTextureTest, TheCurveDragMovesAOnlyWithCtrlAndBOnlyWithShift) {
  // Shift holds A fixed and Ctrl holds B fixed; with neither, both follow the drag.
  const CurveDragCase cases[] = {{0, true, true}, {kModShift, false, true}, {kModControl, true, false}};
  for (const CurveDragCase& c : cases) {
    SCOPED_TRACE(c.mods);
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 2, 3);
    // Slot 3 of the filter panel is the filter of the whole texture, not that of a component. A
    // starts at 1 and B at 0, the values the checks below compare with.
    caller->TextureData().filter = {7, 2, 1.0f, 0.0f};
    CTxtFilter after{};
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          editor->SelectFilterComponent(3, true);
          CScriptDriver s = program.Script();
          // The keys are pressed directly because WithModifiers handles Shift and Alt but not
          // Ctrl. They stay down until after the button is released.
          if (c.mods == kModShift) s.KeyDown(kPanelsVkShift, 0, kModShift).WaitMs(10);
          if (c.mods == kModControl) s.KeyDown(kDteVkCtrl, 0, kModControl).WaitMs(10);
          // The move is diagonal, right and up, so each case gives both A and B a chance to change
          // and the modifier alone decides which does.
          s.PressAt(*editor, "filter preview").WaitMs(20).MoveBy(10, -10).WaitMs(30).Release().WaitMs(20);
          if (c.mods == kModShift) s.KeyUp(kPanelsVkShift, 0).WaitMs(10);
          if (c.mods == kModControl) s.KeyUp(kDteVkCtrl, 0).WaitMs(10);
          s.Then([&, editor](CConsole&) { after = editor->Data().filter; });
        },
        300);
    EXPECT_EQ(after.a != 1.0f, c.aChanges);
    EXPECT_EQ(after.b != 0.0f, c.bChanges);
    if (c.aChanges) {
      EXPECT_GT(after.a, 1.0f) << "right raises A";
    }
    if (c.bChanges) {
      EXPECT_GT(after.b, 0.0f) << "up raises B";
    }
  }
}

TEST(FilterCurveTest, TheCurveFollowsTheFilterOfTwoSinePeriodsInsideTheBorders) {
  CImage image(120, 60);
  const CTxtFilter plain{0, 0, 0, 0};
  ASSERT_EQ(DrawFilterCurveInto(image, plain), 0);
  CImNavigator nav(image);
  const int32_t w = nav.Width(), h = nav.Height();
  // Samples every ninth column, keeping two pixels clear of the left and right edges.
  for (int32_t i = 2; i < w - 2; i += 9) {
    const double t = double(i) / w;
    const double v = (1 - std::sin(12.48 * t)) / 2;
    // The row expected for the curve, counted from the top. In a 120 by 60 image, column 2 gives v
    // = 0.397, v * h cut to 23, then 21 after the factor 0.95, so y = 60 - 21 - 2 = 37. Both cuts
    // to whole numbers matter to the result.
    const int32_t y = h - int32_t(double(int32_t(v * h)) * 0.95) - 2;
    // The rows above and below are merged in, so a line that lands one row off or is spread over
    // two rows still counts.
    uint32_t near = 0;
    for (int32_t dy = -1; dy <= 1; ++dy)
      if (y + dy >= 0 && y + dy < h) near |= *nav.PixelAt(i, y + dy);
    EXPECT_NE(near & 0x0000FF00u, 0u) << "column " << i;
    EXPECT_EQ(near & 0x00FF0000u, 0u) << "no red in the pen";
    // Picks a row near the border on the other side from the curve: row 1 for a curve in the lower
    // half, otherwise row h - 2. The distance check below keeps columns out where the two could
    // meet, as in a very low image.
    const int32_t far = y > h / 2 ? 1 : h - 2;
    if (std::abs(far - y) > 12) {
      EXPECT_EQ(*nav.PixelAt(i, far), 0u) << "column " << i << " far from the curve";
    }
  }
  // Clipped to the one-pixel margin (antialiased pairs reach only right and down): the top row
  // and the left column stay clear, the first point (0, H - 1) included.
  for (int32_t x = 0; x < w; ++x) EXPECT_EQ(*nav.PixelAt(x, 0), 0u) << "column " << x;
  for (int32_t y = 0; y < h; ++y) EXPECT_EQ(*nav.PixelAt(0, y), 0u) << "row " << y;
  // A default-made image gives the drawing nothing to work on, and the result must be code 9
  // instead of 0.
  CImage empty;
  EXPECT_EQ(DrawFilterCurveInto(empty, plain), 9);
}

}  // namespace

namespace {

// The answer counts menu items from 1 and the type from 0, so item 5 sets type 4 and item 1 sets
// type 0. Answer 0 leaves the type at 7.
struct FilterTypeCase {
  int32_t answer;  // menu item, 0 for none
  int32_t expected;
  bool undoCopy;
};

TEST_F(DeepTextureTest, TheFilterTypeMenuSetsTheTypeOnlyWhenAnItemIsChosen) {
  const FilterTypeCase cases[] = {{5, 4, true}, {1, 0, true}, {0, 7, false}};
  for (const FilterTypeCase& c : cases) {
    SCOPED_TRACE(c.answer);
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 2, 3);
    caller->TextureData().components[0].filter = {7, 2, 1.0f, 0.0f};
    int32_t type = -1, undoType = -1;
    std::string shown, itemText;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          editor->SelectFilterComponent(0, true);
          CScriptDriver s = program.Script();
          s.WaitMs(40).Then([editor](CConsole&) {
            // The undo copy made here holds type 7 and is then marked with 9. If the menu takes a
            // new copy, the 7 returns; if nothing is chosen, the 9 stays.
            editor->KeepUndo();
            editor->UndoTexture().TextureData().components[0].filter.type = 9;  // tells a new copy apart
          });
          // The answer has to be queued before the press, because the press is what opens the
          // menu.
          s.AnswerNext(c.answer);
          s.PressAt(*editor, "filter list").WaitMs(20).Release().WaitMs(40);
          s.Then([&, editor](CConsole&) {
            type = editor->Data().components[0].filter.type;
            undoType = editor->UndoTexture().TextureData().components[0].filter.type;
            shown = PanelText(*editor, "filter list");
            CMenuTable* menu = editor->Menu(CDeepTextureEditor::kFilterTypeMenu);
            // The menu is indexed by type here, from 0, unlike the answer. Its text is converted
            // to the character set of the shown text before the two are compared.
            itemText = menu ? MacToWindows(menu->Item(c.expected).Text()) : "";
          });
        },
        300);
    EXPECT_EQ(type, c.expected);
    EXPECT_EQ(undoType, c.undoCopy ? 7 : 9);
    EXPECT_EQ(shown, itemText);
  }
}

// Opened the first time, the editor shows its filter, noise and phase panels in the column
// beside the components, each whole inside the dialog and clear of the others and of the rows.
TEST_F(DeepTextureTest, TheFilterNoiseAndPhasePanelsFillTheColumnBesideTheComponents) {
  // Collects every fault as text, so one run names all misplaced panels instead of stopping at the
  // first.
  std::string wrong;
  RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(nullptr, false), 0);
        const QRect dialog = editor->PanelElement(CDeepTextureEditor::kMainPanel)->PhLocation();
        // The component rows end with their reset buttons.
        const int32_t rowsRight = editor->Element("c1 reset")->PhLocation().right;
        // Holds the panels already checked. Each panel is compared with those before it and added
        // only afterwards, so each pair is tested once and none against itself.
        std::vector<QRect> placed;
        for (int32_t panel : {CDeepTextureEditor::kFilterPanel, CDeepTextureEditor::kNoisePanel,
                              CDeepTextureEditor::kPhasePanel}) {
          CElement* e = editor->PanelElement(panel);
          const QRect r = e->PhLocation();
          const std::string name = e->Name();
          if (!e->IsShown()) wrong += name + " hidden; ";
          // The intersection equals the panel's own rectangle only if the panel lies wholly inside
          // the dialog.
          if (QIntersect(r, dialog) != r) wrong += name + " leaves the dialog; ";
          // A panel may start exactly at the right edge of the reset button; only one starting
          // further left counts as covering the rows.
          if (r.left < rowsRight) wrong += name + " covers the component rows; ";
          for (const QRect& other : placed)
            if (!QIsEmpty(QIntersect(r, other))) wrong += name + " overlaps another panel; ";
          placed.push_back(r);
        }
      },
      100);
  EXPECT_EQ(wrong, "");
}

}  // namespace
