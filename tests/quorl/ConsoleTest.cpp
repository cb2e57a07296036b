/*
 * Tests the console as a whole: presses, keys, drags, stacking, the event queue, modal loops and
 * the client hooks of the run loop. Scripted steps are queued on the script driver and take effect
 * only while a loop runs, so a test queues first, calls RunScript and then looks at the results.
 * Element procedures record what they saw in a Seen struct and return a notification, which the
 * headless backend logs. The loop runs on one thread, so a procedure that drags, delays or opens a
 * modal loop is nested inside the dispatch that called it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ConsoleFixture.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CHoCanvas.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// Element procedures reach the test's state through user-data word 0.
struct Seen {
  int presses = 0;
  int keys = 0;
  int lastKey = 0;
  int clicks = 0;
  QPoint dragTotal{};
  int dragPasses = 0;
  bool relativeDuringDrag = false;
};
// Undoes the cast made in SetUp. The procedures below use the result unchecked, so an element
// needs its user-data word set before it is given one of them. The root has none.
Seen* SeenOf(CElement* e) { return reinterpret_cast<Seen*>(e->UserData(0)); }

// Hands itself back through out as the element that took the press. The number passed to
// Notification is the kind that LoggedEvents later looks for: 1 for a press, 2 for a finished
// drag, 3 for a key.
int32_t PressProc(CElement* e, CElement** out, QPoint, const CEvent& ev) {
  *out = e;
  SeenOf(e)->presses++;
  SeenOf(e)->clicks = ev.clicks;
  return e->Notification(1);
}

int32_t KeyProc(CElement* e, CElement** out, QPoint, const CEvent& ev) {
  *out = e;
  SeenOf(e)->keys++;
  SeenOf(e)->lastKey = ev.key;
  return e->Notification(3);
}

// A slider drag as the interface code writes it: hidden pointer, warp back to a fixed point each
// pass, motion summed from the offsets, the queue flushed at the end.
int32_t DragProc(CElement* e, CElement** out, QPoint, const CEvent&) {
  *out = e;
  // A procedure gets only the element and the event, so it finds the console through the global
  // pointer. The cast holds because the fixture always makes a headless backend.
  CConsole& c = *CConsole::Console();
  auto* headless = static_cast<CHeadlessBackend*>(&c.Backend());
  Seen* s = SeenOf(e);
  const QPoint centre{300, 200};
  c.HidePointer();
  c.MoveCursorTo(centre);
  // The whole drag happens inside this one call. ButtonStillDown has to keep input coming, because
  // the outer loop is waiting for the procedure to return and could not deliver the release.
  while (c.ButtonStillDown()) {
    const QPoint p = c.PointerLoc();
    // Each offset counts from the centre, since the pointer was put back there the pass before. A
    // move of 5 reads as 305 and adds 5, and the next move of 7 reads as 307 and adds 7, not 12.
    s->dragTotal.x += p.x - centre.x;
    s->dragTotal.y += p.y - centre.y;
    // Remembered once seen, because ShowPointer ends relative mode before the test can ask.
    s->relativeDuringDrag = s->relativeDuringDrag || headless->RelativeMode();
    // A pointer that has not moved is left alone, so idle passes do not add warps.
    if (!(p == centre)) c.MoveCursorTo(centre);
    e->SetValue(0, e->Value(0) + (p.x - centre.x));
    s->dragPasses++;
  }
  c.ShowPointer();
  c.FlushQueue();
  e->Invalidated();
  return e->Notification(2);
}

// Draws a knob whose x is the element's value 0.
int32_t KnobDraw(CElement* e, CImage& dest, const QRect& area) {
  const QRect r = e->PhLocation();
  const int32_t x = r.left + int32_t(e->Value(0));
  // The knob is cut to the area being redrawn, so drawing stays inside the part that was asked
  // for.
  QRect knob = QIntersect({x, r.top, x + 4, r.bottom}, area);
  dest.SetIVs(kRed, &knob);
  return 0;
}

// The order of the add calls is part of the fixture: an element's parent is an index into this
// list, and the slider is number 5. An element inserted above it would leave "knob track" with the
// wrong parent and shift the indices the setup test checks.
CCanvasRes TestCanvas() {
  CCanvasRes c;
  c.name = "test palette";
  c.rect = {100, 50, 400, 250};
  c.background = 0xFFE0E0E0u;
  auto add = [&](const char* name, char cls, int parent, QRect r, int prio = 0, uint32_t flags = 0) {
    CElementRes e;
    e.name = name, e.cls = cls, e.parent = parent, e.rect = r, e.priority = prio, e.flags = flags;
    c.elements.push_back(e);
  };
  add("root", 'e', -1, {0, 0, 300, 200});
  add("under", 'e', 0, {10, 10, 60, 40}, 0);
  add("over", 'e', 0, {30, 10, 80, 40}, 5);  // overlaps "under" on top
  add("hidden", 'e', 0, {100, 10, 150, 40}, 9, CElementRes::kHidden);
  add("inactive", 'e', 0, {160, 10, 210, 40}, 9, CElementRes::kInactive);
  add("slider", 'e', 0, {10, 100, 210, 120});
  add("knob track", 'e', 5, {0, 0, 200, 20});  // child of the slider
  return c;
}

class ConsoleTest : public ConsoleFixture {
 protected:
  void SetUp() override {
    res.AddCanvas(TestCanvas());
    canvas = std::make_unique<CHoCanvas>("test palette");
    ASSERT_EQ(canvas->SetupFromRes(res, "test palette"), kResultOK);
    for (const char* n : {"under", "over", "hidden", "inactive", "slider", "knob track"}) {
      CElement* e = nullptr;
      ASSERT_EQ(canvas->FindByName(n, &e), kResultOK) << n;
      // The address stays good while later names are added, because a std::map never moves its
      // entries. A vector or an unordered flat table would not do here.
      e->SetUserData(0, reinterpret_cast<intptr_t>(&seen[n]));
      e->SetButtonDownProc(PressProc);
    }
    // These calls have to follow the loop, which gave the slider and the track PressProc like the
    // rest.
    Element("slider")->SetButtonDownProc(DragProc);
    Element("slider")->SetDrawProc(KnobDraw);
    Element("knob track")->SetButtonDownProc(nullptr);  // presses fall through to the slider
    canvas->Show();
  }
  // Gives null for an unknown name, so a mistyped one crashes at the first use in a test.
  CElement* Element(const char* name) {
    CElement* e = nullptr;
    canvas->FindByName(name, &e);
    return e;
  }
  // Counts the logged notifications of one kind from one element, and leaves out those of other
  // canvases.
  int LoggedEvents(const std::string& element, int32_t kind) {
    int n = 0;
    for (const auto& entry : headless->Log())
      if (entry.element == element && entry.kind == kind && entry.canvas == "test palette") ++n;
    return n;
  }

  CCanvasResources res;
  // The canvas goes before the console, since a derived fixture's members are destroyed before
  // those of its base.
  std::unique_ptr<CHoCanvas> canvas;
  std::map<std::string, Seen> seen;
};

TEST_F(ConsoleTest, SetupPlacesCanvasAndFindsElementsInResourceOrder) {
  EXPECT_EQ(canvas->Location(), (QRect{100, 50, 400, 250}));
  CElement* e = nullptr;
  EXPECT_EQ(canvas->FindByName("no such", &e), kResultNotFound);
  EXPECT_EQ(e, nullptr);
  ASSERT_EQ(canvas->Elements().Element(2, &e), kResultOK);
  EXPECT_EQ(e->Name(), "over");
  EXPECT_EQ(e->Group(), "test palette");
  // There are seven elements, so 6 is the last valid index.
  EXPECT_EQ(canvas->Elements().Element(7, &e), kResultOutOfRange);
  EXPECT_EQ(Element("slider")->FindByPathName("knob track"), Element("knob track"));
  // PhLocation adds up the parents' corners: the track's own 0, 0, 200, 20 moves by the slider's
  // 10, 100.
  EXPECT_EQ(Element("knob track")->PhLocation(), (QRect{10, 100, 210, 120}));
  CHoCanvas other("other");
  EXPECT_EQ(other.SetupFromRes(res, "missing canvas"), kResultNotFound);
}

TEST_F(ConsoleTest, PressesGoToTheFrontMostShownActiveElement) {
  struct Case {
    QPoint local;
    const char* expect;
  };
  // The point 40, 20 lies in both "under", which spans x 10 to 60, and "over", which spans 30 to
  // 80. Priority 5 beats 0, so "over" gets it.
  const Case cases[] = {
      {{15, 20}, "under"},   {{40, 20}, "over"},  // priority decides the overlap
      {{120, 20}, nullptr},                       // hidden
      {{170, 20}, nullptr},                       // inactive
      {{250, 180}, nullptr},                      // only the root there, without a procedure
  };
  // These calls only add steps to the script, and the waits keep each press and release in ticks
  // of their own.
  for (const Case& c : cases) {
    script->PressAt(canvas->LocalToQuorlDesktop(c.local)).Wait(1).Release().Wait(1);
  }
  RunScript();
  EXPECT_EQ(seen["under"].presses, 1);
  EXPECT_EQ(seen["over"].presses, 1);
  EXPECT_EQ(seen["hidden"].presses + seen["inactive"].presses, 0);
  EXPECT_EQ(LoggedEvents("under", 1), 1);
  EXPECT_EQ(LoggedEvents("over", 1), 1);
  // The log holds nothing beyond the two presses counted above, so the other three points notified
  // nobody.
  EXPECT_EQ(headless->Log().size(), 2u);
}

TEST_F(ConsoleTest, DoubleClickNeedsTimeAndPlace) {
  const QPoint under = canvas->LocalToQuorlDesktop({15, 20});
  // The second press is 200 ms later and off by 3 and 2 pixels, which still counts as the same
  // place.
  script->PressAt(under).Release().WaitMs(200).PressAt({under.x + 3, under.y - 2}).Release();
  RunScript();
  EXPECT_EQ(seen["under"].presses, 2);
  EXPECT_EQ(seen["under"].clicks, 2);
  // The same loop is run a second time: a stop ends one Run and does not keep the next from
  // starting.
  script->WaitMs(700).PressAt(under).Release();
  RunScript();
  EXPECT_EQ(seen["under"].clicks, 1) << "a press after the double-click time is a single click";
}

TEST_F(ConsoleTest, NestedDragWithHiddenPointerAndWarps) {
  script->PressAt(*canvas, "knob track").Wait(2).MoveBy(5, 0).Wait(2).MoveBy(7, -3).Wait(11).Release();
  RunScript();
  const Seen& s = seen["slider"];
  EXPECT_EQ(s.dragTotal, (QPoint{12, -3})) << "motion applies to the warped position";
  EXPECT_TRUE(s.relativeDuringDrag);
  // The button is held for 2 + 2 + 11 = 15 ticks, about 250 ms. More than 176 passes in that time
  // means the drag polls far more often than once a tick.
  EXPECT_GT(s.dragPasses, 11 * 16) << "the held button keeps the loop polling";
  EXPECT_FALSE(headless->RelativeMode());
  EXPECT_TRUE(headless->PointerVisible());
  // One warp before the loop and one after each of the two moves.
  EXPECT_GE(headless->Warps(), 3);
  EXPECT_EQ(LoggedEvents("slider", 2), 1);
  // The knob moved 12 pixels: the slider's draw procedure shows it in the console.
  EXPECT_EQ(script->ConsolePixel(canvas->LocalToQuorlDesktop({10 + 12 + 1, 110})), kRed);
  // A knob still at value 0 would cover x 10 to 13, so this pixel shows that the old place was
  // redrawn.
  EXPECT_NE(script->ConsolePixel(canvas->LocalToQuorlDesktop({10 + 1, 110})), kRed);
}

TEST_F(ConsoleTest, KeysReachTheKeyElementOrAnyKeyProcedure) {
  // No key element is set yet, so the key goes to the element that has a key procedure.
  Element("over")->SetKeyDownProc(KeyProc);
  script->Key(kVkEscape, 27);
  RunScript();
  EXPECT_EQ(seen["over"].keys, 1);
  EXPECT_EQ(seen["over"].lastKey, kVkEscape);
  Element("under")->SetKeyDownProc(KeyProc);
  // Once a key element is set it gets the key alone: "over" still has its procedure, yet its count
  // stays at 1.
  canvas->SetKeyElement(Element("under"));
  script->Key('A', 'a', kModShift);
  RunScript();
  EXPECT_EQ(seen["under"].keys, 1);
  EXPECT_EQ(seen["over"].keys, 1);
  EXPECT_EQ(LoggedEvents("under", 3), 1);
}

TEST_F(ConsoleTest, ZOrderCompositionAndHitTest) {
  // The test palette covers the point 150, 150 and would hide what the two plain canvases show
  // there.
  canvas->Hide();
  CCanvas back("back", {0, 0, 200, 200}), front("front", {100, 100, 300, 300});
  back.SetBkColor(kBlue), front.SetBkColor(kGreen);
  back.Invalidate(), front.Invalidate();
  back.Show(), front.Show();
  // Both canvases cover this point. The front one was made and shown last, so it wins until the
  // other is raised.
  EXPECT_EQ(script->ConsolePixel({150, 150}), kGreen);
  EXPECT_EQ(console->CanvasAt({150, 150}), &front);
  back.ToFront();
  EXPECT_EQ(script->ConsolePixel({150, 150}), kBlue);
  EXPECT_EQ(console->CanvasAt({150, 150}), &back);
  back.Hide();
  EXPECT_EQ(script->ConsolePixel({150, 150}), kGreen);
  // Only the corner moves. The canvas stays 200 by 200 and now spans 400 to 600 across and 300 to
  // 500 down.
  front.MoveTo(400, 300);
  EXPECT_EQ(script->ConsolePixel({150, 150}), console->BackgroundColor());
  EXPECT_EQ(script->ConsolePixel({450, 350}), kGreen);
  CImage under;
  ASSERT_EQ(console->DesktopContext().CopyToImage({440, 340, 460, 360}, under), kResultOK);
  // The copy starts at 440, 340, so its pixel 9, 9 is the console's 449, 349.
  EXPECT_EQ(under.Pixel(9, 9), kGreen) << "the screen under a point, as composed";
  EXPECT_EQ(under.Pixel(0, 0), kGreen);
  front.Resize(50, 50);
  // The canvas now ends at 450, 350, and the console has to repaint what it gave up.
  EXPECT_EQ(script->ConsolePixel({460, 360}), console->BackgroundColor());
  EXPECT_EQ(front.QuorlDesktopToLocal({410, 320}), (QPoint{10, 20}));
  EXPECT_EQ(front.LocalToQuorlDesktopRect({1, 2, 3, 4}), (QRect{401, 302, 403, 304}));
  EXPECT_EQ(front.QuorlDesktopToLocalRect({401, 302, 403, 304}), (QRect{1, 2, 3, 4}));
}

TEST_F(ConsoleTest, QueueQueriesAndDrainingByKind) {
  auto post = [&](int32_t kind, QPoint where, int32_t key = 0, uint32_t ch = 0) {
    CEvent e;
    e.kind = kind, e.where = where, e.button = 1, e.key = key, e.character = ch;
    console->Post(e);
  };
  post(CEvent::kPointerMove, {5, 5});
  post(CEvent::kKeyDown, {}, 'K', 'k');
  post(CEvent::kButtonDown, {6, 6});
  post(CEvent::kButtonUp, {6, 6});
  post(CEvent::kButtonDown, {7, 7});
  EXPECT_TRUE(console->InterruptionInQueue());
  // Only presses count here, not the release between them.
  EXPECT_EQ(console->ButtonDownsInQueue(), 2);
  // The button and key states follow input as it is posted: down, up, down leaves the button held
  // although none of the events has been taken.
  EXPECT_TRUE(console->ButtonDown());
  EXPECT_TRUE(console->IsKeyDown('K'));
  CEvent ev;
  // TakeEvent picks the oldest event that fits the mask and leaves the rest in place, so the key
  // comes out past the earlier pointer move.
  ASSERT_TRUE(console->TakeEvent(CEvent::kKeyMask, ev));
  EXPECT_EQ(ev.character, uint32_t('k'));
  ASSERT_TRUE(console->TakeEvent(CEvent::kButtonMask, ev));
  // Of the three button events the first posted comes first, the press at 6, 6.
  EXPECT_EQ(ev.where, (QPoint{6, 6}));
  EXPECT_FALSE(console->TakeEvent(CEvent::kKeyMask, ev));
  console->FlushQueue();
  EXPECT_FALSE(console->InterruptionInQueue());
  EXPECT_EQ(console->ButtonDownsInQueue(), 0);
}

// A press or move carries the keys held when it came, in the order the input came, though later
// input in the queue let them go before it is taken (a quick hand, a lagging program).
TEST_F(ConsoleTest, PressesAndMovesCarryTheKeysHeldWhenTheyCame) {
  const auto key = [](int32_t kind, int32_t vk, uint32_t modifiers) {
    CEvent e;
    e.kind = kind, e.key = vk, e.modifiers = modifiers;
    return e;
  };
  // The Space events carry no modifier for Space itself. The console has to derive kModSpace from
  // the key going down and up, while Shift comes with the events.
  const CEvent spaceDown = key(CEvent::kKeyDown, kVkSpace, 0), spaceUp = key(CEvent::kKeyUp, kVkSpace, 0);
  const CEvent shiftDown = key(CEvent::kKeyDown, kVkShift, kModShift),
               shiftUp = key(CEvent::kKeyUp, kVkShift, 0);
  // Keys carry the modifiers held with them.
  const CEvent spaceDownShifted = key(CEvent::kKeyDown, kVkSpace, kModShift);
  const CEvent spaceUpShifted = key(CEvent::kKeyUp, kVkSpace, kModShift);
  const struct {
    const char* what;
    std::vector<CEvent> before, after;  // around the press
    uint32_t atPress, atMoveAfter;
  } cases[] = {
      {"Space held, let go after", {spaceDown}, {spaceUp}, kModSpace, 0},
      {"Shift and Space held",
       {shiftDown, spaceDownShifted},
       {spaceUpShifted, shiftUp},
       kModShift | kModSpace,
       0},
      {"Space let go before", {spaceDown, spaceUp}, {}, 0, 0},
      {"Space pressed after", {}, {spaceDown}, 0, kModSpace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const CEvent& e : c.before) console->Post(e);
    CEvent press;
    press.kind = CEvent::kButtonDown, press.button = 1, press.where = {6, 6};
    console->Post(press);
    // The release is posted before anything is taken. A console that looked up the keys at the
    // time of taking would report none for the press.
    for (const CEvent& e : c.after) console->Post(e);
    CEvent move;
    move.kind = CEvent::kPointerMove, move.where = {9, 9};
    console->Post(move);
    CEvent ev;
    // The mask steps over the key events still queued ahead of the press.
    ASSERT_TRUE(console->TakeEvent(CEvent::Mask(CEvent::kButtonDown), ev));
    EXPECT_EQ(ev.modifiers, c.atPress);
    ASSERT_TRUE(console->TakeEvent(CEvent::Mask(CEvent::kPointerMove), ev));
    EXPECT_EQ(ev.modifiers, c.atMoveAfter);
    // Every key up again for the next case.
    console->Post(spaceUp);
    // Held keys are console state that flushing does not reset, so they are let go by events and
    // the queue is emptied last.
    console->Post(shiftUp);
    console->FlushQueue();
  }
}

// Waiting input is thrown away where a click or key was meant for something that went (a
// splash, a menu, start-up); a request to end the program is never input to throw away.
TEST_F(ConsoleTest, FlushingTheQueueKeepsATerminationRequest) {
  // The request sits in the middle of the input, so neither dropping the whole queue nor stopping
  // the flush at the request would pass.
  for (const int32_t kind :
       {CEvent::kPointerMove, CEvent::kButtonDown, CEvent::kTerminate, CEvent::kKeyDown, CEvent::kButtonUp}) {
    CEvent e;
    e.kind = kind, e.button = 1, e.key = 'K', e.character = 'k';
    console->Post(e);
  }
  console->FlushQueue();
  EXPECT_FALSE(console->InterruptionInQueue());
  EXPECT_EQ(console->ButtonDownsInQueue(), 0);
  CEvent ev;
  ASSERT_TRUE(console->TakeEvent(CEvent::kAllMask, ev)) << "the request went with the input";
  EXPECT_EQ(ev.kind, CEvent::kTerminate);
  EXPECT_FALSE(console->TakeEvent(CEvent::kAllMask, ev)) << "only the request stays";
}

// State shared by the two heartbeat functions, which get it as their data pointer.
struct Beats {
  CRunLoop* loop = nullptr;
  int outer = 0, other = 0, modalResult = -1, reentered = 0;
  bool inModal = false, started = false;
};

int32_t ModalStarter(void* data, CCFEntryParms*) {
  auto* b = static_cast<Beats*>(data);
  b->outer++;
  if (b->inModal) b->reentered++;
  // Set before RunModal because heartbeats go on inside it: this function is called again while
  // the first call is still waiting, and would otherwise open one modal loop inside another
  // without end.
  if (!b->started) {
    b->started = true;
    b->inModal = true;
    // Does not return until EndModal is called, and then gives the value passed there.
    b->modalResult = b->loop->RunModal();
    b->inModal = false;
  }
  return 0;
}

int32_t Counter(void* data, CCFEntryParms*) {
  static_cast<Beats*>(data)->other++;
  return 0;
}

TEST_F(ConsoleTest, RunModalInsideAHeartbeat) {
  Beats b;
  b.loop = loop.get();
  // A subscription is a pair of data and function, so the same data may go with two functions, but
  // the same pair is refused the second time.
  ASSERT_TRUE(loop->SubscribeToHCF(&b, ModalStarter));
  ASSERT_TRUE(loop->SubscribeToHCF(&b, Counter));
  EXPECT_FALSE(loop->SubscribeToHCF(&b, Counter)) << "one subscription per pair";
  int otherAtEnd = 0;
  // This step runs while ModalStarter is still waiting, so the depth is 1, and the 7 given here
  // comes back as its modalResult.
  script->Wait(30).Then([&](CConsole&) {
    EXPECT_EQ(loop->ModalDepth(), 1);
    otherAtEnd = b.other;
    loop->EndModal(7);
  });
  script->PressAt(canvas->LocalToQuorlDesktop({15, 20}))
      .Release();  // input is still handled inside the modal loop
  RunScript(10);
  EXPECT_EQ(b.modalResult, 7);
  EXPECT_EQ(loop->ModalDepth(), 0);
  // The step above ran after about 30 ticks, so a count over 20 leaves room for a slow start.
  EXPECT_GT(otherAtEnd, 20) << "heartbeats go on inside the modal loop";
  EXPECT_GT(b.other, otherAtEnd) << "and after it";
  EXPECT_EQ(seen["under"].presses, 1);
  EXPECT_TRUE(loop->RemoveFromHCF(&b, Counter));
  EXPECT_FALSE(loop->RemoveFromHCF(&b, Counter));
  // The counter is unsubscribed now, so five more ticks must not move it.
  const int before = b.other;
  RunScript(5);
  EXPECT_EQ(b.other, before);
}

// Holds up the dispatch for 20 ticks and leaves what it found in the element's values, the only
// place the test can read it from: value 1 is the button state after the wait, value 2 the ticks
// it took.
int32_t DelayProc(CElement* e, CElement** out, QPoint, const CEvent&) {
  *out = e;
  const uint32_t start = QuorlClock::Ticks();
  CTimer::DelayTicks(20);
  // The release came during the delay: the wait kept the backend running.
  e->SetValue(1, CConsole::Console()->ButtonDown() ? 1 : 0);
  e->SetValue(2, QuorlClock::Ticks() - start);
  return e->Notification(1);
}

TEST_F(ConsoleTest, DelaysKeepInputComingAndModalAnswersCanBeScripted) {
  Element("under")->SetButtonDownProc(DelayProc);
  // The release is due after 5 ticks, well inside the 20-tick delay, so it arrives only if the
  // delay itself keeps the script running.
  script->PressAt(canvas->LocalToQuorlDesktop({15, 20})).Wait(5).Release();
  RunScript();
  EXPECT_EQ(Element("under")->Value(1), 0.0);
  EXPECT_GE(Element("under")->Value(2), 20.0);
  EXPECT_LE(Element("under")->Value(2), 21.0);
  // A queued answer ends the next modal loop by itself, with no script step calling EndModal.
  headless->QueueAnswer(5);
  EXPECT_EQ(loop->RunModal(), 5);
  EXPECT_EQ(loop->ModalDepth(), 0);
  loop->Stop();
  EXPECT_EQ(loop->RunModal(), kResultCancelled) << "a stopped application ends a modal loop";
}

TEST_F(ConsoleTest, TellIsSilentForCancelAndHandled) {
  // The client hook below returns 26 for a key it has used, so such codes pass through Tell
  // without a message or a beep.
  for (int32_t e : {0, 24, 26}) loop->Tell(e);
  EXPECT_TRUE(loop->Told().empty());
  EXPECT_EQ(headless->Beeps(), 0);
  loop->Tell(kResultOutOfMemory);
  ASSERT_EQ(loop->Told().size(), 1u);
  EXPECT_EQ(headless->Beeps(), 1);
}

// Counts each hook call. The loop pointer belongs to the base class, and the tests never set it:
// they only hand the client to a CRunLoop. Overriding the quit and terminate hooks replaces what
// the base does there, so each has to stop the loop itself, or Run would not return.
struct RecordingClient : CRunLoop::Client {
  std::vector<std::string> drops;
  int minimised = 0, quits = 0, terminations = 0, processed = 0, keysTaken = 0;
  int32_t Process() override { return ++processed, 0; }
  void HandleDrop(const std::string& p) override { drops.push_back(p); }
  void HandleMinimise() override { ++minimised; }
  void HandleQuit() override { ++quits, loop->Stop(); }
  void HandleTerminate() override { ++terminations, loop->Stop(); }
  // 26 tells the loop that the key is used up, and 0 passes it on to the canvases.
  int32_t DispatchKeyDown(const CEvent& e) override { return e.key == kVkF10 ? (++keysTaken, 26) : 0; }
};

TEST_F(ConsoleTest, ClientHooksSeeDropsQuitAndKeysFirst) {
  RecordingClient client;
  // The client is given when a loop is made, so the test needs its own loop beside the fixture's.
  // The client is declared first and so outlives it.
  CRunLoop own(*console, &client);
  Element("over")->SetKeyDownProc(KeyProc);
  CScriptDriver s(*console, *headless);
  // The client takes F10 and leaves Space, so one key of the two reaches "over". Quit comes last,
  // as it ends the run.
  s.Drop("/tmp/a.tn3").Key(kVkF10).Key(kVkSpace, ' ').Wait(2).Quit();
  own.Run();
  EXPECT_EQ(client.drops, std::vector<std::string>{"/tmp/a.tn3"});
  EXPECT_EQ(client.quits, 1);
  EXPECT_EQ(client.keysTaken, 1);
  EXPECT_EQ(seen["over"].keys, 1) << "only the key the client left reaches the canvas";
  EXPECT_GT(client.processed, 0);
}

// A termination request has its own hook, apart from the window's close; a client that does not
// take it is stopped all the same.
TEST_F(ConsoleTest, ATerminationRequestReachesItsOwnHookAndStopsAPlainClient) {
  RecordingClient client;
  {
    // The inner scope destroys this loop and its driver before a second pair is made on the same
    // console.
    CRunLoop own(*console, &client);
    CScriptDriver s(*console, *headless);
    s.Wait(1).Terminate();
    own.Run();
  }
  EXPECT_EQ(client.terminations, 1);
  EXPECT_EQ(client.quits, 0);

  CRunLoop plain(*console);
  CScriptDriver s(*console, *headless);
  bool lost = false;
  // A way out if the request is ignored: 30 ticks later this step notes the failure and stops the
  // loop, so the test fails instead of hanging.
  s.Wait(1).Terminate().Wait(30).Then([&](CConsole&) {
    lost = true;
    plain.Stop();
  });
  plain.Run();
  EXPECT_FALSE(lost) << "the plain client's loop stopped at the request";
}

// The rest of a pass (files handed over, deferred messages) can open a message that waits for the
// user: once an end request has stopped the loop, none of it runs, or the program would wait on
// that message instead of ending.
TEST_F(ConsoleTest, NothingElseOfAPassRunsOnceAnEndRequestStoppedTheLoop) {
  struct Case {
    const char* name;
    bool terminate;
  };
  for (const Case& c : {Case{"termination", true}, Case{"quit", false}}) {
    SCOPED_TRACE(c.name);
    // Process is part of each pass, so a call made when Running is already false is work done
    // after the stop.
    struct StoppedWorkClient : RecordingClient {
      int afterStop = 0;
      int32_t Process() override {
        if (!loop->Running()) ++afterStop;
        return RecordingClient::Process();
      }
    } client;
    CRunLoop own(*console, &client);
    CScriptDriver s(*console, *headless);
    s.Wait(1);
    if (c.terminate)
      s.Terminate();
    else
      s.Quit();
    own.Run();
    // Exactly one of the two hooks ran, and ran once, whichever request the case sent.
    EXPECT_EQ(client.terminations + client.quits, 1);
    EXPECT_GT(client.processed, 0) << "the passes before the request did their work";
    EXPECT_EQ(client.afterStop, 0);
  }
}

}  // namespace
