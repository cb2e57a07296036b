/*
 * Runs the button, key and slider procedures of elements as loops that finish before they return.
 * A procedure stores its element in `out`, changes the picture or opacity, redraws at once and
 * then notifies the element. Key procedures answer 0 for other keys before they touch anything.
 * Mouse procedures poll ButtonStillHeld, so they return after the release or once the input is
 * exhausted. The double-click test keeps its state in the console, one remembered target and tick
 * for all elements.
 */
#include "app/ButtonBehaviours.h"

#include "app/CElementMessage.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

CConsole* ElementConsole(const CElement* e) { return e && e->Canvas() ? e->Canvas()->Console() : nullptr; }

namespace {

void ShowNow(const CElement* e) {
  if (CConsole* c = ElementConsole(e)) c->Update();
}

// The message lives on the stack and borrows the element's texts, so a receiver must copy what it
// wants to keep after the call.
int32_t SendUsed(CElement* element) {
  CElementMessage message(CElementMessage::kUsed, element, CElementMessage::kBroadcast);
  return element->Notification(message.kind, &message);
}

// A typed character wins over the key code; the key code serves only events whose character is
// zero.
int32_t KeyCode(const CEvent& e) { return e.character ? int32_t(e.character) : e.key; }

// The edges count as outside: with left 10 and right 20, x from 11 to 19 is inside.
bool StrictlyInside(const QRect& r, QPoint p) {
  return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
}

// A flash: opacity 1 for two ticks, then the old opacity.
void Flash(CElement* element, bool whileHeld) {
  auto* im = dynamic_cast<CImElement*>(element);
  if (!im) return;
  const double old = im->ImOpacity();
  im->SetImOpacity(1.0);
  ShowNow(im);
  CTimer::DelayTicks(2);
  // The wait follows the two ticks, so even a very short click gives a visible flash.
  if (CConsole* c = ElementConsole(im); c && whileHeld)
    while (ButtonStillHeld(c)) {}
  im->SetImOpacity(old);
  ShowNow(im);
}

// The pressed picture for two ticks, then the normal one.
void PressBriefly(CElement* element) {
  auto* im = dynamic_cast<CImElement*>(element);
  if (!im) return;
  const int32_t normal = im->Index();
  // The pressed picture must directly follow the normal one: index 6 shows 7 and then returns to
  // 6.
  im->SetIndex(normal + 1);
  ShowNow(im);
  CTimer::DelayTicks(2);
  im->SetIndex(normal);
  ShowNow(im);
}
}  // namespace

bool IsEscape(const CEvent& e) {
  // Ctrl+N is tested both as the character 110 ('n') and as the key 'N', because KeyCode hides the
  // key whenever the event carries some other character.
  return KeyCode(e) == 27 || ((e.modifiers & kModControl) && (KeyCode(e) == 110 || e.key == 'N'));
}

bool IsReturn(const CEvent& e) { return KeyCode(e) == 13; }

// Compares the key and not the character, so the letter must be given in upper case. Shift is not
// tested and does not prevent the match.
bool IsCtrlChord(const CEvent& e, char letter) {
  return (e.modifiers & kModControl) && !(e.modifiers & (kModOption | kModCommand)) && e.key == letter;
}

bool IsPlainCharacter(const CEvent& e) {
  return !(e.modifiers & (kModControl | kModOption | kModCommand)) && e.character > 32 && e.character != 127;
}

int32_t FlashButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  Flash(element, true);
  return SendUsed(element);
}

int32_t FlashOnReturnKey(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (KeyCode(event) != 13) return 0;
  if (out) *out = element;
  Flash(element, false);
  return SendUsed(element);
}

int32_t FlashOnEscapeKey(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (!IsEscape(event)) return 0;
  if (out) *out = element;
  Flash(element, false);
  return SendUsed(element);
}

int32_t PressButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  CConsole* console = ElementConsole(element);
  // Without a console nothing can be tracked, so the procedure leaves before the picture changes
  // and sends no message.
  if (!console) return 0;
  const int32_t normal = im ? im->Index() : 0;
  // Reads the pointer afresh at each call and converts it to the canvas's coordinates, in which
  // the element's location is compared.
  auto inside = [&] {
    const QPoint p = element->Canvas()->QuorlDesktopToLocal(console->PointerLoc());
    return StrictlyInside(element->PhLocation(), p);
  };
  if (im) im->SetIndex(normal + 1);
  ShowNow(element);
  CTimer::DelayTicks(2);
  while (ButtonStillHeld(console)) {
    if (im) {
      const int32_t want = inside() ? normal + 1 : normal;
      // Redraws only when the pointer crosses the edge, not at each turn of the loop.
      if (im->Index() != want) {
        im->SetIndex(want);
        ShowNow(element);
      }
    }
  }
  if (im) im->SetIndex(normal);
  ShowNow(element);
  // The release counts where it happened: moves read with it may already lie beyond the button.
  CEvent up;
  if (console->PeekEvent(CEvent::Mask(CEvent::kButtonUp), up))
    return StrictlyInside(element->PhLocation(), element->Canvas()->QuorlDesktopToLocal(up.where))
               ? SendUsed(element)
               : 0;
  // Reached when no release is queued, for instance after the input is exhausted; the present
  // pointer position then decides.
  return inside() ? SendUsed(element) : 0;
}

int32_t PressOnReturnKey(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (!IsReturn(event)) return 0;
  if (out) *out = element;
  PressBriefly(element);
  return SendUsed(element);
}

int32_t PressOnEscapeKey(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (!IsEscape(event)) return 0;
  if (out) *out = element;
  PressBriefly(element);
  return SendUsed(element);
}

int32_t PressOnReturnOrEscapeKey(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (!IsReturn(event) && !IsEscape(event)) return 0;
  if (out) *out = element;
  PressBriefly(element);
  return SendUsed(element);
}

int32_t PressOnCtrlDKey(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (!IsCtrlChord(event, 'D')) return 0;
  if (out) *out = element;
  PressBriefly(element);
  return SendUsed(element);
}

int32_t PressOnCtrlRKey(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (!IsCtrlChord(event, 'R')) return 0;
  if (out) *out = element;
  PressBriefly(element);
  return SendUsed(element);
}

int32_t TrackDragButton(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  CConsole* console = ElementConsole(element);
  if (!console) return 0;
  // Remembered so that a pointer that was already hidden stays hidden after the drag.
  const bool wasHidden = console->PointerHidden();
  console->HidePointer();
  const QPoint start = console->PointerLoc();
  CElementMessage begin(CElementMessage::kDragBegin, element, event.where, where, 0);
  // A cancelled begin message skips the steps and the end message, but the pointer is still shown
  // again below.
  if (element->Notification(begin.kind, &begin) != kResultCancelled) {
    while (ButtonStillHeld(console)) {
      const QPoint now = console->PointerLoc();
      // A step without an offset is still sent, so the element is notified at each turn while the
      // button is held.
      if (now.x == start.x) {
        // Vertical movement counts for nothing.
        CElementMessage step(CElementMessage::kNotify, element, 0);
        element->Notification(step.kind, &step);
      } else {
        // The pointer goes back before the step is sent, so each offset is counted from the start
        // and not accumulated: with start 100, readings of 107 and then 103 report 7 and 3.
        console->MoveCursorTo(start);
        CElementMessage step(CElementMessage::kNotify, element, {0, 0}, {now.x - start.x, 0}, 0);
        element->Notification(step.kind, &step);
      }
    }
    CElementMessage end(CElementMessage::kDragEnd, element, start, console->PointerLoc(), 0);
    element->Notification(end.kind, &end);
    console->MoveCursorTo(event.where);
  }
  if (!wasHidden) console->ShowPointer();
  return 0;
}

int32_t TabButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  // Without a console there is nothing to wait for and the message goes out at once.
  if (CConsole* console = ElementConsole(element))
    while (ButtonStillHeld(console)) {}
  return SendUsed(element);
}

int32_t LibraryButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  const double own = im ? im->ImOpacity() : 1.0;
  if (im) {
    im->SetImOpacity(0.5);
    ShowNow(im);
  }
  // The element must survive its own notification, since its opacity is written afterwards.
  const int32_t result = SendUsed(element);
  if (im) im->SetImOpacity(own, false);
  return result;
}

bool ButtonStillHeld(CConsole* console) {
  // Exhausted input can bring no release, so without this last test a loop on a held button would
  // not end.
  return console && console->ButtonStillDown() && !console->Backend().InputExhausted();
}

bool IsDoubleClick(const void* target) {
  CConsole* console = CConsole::Console();
  if (!console) return false;
  const uint32_t limit = QuorlClock::MillisecondsToTicks(console->DoubleClickTime());
  const uint32_t now = QuorlClock::Ticks();
  CConsole::LastClick& last = console->RememberedClick();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFE to 3 it gives
  // 5.
  if (target == last.target && now - last.tick < limit) {
    // Forgetting the target makes a third quick click the first of a new pair.
    last.target = nullptr;
    return true;
  }
  last.target = target;
  last.tick = now;
  return false;
}

bool WaitForDoubleClick(CElement* element) {
  CConsole* console = ElementConsole(element);
  if (!console) return false;
  const uint32_t limit = console->DoubleClickTime();
  const uint32_t start = QuorlClock::Milliseconds();
  bool released = false;
  while (QuorlClock::Milliseconds() - start < limit) {
    console->Backend().Idle(1);
    console->Poll();
    // Once seen, the release stays noted, so the state of the button during the second press
    // cannot undo it.
    if (!released) released = console->ButtonUpPending(1) || !console->ButtonDown(1);
    if (!released) continue;
    CEvent press;
    // Presses of other buttons are taken and dropped here; the first left press ends the wait,
    // whether inside the element or not.
    while (console->TakeEvent(CEvent::Mask(CEvent::kButtonDown), press))
      if (press.button == 1)
        return StrictlyInside(element->PhLocation(), element->Canvas()->QuorlDesktopToLocal(press.where));
  }
  return false;
}
