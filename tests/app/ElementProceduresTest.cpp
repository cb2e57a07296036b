/*
 * Drives the event procedures that canvases bind to their elements, on a stub dialog that records
 * each message and gives back a chosen answer. Procedures that wait for a release do not return
 * until it comes, so a test queues its script first, takes the press with PressNow and then calls
 * the procedure. The script runs on the virtual clock while the procedure waits, and its Then
 * steps look at the button halfway. What the procedure returns is mostly the dialog's answer to
 * its message. Further tests cover double clicks, text focus, binding and the copying of pictures
 * held in user data.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "RecordingStub.h"
#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditFieldList.h"
#include "quorl/CImElement.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"

namespace {

// A shown dialog with one button, 40 by 20, that has two pictures. The dialog stands at (100,
// 100), so the button's centre (40, 30) in the canvas is (140, 130) on the desktop.
class ElementProcedures : public ShellTest {
 protected:
  ElementProcedures() : dialog(appl.Controller().Function(), nullptr, "dialog", {100, 100, 400, 300}) {
    dialog.Show();
    button = new CImElement("button", {20, 20, 60, 40});
    CIxImage set;
    // The order gives the index: the first colour becomes picture 0, shown at rest, and the second
    // picture 1, shown while pressed.
    for (uint32_t colour : {0xFF0000FFu, 0xFFFF0000u}) {
      auto picture = std::make_shared<CImage>(40, 20);
      picture->SetIVs(colour);
      set.Add(picture);
    }
    button->SetPictures(set, false);
    dialog.Root()->AddDescendent(button);
  }
  // The button's centre on the desktop.
  QPoint ButtonCentre() const { return dialog.LocalToQuorlDesktop({40, 30}); }
  // Posts a press and takes it straight back out of the queue. The console has then seen the
  // button go down, as in the real event loop, and the procedure under test finds only later
  // events waiting.
  CEvent PressNow(QPoint at) {
    CEvent e;
    e.kind = CEvent::kButtonDown, e.button = 1, e.where = at;
    appl.Console().Post(e);
    CEvent taken;
    appl.Console().TakeEvent(CEvent::Mask(CEvent::kButtonDown), taken);
    return taken;
  }
  RecordingStub dialog;
  CImElement* button = nullptr;
};

// The picture follows the pointer during the press, but only the place of the release decides
// about the message. Both cases cross the border twice at the start, so the two pictures are seen
// whichever way the press ends.
TEST_F(ElementProcedures, PressButtonSendsOnlyWhenReleasedInside) {
  struct Case {
    QPoint releaseAt;
    int32_t answer;
    size_t messages;
  };
  const QPoint inside = ButtonCentre(), outside = {ButtonCentre().x + 100, ButtonCentre().y};
  // The dialog's answer to the message comes back as the procedure's own result, so 26 shows that
  // it was asked, and 0 that no message went out.
  dialog.answers[CElementMessage::kUsed] = 26;
  for (const Case& c : {Case{outside, 0, 0}, Case{inside, 26, 1}}) {
    dialog.messages.clear();
    // The value -1 is no picture index, so a script step that never ran would fail the checks
    // below.
    int32_t pressedWhileOutside = -1, pressedWhileInside = -1;
    CScriptDriver s(appl.Console(), *headless);
    s.Wait(3).MoveTo(outside).Wait(1).Then([&](CConsole&) { pressedWhileOutside = button->Index(); });
    s.MoveTo(inside).Wait(1).Then([&](CConsole&) { pressedWhileInside = button->Index(); });
    s.MoveTo(c.releaseAt).Wait(1).Release();
    CElement* out = nullptr;
    const CEvent press = PressNow(inside);
    EXPECT_EQ(PressButtonDown(button, &out, {40, 30}, press), c.answer);
    EXPECT_EQ(out, button);
    EXPECT_EQ(dialog.messages.size(), c.messages);
    EXPECT_EQ(pressedWhileOutside, 0) << "the normal picture while the pointer is outside";
    EXPECT_EQ(pressedWhileInside, 1) << "the pressed picture while it is inside";
    EXPECT_EQ(button->Index(), 0);
    RunScriptOnly();
  }
}

// A busy program reads the release together with the moves after it: the press still counts
// where the button came up, inside.
TEST_F(ElementProcedures, PressButtonCountsTheReleaseWhereItHappened) {
  dialog.answers[CElementMessage::kUsed] = 26;
  const QPoint inside = ButtonCentre(), outside = {ButtonCentre().x + 100, ButtonCentre().y};
  CScriptDriver s(appl.Console(), *headless);
  // No wait stands between the release and the move, so both are there when the procedure next
  // reads events. By then the pointer is already outside; only the place stored in the release
  // still says inside.
  s.Wait(3).Release().MoveTo(outside);
  CElement* out = nullptr;
  const CEvent press = PressNow(inside);
  EXPECT_EQ(PressButtonDown(button, &out, {40, 30}, press), 26);
  EXPECT_EQ(dialog.messages.size(), 1u);
  RunScriptOnly();
}

TEST_F(ElementProcedures, FlashLastsTwoTicks) {
  button->SetImOpacity(0.5);
  double during = 0;
  // Looks at the opacity 5 milliseconds into the flash, well before the two ticks are over: it has
  // gone from 0.5 to 1, and the old 0.5 must be back afterwards.
  headless->Schedule(QuorlClock::Milliseconds() + 5, [&](CConsole&) { during = button->ImOpacity(); });
  CEvent enter;
  enter.kind = CEvent::kKeyDown, enter.key = kVkReturn, enter.character = 13;
  CElement* out = nullptr;
  dialog.answers[CElementMessage::kUsed] = 26;
  const uint32_t t0 = QuorlClock::Ticks(), ms0 = QuorlClock::Milliseconds();
  EXPECT_EQ(FlashOnReturnKey(button, &out, {}, enter), 26);
  EXPECT_EQ(QuorlClock::Ticks() - t0, 2u) << "the tick count moved on by two";
  EXPECT_LE(QuorlClock::Milliseconds() - ms0, 40u) << "two ticks and the polls of the virtual clock";
  EXPECT_EQ(during, 1.0);
  EXPECT_EQ(button->ImOpacity(), 0.5);
  RunScriptOnly();
  ASSERT_EQ(dialog.messages.size(), 1u);
  EXPECT_TRUE(dialog.messages[0].IsBroadcast());

  CEvent other = enter;
  // Key and character are both changed, so the copied event no longer looks like Enter in either
  // field. A key that does not match gets 0 and leaves the event to others.
  other.key = 'A', other.character = 'a';
  EXPECT_EQ(FlashOnReturnKey(button, &out, {}, other), 0);
  EXPECT_EQ(FlashOnEscapeKey(button, &out, {}, other), 0);
  other.key = 'N', other.character = 0, other.modifiers = kModControl;
  EXPECT_EQ(FlashOnEscapeKey(button, &out, {}, other), 26) << "Ctrl+N is Escape";
  EXPECT_EQ(PressOnEscapeKey(button, &out, {}, other), 26);
  EXPECT_EQ(button->Index(), 0);
}

TEST_F(ElementProcedures, TabWaitsForTheReleaseAndLibraryDimsUntilTheNextRedraw) {
  dialog.answers[CElementMessage::kUsed] = 26;
  bool sentWhileHeld = false;
  CScriptDriver s(appl.Console(), *headless);
  // The look at the messages comes after the waits and before the release, when a message sent on
  // the press itself would already be there.
  s.Wait(4).Then([&](CConsole&) { sentWhileHeld = !dialog.messages.empty(); }).Release();
  CElement* out = nullptr;
  EXPECT_EQ(TabButtonDown(button, &out, {40, 30}, PressNow(ButtonCentre())), 26);
  EXPECT_FALSE(sentWhileHeld) << "the tab's message waits for the release";
  ASSERT_EQ(dialog.messages.size(), 1u);
  EXPECT_TRUE(dialog.messages[0].IsBroadcast());
  RunScriptOnly();

  button->SetImOpacity(0.25);
  double whileSent = 0;
  // onMessage runs while the procedure is still sending, the only moment when the dimming shows:
  // the opacity goes from 0.25 to 0.5 and back to 0.25. No script is queued and the event is
  // empty, since this procedure does not wait for a release.
  dialog.onMessage = [&](const CElementMessage&) { whileSent = button->ImOpacity(); };
  EXPECT_EQ(LibraryButtonDown(button, &out, {40, 30}, CEvent{}), 26);
  EXPECT_EQ(whileSent, 0.5) << "dimmed while the library opens";
  EXPECT_EQ(button->ImOpacity(), 0.25) << "its own opacity back";
}

// The drag reports how far the pointer moved and puts it back each time, so a drag is not stopped
// by the edge of the screen. Moves of 5, then 7 down, then -3 must give the horizontal steps 5 and
// -3.
TEST_F(ElementProcedures, TrackDragButtonReportsHorizontalStepsAndWarpsBack) {
  const QPoint start = ButtonCentre();
  script.Wait(2).MoveBy(5, 0).Wait(2).Then(
      [&](CConsole& c) { EXPECT_EQ(c.PointerLoc().x, start.x) << "back where it started after the step"; });
  script.MoveBy(0, 7).Wait(2).MoveBy(-3, 0).Wait(2).Release();
  // The pointer has to stand where the press is said to be, since PressNow posts an event without
  // moving it there first and the steps are measured from that point.
  appl.Console().MoveCursorTo(start);
  const CEvent press = PressNow(start);
  CElement* out = nullptr;
  EXPECT_EQ(TrackDragButton(button, &out, {40, 30}, press), 0);
  // At least a begin, two steps and an end. There may be more, because the move straight down can
  // be reported as a step of 0.
  ASSERT_GE(dialog.messages.size(), 4u);
  EXPECT_EQ(dialog.messages.front().kind, CElementMessage::kDragBegin);
  EXPECT_EQ(dialog.messages.front().point1, start);
  EXPECT_EQ(dialog.messages.front().point2, (QPoint{40, 30}));
  EXPECT_EQ(dialog.messages.back().kind, CElementMessage::kDragEnd);
  std::vector<int32_t> steps;
  // Skips the first and last message, the begin and end checked above.
  for (size_t i = 1; i + 1 < dialog.messages.size(); ++i) {
    const CElementMessage& m = dialog.messages[i];
    EXPECT_EQ(m.kind, CElementMessage::kNotify);
    EXPECT_FALSE(m.IsBroadcast());
    EXPECT_EQ(m.point2.y, 0) << "vertical movement is never reported";
    if (m.point2.x != 0) steps.push_back(m.point2.x);
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{5, -3}));
  EXPECT_EQ(appl.Console().PointerLoc(), start) << "the pointer ends at the press";
  EXPECT_FALSE(appl.Console().PointerHidden());
  RunScriptOnly();

  // A refused start skips to the end: no steps, no end, the pointer shown again.
  dialog.messages.clear();
  // Answering the begin with 24 refuses the drag. The move of 5 in the script must then leave no
  // message behind the begin.
  dialog.answers[CElementMessage::kDragBegin] = 24;
  CScriptDriver s(appl.Console(), *headless);
  s.Wait(2).MoveBy(5, 0).Wait(2).Release();
  const CEvent again = PressNow(start);
  EXPECT_EQ(TrackDragButton(button, &out, {40, 30}, again), 0);
  ASSERT_EQ(dialog.messages.size(), 1u);
  EXPECT_FALSE(appl.Console().PointerHidden());
  RunScriptOnly();
}

// Each call records a click as well as asking, so the order of these lines matters. The pair is
// used up by the fourth call, which makes the fifth a first click again; the last call therefore
// fails on time alone.
TEST_F(ElementProcedures, DoubleClickNeedsTheSameTargetInTime) {
  // Addresses no other test clicks.
  static int a = 0, b = 0;
  EXPECT_FALSE(IsDoubleClick(&a));
  EXPECT_FALSE(IsDoubleClick(&b)) << "another target";
  EXPECT_FALSE(IsDoubleClick(&a)) << "a was forgotten when b was clicked";
  EXPECT_TRUE(IsDoubleClick(&a));
  EXPECT_FALSE(IsDoubleClick(&a)) << "a double click is forgotten";
  QuorlClock::Advance(600);
  EXPECT_FALSE(IsDoubleClick(&a)) << "too late";
}

TEST_F(ElementProcedures, AClickNeverPairsWithOneOnAnotherConsole) {
  // Static, so the address differs from the targets of the other tests, whose clicks could
  // otherwise pair with this one.
  static int target = 0;
  EXPECT_FALSE(IsDoubleClick(&target));
  {
    // A console made later (a program started after another in one process) is the current one.
    CConsole other(200, 100, std::make_unique<CHeadlessBackend>());
    // The newest console is the current one until the block ends and destroys it; then the first
    // is current again and still remembers the click made before the block.
    ASSERT_EQ(CConsole::Console(), &other);
    EXPECT_FALSE(IsDoubleClick(&target)) << "the first console's click";
  }
  ASSERT_EQ(CConsole::Console(), &appl.Console());
  EXPECT_TRUE(IsDoubleClick(&target)) << "the first console kept its own click";
}

TEST_F(ElementProcedures, WaitForDoubleClickTakesTheSecondPress) {
  struct Case {
    QPoint secondAt;
    bool press;
    bool answer;
  };
  const QPoint inside = ButtonCentre();
  // The second press counts on the button itself, not 200 to its right, and when none comes the
  // wait must end by itself with false.
  for (const Case& c : {Case{inside, true, true}, Case{{inside.x + 200, inside.y}, true, false},
                        Case{inside, false, false}}) {
    PressNow(inside);
    CScriptDriver s(appl.Console(), *headless);
    s.Wait(2).Release().Wait(3);
    if (c.press) s.PressAt(c.secondAt).Wait(1).Release();
    EXPECT_EQ(WaitForDoubleClick(button), c.answer);
    RunScriptOnly();
    // Events left by one case could be taken for the second press of the next, so the queue is
    // emptied.
    appl.Console().FlushQueue();
  }
}

TEST_F(ElementProcedures, FocusCyclesThroughThreeFieldsBothWays) {
  CEditFieldList fields;
  std::vector<CEditField*> f(3);
  // Each field lies exactly over its own element, at heights 60, 90 and 120. AttachEditField links
  // the two, which is how a walk through the dialog's elements comes to the fields.
  for (int32_t i = 0; i < 3; ++i) {
    auto* holder = new CElement("field " + std::to_string(i), 'e', {10, 60 + 30 * i, 150, 80 + 30 * i});
    dialog.Root()->AddDescendent(holder);
    CEditFieldParms p;
    p.parent = &dialog, p.rect = holder->PhLocation();
    ASSERT_EQ(fields.Create(p, &f[size_t(i)]), 0);
    f[size_t(i)]->SetText("abc");
    AttachEditField(holder, f[size_t(i)]);
  }
  // Index of the field whose control has the focus, or -1 when none has.
  auto focused = [&] {
    for (int32_t i = 0; i < 3; ++i)
      if (f[size_t(i)]->Window()->HasFocus()) return i;
    return -1;
  };
  // Each call moves the focus on by one, and the checks build on each other: first 0, then 1, then
  // 2 and round to 0.
  EXPECT_EQ(FocusNextTextEdit(dialog.Root()), f[0]) << "none focused: the first";
  FocusNextTextEdit(dialog.Root());
  EXPECT_EQ(focused(), 1);
  FocusNextTextEdit(dialog.Root());
  FocusNextTextEdit(dialog.Root());
  EXPECT_EQ(focused(), 0) << "wraps from the last to the first";
  int32_t lo, hi;
  f[0]->Window()->GetSel(lo, hi);
  EXPECT_EQ(hi - lo, 3) << "all its text selected";
  EXPECT_FALSE(f[2]->Focused());

  CEvent shift;
  shift.kind = CEvent::kKeyDown, shift.key = kVkShift, shift.modifiers = kModShift;
  // The direction depends on the console's key state, so Shift is posted as held and later as
  // released; without the release the calls below would still go backwards.
  appl.Console().Post(shift);
  FocusNextTextEdit(dialog.Root());
  EXPECT_EQ(focused(), 2) << "with Shift, from the first back to the last";
  shift.kind = CEvent::kKeyUp, shift.modifiers = 0;
  appl.Console().Post(shift);
  appl.Console().FlushQueue();

  // The focus is on field 2. The first call wraps round to 0; the second, asked to skip disabled
  // fields, passes over 1 and comes back to 2.
  f[1]->Enable(false);
  FocusNextTextEdit(dialog.Root());
  FocusNextTextEdit(dialog.Root(), true);
  EXPECT_EQ(focused(), 2) << "a disabled field is skipped when asked";
  DefocusTextEdits(dialog.Root());
  EXPECT_EQ(focused(), -1);
}

// The label hangs below the button, not directly below the root, so finding it by name from the
// dialog needs a search through more than one level.
TEST_F(ElementProcedures, BindingAndSetters) {
  auto* label = new CTxElement("label", {20, 50, 120, 70});
  CFoStyle style;
  style.align = CFoStyle::kCentre;
  label->SetTxStyle(style, false);
  button->AddDescendent(label);
  CElement* found = nullptr;
  EXPECT_EQ(FindAndBindElement(&dialog, "label", &found, PressButtonDown, nullptr, FlashOnReturnKey), 0);
  EXPECT_EQ(found, label) << "found among the descendants at any depth";
  EXPECT_EQ(label->ButtonDownProc(), &PressButtonDown);
  EXPECT_EQ(BindSubElement(button, "label", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(label->ButtonDownProc(), nullptr) << "a null procedure clears it";
  EXPECT_EQ(BindElement(&dialog, "no such element", PressButtonDown, nullptr, nullptr), 6);

  struct Case {
    int32_t alignment, expected;
  };
  // An alignment of -1 keeps what the label has, so the rows depend on their order: the first
  // keeps the centre set above, and the third keeps the right set by the second.
  for (const Case& c : {Case{-1, CFoStyle::kCentre}, Case{2, CFoStyle::kRight}, Case{-1, CFoStyle::kRight},
                        Case{0, CFoStyle::kLeft}}) {
    SetElementText(label, "text " + std::to_string(c.alignment), true, c.alignment);
    EXPECT_EQ(label->TxStyle().align, c.expected) << c.alignment;
    EXPECT_EQ(label->TxString(), "text " + std::to_string(c.alignment));
  }
  SetElementImageIndex(button, 1, true);
  EXPECT_EQ(button->Index(), 1);
}

TEST_F(ElementProcedures, TextIndexShowsATextOfTheElementsList) {
  CResourceEnv env(MakeFourCC("Tnv3"), MakeFourCC("TRes"));
  // The list is stored under a number and a name, and the label asks for it by name alone.
  ASSERT_EQ(CIxText::Store(&env, 300, "refraction text", {"Water", "Glass", "Diamond"}), 0);
  CTxElement label("label", {0, 0, 120, 20});
  ASSERT_EQ(label.SetTxList(&env, "refraction text"), 0);
  SetElementText(&label, "own", false, 0);
  struct Case {
    int32_t index, alignment;
    const char* shown;
    int32_t expected;
  };
  // Index 3 lies one past the three texts: the label shows nothing but still keeps 3 as its index.
  // The second row passes -1 and so keeps the centre set by the first.
  for (const Case& c : {Case{2, 1, "Diamond", CFoStyle::kCentre}, Case{0, -1, "Water", CFoStyle::kCentre},
                        Case{1, 2, "Glass", CFoStyle::kRight}, Case{3, 0, "", CFoStyle::kLeft}}) {
    SetElementTextIndex(&label, c.index, true, c.alignment);
    EXPECT_EQ(label.ShownText(), c.shown) << c.index;
    EXPECT_EQ(label.TxIndex(), c.index);
    EXPECT_EQ(label.TxStyle().align, c.expected) << c.index;
  }
}

TEST_F(ElementProcedures, ForwardersReportTheirPoints) {
  // The button at (20, 20) of a canvas at (100, 100): canvas point (30, 25) is (130, 125) on the desktop.
  const QPoint where{30, 25}, desktop{130, 125};
  CEvent press;
  // One off from the converted point (130, 125) in both directions, so a procedure that sends the
  // event's own place cannot be confused with one that converts the canvas point.
  press.kind = CEvent::kButtonDown, press.button = 1, press.where = {131, 126};
  const struct {
    const char* what;
    CElEventProc proc;
    bool broadcast;
    QPoint point1, point2;
  } cases[] = {
      {"event", &ForwardEventAsMessage, false, press.where, where},
      {"pointer", &ForwardPointerAsMessage, true, press.where, where},
      {"desktop point", &ForwardDesktopPointAsMessage, false, desktop, {0, 0}},
      {"point", &ForwardPointAsMessage, false, where, desktop},
  };
  dialog.answers[CElementMessage::kUsed] = 26;
  // All four send the same kind of message under the button's name; they differ in the points they
  // carry and in whether the message is a broadcast.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialog.messages.clear();
    CElement* out = nullptr;
    EXPECT_EQ(c.proc(button, &out, where, press), 26);
    EXPECT_EQ(out, button);
    ASSERT_EQ(dialog.messages.size(), 1u);
    const CElementMessage& m = dialog.messages[0];
    EXPECT_EQ(m.kind, CElementMessage::kUsed);
    EXPECT_TRUE(m.NameIs("button"));
    EXPECT_EQ(m.IsBroadcast(), c.broadcast);
    EXPECT_EQ(m.point1, c.point1);
    EXPECT_EQ(m.point2, c.point2);
  }
}

TEST_F(ElementProcedures, CopyUserDataImageShowsTheHeldPicture) {
  CImage held(40, 20);
  held.SetIVs(0xFF00FF00u);
  CImage shown(40, 20);
  EXPECT_EQ(CopyUserDataImage(button, nullptr, shown), 9) << "nothing held";
  // User data slot 0 holds the bare address of the picture, so the picture must live as long as
  // anything may draw the button.
  button->SetUserData(0, reinterpret_cast<intptr_t>(&held));
  EXPECT_EQ(CopyUserDataImage(button, nullptr, shown), 0);
  EXPECT_EQ(shown.Pixel(5, 5), 0xFF00FF00u);
  // As the button's image procedure, its drawing shows the held picture.
  button->SetImageProc(&CopyUserDataImage);
  dialog.Invalidate();
  dialog.DrawDirty();
  // Canvas point (30, 25) lies inside the button, which covers 20 to 60 by 20 to 40. The mask
  // drops the top byte and compares the colour alone.
  EXPECT_EQ(dialog.Destination().Pixel(30, 25) & 0xFFFFFF, 0x00FF00u);
}

// A rendered picture's top bytes are the renderer's pixel states (progressive 0, adaptive 0x80,
// final 0xFF): whichever a pixel holds, the element shows its colour whole, not blended with the
// dialog behind it.
TEST_F(ElementProcedures, ARenderedPictureShowsOpaqueWhateverItsPixelStates) {
  CImage held(40, 20);
  button->SetUserData(0, reinterpret_cast<intptr_t>(&held));
  button->SetImageProc(&CopyUserDataRenderedImage);
  for (uint32_t state : {0x00u, 0x80u, 0x40u, 0xFFu}) {
    SCOPED_TRACE(state);
    // The state goes into the top byte above one fixed colour: state 0x80 gives 0x80203040. Read
    // as opacity, 0x00 would make the picture vanish and 0x80 would mix it with the dialog.
    held.SetIVs((state << 24) | 0x203040u);
    dialog.Invalidate();
    dialog.DrawDirty();
    EXPECT_EQ(dialog.Destination().Pixel(30, 25) & 0xFFFFFF, 0x203040u);
  }
  CImage shown(40, 20);
  // Clearing the slot also ends the button's hold on the local picture before that picture goes
  // away.
  button->SetUserData(0, 0);
  EXPECT_EQ(CopyUserDataRenderedImage(button, nullptr, shown), 9) << "nothing held";
}

}  // namespace
