/*
 * Plays scripted keys, presses and clipboard contents at edit controls on a canvas and checks the
 * text, selection, focus and pixels that result. Calls such as SetText and SetSel act at once,
 * while script only queues input that takes effect in RunScript(), so a test sets its state,
 * queues, runs and then checks. A key passes the hook first, then the control, then the hook
 * again; what nobody uses ends up in KeyCanvas::keys, which tells the tests who took it. At most
 * one control per console has the focus, and keys reach that one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "quorl/CCanvas.h"
#include "quorl/CEditControl.h"
#include "quorl/CElement.h"
#include "quorl/CHoCanvas.h"

namespace {

// A canvas that records the keys it is handed.
class KeyCanvas : public CHoCanvas {
 public:
  // Shows itself at once, so each test starts with a visible host; controls are placed in its
  // coordinates, which begin at (100, 100) on the console.
  explicit KeyCanvas(CConsole* console) : CHoCanvas("edit host", {100, 100, 400, 300}, console) { Show(); }
  int32_t HandleKeyDown(const CEvent& e) override {
    // One press arrives as a single event with key and character; the character wins, so 'B' with
    // 'b' is noted as 'b' and Up, which has none, as kVkUp.
    keys.push_back(e.character ? int32_t(e.character) : e.key);
    return 0;
  }
  std::vector<int32_t> keys;
};

// Records what it is shown and can swallow one code or delete the control.
class RecordingHook : public CEditControl::Hook {
 public:
  // Returning true ends the key here: neither the control nor the canvas gets it. The kind is
  // noted first, as k or c, so a key that deletes the control is still on record.
  bool BeforeKey(CEditControl& c, const CEditControl::Key& k, int32_t& answer) override {
    before.push_back(k.message == CEditControl::kCharMessage ? 'c' : 'k');
    if (deleteOn == k.code && k.message == CEditControl::kKeyDownMessage) {
      // c is gone after this, so nothing may touch it; answer belongs to the caller and can still
      // be set. The control must have been made with new.
      delete &c;
      answer = 7;
      return true;
    }
    if (k.code == swallow && k.message == CEditControl::kCharMessage) {
      answer = 1;
      return true;
    }
    return false;
  }
  int32_t AfterKey(CEditControl&, const CEditControl::Key& k, bool used) override {
    after.push_back({k.message, k.code, used});
    return 0;
  }
  struct After {
    int32_t message, code;
    bool used;
  };
  int32_t swallow = -1, deleteOn = -1;
  std::string before;
  std::vector<After> after;
};

class EditControl : public ConsoleFixture {
 protected:
  EditControl() : host(console.get()) {}
  // Types printable text (key and character together, as the backends send them).
  void Type(const std::string& text) {
    for (char c : text) {
      // Unsigned, so that bytes from 0x80 up do not turn into negative character codes.
      const auto u = uint8_t(c);
      int32_t vk = 0;
      // Letter keys go by their capitals: 'a' is 97, less 32 gives 65, 'A'. Characters other than
      // letters and digits are sent with key 0.
      if (u >= 'a' && u <= 'z') vk = u - 32;
      if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) vk = u;
      script->Key(vk, u);
    }
  }
  KeyCanvas host;
};

TEST_F(EditControl, EditingKeysChangeTextCaretAndSelection) {
  struct Case {
    const char* what;
    std::string start;
    int32_t selStart, selEnd;
    std::function<void(CScriptDriver&)> keys;
    std::string text;
    int32_t caret;
  };
  // In the cut case "cd" is left, key 35 takes the caret to its end and the paste gives "cdab"
  // with the caret at 4. Ctrl+Right from 0 passes the blank too and stops at 4, so x lands before
  // "two" and the caret at 5.
  const Case cases[] = {
      {"typing replaces the selection", "hello", 0, 5,
       [](CScriptDriver& s) { s.Key('4', '4').Key('2', '2'); }, "42", 2},
      {"backspace and delete", "abcd", 2, 2, [](CScriptDriver& s) { s.Key(kVkBack, 8).Key(kVkDelete); }, "ad",
       1},
      {"shift+home then type", "abcd", 3, 3, [](CScriptDriver& s) { s.Key(36, 0, kModShift).Key('X', 'x'); },
       "xd", 1},
      {"left collapses a selection to its start", "abcd", 1, 3,
       [](CScriptDriver& s) { s.Key(kVkLeft).Key('Z', 'z'); }, "azbcd", 2},
      {"ctrl+right jumps a word", "one two", 0, 0,
       [](CScriptDriver& s) { s.Key(kVkRight, 0, kModControl).Key('X', 'x'); }, "one xtwo", 5},
      {"cut and paste", "abcd", 0, 2,
       [](CScriptDriver& s) { s.Key('X', 0, kModControl).Key(35).Key('V', 0, kModControl); }, "cdab", 4},
      {"undo brings the text back", "abc", 3, 3,
       [](CScriptDriver& s) { s.Key(kVkBack, 8).Key('Z', 0, kModControl); }, "abc", 3},
      {"ctrl+a selects all", "abc", 1, 1, [](CScriptDriver& s) { s.Key('A', 0, kModControl).Key('Q', 'q'); },
       "q", 1},
      {"upper-half bytes are typed as they are", "", 0, 0, [](CScriptDriver& s) { s.Key(0, 0xE9); }, "\xE9",
       1},
  };
  for (const Case& c : cases) {
    CEditControl edit(&host, {10, 10, 200, 30});
    edit.SetText(c.start);
    edit.SetSel(c.selStart, c.selEnd);
    edit.SetFocus();
    c.keys(*script);
    RunScript();
    EXPECT_EQ(edit.Text(), c.text) << c.what;
    EXPECT_EQ(edit.Caret(), c.caret) << c.what;
    EXPECT_TRUE(host.keys.empty()) << c.what << ": used keys stay away from the canvas";
    host.keys.clear();
  }
}

TEST_F(EditControl, SelectionMessagesClampAndKeepTheirDirection) {
  CEditControl edit(&host, {10, 10, 200, 30});
  edit.SetText("hello");
  struct Case {
    int32_t start, end, lo, hi, caret;
  };
  // The text has 5 characters. The caret goes to the end as given, not to the larger one: (4, 1)
  // selects 1 to 4 with the caret at 1. A negative start leaves only a caret at the end position,
  // and an end of -1 means the end of the text.
  for (const Case& c : {Case{0, 32000, 0, 5, 5}, Case{4, 1, 1, 4, 1}, Case{-1, 2, 2, 2, 2},
                        Case{9, -1, 5, 5, 5}, Case{2, 2, 2, 2, 2}}) {
    edit.SetSel(c.start, c.end);
    int32_t lo = -1, hi = -1;
    edit.GetSel(lo, hi);
    EXPECT_EQ(lo, c.lo) << c.start << "," << c.end;
    EXPECT_EQ(hi, c.hi) << c.start << "," << c.end;
    EXPECT_EQ(edit.Caret(), c.caret) << c.start << "," << c.end;
  }
  edit.SetLimit(7);
  edit.SetSel(5, 5);
  edit.ReplaceSel(" world");
  EXPECT_EQ(edit.Text(), "hello w") << "nothing goes beyond the limit";
}

TEST_F(EditControl, KeysTheControlDoesNotUseGoOnToTheCanvas) {
  CEditControl edit(&host, {10, 10, 200, 30});
  edit.SetFocus();
  script->Key(kVkTab, 9).Key(kVkUp).Key(kVkReturn, 13).Key(kVkEscape, 27).Key('A', 'a');
  RunScript();
  // 'a' is missing because the control used it; a single-line control has no use for Up or Return.
  EXPECT_EQ(host.keys, (std::vector<int32_t>{9, kVkUp, 13, 27}));
  EXPECT_EQ(edit.Text(), "a");

  // Hidden, disabled or unfocused, it takes nothing.
  host.keys.clear();
  edit.Show(false);
  script->Key('B', 'b');
  // Runs before the control is shown again, since the key is judged when it is played, not when it
  // is queued.
  RunScript();
  edit.Show(true);
  edit.Enable(false);
  script->Key('C', 'c');
  RunScript();
  edit.Enable(true);
  edit.KillFocus();
  script->Key('D', 'd');
  RunScript();
  EXPECT_EQ(edit.Text(), "a");
  EXPECT_EQ(host.keys, (std::vector<int32_t>{'b', 'c', 'd'}));
}

TEST_F(EditControl, MultiLineTextBreaksWithCrLfAndMovesByLines) {
  CEditControl edit(&host, {10, 10, 200, 100}, CEditControl::kMultiLine);
  edit.SetFocus();
  Type("ab");
  script->Key(kVkReturn, 13);
  Type("cd");
  // After Up the x goes into "ab", and where in it is left open; key 35 goes to that line's end,
  // Right to the start of "cd", and Backspace joins the lines.
  script->Key(kVkUp).Key('X', 'x').Key(35).Key(kVkRight).Key(kVkBack, 8);
  RunScript();
  // Up lands in the first line; Right from its end steps over the whole line break; Backspace
  // takes the break whole.
  EXPECT_EQ(edit.Text().substr(0, 3).find('x') != std::string::npos, true) << edit.Text();
  EXPECT_EQ(edit.Text().find('\r'), std::string::npos) << "no half line break is left";
  EXPECT_EQ(edit.TextLength(), 5);
  EXPECT_TRUE(host.keys.empty());
}

TEST_F(EditControl, HookSeesEveryKeyBeforeAndIsToldWhetherItWasUsed) {
  CEditControl edit(&host, {10, 10, 200, 30});
  RecordingHook hook;
  hook.swallow = 'q';
  edit.SetHook(&hook);
  edit.SetFocus();
  script->Key('A', 'a').Key('Q', 'q').Key(kVkTab, 9);
  RunScript();
  EXPECT_EQ(edit.Text(), "a");
  EXPECT_EQ(hook.before, "kckckc");
  // Six messages less the swallowed 'q'; index 4 is therefore Tab's character.
  ASSERT_EQ(hook.after.size(), 5u) << "the swallowed character never reaches the control";
  EXPECT_FALSE(hook.after[0].used) << "a letter's key-down moves nothing";
  EXPECT_TRUE(hook.after[1].used);
  EXPECT_EQ(hook.after[1].code, 'a');
  EXPECT_FALSE(hook.after[4].used) << "Tab in one line is not used";
  EXPECT_EQ(host.keys, (std::vector<int32_t>{9})) << "swallowed keys are taken, unused ones go on";
}

TEST_F(EditControl, HookThatDeletesTheControlEndsTheKey) {
  auto* edit = new CEditControl(&host, {10, 10, 200, 30});
  // Read while the control exists; an address alone could be reused by a later control, so IsLive
  // takes the serial as well.
  const uint64_t serial = edit->Serial();
  RecordingHook hook;
  hook.deleteOn = 'A';
  edit->SetHook(&hook);
  edit->SetFocus();
  script->Key('A', 'a').Key('B', 'b');
  RunScript();
  EXPECT_FALSE(CEditControl::IsLive(edit, serial));
  EXPECT_EQ(hook.before, "k") << "the character of the key that deleted it goes nowhere";
  EXPECT_EQ(CEditControl::GetFocus(console.get()), nullptr);
  // B finds no focused control, so it goes straight to the canvas and the hook does not see it.
  EXPECT_EQ(host.keys, (std::vector<int32_t>{'b'}));
}

TEST_F(EditControl, OneFocusPerConsole) {
  CEditControl a(&host, {10, 10, 100, 30}), b(&host, {10, 40, 100, 60});
  // SetFocus returns the control that had the focus before, null when none had.
  EXPECT_EQ(a.SetFocus(), nullptr);
  EXPECT_EQ(b.SetFocus(), &a);
  EXPECT_FALSE(a.HasFocus());
  EXPECT_TRUE(b.HasFocus());
  a.KillFocus();
  EXPECT_TRUE(b.HasFocus()) << "only the focused control gives the focus up";
  b.KillFocus();
  EXPECT_EQ(CEditControl::GetFocus(console.get()), nullptr);
}

TEST_F(EditControl, PressFocusesAndDragSelects) {
  CEditControl a(&host, {10, 10, 200, 30}), b(&host, {10, 40, 200, 60});
  a.SetText("0123456789");
  b.SetFocus();
  // 11 is just inside the control's left edge and 199 its last column, past the ten digits, so the
  // drag covers the whole text.
  const QPoint left = host.LocalToQuorlDesktop({11, 20}), far = host.LocalToQuorlDesktop({199, 20});
  script->PressAt(left).Wait(1).MoveTo(far).Wait(1).Release();
  RunScript();
  EXPECT_TRUE(a.HasFocus());
  int32_t lo = -1, hi = -1;
  a.GetSel(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 10);
  // A press beside every control leaves the focus alone.
  script->PressAt(host.LocalToQuorlDesktop({250, 200})).Release();
  RunScript();
  EXPECT_TRUE(a.HasFocus());
}

// One press puts the caret, a double click takes the word, a third press in the same spell takes
// the whole line, as desktop text fields do (typing then replaces all of "51.20", not a part).
TEST_F(EditControl, PressesSelectCaretWordThenLine) {
  const struct {
    const char* what;
    int presses;
    int32_t lo, hi;  // the selection expected; lo == hi for a bare caret
  } cases[] = {
      {"one press: a caret", 1, -1, -1},
      {"a double click: the word", 2, 3, 33},
      {"a third press: the whole line", 3, 0, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CEditControl a(&host, {10, 10, 400, 30});
    // 3 + 30 + 3 characters: the word runs from 3 to 33 and the line to 36.
    a.SetText("ab " + std::string(30, 'x') + " cd");
    const QPoint at = host.LocalToQuorlDesktop({100, 20});  // inside the long middle word
    script->WaitMs(600);                                    // past the double-click time of the case before
    for (int i = 0; i < c.presses; ++i) script->PressAt(at).Release().WaitMs(40);
    RunScript();
    int32_t lo = -1, hi = -1;
    a.GetSel(lo, hi);
    // Where a single press lands depends on the letter widths, so that case only checks that
    // nothing is selected.
    if (c.lo < 0) {
      EXPECT_EQ(lo, hi);
    } else {
      EXPECT_EQ(lo, c.lo);
      EXPECT_EQ(hi, c.hi);
    }
  }
}

TEST_F(EditControl, ClipboardCarriesTheCharacterSetAsUtf8) {
  CEditControl edit(&host, {10, 10, 200, 30});
  // The control keeps one byte per character: 0xE9 is an accented e and 0x80 the euro sign, as in
  // Windows-1252, and on the clipboard they become two and three bytes.
  edit.SetText("caf\xE9 \x80");
  edit.SetSel(0, -1);
  edit.SetFocus();
  script->Key('C', 0, kModControl);
  RunScript();
  std::string clip;
  ASSERT_TRUE(headless->ClipboardText(clip));
  EXPECT_EQ(clip, "caf\xC3\xA9 \xE2\x82\xAC");
  // The euro sign and the accented e go back to 0x80 and 0xE9; the third character has no byte of
  // its own, and the text after the line feed is dropped.
  headless->SetClipboardText("\xE2\x82\xAC\xC3\xA9\xE4\xB8\xAD line\nsecond");
  edit.SetSel(0, -1);
  script->Key('V', 0, kModControl);
  RunScript();
  EXPECT_EQ(edit.Text(), "\x80\xE9? line") << "one line keeps the first line; missing characters become '?'";
}

TEST_F(EditControl, DrawsOverTheCanvasUntilHidden) {
  host.SetBkColor(0xFF102030u);
  CEditControl edit(&host, {10, 10, 200, 30});
  edit.SetText("abc");
  // Near the top right, clear of "abc", so the pixel shows the control's background.
  const QPoint inside{190, 12};
  EXPECT_EQ(CScriptDriver::CanvasPixel(host, inside), 0xFFFFFFFFu);
  edit.Enable(false);
  EXPECT_EQ(CScriptDriver::CanvasPixel(host, inside), 0xFFF0F0F0u);
  edit.Enable(true);
  edit.Show(false);
  EXPECT_EQ(CScriptDriver::CanvasPixel(host, inside), 0xFF102030u);
  edit.Show(true);
  // The selection shows only while the control has the focus.
  edit.SetText("WWWWWWWWWW");
  edit.SetSel(0, -1);
  QRect band{11, 11, 199, 29};
  auto selected = [&] {
    int32_t n = 0;
    for (int32_t x = band.left; x < band.right; ++x)
      if (CScriptDriver::CanvasPixel(host, {x, 20}) == 0xFF3370D0u) ++n;
    return n;
  };
  EXPECT_EQ(selected(), 0);
  edit.SetFocus();
  EXPECT_GT(selected(), 0);
}

// A number wider than its field shows from its first digit while the whole of it is selected (as
// a dialog shows a value it was given) and while nobody types in it; Home brings the start back and
// a caret at the end keeps the end in sight. Each case looks as a field wide enough for the text
// does over the same place, laid out from the side the case shows.
TEST_F(EditControl, ATextWiderThanTheFieldShowsItsStartUnlessTheCaretIsPastIt) {
  struct Case {
    const char* what;
    bool focused;
    int32_t selStart, selEnd;  // as SetSel takes them
    bool left;                 // the focus goes elsewhere afterwards
    int32_t like;              // the side the text should be seen from
  };
  const Case cases[] = {
      {"shown in a field nobody types in", false, -1, -1, false, CFoStyle::kLeft},
      {"selected whole as a dialog shows it", true, 0, -1, false, CFoStyle::kLeft},
      {"after Home", true, -1, 0, false, CFoStyle::kLeft},
      {"the caret at the end as it is typed", true, -1, -1, false, CFoStyle::kRight},
      {"left with the caret at the end", true, -1, -1, true, CFoStyle::kLeft},
  };
  const QRect field{150, 10, 210, 30};
  // Wide fields over the same place: one that starts where it starts, one that ends where it ends.
  const QRect fromLeft{150, 10, 290, 30}, fromRight{0, 10, 210, 30};
  CEditControl edit(&host, field, CEditControl::kAlignCentre);
  // Reads the same 60 by 20 pixels whatever rectangle the control has, so the narrow and the wide
  // field can be compared.
  auto picture = [&] {
    std::vector<uint32_t> pixels;
    for (int32_t y = field.top; y < field.bottom; ++y)
      for (int32_t x = field.left; x < field.right; ++x)
        pixels.push_back(CScriptDriver::CanvasPixel(host, {x, y}));
    return pixels;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit.SetRect(field);
    edit.SetAlignment(CFoStyle::kCentre);
    edit.SetText("21990232064.00");
    if (c.focused)
      edit.SetFocus();
    else
      edit.KillFocus();
    edit.SetSel(c.selStart, c.selEnd);
    // The focus goes only after the caret was put at the end, to show that the view returns to the
    // start.
    if (c.left) edit.KillFocus();
    const std::vector<uint32_t> seen = picture();
    edit.SetRect(c.like == CFoStyle::kLeft ? fromLeft : fromRight);
    edit.SetAlignment(c.like);
    edit.SetSel(c.selStart, c.selEnd);
    // Compared inside EXPECT_TRUE so a failure does not print 1200 pixel values.
    EXPECT_TRUE(seen == picture()) << "the field does not show the text from its "
                                   << (c.like == CFoStyle::kLeft ? "start" : "end");
  }
}

TEST_F(EditControl, ConsoleTellsButtonsApartAndPeeksAtReleases) {
  // Each starts at a value other than the one expected, so a callback that never ran would fail
  // the checks.
  bool rightDown = false, leftDown = true, pendingBefore = true, pendingLeft = true, pendingRight = false;
  size_t queued = 0;
  script->PressAt({50, 50}, 2).Wait(1).Then([&](CConsole& c) {
    rightDown = c.ButtonDown(2), leftDown = c.ButtonDown(1);
    pendingBefore = c.ButtonUpPending(2);
    CEvent up;
    up.kind = CEvent::kButtonUp, up.button = 2, up.where = {50, 50};
    c.Post(up);
    pendingLeft = c.ButtonUpPending(1), pendingRight = c.ButtonUpPending(2);
    queued = c.QueuedEvents();
    c.FlushQueue();
  });
  // The bound ends the loop if the script never finishes.
  for (int i = 0; i < 60 && !headless->ScriptDone(); ++i) console->Poll();
  EXPECT_TRUE(rightDown);
  EXPECT_FALSE(leftDown);
  EXPECT_FALSE(pendingBefore);
  EXPECT_FALSE(pendingLeft);
  EXPECT_TRUE(pendingRight);
  EXPECT_EQ(queued, 2u) << "peeking leaves the press and the release queued";
}

TEST(ElementRegistry, LiveElementsAreValidUntilDestroyed) {
  auto* parent = new CElement("parent");
  auto* child = new CElement("child");
  parent->AddDescendent(child);
  EXPECT_TRUE(CElement::IsValid(parent));
  EXPECT_TRUE(CElement::IsValid(child));
  EXPECT_FALSE(CElement::IsValid(nullptr));
  delete parent;
  // Only the addresses are used here; both objects are gone, and child must not be deleted again.
  EXPECT_FALSE(CElement::IsValid(parent));
  EXPECT_FALSE(CElement::IsValid(child)) << "descendants go with their parent";
}

}  // namespace
