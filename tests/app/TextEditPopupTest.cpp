/*
 * Drives the small number editor that opens over an element of a canvas, checking what it shows,
 * which keys it takes and what it sends back. Keys and pointer moves are queued on the script and
 * take effect when the run loop turns; the results arrive as element messages, which the recording
 * owner keeps and Sent filters by group and tag. ShowTextEditPopup takes no popup argument, so the
 * fixture's popup has to exist before it is called. The last test leaves the fixture aside and
 * uses the popup that the program builds during its own start-up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "RecordingStub.h"
#include "ShellFixture.h"
#include "app/widgets/CTextEditPopup.h"
#include "quorl/CResourceEnv.h"

namespace {

// Members are built in the order env, owner, popup and destroyed in reverse, so the resource file
// that popup receives by address outlives it. Keep env declared before popup.
class TextEditPopup : public ShellTest {
 protected:
  TextEditPopup()
      : env(CFileSp(std::string(TARNVALE_DATA_DIR) + "/materialcomposer.dat"), CFile::kPermRead),
        owner(appl.Controller().Function(), nullptr, "material editor", {200, 200, 500, 400}),
        popup(appl.Controller().Function(), &env) {
    owner.Show();
    // The rectangle is in the canvas's own coordinates, not the desktop's. The element is handed
    // to the root and nothing here deletes it.
    target = new CElement("diffuse value", 'e', {100, 80, 160, 100});
    owner.Root()->AddDescendent(target);
  }
  // The values sent back (element messages of the popup's group carrying the tag).
  std::vector<CElementMessage> Sent(const RecordingStub& to) const {
    std::vector<CElementMessage> out;
    for (const CElementMessage& m : to.messages)
      if (m.GroupIs("text edit popup") && std::strcmp(m.className, "diffuse") == 0) out.push_back(m);
    return out;
  }
  void Open(double value) {
    ShowTextEditPopup(target, value, "diffuse", &owner);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(popup.Visible());
  }
  void Run() {
    // Queued behind the test's own steps, so the loop keeps turning a little after the last key
    // before the run ends.
    script.Wait(2);
    RunScriptOnly();
  }
  std::string Shown() { return popup.Field()->GetText(); }

  CResourceEnv env;
  RecordingStub owner;
  CTextEditPopup popup;
  CElement* target = nullptr;
};

TEST_F(TextEditPopup, ShowsWholeNumbersWithoutDecimals) {
  ASSERT_EQ(popup.EnsureSetUp(), 0);
  struct Case {
    float value;
    const char* shown;
  };
  // Whole values show no decimals and others show two, so -1.5 gives "-1.50". 0.0005 is close
  // enough to a whole number to show as "0" rather than "0.00", and 3e12 stops at the largest
  // 32-bit integer.
  for (const Case& c : {Case{3.0f, "3"}, Case{2.25f, "2.25"}, Case{0.0005f, "0"}, Case{-1.5f, "-1.50"},
                        Case{-7.0f, "-7"}, Case{3e12f, "2147483647"}}) {
    EXPECT_EQ(CTextEditPopup::ShowValue(popup.Field(), c.value), 0);
    EXPECT_STREQ(popup.Field()->GetText(), c.shown) << c.value;
  }
  EXPECT_EQ(CTextEditPopup::ShowValue(nullptr, 1.0f), 1);
}

TEST_F(TextEditPopup, OpensSelectedAndFiltersWhatIsTyped) {
  Open(3.0);
  int32_t lo, hi;
  popup.Field()->Window()->GetSel(lo, hi);
  // The text is "3", so a selection of length 1 covers all of it.
  EXPECT_EQ(hi - lo, 1) << "the value is selected";
  EXPECT_EQ(appl.Controller().Function().ModalLevel(), 1);
  // The value is still selected here, so a letter that was let through would replace the 3; an
  // unchanged "3" shows that the refusal leaves the selected text alone too.
  script.Key('A', 'a').Key('Q', 'q');
  Run();
  EXPECT_EQ(Shown(), "3") << "letters are refused";
  script.Key('N', 'n');
  Run();
  EXPECT_EQ(Shown(), "3") << "'n' is no part of a number (the keypad's point types '.')";
  // Backspace removes the selected 3, which leaves room for exactly ten characters.
  script.Key(kVkBack, 8);
  for (char c : std::string("1234567890")) script.Key(c, uint32_t(c));
  script.Key('5', '5');
  Run();
  EXPECT_EQ(Shown(), "1234567890") << "an 11th character is refused";
  // Key 36 with Shift extends the selection over the text. The field is full at this point, yet
  // the 7 is taken, because the ten selected characters give way to it.
  script.Key(36, 0, kModShift).Key('7', '7');
  Run();
  EXPECT_EQ(Shown(), "7") << "over a selection it replaces the text";
  // The value can be read while the popup is still open; no Return is needed first.
  EXPECT_EQ(TextEditPopupValue(&appl.Console()), 7.0);
  // An exponent is part of a number as typed: "1e30" is not 130.
  script.Key(36, 0, kModShift);
  // The key code of a letter is its capital while the character stays as typed, so only 'e' needs
  // two different values; a digit uses the same number for both.
  for (char c : std::string("1e30")) script.Key(c == 'e' ? 'E' : c, uint32_t(c));
  Run();
  EXPECT_EQ(Shown(), "1e30");
  EXPECT_EQ(TextEditPopupValue(&appl.Console()), 1e30);
}

TEST_F(TextEditPopup, ArrowsStepByTenOneOrATenth) {
  Open(5.0);
  // Each step starts from the result of the one before: Shift adds 10 (5 to 15), Option takes off
  // 0.1 (14.90) and the plain arrow takes off 1 (13.90).
  script.Key(kVkUp, 0, kModShift);
  Run();
  EXPECT_EQ(Shown(), "15");
  EXPECT_EQ(TextEditPopupValue(&appl.Console()), 15.0);
  script.Key(kVkDown, 0, kModOption);
  Run();
  EXPECT_EQ(Shown(), "14.90");
  script.Key(kVkDown);
  Run();
  EXPECT_EQ(Shown(), "13.90");
  // Compared with a tolerance of a few units in the last place, since 0.1 has no exact binary
  // form; the 15.0 above is exact.
  EXPECT_DOUBLE_EQ(TextEditPopupValue(&appl.Console()), 13.9);
}

TEST_F(TextEditPopup, EnterSendsOneMessageTabTwoEscNone) {
  struct Case {
    int32_t vk, character;
    size_t sent;
  };
  for (const Case& c : {Case{kVkReturn, 13, 1}, Case{kVkTab, 9, 2}, Case{kVkEscape, 27, 0}}) {
    // The same owner serves all three cases, so what an earlier case sent must not be counted
    // again.
    owner.messages.clear();
    Open(2.0);
    // The arrow raises 2 to 3 before the closing key, so the message has to carry the edited value
    // and not the one the popup was opened with.
    script.Key(kVkUp).Key(c.vk, uint32_t(c.character));
    Run();
    const std::vector<CElementMessage> sent = Sent(owner);
    // Stops the test before sent[0] or sent[1] is read from a list that is too short.
    ASSERT_EQ(sent.size(), c.sent) << c.vk;
    EXPECT_FALSE(popup.Visible());
    EXPECT_EQ(appl.Controller().Function().ModalLevel(), 0) << c.vk;
    if (c.sent >= 1) {
      EXPECT_TRUE(sent[0].NameIs("diffuse value"));
      EXPECT_EQ(sent[0].point1, (QPoint{3, 3})) << "the stepped value, truncated";
      EXPECT_EQ(sent[0].point2, (QPoint{0, 0}));
      EXPECT_FALSE(sent[0].IsBroadcast());
    }
    // Tab sends the value first and then a request to move on. The second message carries the
    // address of the edited element in data[1], and its point1 stays zero because it holds no
    // value.
    if (c.sent == 2) {
      EXPECT_TRUE(sent[1].NameIs("activate next te"));
      EXPECT_EQ(sent[1].data[1], reinterpret_cast<intptr_t>(target));
      EXPECT_EQ(sent[1].point1, (QPoint{0, 0}));
    }
  }
}

// A sign or a point typed alone over the value is no number: Return sends the value as it was,
// not 0.
TEST_F(TextEditPopup, ASignAloneIsNotTakenAndReturnSendsTheValueBefore) {
  for (const char* typed : {"-", "."}) {
    owner.messages.clear();
    Open(40.0);
    script.Key(typed[0] == '-' ? 0xBD : 0xBE, uint32_t(typed[0])).Key(kVkReturn, 13);
    Run();
    const std::vector<CElementMessage> sent = Sent(owner);
    ASSERT_EQ(sent.size(), 1u) << typed;
    EXPECT_EQ(sent[0].point1, (QPoint{40, 40})) << typed;
  }
}

TEST_F(TextEditPopup, ReopeningSendsTheOpenValueToItsOwnElement) {
  auto* other = new CElement("specular value", 'e', {100, 120, 160, 140});
  owner.Root()->AddDescendent(other);
  Open(4.0);
  // Opening over another element while the first edit is pending finishes that edit: 4 goes out
  // under the first element's name before the popup shows 9. Nothing runs the script here, so the
  // message is delivered within this call.
  ShowTextEditPopup(other, 9.0, "diffuse", &owner);
  const std::vector<CElementMessage> sent = Sent(owner);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].NameIs("diffuse value"));
  EXPECT_EQ(sent[0].point1, (QPoint{4, 4}));
  EXPECT_EQ(appl.Controller().Function().ModalLevel(), 1) << "one level for the popup, however often opened";
  EXPECT_EQ(Shown(), "9");
}

TEST_F(TextEditPopup, TheOwnerBeatsWhileThePointerMovesOverTheField) {
  // Static so that the callback below can count without capturing anything. It is set to 0
  // separately because a static keeps its count if the test is repeated in the same process.
  static int32_t emptyBeats = 0;
  emptyBeats = 0;
  appl.Loop().SubscribeToHCF(&owner, [](void*, CCFEntryParms* parms) {
    if (parms->words[2] == 0) ++emptyBeats;  // the loop's own beats carry their pulse
    return 0;
  });
  Open(1.0);
  const QRect field = popup.Field()->Rect();
  const QPoint over =
      popup.LocalToQuorlDesktop({(field.left + field.right) / 2, (field.top + field.bottom) / 2});
  // Two moves over the field make two beats; the second goes one pixel further so that it is a
  // real move.
  script.MoveTo(over).Wait(1).MoveTo({over.x + 1, over.y});
  Run();
  EXPECT_EQ(emptyBeats, 2);
  // The same spot is crossed again after Esc, and the count has to stay at 2.
  script.Key(kVkEscape, 27).Wait(1).MoveTo(over);
  Run();
  EXPECT_EQ(emptyBeats, 2) << "a closed popup forgets its owner";
  // The subscription is keyed by owner's address, so it is removed before the fixture destroys
  // owner.
  appl.Loop().RemoveFromHCF(&owner);
}

TEST_F(TextEditPopup, ADeletedTargetReceivesNothing) {
  // Made on the heap so that the canvas, and with it the edited element, can be deleted while the
  // popup is still open.
  auto* gone = new RecordingStub(appl.Controller().Function(), nullptr, "gone", {10, 10, 200, 100});
  gone->Show();
  auto* element = new CElement("value", 'e', {10, 10, 50, 30});
  gone->Root()->AddDescendent(element);
  ShowTextEditPopup(element, 1.0, "diffuse", nullptr);
  delete gone;
  // Tab is the key that sends two messages, so it gives a stale target the most chances to be
  // used. The popup must still close and give back its modal level.
  script.Key(kVkTab, 9);
  Run();
  EXPECT_FALSE(popup.Visible());
  EXPECT_EQ(appl.Controller().Function().ModalLevel(), 0);
  EXPECT_TRUE(Sent(owner).empty());
}

TEST_F(TextEditPopup, StaysOnTheDesktop) {
  struct Case {
    QRect canvas, element;
  };
  // The desktop is 1024 by 768. The first element lies in its bottom right corner and the second
  // in its top left, where a centred popup would stick out; the third has room on all sides.
  const Case cases[] = {{{900, 700, 1024, 768}, {100, 50, 124, 68}},
                        {{0, 0, 200, 100}, {0, 0, 10, 10}},
                        {{300, 300, 500, 400}, {50, 40, 110, 60}}};
  for (const Case& c : cases) {
    RecordingStub host(appl.Controller().Function(), nullptr, "host", c.canvas);
    host.Show();
    auto* element = new CElement("value", 'e', c.element);
    host.Root()->AddDescendent(element);
    // Neither a tag nor an owner is required to open the popup.
    ShowTextEditPopup(element, 1.0, nullptr, nullptr);
    const QRect r = popup.Location();
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 1024);
    EXPECT_LE(r.bottom, 768);
    const QPoint centre = host.LocalToQuorlDesktop(
        {(c.element.left + c.element.right) / 2, (c.element.top + c.element.bottom) / 2});
    // Only the third host starts at 300. The other two popups are pushed back onto the desktop, so
    // their centres need not match the element's.
    if (c.canvas.left == 300) {
      EXPECT_EQ((QPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), centre) << "centred where it fits";
    }
    // Closed before host goes out of scope, so that the next case starts with a popup that is not
    // showing.
    popup.Close(false);
  }
}

TEST_F(TextEditPopup, SetsUpFromItsCanvasAndIsForgottenWhenDeleted) {
  // The canvas source defines what the popup binds.
  CTextEditPopup* made = nullptr;
  {
    CResourceEnv file(CFileSp(std::string(TARNVALE_DATA_DIR) + "/materialcomposer.dat"), CFile::kPermRead);
    // A second popup on the same console takes over the lookup from the fixture's one while it
    // lives. When it is destroyed at the end of the block, On must give the earlier popup again,
    // not null.
    CTextEditPopup own(appl.Controller().Function(), &file);
    EXPECT_EQ(own.EnsureSetUp(), 0);
    ASSERT_NE(own.Field(), nullptr);
    EXPECT_EQ(own.Field()->MaxLength(), 10);
    EXPECT_EQ(own.Field()->Flags(), CEditField::kNumeric);
    made = CTextEditPopup::On(&appl.Console());
    EXPECT_EQ(made, &own);
  }
  EXPECT_EQ(CTextEditPopup::On(&appl.Console()), &popup) << "a deleted popup is forgotten";
}

}  // namespace

namespace {

using PopupAtStartUp = ShellTest;

TEST_F(PopupAtStartUp, TheProgramBuildsThePopupAndItOpensOverAnElement) {
  // The outcomes are noted in flags during the run and checked afterwards, because the popup no
  // longer exists once RunFor has returned.
  bool opened = false, closed = false, isPopup = false;
  script.Wait(60).PressAt({500, 400}).Release().Wait(30).Then([&](CConsole&) {
    CPaletteCanvas* built = appl.Controller().Canvas(kWordTextEditPopup);
    // A null canvas makes the cast null as well, so a popup that was never built fails the check
    // instead of crashing.
    isPopup = dynamic_cast<CTextEditPopup*>(built) != nullptr;
    auto* host = new RecordingStub(appl.Controller().Function(), nullptr, "host", {300, 300, 500, 400});
    host->Show();
    auto* element = new CElement("value", 'e', {20, 20, 80, 40});
    host->Root()->AddDescendent(element);
    ShowTextEditPopup(element, 12.5, "tag", host);
    opened = built && built->Visible();
    if (built) static_cast<CTextEditPopup*>(built)->Close(false);
    closed = built && !built->Visible() && appl.Controller().Function().ModalLevel() == 0;
    // Deleted only after the popup has been closed, since the element being edited belongs to this
    // canvas.
    delete host;
  });
  RunFor(3000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(isPopup);
  EXPECT_EQ(CTextEditPopup::On(&appl.Console()), nullptr) << "shut-down deleted it";
  EXPECT_TRUE(opened) << "set up from the program's own canvas file on first use";
  EXPECT_TRUE(closed);
}

}  // namespace
