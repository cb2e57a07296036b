// The time room's button-down element procedures: pressed pictures while held, opaque clicks, a
// toggle, and the "ok" key. Each reports the press as the element's kind-0 message.
#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

namespace {
// The button procedures stay in their own loops while the button is held, so a changed picture is
// put on screen here at once.
void ShowRoomNow(const CElement* e) {
  if (CConsole* c = ElementConsole(e)) c->Update();
}

// Whether the pointer lies on the element now.
bool RoomPointerOn(const CElement* element, CConsole* console) {
  const QPoint p = element->Canvas()->QuorlDesktopToLocal(console->PointerLoc());
  return QContains(element->PhLocation(), p);
}

// Reports a use without a press point, for buttons where the place of the click does not matter.
int32_t RoomSendKindZero(CElement* element, bool broadcast) {
  CElementMessage message(CElementMessage::kUsed, element,
                          broadcast ? uint32_t(CElementMessage::kBroadcast) : 0u);
  return element->Notification(message.kind, &message);
}

// The click's points: the press on the desktop and in the element's own coordinates.
int32_t RoomSendClick(CElement* element, QPoint where, const CEvent& event, bool broadcast) {
  // A press at (105, 48) on an element whose corner is (100, 40) is reported as (5, 8) in local
  // coordinates, beside the untouched desktop point from the event.
  const QRect r = element->PhLocation();
  CElementMessage message(CElementMessage::kUsed, element, event.where,
                          QPoint{where.x - r.left, where.y - r.top},
                          broadcast ? uint32_t(CElementMessage::kBroadcast) : 0u);
  return element->Notification(message.kind, &message);
}

bool RoomHasPictures(CImElement* im) { return im && im->Pictures().Count() > 1; }
}  // namespace

// Only passes the click on: no picture changes, no broadcast, and the hovered element stays as it
// was.
int32_t CTimeRoom::SendClickMessage(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  return RoomSendClick(element, where, event, false);
}

// Tracks the press until release and reports it only if the pointer is then still on the element.
// The pressed picture is the one after the current one, so an element at index 2 shows 3 while
// held and returns to 2.
int32_t CTimeRoom::RoomButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  CConsole* console = ElementConsole(element);
  if (!im || !console) return 0;
  const int32_t normal = im->Index();
  const double opacity = im->ImOpacity();
  im->SetIndex(normal + 1, false);
  im->SetImOpacity(1.0);
  ShowRoomNow(im);
  // Keeps the pressed look up for a moment even when the click is shorter than the pause.
  CTimer::DelayTicks(kPressPauseTicks);
  while (ButtonStillHeld(console)) {
    const bool inside = RoomPointerOn(im, console);
    const int32_t want = inside ? normal + 1 : normal;
    // Dragged off the element, the picture turns fully transparent. The opacity saved at the start
    // comes back only after the release.
    const double wantOpacity = inside ? 1.0 : 0.0;
    // Redraws only when the look has to change, not on each pass of the loop.
    if (im->Index() != want || im->ImOpacity() != wantOpacity) {
      im->SetIndex(want, false);
      im->SetImOpacity(wantOpacity);
      ShowRoomNow(im);
    }
  }
  im->SetIndex(normal, false);
  im->SetImOpacity(opacity);
  ShowRoomNow(im);
  if (CTimeRoom* room = Of(im)) room->HoveredElement_ = im;
  return RoomPointerOn(im, console) ? RoomSendKindZero(im, true) : 0;
}

// Unlike RoomButtonDown, this reports the press while the button is still down and does not ask
// where the pointer is at release. The receiver can therefore act during the hold, and its result
// is returned once the button is up.
int32_t CTimeRoom::HeldRoomButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  CConsole* console = ElementConsole(element);
  if (!im || !console) return 0;
  const int32_t normal = im->Index();
  const double opacity = im->ImOpacity();
  im->SetIndex(normal + 1, false);
  im->SetImOpacity(1.0);
  ShowRoomNow(im);
  CTimer::DelayTicks(kPressPauseTicks);
  const int32_t result = RoomSendKindZero(im, true);
  // Nothing is left to do but keep the pressed picture up until the release.
  while (ButtonStillHeld(console)) {}
  im->SetIndex(normal, false);
  im->SetImOpacity(opacity);
  ShowRoomNow(im);
  if (CTimeRoom* room = Of(im)) room->HoveredElement_ = im;
  return result;
}

// Lights the arrow while the pointer is on it and always leaves it unlit, instead of restoring a
// saved state as RoomButtonDown does. A release on the arrow broadcasts the original press point,
// not the point of release.
int32_t CTimeRoom::DrawerArrowButtonDown(CElement* element, CElement** out, QPoint where,
                                         const CEvent& event) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  CConsole* console = ElementConsole(element);
  if (!im || !console) return 0;
  // With a second picture the lit look is picture 1; with only one, it is full opacity against
  // zero.
  const bool pictures = RoomHasPictures(im);
  CTimer::DelayTicks(kPressPauseTicks);
  auto look = [&](bool on) {
    if (pictures)
      im->SetIndex(on ? 1 : 0);
    else
      im->SetImOpacity(on ? 1.0 : 0.0);
    ShowRoomNow(im);
  };
  // Starting unlit makes the first pass with the pointer inside draw the lit look.
  bool lit = false;
  while (ButtonStillHeld(console)) {
    const bool inside = RoomPointerOn(im, console);
    if (inside != lit) look(lit = inside);
  }
  look(false);
  return RoomPointerOn(im, console) ? RoomSendClick(im, where, event, true) : 0;
}

// A press counts only where the picture passes the opacity test against the number kept in the
// element's user data slot 0. A press that fails returns 0, but by then the element has already
// been stored in out and as hovered.
int32_t CTimeRoom::OpaqueClickButtonDown(CElement* element, CElement** out, QPoint where,
                                         const CEvent& event) {
  if (out) *out = element;
  if (CTimeRoom* room = Of(element)) room->HoveredElement_ = element;
  auto* im = dynamic_cast<CImElement*>(element);
  if (!im || !im->TestOpacity(where, int32_t(element->UserData(0)))) return 0;
  return RoomSendClick(element, where, event, false);
}

int32_t CTimeRoom::ClickButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  if (CTimeRoom* room = Of(element)) room->HoveredElement_ = element;
  return RoomSendClick(element, where, event, false);
}

// Flips at once on the press, without waiting for the release. With a single picture, opacity is
// the state: anything below 1.0, such as 0.5, goes to 1.0, and 1.0 goes to 0.0.
int32_t CTimeRoom::ToggleButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  if (auto* im = dynamic_cast<CImElement*>(element)) {
    if (RoomHasPictures(im))
      im->SetIndex(im->Index() == 0 ? 1 : 0);
    else
      im->SetImOpacity(im->ImOpacity() >= 1.0 ? 0.0 : 1.0);
    ShowRoomNow(im);
  }
  // The press travels with the message: a row's toggle and arrow are found by where they lie.
  return RoomSendClick(element, where, event, true);
}

// Accepts Return, Escape and Command-N. For other keys it returns 0 before touching out. The key
// code is used only when the event carries no character.
int32_t CTimeRoom::OkKeyDown(CElement* element, CElement** out, QPoint, const CEvent& event) {
  const int32_t code = event.character ? int32_t(event.character) : event.key;
  const bool commandN = (event.modifiers & kModCommand) && (code == 'n' || code == 'N');
  if (code != kVkReturn && code != kVkEscape && !commandN) return 0;
  if (out) *out = element;
  // Flashes the next picture as a click would. An element without pictures skips this but still
  // sends its message.
  if (auto* im = dynamic_cast<CImElement*>(element)) {
    const int32_t normal = im->Index();
    im->SetIndex(normal + 1);
    ShowRoomNow(im);
    CTimer::DelayTicks(kPressPauseTicks);
    im->SetIndex(normal);
    ShowRoomNow(im);
  }
  return RoomSendKindZero(element, true);
}
