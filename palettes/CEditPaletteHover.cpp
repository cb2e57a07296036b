// The palette's hover: the pulsing highlight of the element under the pointer, its cursor and its
// help in the help line, the plain press of its buttons, and the heartbeat that follows the
// pointer while no button is down.
#include "app/ButtonBehaviours.h"
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "palettes/CControlPalette.h"
#include "palettes/CEditPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {

bool StrictlyInsideElement(const CElement* element, QPoint where) {
  const QRect r = element->PhLocation();
  return where.x > r.left && where.x < r.right && where.y > r.top && where.y < r.bottom;
}

}  // namespace

int32_t EditHoverPointer(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  // The help zone starts over with every new hover.
  return self ? self->PulsePointer(element, where, true) : 0;
}

int32_t TabTextHoverPointer(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  return self ? self->TabTextPointer(element, where) : 0;
}

int32_t LibraryHoverPointer(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  return self ? self->LibraryPointer(element, where) : 0;
}

int32_t EditPressButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CEditPalette* self = CEditPalette::Of(element);
  CConsole* console = self ? self->Console() : nullptr;
  if (!console) return 0;
  auto* im = dynamic_cast<CImElement*>(element);
  CEditPalette::ShowPicture(im, 1);
  CTimer::DelayTicks(CEditPalette::kPressTicks);
  bool inside = true;
  while (ButtonStillHeld(console)) {
    const bool now = StrictlyInsideElement(element, self->QuorlDesktopToLocal(console->PointerLoc()));
    if (now != inside) CEditPalette::ShowPicture(im, now ? 1 : 0);
    inside = now;
  }
  inside = StrictlyInsideElement(element, self->QuorlDesktopToLocal(console->PointerLoc()));
  self->ResetLevel();
  CEditPalette::ShowPicture(im, 0);
  if (!inside) return 0;
  CElementMessage m(CElementMessage::kUsed, element, CElementMessage::kBroadcast);
  return element->Notification(m.kind, &m);
}

int32_t CEditPalette::HeartbeatProc(void* palette, CCFEntryParms* parms) {
  auto* self = static_cast<CEditPalette*>(palette);
  if (self->IgnoresHeartbeat(parms)) return 0;
  return self->Heartbeat();
}

int32_t CEditPalette::Heartbeat() {
  const uint32_t now = QuorlClock::Ticks();
  if (now - lastBeat_ < kHeartbeatTicks) return 0;
  lastBeat_ = now;
  CConsole* console = Console();
  if (!console || !Root()) return 0;
  const QPoint pointer = console->PointerLoc();
  const bool over = PointerOver(*this, pointer);
  if (!over) {
    // Only the end of the hover is told: every beat would wipe the help of the other palettes.
    if (hovered_ || helpFor_) {
      if (hovered_) hovered_->SetValue(0, 0);
      EndHover();
      SetCursorKind(kCursorArrow, false);
      ShowHelp();
    }
    return 0;
  }
  if (console->IsKeyDown(kVkSpace)) {
    EndHover();
    SetCursorKind(kCursorSpaceDrag, false);
    return 0;
  }
  if (!hovered_) SetCursorKind(kCursorArrow, false);
  CEvent e;
  e.kind = CEvent::kPointerMove;
  e.where = pointer;
  const QPoint local = QuorlDesktopToLocal(pointer);
  CElement* hit = Root()->HitTest(local, CElement::kWithPointer);
  // The element that was hovered sees the pointer leave it, even for a place with no element.
  if (hovered_ && hovered_ != hit && hovered_->PointerProc()) {
    CElement* outElement = hovered_;
    hovered_->PointerProc()(hovered_, &outElement, local, e);
  }
  RunPointerProc(hit, pointer, local);
  ShowHelp();
  return 0;
}

void CEditPalette::ShowHelp() {
  const int32_t value = hovered_ ? int32_t(hovered_->Value(0)) : 0;
  if (hovered_ == helpFor_ && (!hovered_ || value == helpValue_)) return;
  if (!hovered_) {
    CElementMessage clear(CElementMessage::kHelpLine, nullptr, nullptr, nullptr, CElementMessage::kBroadcast);
    Function().Broadcast(clear);
  } else {
    const bool zoned = hovered_ == helpFor_ || hovered_ == controls_[kResize];
    ShowHoverHelp(this, hovered_->Name().c_str(), 0, zoned ? value + 1 : 1);
  }
  helpFor_ = hovered_;
  helpValue_ = value;
}
