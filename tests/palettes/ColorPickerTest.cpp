// The colour picker in the program on the headless backend: its four colour models, the typed
// values and their clamp, the arrows' steps, the bars' drag, the colour box and the answer that
// "ok" sends (and "cancel" does not).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "app/Cursors.h"
#include "app/TextEditFocus.h"
#include "palettes/CColorPicker.h"
#include "palettes/ColorModels.h"
#include "quorl/CConsole.h"

namespace {

// The picker loaded and brought up as a swatch brings it up.
CColorPicker& BringUpPicker(uint32_t color, CElement* answering, QPoint words) {
  CColorPicker* picker = CColorPicker::Current();
  EXPECT_NE(picker, nullptr) << "built with the program's canvases";
  // Open comes first because it sets the colour, the requester and the point that the answer later
  // carries back; BringUpModal then raises the modal level by one. A test that gets the picker
  // this way has to close it again, by "ok", "cancel" or their keys.
  picker->Open(color, answering, words);
  picker->BringUpModal(false);
  // Opening leaves the first field remembered, and this call gives it the keyboard. The tests that
  // type without clicking a field first depend on it.
  picker->FocusRemembered();
  return *picker;
}

// A kind-0 message of one of the picker's own elements.
int32_t PressPickerButton(CColorPicker& picker, const char* name) {
  // The message goes straight to the picker's handler, with no pointer or key event, so its effect
  // is there when the call returns. A real click needs a wait, as the pressed button is shown
  // before its message goes out.
  CElementMessage m(CElementMessage::kUsed, name, nullptr, CColorPicker::kCanvasName,
                    CElementMessage::kBroadcast);
  return picker.HandleElementMessage(m);
}

// Reads one column inside the chosen edge at half height: the left half holds the start colour,
// the right half the current one. A box without a picture gives 0, which looks the same as black,
// so a test shouldn't expect black from it.
uint32_t BoxPixel(CColorPicker& picker, bool left) {
  const CImage* box = picker.ColorBox()->Image();
  if (!box) return 0;
  return box->Pixel(left ? 1 : box->Width() - 2, box->Height() / 2) & 0xFFFFFF;
}

// Gives the desktop point x pixels from the element's left edge, at half its height, for the
// script's pointer. An unknown name gives a default point instead of a failure.
QPoint PickerPoint(CColorPicker& picker, const char* name, int32_t x) {
  CElement* e = nullptr;
  picker.FindByName(name, &e);
  if (!e) return {};
  const QRect r = e->PhLocation();
  return picker.LocalToQuorlDesktop({r.left + x, (r.top + r.bottom) / 2});
}

// Values stand in the order of the model's fields, so HSV is hue, value, saturation and HLS is
// hue, lightness, saturation. For 0x336699 the channels are 51, 102 and 153: HSV value is the
// largest, 153, and saturation is 102/153 x 255 = 170. HLS lightness is (51 + 153)/2 = 102 and
// saturation 102/204 x 255 = 127.5, cut to 127. CMY is 255 minus each channel.
TEST(ColorModels, EachModelReadsAColourAndWritesItBack) {
  const struct {
    const char* what;
    int32_t model;
    uint32_t color;
    ColorValues values;
  } cases[] = {
      {"RGB", kModelRGB, 0x336699, {51, 102, 153}},
      // Hue 210 degrees x 255/360 = 148.75, truncated; value 0.6, saturation 2/3.
      {"HSV", kModelHSV, 0x336699, {148, 153, 170}},
      {"HSV of pure red", kModelHSV, 0xFF0000, {0, 255, 255}},
      {"HSV of a grey", kModelHSV, 0x808080, {0, 128, 0}},
      // Hue 210/360 of a turn; lightness 0.4; saturation 0.4/0.8.
      {"HLS", kModelHLS, 0x336699, {148, 102, 127}},
      {"HLS of white", kModelHLS, 0xFFFFFF, {0, 255, 0}},
      {"CMY", kModelCMY, 0x336699, {204, 153, 102}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ColorValues values = ValuesFromColor(c.model, c.color);
    EXPECT_EQ(values, c.values);
    const uint32_t back = ColorFromValues(c.model, values);
    // Truncation may cost a step per channel, never more.
    for (int32_t shift : {0, 8, 16})
      EXPECT_NEAR(int32_t(back >> shift & 0xFF), int32_t(c.color >> shift & 0xFF), 1)
          << "channel at " << shift;
  }
}

// A colour without saturation is the grey of its value, whatever hue the H field holds.
TEST(ColorModels, AnUnsaturatedHsvColourIsGreyAtEveryHue) {
  // The value 202 is 0xCA, so with saturation 0 the three channels all become 0xCA. The black row
  // also checks that the value bar's far end doesn't depend on the current value: it is white
  // there too.
  const struct {
    const char* what;
    ColorValues hsv;  // hue x 255/360, value, saturation
    uint32_t color;
  } cases[] = {
      {"hue 0", {0, 202, 0}, 0xCACACA},
      {"hue 100", {100, 202, 0}, 0xCACACA},
      {"hue at the end of the ring", {255, 202, 0}, 0xCACACA},
      {"white at any hue", {37, 255, 0}, 0xFFFFFF},
      {"black stays black", {100, 0, 0}, 0x000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ColorFromValues(kModelHSV, c.hsv), c.color);
    // The value bar runs from black to the grey at full brightness, not to black.
    EXPECT_EQ(BarColorsFor(kModelHSV, 1, c.hsv, c.color).to, 0xFFFFFFu);
  }
}

// An RGB bar varies its own channel from 0 to 255 and keeps the other two, so the red bar of
// 0x336699 runs from 0x006699 to 0xFF6699. More magenta means less green, so that bar starts at
// green 0xFF and ends at 0. The lightness bar ignores the colour and runs from black to white.
TEST(ColorModels, TheBarsRunBetweenTheModelsEnds) {
  const ColorValues rgb = ValuesFromColor(kModelRGB, 0x336699);
  const struct {
    const char* what;
    int32_t model, bar;
    BarColors want;
  } cases[] = {
      {"RGB red", kModelRGB, 0, {false, 0x006699, 0xFF6699}},
      {"RGB blue", kModelRGB, 2, {false, 0x336600, 0x3366FF}},
      {"CMY magenta runs down", kModelCMY, 1, {false, 0x33FF99, 0x330099}},
      {"HLS lightness", kModelHLS, 1, {false, 0x000000, 0xFFFFFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BarColors got = BarColorsFor(c.model, c.bar, rgb, 0x336699);
    EXPECT_EQ(got.hueRing, c.want.hueRing);
    EXPECT_EQ(got.from, c.want.from);
    EXPECT_EQ(got.to, c.want.to);
  }
  // Bar 0 is the hue in both models and is marked as a ring; its two end colours are not checked.
  EXPECT_TRUE(BarColorsFor(kModelHSV, 0, rgb, 0x336699).hueRing);
  EXPECT_TRUE(BarColorsFor(kModelHLS, 0, rgb, 0x336699).hueRing);
  // HSV value: black up to the colour at full brightness.
  const ColorValues hsv = ValuesFromColor(kModelHSV, 0x336699);
  // Blue, 0x99, is the largest channel of 0x336699, so it is the one that reaches 0xFF at full
  // brightness. Red and green at that end depend on the truncated hue and saturation and are left
  // out of the check.
  const BarColors value = BarColorsFor(kModelHSV, 1, hsv, 0x336699);
  EXPECT_EQ(value.from, 0x000000u);
  EXPECT_EQ(value.to & 0xFF, 0xFFu) << "blue at full brightness";
}

// The buttons are pressed in a row on one open picker. The last one has to give exactly 51, 102,
// 153 again, so going through three models with truncated values must not wear the colour down.
TEST_F(PaletteTest, TheModelButtonsShowTheColourInTheirModel) {
  struct Seen {
    ColorValues values;
    double field0;
    int32_t info;
  };
  std::vector<Seen> seen;
  // The order is tied to the check of the letters below: entry i expects picture (i + 1) % 4, so
  // HSV is 1, HLS 2, CMY 3 and RGB, pressed last, 0.
  const char* buttons[] = {"hsv button", "hls button", "cmy button", "rgb button"};
  RunPalette([&](CControlPalette&, CDocWindow&) {
    CColorPicker& p = BringUpPicker(0x336699, recorder->Root(), {});
    for (const char* b : buttons) {
      EXPECT_EQ(PressPickerButton(p, b), 26);
      CElement* info = nullptr;
      p.FindByName("bar info", &info);
      seen.push_back({p.Values(), p.Field(0)->GetNumber(), static_cast<CImElement*>(info)->Index()});
    }
    // Opening again keeps the model chosen before, so the first field shows the hue 148 and not
    // the red 51. The model is put back to RGB before the picker closes.
    PressPickerButton(p, "hsv button");
    p.Open(0x336699, recorder->Root(), {});
    seen.push_back({p.Values(), p.Field(0)->GetNumber(), -1});
    PressPickerButton(p, "rgb button");
    PressPickerButton(p, "cancel");
  });
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].values, (ColorValues{148, 153, 170}));
  EXPECT_EQ(seen[0].field0, 148.0) << "the field shows the hue value";
  EXPECT_EQ(seen[1].values, (ColorValues{148, 102, 127}));
  EXPECT_EQ(seen[2].values, (ColorValues{204, 153, 102}));
  EXPECT_EQ(seen[3].values, (ColorValues{51, 102, 153}));
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(seen[size_t(i)].info, (i + 1) % 4) << "the model's letters";
  EXPECT_EQ(seen[4].field0, 148.0) << "opening in HSV";
}

// A fresh program runs for each row, so typing starts from a red of 51. The first key replaces
// that text: "200" gives 200, not 51200 held to 255. In "45678" the field is held to 255 at 456,
// and the 7 then makes 2557, which is held to 255 again.
TEST(ColorPicker, TypedValuesAreHeldTo0To255AndTheFieldRewritten) {
  const struct {
    const char* what;
    std::string typed;
    int32_t stored;
    std::string shown;
  } cases[] = {
      {"in range", "200", 200, "200"},
      {"above", "300", 255, "255"},
      {"negative", "-5", 0, "0"},
      // A sign alone is no number yet: the value stays, the field as typed.
      {"a minus sign alone", "-", 0x33, "-"},
      // Digits typed on after the field was held to 255 keep it there, not start a new number.
      {"typed on past 255", "45678", 255, "255"},
      {"ten nines", "9999999999", 255, "255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PaletteProgram program;
    int32_t stored = -1;
    std::string shown;
    uint32_t color = 0;
    program.RunPalette(
        [&](CControlPalette&, CDocWindow&) {
          CColorPicker& p = BringUpPicker(0x336699, program.recorder->Root(), {});
          CScriptDriver s = program.Script();
          s.WaitMs(20);
          // A digit's character serves as its key code too; the minus sign needs a key code of its
          // own. The short waits let the picker handle one key before the next arrives.
          for (char ch : c.typed) s.Key(ch == '-' ? 0xBD : ch, uint32_t(ch)).WaitMs(10);
          s.WaitMs(20).Then([&, pp = &p](CConsole&) {
            stored = pp->Values()[0];
            shown = pp->Field(0)->GetText();
            color = pp->Color();
            PressPickerButton(*pp, "cancel");
          });
        },
        400);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(shown, c.shown);
    // Green and blue keep their start values, so 200 gives 0xC86699, and the lone minus sign
    // leaves 0x336699.
    EXPECT_EQ(color, uint32_t(c.stored) << 16 | 0x6699u) << "red follows the value";
  }
}

TEST_F(PaletteTest, ArrowsStepTheFieldAndTabMovesOnWithoutSending) {
  struct Step {
    const char* what;
    int32_t key;
    uint32_t modifiers;
    int32_t bar;        // the bar whose value and field are looked at
    int32_t value;      // its value afterwards
    std::string shown;  // its field's text
    int32_t focused;    // the field with the keyboard
  };
  // The steps build on each other and can't be reordered alone. Red starts at 51: up gives 52,
  // Shift+down takes 10 off to 42, and Alt+up makes the text 42.10 while the stored value stays
  // 42. Tab then moves the keyboard to green, which up takes from 102 to 103.
  const Step steps[] = {
      {"up", kVkUp, 0, 0, 52, "52", 0},
      {"Shift+down", kVkDown, kModShift, 0, 42, "42", 0},
      // Alt steps by a tenth; the value is the truncated number.
      {"Alt+up", kVkUp, kModOption, 0, 42, "42.10", 0},
      {"Tab leaves the first field as it was", kVkTab, 0, 0, 42, "42.10", 1},
      {"up in the next field", kVkUp, 0, 1, 103, "103", 1},
  };
  struct Seen {
    ColorValues values;
    std::string shown[3];
    int32_t focused;
  };
  std::vector<Seen> seen;
  RunPalette(
      [&](CControlPalette&, CDocWindow&) {
        CColorPicker& p = BringUpPicker(0x336699, recorder->Root(), {});
        CScriptDriver s = Script();
        s.WaitMs(20);
        for (const Step& st : steps) {
          s.Key(st.key, 0, st.modifiers).WaitMs(30);
          // The picker is captured as a pointer copied into the step, so the step doesn't rely on
          // the reference p, a local of the callback that only queues it.
          s.Then([&, pp = &p](CConsole&) {
            // The focus index starts at -1, which stays if none of the three fields has the
            // keyboard.
            Seen now{pp->Values(), {}, -1};
            for (int32_t i = 0; i < CColorPicker::kBars; ++i) {
              now.shown[i] = pp->Field(i)->GetText();
              if (FieldHasFocus(pp->Field(i))) now.focused = i;
            }
            seen.push_back(now);
          });
          s.WaitMs(5);
        }
        s.Then([&, pp = &p](CConsole&) { PressPickerButton(*pp, "cancel"); });
      },
      600);
  // The loop below uses one index for both lists, so a missing entry has to stop the test here.
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(steps[i].what);
    const size_t bar = size_t(steps[i].bar);
    EXPECT_EQ(seen[i].values[bar], steps[i].value);
    EXPECT_EQ(seen[i].shown[bar], steps[i].shown);
    EXPECT_EQ(seen[i].focused, steps[i].focused);
  }
}

// A key typed with Shift or Alt held counts as typed so, also when the modifier is let go before
// the picker takes the key (keys typed ahead on a busy machine).
TEST(ColorPicker, AModifierLetGoBeforeItsKeyIsTakenStillCounts) {
  // The numbers are chosen to differ from what the bare key would give. From 51, Shift+up gives 61
  // and bare up 52; Alt+up makes 51.1, stored as 51; Shift+Tab goes from field 0 to field 2, while
  // bare Tab would go to 1.
  const struct {
    const char* what;
    int32_t key;
    uint32_t modifiers;
    int32_t modifierKey;
    int32_t value;    // the first field's value afterwards
    int32_t focused;  // the field with the keyboard afterwards
  } cases[] = {
      {"Shift+up steps by 10", kVkUp, kModShift, kVkShift, 61, 0},
      {"Alt+up steps by a tenth", kVkUp, kModOption, kVkMenu, 51, 0},
      {"Shift+Tab goes back, round to the last field", kVkTab, kModShift, kVkShift, 51, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PaletteProgram program;
    int32_t value = -1, focused = -1;
    program.RunPalette(
        [&](CControlPalette&, CDocWindow&) {
          CColorPicker& p = BringUpPicker(0x336699, program.recorder->Root(), {});
          CScriptDriver s = program.Script();
          s.WaitMs(20).KeyDown(c.modifierKey, 0, c.modifiers).WaitMs(20);
          // The key and the modifier's release arrive together.
          s.KeyDown(c.key, 0, c.modifiers).KeyUp(c.key, c.modifiers).KeyUp(c.modifierKey, 0);
          s.WaitMs(40).Then([&, pp = &p](CConsole&) {
            value = pp->Values()[0];
            for (int32_t i = 0; i < CColorPicker::kBars; ++i)
              if (FieldHasFocus(pp->Field(i))) focused = i;
            PressPickerButton(*pp, "cancel");
          });
        },
        400);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(focused, c.focused);
  }
}

// A button and its key must behave alike: all four ways hide the picker and bring the modal level
// back, but just "ok" and Return send an answer. The point {7, 9} has no meaning here beyond being
// returned unchanged in point1.
TEST(ColorPicker, OkAnswersTheRequesterAndCancelSendsNothing) {
  const struct {
    const char* what;
    bool press;  // a click on the button, else its key
    const char* button;
    int32_t key;
    uint32_t character;
    bool answered;
  } cases[] = {
      {"ok clicked", true, "ok", 0, 0, true},
      {"Return", false, nullptr, kVkReturn, '\r', true},
      {"cancel clicked", true, "cancel", 0, 0, false},
      {"Escape", false, nullptr, kVkEscape, 27, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PaletteProgram program;
    int32_t levelUp = -1, levelAfter = -1, levelBefore = -1;
    bool visibleAfter = true;
    program.RunPalette(
        [&](CControlPalette&, CDocWindow&) {
          levelBefore = program.appl.Controller().Function().ModalLevel();
          CColorPicker& p = BringUpPicker(0x336699, program.recorder->Root(), {7, 9});
          levelUp = program.appl.Controller().Function().ModalLevel();
          CScriptDriver s = program.Script();
          // The colour changes before the answer: typed into the red field.
          s.WaitMs(20).Key('1', '1').WaitMs(10);
          if (c.press)
            s.PressAt(p, c.button).WaitMs(30).Release();
          else
            s.Key(c.key, c.character);
          // A pressed button shows for two ticks before its message goes out.
          s.WaitMs(150).Then([&, pp = &p](CConsole&) {
            levelAfter = program.appl.Controller().Function().ModalLevel();
            visibleAfter = pp->Visible();
          });
        },
        500);
    EXPECT_EQ(levelUp, levelBefore + 1);
    EXPECT_EQ(levelAfter, levelBefore);
    EXPECT_FALSE(visibleAfter);
    std::vector<CElementMessage> answers;
    // The answer goes out under the name of the element the picker was opened for, here the
    // recorder's root. Other messages the recorder collected are passed over.
    for (const auto& m : program.recorder->messages)
      if (m.NameIs("root") && m.kind == CElementMessage::kDragEnd) answers.push_back(m);
    if (!c.answered) {
      EXPECT_TRUE(answers.empty());
      continue;
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].data[0], 0x016699) << "red typed as 1";
    EXPECT_EQ(answers[0].AnswerFlag(), CColorPicker::kAccepted);
    EXPECT_EQ(answers[0].point1.x, 7);
    EXPECT_EQ(answers[0].point1.y, 9);
  }
}

// The pointer's place is traced from the bar's left edge: pressed at 40, moved to -60, then to
// -90, then to 410. Both negative places are held to 0, so the second of these moves is no change
// and must not overwrite the 77 set in between. At 410 the value is held to 255, which turns
// 0x336699 into 0x33FF99.
TEST_F(PaletteTest, ABarDragIsHeldTo0To255AndSendsOnlyChanges) {
  struct Seen {
    const char* when;
    int32_t value;
    std::string shown;
  };
  std::vector<Seen> seen;
  uint32_t left = 0, right = 0;
  RunPalette(
      [&](CControlPalette&, CDocWindow&) {
        CColorPicker& p = BringUpPicker(0x336699, recorder->Root(), {});
        // Builds a script step that notes the green value and its field's text when the script
        // reaches it, not when the step is queued.
        auto look = [&, pp = &p](const char* when) {
          return [&, pp, when](CConsole&) {
            seen.push_back({when, pp->Values()[1], pp->Field(1)->GetText()});
          };
        };
        CScriptDriver s = Script();
        s.WaitMs(20).MoveTo(PickerPoint(p, "bar image 1", 40)).PressAt(PickerPoint(p, "bar image 1", 40));
        s.WaitMs(20).Then(look("a click"));
        s.MoveBy(-100, 0).WaitMs(20).Then(look("left of the bar"));
        // The value set behind the drag's back stays while the pointer stays clamped at 0.
        s.Then([&, pp = &p](CConsole&) {
          // Takes the way of a typed value, as if the field itself had sent it, so the value
          // changes while the drag is still held.
          CElementMessage typed(CElementMessage::kUsed, "bar text 1", CColorPicker::kTextEditClass,
                                CColorPicker::kCanvasName, 0);
          typed.data[0] = 77;
          pp->HandleElementMessage(typed);
        });
        s.MoveBy(-30, 0).WaitMs(20).Then(look("further left"));
        s.MoveBy(500, 0).WaitMs(20).Then(look("right of the bar"));
        s.Release().WaitMs(20).Then([&, pp = &p](CConsole&) {
          left = BoxPixel(*pp, true);
          right = BoxPixel(*pp, false);
          PressPickerButton(*pp, "cancel");
        });
      },
      500);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].value, 102) << "a click changes nothing";
  EXPECT_EQ(seen[1].value, 0);
  EXPECT_EQ(seen[1].shown, "0");
  EXPECT_EQ(seen[2].value, 77) << "no step while the value stays 0";
  EXPECT_EQ(seen[3].value, 255);
  EXPECT_EQ(seen[3].shown, "255");
  EXPECT_EQ(left, 0x336699u) << "the start colour stays on the left";
  EXPECT_EQ(right, 0x33FF99u) << "green at 255 on the right";
}

TEST_F(PaletteTest, TheBarsShowTheirGradientsAndTheMarkerAtTheValue) {
  std::vector<uint32_t> pixels;
  RunPalette([&](CControlPalette&, CDocWindow&) {
    CColorPicker& p = BringUpPicker(0x336699, recorder->Root(), {});
    const CImage* red = p.Bar(0)->Image();
    ASSERT_NE(red, nullptr);
    const int32_t y = 5;  // through the marker's white body
    // Column 0 and the last column show the bar's ends. The marker for red 51 covers column 54 in
    // this row, and column 200 is far enough from it to show plain gradient, so white there would
    // mean a misplaced marker.
    pixels = {red->Pixel(0, y) & 0xFFFFFF, red->Pixel(red->Width() - 1, y) & 0xFFFFFF,
              red->Pixel(51 + 3, y) & 0xFFFFFF, red->Pixel(200, y) & 0xFFFFFF};
    PressPickerButton(p, "cancel");
  });
  ASSERT_EQ(pixels.size(), 4u);
  EXPECT_EQ(pixels[0], 0x006699u) << "no red at the left end";
  EXPECT_EQ(pixels[1], 0xFF6699u) << "full red at the right end";
  EXPECT_EQ(pixels[2], 0xFFFFFFu) << "the marker at red 51";
  EXPECT_NE(pixels[3], 0xFFFFFFu) << "no marker elsewhere";
}

TEST_F(PaletteTest, TheFocusedFieldShowsTheIBeamAndIsForgottenWhenThePointerLeaves) {
  struct Seen {
    const char* where;
    int32_t cursor;
    bool remembered;
  };
  // Remembered is what FocusRemembered acts on: set by the opening, kept while the pointer is over
  // another field, and cleared once the pointer has been over the focused field and left it.
  std::vector<Seen> seen;
  RunPalette([&](CControlPalette&, CDocWindow&) {
    CColorPicker& p = BringUpPicker(0x336699, recorder->Root(), {});
    auto look = [&, pp = &p](const char* where) {
      return [&, pp, where](CConsole&) {
        seen.push_back({where, RememberedCursorKind(), pp->Remembered() != nullptr});
      };
    };
    CScriptDriver s = Script();
    // The second field has no keyboard: nothing changes over it.
    s.WaitMs(20).MoveTo(PaletteProgram::At(p, "bar text 1")).WaitMs(20).Then(look("the second field"));
    // The pointer has to enter the focused field before it moves on to "bar info", because leaving
    // the field is what clears the remembered one.
    s.MoveTo(PaletteProgram::At(p, "bar text 0")).WaitMs(20).Then(look("the focused field"));
    s.MoveTo(PaletteProgram::At(p, "bar info")).WaitMs(20).Then(look("left it"));
    s.Then([&, pp = &p](CConsole&) {
      // With nothing remembered this call must leave things as they are. The entry noted after it
      // holds the focus flag in place of a cursor kind, and its remembered part is the one
      // checked.
      pp->FocusRemembered();
      seen.push_back({"focus given back", FieldHasFocus(pp->Field(0)) ? 1 : 0, pp->Remembered() != nullptr});
      PressPickerButton(*pp, "cancel");
    });
  });
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].cursor, kCursorArrow) << seen[0].where;
  EXPECT_TRUE(seen[0].remembered) << "the first field, from the opening";
  EXPECT_EQ(seen[1].cursor, kCursorIBeam) << seen[1].where;
  EXPECT_EQ(seen[2].cursor, kCursorArrow) << seen[2].where;
  EXPECT_FALSE(seen[2].remembered) << seen[2].where;
  EXPECT_FALSE(seen[3].remembered) << "nothing to give the keyboard back to";
}

TEST_F(PaletteTest, ARequestNamedColorPickerBringsItUpOneLevelUp) {
  int32_t before = -1, up = -1, answer = -1, pickerLevel = -1;
  bool shown = false;
  RunPalette([&](CControlPalette&, CDocWindow&) {
    CColorPicker* p = CColorPicker::Current();
    ASSERT_NE(p, nullptr);
    before = appl.Controller().Function().ModalLevel();
    // The picker is asked for by its canvas name, sent as the name of the used element. The
    // message goes through the controller's Broadcast rather than to the picker, so the test
    // covers the routing as well as the opening.
    CElementMessage request(CElementMessage::kUsed, CColorPicker::kCanvasName, nullptr, "display palette",
                            CElementMessage::kBroadcast);
    answer = appl.Controller().Function().Broadcast(request);
    up = appl.Controller().Function().ModalLevel();
    pickerLevel = p->Level();
    shown = p->Visible();
    // Cancelling comes after the level and visibility are read, since it lowers the one and ends
    // the other.
    PressPickerButton(*p, "cancel");
  });
  EXPECT_EQ(answer, 26);
  EXPECT_EQ(up, before + 1);
  EXPECT_EQ(pickerLevel, up) << "the picker takes the raised level";
  EXPECT_TRUE(shown);
}

}  // namespace
