// The display palette's presses: toggles, zoom and pan, the popup buttons, the depth-cue drag, the
// image mode button with its context menu, and the marker pen.
#include <algorithm>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/CMenuTable.h"
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "app/widgets/CMarkerPen.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "ostrum/COstrum.h"
#include "palettes/CDisplayPalette.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CIxText.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
// Handles presses on the palette's tools. The static procedures receive the element, hand it back
// through `out`, and either work on it directly or find the palette with Of and pass the press to
// a member method. Popup buttons, toggles, zoom and the depth cue finish by sending a kUsed
// message through SendUsedWith, while pan and the image mode button act on the document
// themselves. For the image mode button the length of the press decides: a click steps the display
// state, a longer hold opens the context menu, which starts or stops the real-time view.
constexpr FourCC kNoKernelView = MakeFourCC("defa");

void WaitForRelease(CConsole* console) {
  while (ButtonStillHeld(console)) {}
}

// The answer to the notification becomes the result of the press. `data` travels in data[0]; the
// depth cue uses it for its final value.
int32_t SendUsedWith(CElement* element, intptr_t data = 0, QPoint point = {}) {
  CElementMessage message(CElementMessage::kUsed, element, point, {}, CElementMessage::kBroadcast);
  message.data[0] = data;
  return element->Notification(message.kind, &message);
}

int32_t FillModeFor(int32_t state) {
  // Only the plain wireframe state draws outlines; the wireframe over the rendered image counts as
  // filled too.
  return state == CDisplayPalette::kShowWireframe ? CRealtimeView::kOutlines : CRealtimeView::kFilled;
}
}  // namespace

void CDisplayPalette::ShowOpacity(CImElement* element, double opacity) {
  element->SetImOpacity(opacity, true);
  // The console is updated at once because the callers often go on to wait for the button, and the
  // new look has to show during that wait.
  if (CConsole* console = element->Canvas() ? element->Canvas()->Console() : nullptr) console->Update();
}

int32_t CDisplayPalette::PopupPress(CElement* element, CElement** out, QPoint where, const CEvent& event) {
  if (out) *out = element;
  if (auto* im = dynamic_cast<CImElement*>(element)) {
    const double own = im->ImOpacity();
    // A short flash to full opacity acknowledges the press before the message goes out.
    ShowOpacity(im, 1.0);
    ShowOpacity(im, own);
  }
  (void)where;
  // The point comes from the event, which is in desktop coordinates as the popup menus expect.
  return SendUsedWith(element, 0, event.where);
}

int32_t CDisplayPalette::TogglePress(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  if (!im) return 0;
  CTimer::DelayTicks(2);
  WaitForRelease(im->Canvas() ? im->Canvas()->Console() : nullptr);
  // Slot 2 holds the on/off state and the opacity mirrors it. Both change after the release and
  // before the message, so one press toggles once and the receiver finds the new state.
  const bool on = im->Value(2) == 0;
  im->SetValue(2, on ? 1 : 0);
  ShowOpacity(im, on ? 1.0 : 0.0);
  return SendUsedWith(element);
}

int32_t CDisplayPalette::ZoomPress(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  if (!im) return 0;
  const double own = im->ImOpacity();
  // Picture 1 is the pressed look. It stays until the button is released, and a press sends one
  // message however long it is held.
  im->SetIndex(1, false);
  ShowOpacity(im, 1.0);
  CTimer::DelayTicks(2);
  WaitForRelease(im->Canvas() ? im->Canvas()->Console() : nullptr);
  im->SetIndex(0, false);
  ShowOpacity(im, own);
  return SendUsedWith(element);
}

int32_t CDisplayPalette::PanPress(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  CDisplayPalette* self = Of(element);
  if (!im || !self) return 0;
  const double own = im->ImOpacity();
  im->SetIndex(1, false);
  ShowOpacity(im, 1.0);
  // The pressed look lasts until the drag returns. No kUsed message follows, as the document has
  // already been panned.
  if (CDocumentView* doc = self->Document()) doc->PanImageDrag();
  im->SetIndex(0, false);
  ShowOpacity(im, own);
  return 0;
}

int32_t CDisplayPalette::DepthCuePress(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CDisplayPalette* self = Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  return self && im ? self->DepthCueDrag(im, event) : 0;
}

int32_t CDisplayPalette::DepthCueDrag(CImElement* element, const CEvent& event) {
  CDocumentView* doc = Document();
  CWireframeView* wire = doc ? doc->WireframeView() : nullptr;
  CConsole* console = Console();
  if (!wire || !console) return 0;
  // With Control held the press switches line antialiasing and returns before any drag, leaving
  // the depth cue's value alone.
  if (event.modifiers & kModControl) {
    wire->SetAntialiasedLines(!wire->AntialiasedLines());
    doc->Redraw(false);
    return 0;
  }
  const double own = element->ImOpacity();
  ShowOpacity(element, 1.0);
  // The drag counts in whole hundredths, so small steps add up without float drift; 0.5 rounds the
  // starting strength.
  int32_t value = int32_t(wire->DepthCueStrength() * 100.0f + 0.5f);
  // The dragging state must be cleared again below, so the loop must not be left by a return.
  doc->SetDragging(true);
  int32_t lastY = event.where.y;
  while (ButtonStillHeld(console)) {
    SetCursorKind(kCursorDepthDrag, false);
    const int32_t y = console->PointerLoc().y;
    // Truncated toward zero: an odd pixel waits for the next one.
    const int32_t steps = (y - lastY) / kPixelsPerDepthStep;
    if (steps == 0) continue;
    lastY = y;
    // From 198, 3 steps stop at 200. As lastY has followed the pointer past the end, turning back
    // takes effect at once without retracing the overshoot.
    value = std::clamp(value + steps, 0, kDepthCueMax);
    wire->SetDepthCueStrength(float(value) * 0.01f);
    element->SetValue(2, value);
    doc->Redraw(false);
    doc->UpdateView(false);
    ReportWireChange(*doc);
  }
  SetCursorKind(kCursorArrow, false);
  doc->SetDragging(false);
  // Drawn once more now that the dragging state is off, so the window does not keep the last
  // picture made during the drag.
  doc->Redraw(false);
  doc->UpdateView(false);
  ReportWireChange(*doc);
  ShowOpacity(element, own);
  return SendUsedWith(element, value);
}

int32_t CDisplayPalette::ImageModeProc(CElement* element, CElement** out, QPoint, const CEvent& event) {
  if (out) *out = element;
  CDisplayPalette* self = Of(element);
  auto* im = dynamic_cast<CImElement*>(element);
  return self && im ? self->ImageModePress(im, event) : 0;
}

int32_t CDisplayPalette::ImageModePress(CImElement* element, const CEvent& event) {
  CConsole* console = Console();
  if (!console) return 0;
  // Taken before the redraw and the delay, so that their time counts towards the long press.
  const uint32_t pressed = QuorlClock::Ticks();
  ShowOpacity(element, 1.0);
  CTimer::DelayTicks(2);
  const int32_t state = element->Index();
  // The console's double-click time serves as the limit between a click and a long press. The wait
  // below ends at the release or at this limit, whichever comes first.
  const uint32_t longPress = QuorlClock::MillisecondsToTicks(console->DoubleClickTime());
  bool held = ButtonStillHeld(console);
  while (held && QuorlClock::Ticks() - pressed < longPress) held = ButtonStillHeld(console);
  // Starts as the present state, so a menu closed without a choice leaves the button as it was.
  int32_t next = state;
  const int32_t result = held ? PopUpContextMenu(event.where, state, next) : ClickImageMode(state, next);
  element->SetIndex(next, true);
  element->SetValue(0, next);
  UpdateIfVisible();
  return result;
}

int32_t CDisplayPalette::ClickImageMode(int32_t state, int32_t& next) {
  if (CRealtimeView::IsActive()) {
    // A running real-time view has only two looks here: the plain wireframe goes to the render
    // state, and both other states go to the wireframe.
    next = state == kShowWireframe ? kShowRender : kShowWireframe;
    return CRealtimeView::SetFillMode(FillModeFor(next));
  }
  CDocumentView* doc = Document();
  if (!doc) return 0;
  // Wireframe, then the wireframe over the rendered image, then the rendered image alone.
  next = state == kShowWireframe        ? kShowWireOverRender
         : state == kShowWireOverRender ? kShowRender
                                        : kShowWireframe;
  doc->SetRenderUnderWire(next == kShowWireOverRender);
  // ToggleImageMode flips the mode, so it is called only when the present mode differs from the
  // wanted one. From the rendered image alone, `next` is the wireframe and the image mode is
  // switched off.
  const bool imageMode = doc->DisplayMode() & CDocumentView::kRenderDisplay;
  if (next == kShowRender) {
    if (!imageMode) doc->ToggleImageMode();
    return 0;
  }
  if (imageMode) doc->ToggleImageMode();
  doc->Redraw(false);
  return 0;
}

int32_t CDisplayPalette::FillContextMenu(CMenuTable& menu) {
  int32_t marked = 0;
  const bool active = CRealtimeView::IsActive();
  for (int32_t type = 0; type < COstrum::kContextTypeCount; ++type) {
    // Without a query no context is offered and the menu keeps just its own items.
    if (!contextAvailable_ || !contextAvailable_(type)) continue;
    // The kernel writes the name straight into the item, cut to its text and ended by 0.
    CMenuItem item;
    if (COstrum::GetContextName(type, item.text, sizeof item.text) != 0 || item.text[0] == 0) continue;
    item.flags = CMenuItem::kCheckable;
    // The command is the type plus 1, so type 0 gets command 1; ChooseContext takes the 1 off
    // again.
    item.command = type + 1;
    if (!menu.AddItem(item)) break;
    // The item has just been appended, so the count is its 1-based number.
    if (active && CRealtimeView::CurrentContext() == type) marked = menu.Count();
  }
  if (marked == 0) marked = 1;
  menu.CheckItem(marked, true, nullptr, true);
  return marked;
}

int32_t CDisplayPalette::PopUpContextMenu(QPoint desktop, int32_t state, int32_t& next) {
  CIxText names(Environment(), kContextList);
  // An unusable name list ends the press with its error before a menu is loaded.
  if (!names.IsValid()) return names.Error();
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(kContextMenu, menu)) return err;
  FillContextMenu(*menu);
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen) || chosen == 0) return 0;
  return ChooseContext(FourCC(menu->ItemCommand(chosen - 1)), state, next);
}

int32_t CDisplayPalette::ChooseContext(FourCC code, int32_t state, int32_t& next) {
  // The code is remembered before anything can fail, even when there is no document window to show
  // it.
  contextCode_ = code;
  next = state;
  CRealtimeView::SetSuspended(false);
  CDocumentView* doc = Document();
  if (code == kNoKernelView) {
    // The plain wireframe is what shows now, whatever the real-time view showed.
    next = kShowWireframe;
    // The real-time view is stopped even without a document; the window's own modes are cleared
    // after that.
    CRealtimeView::Stop();
    if (doc) {
      doc->SetRenderUnderWire(false);
      if (doc->DisplayMode() & CDocumentView::kRenderDisplay) doc->ToggleImageMode();
      doc->Redraw(false);
    }
    return 0;
  }
  if (!doc) return 0;
  // The image mode is switched off before the real-time display starts. Code 5 starts context type
  // 4, as outlines if the button showed the plain wireframe and filled otherwise.
  if (doc->DisplayMode() & CDocumentView::kRenderDisplay) doc->ToggleImageMode();
  return doc->StartRealtimeDisplay(int32_t(code) - 1, FillModeFor(state));
}

int32_t CDisplayPalette::StartMarkerPen() {
  // The pen does not start while something modal is open.
  if (Function().ModalLevel() != 0) return 0;
  CImElement* pen = ToolElement(kMarkerPen);
  if (!pen) return 0;
  const double own = pen->ImOpacity();
  ShowOpacity(pen, 1.0);
  // The pen ends with a press on the button it started from.
  const QPoint spot = LocalToQuorlDesktop({pen->PhLocation().left, pen->PhLocation().top});
  // The button's own opacity is put back before the pen runs, this time without the immediate
  // console update that ShowOpacity makes.
  pen->SetImOpacity(own, false);
  SetCursorKind(kCursorArrow, false);
  CMarkerPen run(kCursorMarkerPen, this, spot.x, spot.y);
  Root()->Invalidated();
  return 0;
}
