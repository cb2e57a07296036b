#include "palettes/CPaletteHover.h"

#include "app/ButtonBehaviours.h"
#include "app/Cursors.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
bool InsideHoverElement(const CElement* element, QPoint where) {
  const QRect r = element->PhLocation();
  return where.x >= r.left && where.x < r.right && where.y >= r.top && where.y < r.bottom;
}

// Draws the element once at half opacity and keeps its own opacity for the next redraw.
void FlashHoverElement(CImElement* element, double own) {
  element->SetImOpacity(0.5);
  if (CConsole* console = ElementConsole(element)) console->Update();
  element->SetImOpacity(own, false);
}
}  // namespace

void CPaletteHover::Hover(CElement* element) {
  if (hovered_ && hovered_ != element) hovered_->Invalidated();
  hovered_ = element;
  ResetLevel();
  hoverStart_ = QuorlClock::Ticks();
  pulseStart_ = 0;
}

void CPaletteHover::EndHover() {
  if (hovered_) hovered_->Invalidated();
  hovered_ = nullptr;
}

void CPaletteHover::RestartTimers() { hoverStart_ = pulseStart_ = QuorlClock::Ticks(); }

bool CPaletteHover::PulseDue() const {
  const uint32_t now = QuorlClock::Ticks();
  return now - hoverStart_ > kPulseDelayTicks && now - pulseStart_ > kPulseGapTicks;
}

void CPaletteHover::HoverPulse(CElement* element, int32_t n) {
  auto* im = dynamic_cast<CImElement*>(element);
  const CImage* first = im ? im->Pictures().Image(0) : nullptr;
  const CImage* lit = im ? im->Pictures().Image(n) : nullptr;
  if (!first || !lit) return;
  CImage blend;
  if (blend.CopyIVs(*first) != kResultOK) return;
  level_ += step_;
  if (level_ > kHoverMax) level_ = kHoverMax, step_ = -kHoverStep;
  if (level_ < 0) level_ = 0, step_ = kHoverStep;
  // The blend is of the colours only: picture 0's alpha stays.
  if (blend.BlendIVsRGB(*lit, level_) == kResultOK) {
    im->SetImage(blend);
    if (CConsole* console = ElementConsole(im)) console->Update();
    im->SetIndex(0, false);
  }
  pulseStart_ = QuorlClock::Ticks();
}

bool CPaletteHover::PointerOn(CElement* element, QPoint where, bool restoresArrow) {
  if (InsideHoverElement(element, where)) return true;
  if (hovered_ == element) {
    EndHover();
    if (restoresArrow && element->Value(1) != 0) SetCursorKind(kCursorArrow, false);
  }
  return false;
}

int32_t CPaletteHover::PulsePointer(CElement* element, QPoint where, bool clearsValue) {
  if (!PointerOn(element, where, true)) return 0;
  if (hovered_ != element) {
    Hover(element);
    SetLevel(kHoverEnter, -kHoverStep);
    HoverPulse(element, 1);
    if (clearsValue) element->SetValue(0, 0);
    SetCursorKind(ElementCursor(element), false);
  } else if (PulseDue()) {
    HoverPulse(element, 1);
  }
  return kResultHandled;
}

int32_t CPaletteHover::PlainPointer(CElement* element, QPoint where) {
  if (!PointerOn(element, where, true)) return 0;
  if (hovered_ != element) Hover(element);
  SetCursorKind(ElementCursor(element), false);
  return kResultHandled;
}

int32_t CPaletteHover::TabTextPointer(CElement* element, QPoint where) {
  if (!PointerOn(element, where, false)) return 0;
  if (hovered_ != element) {
    Hover(element);
    // The tab is see-through: it flashes once and shows through again at the next redraw.
    if (auto* im = dynamic_cast<CImElement*>(element)) FlashHoverElement(im, 0.0);
  }
  return kResultHandled;
}

int32_t CPaletteHover::LibraryPointer(CElement* element, QPoint where) {
  if (!PointerOn(element, where, false)) return 0;
  if (hovered_ != element) {
    Hover(element);
    SetCursorKind(kCursorArrow, false);
    if (auto* im = dynamic_cast<CImElement*>(element)) FlashHoverElement(im, im->ImOpacity());
  }
  return kResultHandled;
}
