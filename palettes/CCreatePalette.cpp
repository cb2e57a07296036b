/*
 * Binds the palette's buttons to press and hover procedures and turns a press into a broadcast
 * message that carries the element and a variant word. The procedures are static and find their
 * palette again through the element's canvas. A press runs in its own loop until the button is
 * released or, on a plane button, held long enough for a menu, and the message goes out after
 * that. The heartbeat follows the pointer separately, and it shares hovered_ with the hover
 * procedures, so entering and leaving an element must go through the same hover calls.
 */
#include "palettes/CCreatePalette.h"

#include <memory>
#include <vector>

#include "app/ButtonBehaviours.h"
#include "app/CMenuTable.h"
#include "app/CUIController.h"
#include "app/Cursors.h"
#include "app/ElementBinding.h"
#include "palettes/CControlPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
// The right and bottom edges are outside: for left 10 and right 20, x = 10 is in and x = 20 is
// not, so two elements that touch do not both claim the border.
bool PointInside(const CElement* element, QPoint canvasPoint) {
  const QRect r = element->PhLocation();
  return canvasPoint.x >= r.left && canvasPoint.x < r.right && canvasPoint.y >= r.top &&
         canvasPoint.y < r.bottom;
}

int32_t PressedPicture(const CImElement* element) { return element->PictureCount() >= 3 ? 2 : 1; }

// Updates the console at once, because the press procedures go on to wait in a loop and the new
// picture would otherwise not be seen until they return.
void ShowPicture(CImElement* element, int32_t index) {
  element->SetIndex(index);
  if (CCanvas* canvas = element->Canvas(); canvas && canvas->Console()) canvas->Console()->Update();
}

// Prefers the application's key state at the time of the call; the event's own modifiers serve
// when there is no application object.
bool AltHeld(const CEvent& event) {
  if (CAppl* appl = CAppl::Appl()) return appl->OptionDown();
  return (event.modifiers & kModOption) != 0;
}
}  // namespace

CCreatePalette::CCreatePalette(CUICommandFunction& function, CResourceEnv* env, CUIController* controller)
    : CPaletteCanvas(function, env, kCanvasName), controller_(controller) {
  SetDraggable(true);
  SetStacking(kStackFloating);
  SetHasShadows(true);
  SetRootOptions(kTakesHeartbeat);
}

// The heartbeat list holds a raw pointer to this palette, so the entry has to go before the object
// does.
CCreatePalette::~CCreatePalette() {
  if (pulsing_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CCreatePalette::PulseProc);
}

CCreatePalette* CCreatePalette::Of(const CElement* element) {
  return element ? dynamic_cast<CCreatePalette*>(element->Canvas()) : nullptr;
}

// The order of binding matters: the general procedures are given to the elements first and the
// named ones then replace them. The layout is loaded if there is no root yet, so a second call
// binds again without loading again.
int32_t CCreatePalette::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  // Every button creates the kind it is named after; the others are bound by name below.
  BindEveryElement(&CCreatePalette::CreatePress, &CCreatePalette::GlowHover);
  CElement* e = nullptr;
  if (int32_t err = BindElement(this, "water plane", &PlanePress, &GlowHover, nullptr)) return err;
  if (int32_t err = BindElement(this, "cloud plane", &PlanePress, &GlowHover, nullptr)) return err;
  if (int32_t err = BindElement(this, "ground plane", &PlanePress, &GlowHover, nullptr)) return err;
  if (int32_t err = BindElement(this, "create text", nullptr, nullptr, nullptr)) return err;
  if (int32_t err =
          BindElement(this, "create plopup", &LibraryButtonDown, &CCreatePalette::PlopupHover, nullptr))
    return err;
  if (int32_t err =
          BindElement(this, "edit plopup", &LibraryButtonDown, &CCreatePalette::PlopupHover, nullptr))
    return err;
  if (int32_t err =
          BindElement(this, "sky&fog plopup", &LibraryButtonDown, &CCreatePalette::PlopupHover, nullptr))
    return err;
  // The other palettes' labels show only while the pointer is on them.
  if (int32_t err =
          FindAndBindElement(this, "edit text", &e, &TabButtonDown, &CCreatePalette::TabLabelHover, nullptr))
    return err;
  if (auto* label = dynamic_cast<CImElement*>(e)) label->SetImOpacity(0.0, false);
  if (int32_t err = FindAndBindElement(this, "sky&fog text", &e, &TabButtonDown,
                                       &CCreatePalette::TabLabelHover, nullptr))
    return err;
  if (auto* label = dynamic_cast<CImElement*>(e)) label->SetImOpacity(0.0, false);
  if (CAppl* appl = CAppl::Appl()) {
    // Taken out before it is added, so a repeated setup does not leave two heartbeat entries.
    appl->RemoveFromHCF(this, &CCreatePalette::PulseProc);
    pulsing_ = appl->SubscribeToHCF(this, &CCreatePalette::PulseProc);
    if (!pulsing_) return kResultNotValid;
  }
  if (Root()) Root()->Invalidated();
  return kResultOK;
}

int32_t CCreatePalette::HandleElementMessage(CElementMessage& m) {
  // Tested before Visible, because this message is what brings a hidden palette back.
  if (m.kind == CElementMessage::kUsed && m.NameIs(kOwnTab)) {
    ToFront();
    Show();
    UpdateIfVisible();
    if (controller_) controller_->RedrawDocument();
    return kResultHandled;
  }
  if (!Visible()) return 0;
  return CPaletteCanvas::HandleElementMessage(m);
}

int32_t CCreatePalette::Send(CElement* element, int32_t variant) {
  CElementMessage m(CElementMessage::kUsed, element, CElementMessage::kBroadcast);
  m.SetVariant(variant);
  return element->Notification(m.kind, &m);
}

// Shows the pressed picture for at least kPressTicks, waits for the release and then sends. Where
// the pointer is at the release is not looked at, so sliding off the button does not cancel the
// press.
int32_t CCreatePalette::CreatePress(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CCreatePalette* self = Of(element);
  auto* button = dynamic_cast<CImElement*>(element);
  CConsole* console = self ? self->Console() : nullptr;
  if (!console || !button) return 0;
  ShowPicture(button, PressedPicture(button));
  CTimer::DelayTicks(kPressTicks);
  while (ButtonStillHeld(console)) {}
  self->ResetLevel();
  ShowPicture(button, 0);
  return self->Send(element, kFlatPlane);
}

int32_t CCreatePalette::PlanePress(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CCreatePalette* self = Of(element);
  auto* button = dynamic_cast<CImElement*>(element);
  return self && button ? self->PressPlane(button, event) : 0;
}

// Tells a click from a hold. With a start at tick 100, tick 110 is not yet a hold and tick 111 is;
// the loop then ends with the button still down and the menu opens.
int32_t CCreatePalette::PressPlane(CImElement* button, const CEvent& event) {
  CConsole* console = Console();
  if (!console) return 0;
  ShowPicture(button, PressedPicture(button));
  const uint32_t start = QuorlClock::Ticks();
  bool held = false;
  while (!held && ButtonStillHeld(console)) held = QuorlClock::Ticks() - start > kPlaneHoldTicks;
  // A hold leaves the choice to the menu and ignores Alt. After a short press Alt gives the slab,
  // read at the release if there is an application object.
  const int32_t variant = held ? ChoosePlaneVariant(event.where) : AltHeld(event) ? kSlab : kFlatPlane;
  ResetLevel();
  ShowPicture(button, 0);
  return Send(button, variant);
}

// Falls back to the flat plane if the menu cannot be built or is left without a choice, so the
// press still creates something.
int32_t CCreatePalette::ChoosePlaneVariant(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (CMenuTable::Create(Environment(), kPlaneMenu, menu) != kResultOK || menu->BuildPopup() != kResultOK)
    return kFlatPlane;
  menu->SetLastChoice(menu->Count());
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen)) return kFlatPlane;
  // The menu counts its choices from 1 and ItemCommand from 0: choice 2 reads command 1. A command
  // other than kPlaneChoice gives the slab.
  return FourCC(menu->ItemCommand(chosen - 1)) == kPlaneChoice ? kFlatPlane : kSlab;
}

int32_t CCreatePalette::GlowHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CCreatePalette* self = Of(element);
  return self ? self->GlowPointer(element, where) : 0;
}

int32_t CCreatePalette::PlopupHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CCreatePalette* self = Of(element);
  return self ? self->FlashHover(element, where, false) : 0;
}

int32_t CCreatePalette::TabLabelHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CCreatePalette* self = Of(element);
  return self ? self->FlashHover(element, where, true) : 0;
}

// Flashes on entry and not on later calls while the pointer stays, since hovered_ already names
// the element by then.
int32_t CCreatePalette::FlashHover(CElement* element, QPoint where, bool seeThrough) {
  if (!PointInside(element, where)) {
    // Forgets the hover if this element still holds it; another one may have taken it over, and
    // that must stay.
    if (hovered_ == element) ForgetHover();
    return 0;
  }
  if (hovered_ != element) {
    EnterHover(element);
    ResetLevel();
    // A see-through label is shown now and gone at the next redraw.
    if (auto* im = dynamic_cast<CImElement*>(element)) Flash(im, seeThrough ? 0.0 : im->ImOpacity());
  }
  // Zero lets the element under a see-through label have the hover too.
  return seeThrough ? 0 : kResultHandled;
}

// A null element broadcasts an empty help line, which clears the text left by the last hover.
int32_t CCreatePalette::ShowHoverLines(const CElement* element) {
  if (element) return ShowHoverHelp(this, element->Name().c_str(), 0, 1);
  CElementMessage clear(CElementMessage::kHelpLine, nullptr, nullptr, nullptr, CElementMessage::kBroadcast);
  return Function().Broadcast(clear);
}

int32_t CCreatePalette::PulseProc(void* palette, CCFEntryParms* parms) {
  auto* self = static_cast<CCreatePalette*>(palette);
  if (self->IgnoresHeartbeat(parms)) return 0;
  return self->Pulse();
}

// Runs at most once per interval; the unsigned difference survives a wrap of the tick counter.
int32_t CCreatePalette::Pulse() {
  const uint32_t now = QuorlClock::Ticks();
  if (now - lastPulse_ <= kPulseTicks) return 0;
  lastPulse_ = now;
  CConsole* console = Console();
  if (!console) return 0;
  const QPoint pointer = console->PointerLoc();
  if (!PointerOver(*this, pointer)) {
    // Cleans up when something is left from a hover, so a pointer resting elsewhere does not have
    // its cursor and help lines reset on each pulse.
    if (hovered_ || helpFor_) {
      ForgetHover();
      ShowHoverLines(nullptr);
      ForgetHelp();
      SetCursorKind(kCursorArrow, false);
    }
    return 0;
  }
  // With the space bar down the palette is dragged, not used.
  if (FollowPointer(*this, pointer, kCursorSpaceDrag, true)) ShowHoverLines(hovered_);
  return 0;
}
