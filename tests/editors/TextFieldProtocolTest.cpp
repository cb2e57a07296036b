// The dialogs' text-field protocol on a dialog of three numeric fields: focus and Tab order,
// clicks, Enter and Esc left to the buttons, arrow steps, change notices and the pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "app/Cursors.h"
#include "app/TextEditFocus.h"
#include "editors/TextFieldProcedures.h"

namespace {

QPoint MiddleOf(const QRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class TextFieldProtocol : public EditorTest {
 protected:
  // Runs `steps` with the dialog up (made with these options) at the program's modal level.
  void WithDialog(uint32_t options, const std::function<void(FieldsDialog&)>& steps, uint32_t ms = 600) {
    RunEditors(
        [&](CDocWindow&) {
          dialog = std::make_unique<FieldsDialog>(appl.Controller().Function(), options);
          dialog->BringUpModal(false);
          steps(*dialog);
        },
        ms);
  }
  std::unique_ptr<FieldsDialog> dialog;
};

TEST_F(TextFieldProtocol, TabWrapsBothWaysAndWithoutAFocusStartsAtAnEnd) {
  struct Case {
    const char* what;
    int start;  // -1: no field focused
    bool shift;
    int disabled;  // -1: none
    int expected;
  };
  const Case cases[] = {
      {"Tab in the last field", 2, false, -1, 0},    {"Shift+Tab in the first field", 0, true, -1, 2},
      {"Tab in the first field", 0, false, -1, 1},   {"Shift+Tab in the last field", 2, true, -1, 1},
      {"Tab past a disabled field", 0, false, 1, 2}, {"Shift+Tab past a disabled field", 2, true, 1, 0},
      {"Tab with none focused", -1, false, -1, 0},   {"Shift+Tab with none focused", -1, true, -1, 2}};
  std::vector<int> got(std::size(cases), -3), remembered(std::size(cases), -3);
  WithDialog(CTextFieldSet::kSkipDisabled | CTextFieldSet::kRememberOnTab, [&](FieldsDialog& d) {
    CScriptDriver s = Script();
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const uint32_t mods = c.shift ? uint32_t(kModShift) : 0u;
      s.Then([&d, c](CConsole&) {
        DefocusTextEdits(d.group);
        for (int f = 0; f < 3; ++f) d.Field(f)->Enable(f != c.disabled);
        d.set.SetRemembered(nullptr);
        if (c.start >= 0) d.Field(c.start)->Focus(true);
      });
      if (c.start >= 0) {
        s.WaitMs(5).Key(kVkTab, '\t', mods);
      } else {
        // Nothing focused takes the key: the walk is asked for directly, with Shift held.
        s.WaitMs(5).KeyDown(kVkShift, 0, mods).WaitMs(5).Then([&d](CConsole&) {
          FocusNextTextEdit(d.group);
        });
        s.WaitMs(5).KeyUp(kVkShift, 0);
      }
      s.WaitMs(30).Then([&d, &got, &remembered, i](CConsole&) {
        got[i] = d.Focused();
        remembered[i] = d.set.IndexOf(d.set.Remembered());
      });
      s.WaitMs(5);
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(got[i], cases[i].expected) << cases[i].what;
    // Tab records where it went; the direct walk is not the set's.
    EXPECT_EQ(remembered[i], cases[i].start >= 0 ? cases[i].expected : -1) << cases[i].what;
  }
}

TEST_F(TextFieldProtocol, AClickLeavesExactlyTheClickedFieldFocused) {
  int afterClick = -3;
  bool claimed = false, firstFlag = true, disabledTook = true;
  WithDialog(0, [&](FieldsDialog& d) {
    d.Field(0)->Focus(true);
    Script().PressAt(d.DesktopCentre(d.FieldElement(2))).Release().WaitMs(30).Then([&](CConsole&) {
      afterClick = d.Focused();
      // The element's own procedure, as a press beside the control reaches it.
      CElement* out = nullptr;
      d.Field(0)->Focus(true);
      TextFieldButtonDown(d.FieldElement(1), &out, MiddleOf(d.FieldElement(1)->PhLocation()), CEvent{});
      claimed = out == d.FieldElement(1);
      firstFlag = d.Field(0)->Focused();
      d.Field(2)->Enable(false);
      out = nullptr;
      TextFieldButtonDown(d.FieldElement(2), &out, {}, CEvent{});
      disabledTook = out != nullptr || d.Focused() == 2;
    });
  });
  EXPECT_EQ(afterClick, 2);
  EXPECT_TRUE(claimed);
  EXPECT_FALSE(firstFlag) << "the field that had the focus was told to let go";
  EXPECT_FALSE(disabledTook) << "a disabled field ignores the click";
}

// A click on a field's control goes through the field's element first: the field it left lets go
// and the clicked one takes the focus, so that exactly one field answers as focused.
TEST_F(TextFieldProtocol, AClickOnAControlLeavesOneFieldAnsweringAsFocused) {
  struct Case {
    const char* what;
    int focusedFirst;
    std::vector<int> clicks;
  };
  const Case cases[] = {
      {"from the first to the last", 0, {2}},
      {"one after another", 0, {1, 2}},
      {"back to the first", 2, {1, 0}},
  };
  std::vector<std::vector<bool>> flags(std::size(cases));
  std::vector<int> console(std::size(cases), -3);
  WithDialog(0, [&](FieldsDialog& d) {
    CScriptDriver s = Script();
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      s.Then([&d, c](CConsole&) {
        DefocusTextEdits(d.group);
        d.Field(c.focusedFirst)->Focus(true);
      });
      for (int f : c.clicks) s.WaitMs(5).PressAt(d.DesktopCentre(d.FieldElement(f))).Release().WaitMs(30);
      s.Then([&d, &flags, &console, i](CConsole&) {
        for (int f = 0; f < 3; ++f) flags[i].push_back(d.Field(f)->Focused());
        console[i] = d.Focused();
      });
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    ASSERT_EQ(flags[i].size(), 3u);
    const int last = cases[i].clicks.back();
    for (int f = 0; f < 3; ++f) EXPECT_EQ(flags[i][size_t(f)], f == last) << "field " << f;
    EXPECT_EQ(console[i], last);
  }
}

TEST_F(TextFieldProtocol, EnterAndEscapeAreLeftToOkAndCancel) {
  std::vector<std::string> names;
  bool focusKept = false, unclaimed = true;
  WithDialog(CTextFieldSet::kNotify, [&](FieldsDialog& d) {
    d.Field(1)->Focus(true);
    // A pressed button shows for two ticks before its message goes out.
    Script().Key(kVkReturn, '\r').WaitMs(100).Key(kVkEscape, 27).WaitMs(100).Then([&](CConsole&) {
      for (const auto& s : d.seen) names.push_back(s.name + "/" + s.cls);
      focusKept = d.Focused() == 1;
      // Asked directly, the field's procedure leaves both keys to others.
      for (int32_t key : {int32_t(kVkReturn), int32_t(kVkEscape)}) {
        CEvent e;
        e.kind = CEvent::kKeyDown, e.key = key, e.character = uint32_t(key);
        CElement* out = nullptr;
        unclaimed &= TextFieldKeyDown(d.FieldElement(1), &out, {}, e) == 0 && out == nullptr;
      }
    });
  });
  EXPECT_EQ(names, (std::vector<std::string>{"ok/i", "cancel/i"})) << "the buttons' messages, no notice";
  EXPECT_TRUE(focusKept);
  EXPECT_TRUE(unclaimed);
}

TEST_F(TextFieldProtocol, ArrowsStepByTheModifiersAndTheOffsetNames) {
  struct Case {
    const char* what;
    int field;  // 0 "first", 1 "offset y"
    int32_t key;
    uint32_t mods;
    const char* expected;
  };
  const uint32_t ctrl = kModControl, shift = kModShift, alt = kModOption;
  const Case cases[] = {{"Ctrl+Shift+Alt Down in offset y", 1, kVkDown, ctrl | shift | alt, "97.44"},
                        {"Ctrl+Shift Down in offset y", 1, kVkDown, ctrl | shift, "89.76"},
                        {"Ctrl+Alt Down in offset y", 1, kVkDown, ctrl | alt, "99.92"},
                        {"Ctrl Down in offset y", 1, kVkDown, ctrl, "94.88"},
                        {"Ctrl+Shift Down in a field of another name", 0, kVkDown, ctrl | shift, "90"},
                        {"Alt Up", 0, kVkUp, alt, "100.10"},
                        {"Up", 0, kVkUp, 0, "101"}};
  std::vector<std::string> got(std::size(cases));
  std::vector<FieldsDialog::Seen> notices(std::size(cases));
  WithDialog(CTextFieldSet::kArrowSteps | CTextFieldSet::kNotify, [&](FieldsDialog& d) {
    CScriptDriver s = Script();
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      s.Then([&d, c](CConsole&) {
        d.Field(c.field)->SetText("100");
        d.Field(c.field)->Focus(true);
        d.seen.clear();
      });
      s.WaitMs(5).Key(c.key, 0, c.mods).WaitMs(30).Then([&, i, c](CConsole&) {
        got[i] = d.Field(c.field)->GetText();
        if (d.seen.size() == 1) notices[i] = d.seen[0];
      });
      s.WaitMs(5);
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(got[i], cases[i].expected) << cases[i].what;
    EXPECT_EQ(notices[i].cls, "text edit") << cases[i].what;
    EXPECT_EQ(notices[i].word0, 1) << cases[i].what << ": the field holds text";
    EXPECT_FALSE(notices[i].broadcast) << cases[i].what;
  }
}

// A key typed with a modifier held counts as typed so, also when the modifier is let go before the
// dialog takes the key: keys typed ahead on a busy machine, or a chord sent at once (as Shift+Tab
// comes from remote desktops and automation), arrive with the modifier's release behind them.
TEST_F(TextFieldProtocol, AModifierLetGoBeforeItsKeyIsTakenStillCounts) {
  struct Case {
    const char* what;
    int field;  // focused before the key
    int32_t key;
    uint32_t mods;
    int32_t modifierKey;
    int focused;           // afterwards
    const char* expected;  // the first field focused's text afterwards
  };
  const uint32_t ctrl = kModControl, shift = kModShift, alt = kModOption;
  const Case cases[] = {
      {"Shift+Tab goes back", 1, kVkTab, shift, kVkShift, 0, "100"},
      {"Shift+Tab in the first field goes round to the last", 0, kVkTab, shift, kVkShift, 2, "100"},
      {"Shift+Up steps by 10", 0, kVkUp, shift, kVkShift, 0, "110"},
      {"Alt+Up steps by a tenth", 0, kVkUp, alt, kVkMenu, 0, "100.10"},
      {"Ctrl+Shift+Down steps an offset by a length", 1, kVkDown, ctrl | shift, kVkControl, 1, "89.76"}};
  std::vector<int> focused(std::size(cases), -3);
  std::vector<std::string> text(std::size(cases));
  WithDialog(CTextFieldSet::kArrowSteps, [&](FieldsDialog& d) {
    CScriptDriver s = Script();
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      s.Then([&d, c](CConsole&) {
        DefocusTextEdits(d.group);
        d.Field(c.field)->SetText("100");
        d.Field(c.field)->Focus(true);
      });
      s.WaitMs(5).KeyDown(c.modifierKey, 0, c.mods).WaitMs(5);
      // The key and the modifier's release arrive together.
      s.KeyDown(c.key, c.key == kVkTab ? 9u : 0u, c.mods).KeyUp(c.key, c.mods).KeyUp(c.modifierKey, 0);
      s.WaitMs(30).Then([&, i, c](CConsole&) {
        focused[i] = d.Focused();
        text[i] = d.Field(c.field)->GetText();
      });
      s.WaitMs(5);
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(focused[i], cases[i].focused) << cases[i].what;
    EXPECT_EQ(text[i], cases[i].expected) << cases[i].what;
  }
}

TEST(TextFieldNotices, FollowTheSetsOptions) {
  struct Case {
    const char* what;
    uint32_t options;
    size_t notices;
    bool broadcast;
    intptr_t word0;  // after the field was emptied
    double lastValue;
  };
  const uint32_t notify = CTextFieldSet::kNotify;
  const Case cases[] = {
      {"plain notices", notify, 2, false, 0, 0.0},
      {"broadcast notices", notify | CTextFieldSet::kNotifyBroadcast, 2, true, 0, 0.0},
      {"notices that keep no value", notify | CTextFieldSet::kKeepNoValue, 2, false, 0, -1.0},
      {"no notices", 0, 0, false, 0, -1.0}};
  for (const Case& c : cases) {
    size_t count = 99;
    FieldsDialog::Seen last{};
    double lastValue = 0, typedValue = 0;
    std::string text;
    EditorProgram program;
    program.RunEditors(
        [&](CDocWindow&) {
          auto d = std::make_shared<FieldsDialog>(program.appl.Controller().Function(), c.options);
          d->BringUpModal(false);
          d->set.SetLastValue(-1);
          d->Field(0)->Focus(true);
          // A digit typed, then everything selected and deleted, then Insert.
          program.Script()
              .Key('7', '7')
              .WaitMs(20)
              .Then([d, &typedValue](CConsole&) {
                typedValue = d->set.LastValue();
                d->Field(0)->SetSelection(0, CEditField::kSelectAll);
              })
              .WaitMs(5)
              .Key(kVkDelete)
              .WaitMs(20)
              // Insert alone is left by the field's control: nothing was typed, no notice.
              .Key(45)
              .WaitMs(20)
              .Then([&, d](CConsole&) {
                count = d->seen.size();
                if (!d->seen.empty()) last = d->seen.back();
                lastValue = d->set.LastValue();
                text = d->Field(0)->GetText();
                d->EndModal();
              });
        },
        300);
    EXPECT_EQ(text, "") << c.what;
    EXPECT_EQ(count, c.notices) << c.what;
    if (c.notices == 0) continue;
    EXPECT_EQ(last.name, "first") << c.what;
    EXPECT_EQ(last.broadcast, c.broadcast) << c.what;
    EXPECT_EQ(last.word0, c.word0) << c.what << ": an empty field";
    EXPECT_EQ(lastValue, c.lastValue) << c.what;
    EXPECT_EQ(typedValue, c.options & CTextFieldSet::kKeepNoValue ? -1.0 : 7.0) << c.what;
  }
}

// A number field holding no number (a sign or a point typed alone) is not taken: no notice
// goes while it is typed, so the dialog keeps its number; leaving the field shows the last text
// that was taken (the dialog's or a typed one) again, with a beep, and notices that.
TEST(TextFieldNotices, TextWithoutANumberIsNotTakenAndLeavingShowsTheLastNumberAgain) {
  struct Case {
    const char* what;
    const char* typedFirst;  // typed over the shown "12" before the text without a number
    const char* noNumber;
    const char* shownAfter;
  };
  const Case cases[] = {{"a minus sign over the shown number", "", "-", "12"},
                        {"a point after a typed number", "3", ".", "3"}};
  for (const Case& c : cases) {
    std::vector<std::string> typedTexts;
    size_t noticesBefore = 0, noticesWhileTyped = 99;
    double valueWhileTyped = -1, valueLeft = -1;
    std::string shown;
    intptr_t leftWord = -1;
    int32_t beeps = -1;
    EditorProgram program;
    program.RunEditors(
        [&](CDocWindow&) {
          auto d = std::make_shared<FieldsDialog>(program.appl.Controller().Function(),
                                                  CTextFieldSet::kNotify | CTextFieldSet::kNotifyLeave);
          d->BringUpModal(false);
          d->Field(0)->SetText("12");
          d->Field(0)->Focus(true);
          d->Field(0)->SetSelection(0, CEditField::kSelectAll);
          d->set.SetLastValue(12);
          CScriptDriver s = program.Script();
          for (const char* k = c.typedFirst; *k; ++k) s.Key(int32_t(*k), uint32_t(*k)).WaitMs(10);
          s.WaitMs(20).Then([&, d](CConsole&) {
            noticesBefore = d->seen.size();
            beeps = program.headless->Beeps();
            // Pasted or typed, the text arrives as the field's control takes it.
            d->Field(0)->SetSelection(0, CEditField::kSelectAll);
          });
          for (const char* k = c.noNumber; *k; ++k) s.Key(*k == '.' ? 0xBE : 0xBD, uint32_t(*k)).WaitMs(10);
          s.WaitMs(10).Then([&, d](CConsole&) {
            noticesWhileTyped = d->seen.size() - noticesBefore;
            valueWhileTyped = d->set.LastValue();
          });
          s.Key(kVkTab, '\t').WaitMs(20).Then([&, d](CConsole&) {
            shown = d->Field(0)->GetText();
            valueLeft = d->set.LastValue();
            beeps = program.headless->Beeps() - beeps;
            for (const FieldsDialog::Seen& seen : d->seen)
              if (seen.name == "first") leftWord = seen.word0;
            d->EndModal();
          });
        },
        400);
    const double typedFirst = *c.typedFirst ? std::atof(c.typedFirst) : 12.0;
    EXPECT_EQ(noticesWhileTyped, 0u) << c.what;
    EXPECT_EQ(valueWhileTyped, typedFirst) << c.what;
    EXPECT_EQ(shown, c.shownAfter) << c.what;
    EXPECT_EQ(valueLeft, typedFirst) << c.what;
    EXPECT_EQ(beeps, 1) << c.what;
    EXPECT_EQ(leftWord, 1) << c.what << ": the left field's notice says it holds text";
  }
}

TEST(TextFieldPointer, RemembersTheFieldItEntersAndShowsTheIBeam) {
  struct Seen {
    int32_t inside = 0, outside = -1, cursorInside = -1, cursorOutside = -1;
    CElement* rememberedInside = nullptr;
    CElement* rememberedAfter = nullptr;
    int32_t unfocused = -1;
  };
  auto probe = [](FieldsDialog& d, Seen& s) {
    d.Field(0)->Focus(true);
    d.set.SetRemembered(nullptr);
    CElement* e = d.FieldElement(0);
    const QPoint in = MiddleOf(e->PhLocation()), out{e->PhLocation().right + 50, in.y};
    CElement* target = e;
    s.inside = TextFieldPointer(e, &target, in, CEvent{});
    s.cursorInside = RememberedCursorKind();
    s.rememberedInside = d.set.Remembered();
    s.outside = TextFieldPointer(e, &target, out, CEvent{});
    s.cursorOutside = RememberedCursorKind();
    s.rememberedAfter = d.set.Remembered();
    s.unfocused =
        TextFieldPointer(d.FieldElement(1), &target, MiddleOf(d.FieldElement(1)->PhLocation()), CEvent{});
  };
  Seen keeps, forgets;
  CElement* first = nullptr;
  {
    EditorProgram program;
    program.RunEditors([&](CDocWindow&) {
      auto d = std::make_unique<FieldsDialog>(program.appl.Controller().Function(), 0);
      d->BringUpModal(false);
      first = d->FieldElement(0);
      probe(*d, keeps);
      d->EndModal();
    });
  }
  EXPECT_EQ(keeps.inside, 26);
  EXPECT_EQ(keeps.cursorInside, kCursorIBeam);
  EXPECT_EQ(keeps.rememberedInside, first);
  EXPECT_EQ(keeps.outside, 0);
  EXPECT_EQ(keeps.cursorOutside, kCursorArrow);
  EXPECT_EQ(keeps.rememberedAfter, first) << "remembered for the next bring-up";
  EXPECT_EQ(keeps.unfocused, 0) << "a field without the focus does nothing";

  EditorProgram again;
  again.RunEditors([&](CDocWindow&) {
    auto d =
        std::make_unique<FieldsDialog>(again.appl.Controller().Function(), CTextFieldSet::kForgetOnLeave);
    d->BringUpModal(false);
    probe(*d, forgets);
    d->EndModal();
  });
  EXPECT_EQ(forgets.rememberedAfter, nullptr) << "forgotten when the pointer leaves";
}

TEST(TextFieldSteps, ArrowStepTable) {
  struct Case {
    const char* name;
    bool shift, option, command;
    double step;
  };
  const Case cases[] = {{"offset x", true, true, true, 2.56},  {"offset z", true, false, true, 10.24},
                        {"offset y", false, true, true, 0.08}, {"offset y", false, false, true, 5.12},
                        {"offset y", true, true, false, 10},   {"scale", false, true, true, 0.1},
                        {"scale", false, false, false, 1}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ArrowStep(c.name, c.shift, c.option, c.command), c.step)
        << c.name << " shift " << c.shift << " option " << c.option << " command " << c.command;
}

// A number shows whole when it lies within a thousandth of a whole number (an angle read back
// from a turn as 59.9999999 must not show "60.00", nor truncate to 59), else with two decimals.
TEST_F(TextFieldProtocol, ANumberNearAWholeOneShowsWhole) {
  struct Case {
    double value;
    const char* shown;
  };
  const Case cases[] = {{999, "999"},    {-59.99999999, "-60"}, {98.9999999, "99"}, {-0.0004, "0"},
                        {12.5, "12.50"}, {-3.25, "-3.25"},      {20.48, "20.48"},   {0.01, "0.01"}};
  std::vector<std::string> got(std::size(cases));
  WithDialog(0, [&](FieldsDialog& d) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      CTextFieldSet::ShowNumber(d.Field(0), cases[i].value);
      got[i] = d.Field(0)->GetText();
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(got[i], cases[i].shown) << cases[i].value;
}

}  // namespace
