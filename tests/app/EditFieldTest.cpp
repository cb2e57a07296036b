/*
 * Checks a one-line edit field on a shown stub dialog: which keys it refuses, how its text turns
 * into numbers and back, and who hears of a key. Some tests call the field directly; others queue
 * keys in the script and let Run play them through the console. A key can then end in the field's
 * text, in calls through the owner's callback, or in the dialog's keys, and the tests compare
 * these three. The field belongs to the list, so the pointer to it is good only until DeleteAll.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "StubCanvas.h"
#include "app/widgets/CEditField.h"
#include "app/widgets/CEditFieldList.h"

namespace {

// A dialog that records the keys its canvas is handed.
class KeyStub : public StubCanvas {
 public:
  using StubCanvas::StubCanvas;
  // Keeps the character where there is one and the key code otherwise, so Enter is kept as 13 and
  // an arrow by its key. It answers 26 for whatever key arrives.
  int32_t HandleKeyDown(const CEvent& e) override {
    keys.push_back(e.character ? int32_t(e.character) : e.key);
    return 26;
  }
  std::vector<int32_t> keys;
};

struct Call {
  int32_t message, code;
};
// The field's callback: data is the vector given to SetCallback, and word points at the key or
// character code. The code is copied at once, so nothing depends on the pointer after the call.
int32_t Record(void* data, intptr_t* word, const CReceiverData& r) {
  static_cast<std::vector<Call>*>(data)->push_back({r.message, int32_t(*word)});
  return 0;
}

class EditField : public ShellTest {
 protected:
  EditField() : dialog(appl.Controller().Function(), nullptr, "dialog", {100, 100, 400, 300}) {
    dialog.Show();
    CEditFieldParms p;
    p.parent = &dialog;
    p.rect = {10, 10, 150, 30};
    EXPECT_EQ(fields.Create(p, &field), 0);
    field->SetCallback(Record, &calls);
  }
  // The wait goes behind the keys already queued, so call this after the script has been filled.
  void Run() {
    script.Wait(2);
    RunScriptOnly();
  }
  KeyStub dialog;
  CEditFieldList fields;
  CEditField* field = nullptr;
  std::vector<Call> calls;
};

TEST_F(EditField, RejectsKeyByFlagsAndLength) {
  struct Case {
    uint32_t flags;
    const char* text;
    int32_t maxLength;
    bool selectAll;
    int32_t code;
    bool rejected;
  };
  const uint32_t num = CEditField::kNumeric, integer = CEditField::kNumeric | CEditField::kInteger;
  // Codes are bare numbers, so a character and a key can share one: '%' is 37 and the apostrophe
  // 39. Both are refused in an empty numeric field but pass when the text has reached its limit of
  // 5. The point is 46: it passes in the empty field and is refused in the full one. Backspace, 8,
  // still works at the limit.
  const Case cases[] = {
      {num, "", 10, false, '7', false},
      {num, "", 10, false, '.', false},
      {num, "", 10, false, 'n', true},
      {num, "", 10, false, ',', false},
      {num, "", 10, false, '%', true},
      {num, "", 10, false, '\'', true},
      {num, "", 10, false, '-', false},
      {num, "", 10, false, 'a', true},
      {num, "", 10, false, 13, true},
      {num, "", 10, false, 27, true},
      {integer, "", 10, false, '.', true},
      {integer, "", 10, false, 110, true},
      {integer, "", 10, false, '3', false},
      {0, "", 10, false, 'a', false},
      {0, "", 10, false, 13, true},
      {num, "12345", 5, false, '6', true},
      {num, "12345", 5, false, 8, false},
      {num, "12345", 5, false, 37, false},
      {num, "12345", 5, false, 39, false},
      {num, "12345", 5, false, 46, true},
      {num, "12345", 5, true, '6', false},
      {0, "abcde", 5, false, 'f', true},
      // An exponent is part of a number ("-1e300" once read as -1300, its "e" dropped).
      {num, "-1", 10, false, 'e', false},
      {num, "2", 10, false, 'E', false},
      {integer, "1", 10, false, 'e', true},
  };
  for (const Case& c : cases) {
    field->SetFlags(c.flags);
    field->SetText(c.text);
    field->SetMaxLength(c.maxLength);
    // With selectAll the range runs from 0 past the end, so a typed '6' replaces "12345" and the
    // limit of 5 is kept. Otherwise both ends lie past the text, which leaves a caret behind the
    // last character and makes the same '6' one too many.
    field->SetSelection(c.selectAll ? 0 : 32000, 32000);
    EXPECT_EQ(field->RejectsKey(c.code), c.rejected) << c.flags << " '" << c.text << "' " << c.code;
  }
  EXPECT_TRUE(IsDeleteOrDecimalKey(0x2E));
  EXPECT_TRUE(IsDeleteOrDecimalKey(0x6E));
  EXPECT_FALSE(IsDeleteOrDecimalKey(','));
}

// The field takes the modifier from the console's key state, not from an argument, so Ctrl is
// posted as a real key press. Its release brings the refusal back, and the flush drops both
// events.
TEST_F(EditField, CommandModifierLetsEverythingThrough) {
  field->SetFlags(CEditField::kNumeric);
  CEvent ctrl;
  ctrl.kind = CEvent::kKeyDown, ctrl.key = kVkControl, ctrl.modifiers = kModControl;
  appl.Console().Post(ctrl);
  EXPECT_FALSE(field->RejectsKey(13));
  EXPECT_FALSE(field->RejectsKey('a'));
  ctrl.kind = CEvent::kKeyUp, ctrl.modifiers = 0;
  appl.Console().Post(ctrl);
  EXPECT_TRUE(field->RejectsKey('a'));
  appl.Console().FlushQueue();
}

TEST_F(EditField, StepValueAndClampToRange) {
  struct Step {
    const char* text;
    bool up;
    double step;
    const char* shown;
  };
  field->SetFlags(CEditField::kNumeric);
  // A whole result is shown without decimals and any other with two: "1.5" up by 1 gives "2.50",
  // while "2" gives "3". Empty text counts as 0, so a step up from it gives "1".
  for (const Step& s : {Step{"", true, 1, "1"}, Step{"1.5", true, 1, "2.50"}, Step{"2", true, 1, "3"},
                        Step{"0.5", false, 1, "-0.50"}, Step{"3", true, 10, "13"},
                        Step{"1", false, 0.1, "0.90"}, Step{"7", false, 7, "0"}}) {
    field->SetText(s.text);
    field->StepValue(s.up, s.step);
    EXPECT_STREQ(field->GetText(), s.shown) << s.text;
    int32_t lo, hi;
    field->Window()->GetSel(lo, hi);
    EXPECT_EQ(hi - lo, field->TextLength()) << "all text selected after a step";
  }
  field->SetFlags(0);
  field->SetText("4");
  field->StepValue(true, 1);
  EXPECT_STREQ(field->GetText(), "4") << "only numeric fields step";

  struct Clamp {
    const char* text;
    const char* shown;
  };
  field->SetFlags(CEditField::kNumeric | CEditField::kClamp);
  field->SetRange(0, 100);
  // Only a value outside 0 to 100 is written anew, with six decimals: "250" becomes "100.000000",
  // while "50" keeps its own form. "nan" goes to the lower bound, and empty text stays empty.
  for (const Clamp& c : {Clamp{"250", "100.000000"}, Clamp{"-5", "0.000000"}, Clamp{"50", "50"},
                         Clamp{"", ""}, Clamp{"nan", "0.000000"}}) {
    field->SetText(c.text);
    field->ClampToRange(0);
    EXPECT_STREQ(field->GetText(), c.shown) << c.text;
  }
  field->SetFlags(CEditField::kNumeric);
  field->SetText("250");
  field->ClampToRange(0);
  EXPECT_STREQ(field->GetText(), "250") << "without the clamp flag";
}

TEST_F(EditField, NumbersAndTextsReadBack) {
  EXPECT_EQ(field->GetNumber(), 0.0);
  field->SetInteger(-42);
  EXPECT_STREQ(field->GetText(), "-42");
  // SetReal rounds to two decimals in the text, and GetNumber reads that text, so the third
  // decimal of 2.126 is lost.
  field->SetReal(2.126f);
  EXPECT_STREQ(field->GetText(), "2.13");
  EXPECT_DOUBLE_EQ(field->GetNumber(), 2.13);
  field->SetText("-1e3");
  EXPECT_DOUBLE_EQ(field->GetNumber(), -1000.0);
  field->SetText(std::string(300, '7').c_str());
  EXPECT_EQ(std::string(field->GetText()).size(), 255u) << "the buffer holds 255 characters";
}

// A text with no number in it reads as no number (NaN), as "nan" does, so that every field that
// refuses "nan" refuses a sign typed alone too; a number followed by more is read up to it, and an
// empty field still reads 0.
TEST_F(EditField, ASignOrPointAloneIsNoNumber) {
  struct Read {
    const char* text;
    double number;  // NaN: no number
    bool holdsNumber;
  };
  // NaN is unequal even to itself, so a row that expects it is checked with isnan and not with ==.
  const double none = std::nan("");
  // HoldsNumber parts two texts that both read as NaN: a typed "nan" holds a number, a lone "-"
  // does not. In "-e.3" no digit comes before the e, so nothing is read, while "5-" gives 5 and
  // drops the rest.
  for (const Read& r :
       {Read{"-", none, false}, Read{"+", none, false}, Read{".", none, false}, Read{"-.", none, false},
        Read{"e", none, false}, Read{"-e.3", none, false}, Read{" ", none, false}, Read{"nan", none, true},
        Read{"", 0.0, true}, Read{"-5", -5.0, true}, Read{"5-", 5.0, true}, Read{"-.5", -0.5, true},
        Read{"1e3", 1000.0, true}}) {
    field->SetText(r.text);
    const double read = field->GetNumber();
    if (std::isnan(r.number))
      EXPECT_TRUE(std::isnan(read)) << '"' << r.text << "\" read " << read;
    else
      EXPECT_EQ(read, r.number) << '"' << r.text << '"';
    EXPECT_EQ(field->HoldsNumber(), r.holdsNumber) << '"' << r.text << '"';
  }
  // An arrow steps a sign alone from 0, as it steps an empty field; a clamp waits for a number.
  field->SetFlags(CEditField::kNumeric | CEditField::kClamp);
  field->SetRange(-10, 10);
  field->SetText("-");
  field->ClampToRange('-');
  EXPECT_STREQ(field->GetText(), "-") << "a sign on its way to a negative number is left as typed";
  field->StepValue(true, 1);
  EXPECT_STREQ(field->GetText(), "1");
}

TEST_F(EditField, TypingFiltersAndReportsToTheOwner) {
  field->SetFlags(CEditField::kNumeric);
  field->Focus(true);
  script.Key('1', '1').Key('A', 'a').Key(190, '.').Key('5', '5').Key(kVkTab, 9).Key(kVkLeft);
  Run();
  EXPECT_STREQ(field->GetText(), "1.5");
  std::vector<std::pair<int32_t, int32_t>> seen;
  for (const Call& c : calls) seen.push_back({c.message, c.code});
  // Inserted characters arrive with message 0x102 and the character; Tab and Left arrive with
  // 0x100 and the key code. The refused 'a' leaves no entry at all.
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {0x102, '1'}, {0x102, '.'}, {0x102, '5'}, {0x100, kVkTab}, {0x100, kVkLeft}};
  EXPECT_EQ(seen, expected) << "what the field used, Tab, and never the refused letter";
  EXPECT_TRUE(dialog.keys.empty()) << "nothing of it reaches the canvas";
}

TEST_F(EditField, EnterAndEscapeReachTheCanvasAndAreNeverInserted) {
  field->SetText("12");
  field->SetSelection(2, 2);
  // The field holds the focus, so the two keys come to it first and it has to pass them on to the
  // dialog. Its owner's callback hears nothing of them.
  field->Focus(true);
  script.Key(kVkReturn, 13).Key(kVkEscape, 27);
  Run();
  EXPECT_STREQ(field->GetText(), "12");
  EXPECT_EQ(dialog.keys, (std::vector<int32_t>{13, 27}));
  EXPECT_TRUE(calls.empty());
}

TEST_F(EditField, ListCreatesHidesShowsAndDeletes) {
  CEditFieldParms orphan;
  // out starts at a live field to show that a failed Create sets it to null and does not leave the
  // old pointer standing.
  CEditField* out = field;
  EXPECT_EQ(fields.Create(orphan, &out), 9) << "a field without a canvas cannot be made";
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(fields.Count(), 1);

  field->SetText("abc");
  field->Focus(true);
  // Hiding also gives up the focus, so the 'x' typed below finds no field to go into.
  fields.HideAll();
  EXPECT_FALSE(field->Window()->IsShown());
  EXPECT_FALSE(field->Visible());
  EXPECT_FALSE(field->Focused());
  EXPECT_STREQ(field->GetText(), "abc") << "hidden fields keep their text";
  script.Key('X', 'x');
  Run();
  EXPECT_STREQ(field->GetText(), "abc");
  fields.ShowAll();
  EXPECT_TRUE(field->Window()->IsShown());
  int32_t lo, hi;
  field->Window()->GetSel(lo, hi);
  EXPECT_EQ(hi - lo, 3);
  // This rectangle does not touch the field, yet the answer is still true; the last line of the
  // test gets false once the list is empty.
  const QRect away{200, 200, 250, 250};
  EXPECT_TRUE(fields.RedrawInRect(&away));
  EXPECT_TRUE(fields.RedrawInRect(nullptr));
  // The address and serial are read while the field exists, because field must not be used after
  // DeleteAll. IsLive is asked with these saved values.
  const uint64_t serial = field->Window()->Serial();
  const CEditControl* control = field->Window();
  fields.DeleteAll();
  EXPECT_EQ(fields.Count(), 0);
  EXPECT_FALSE(CEditControl::IsLive(control, serial)) << "the control goes with its field";
  EXPECT_FALSE(fields.RedrawInRect(nullptr));
}

TEST_F(EditField, FocusFalseGivesTheKeyboardUp) {
  field->Focus(true);
  EXPECT_TRUE(field->Window()->HasFocus());
  field->Focus(false);
  EXPECT_FALSE(field->Window()->HasFocus());
  EXPECT_EQ(CEditControl::GetFocus(&appl.Console()), nullptr);
}

}  // namespace
