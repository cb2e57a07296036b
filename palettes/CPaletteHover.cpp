/*
 * Tracks which element is under the pointer and animates its highlight. FollowPointer hit-tests on
 * each beat, ends the hover of an element that was left and runs the pointer procedure of the one
 * hit; such procedures come back to the shared ones here, which start a hover or pulse it when
 * due. Two kinds of highlight share the level and timers: HoverPulse paints a blend once and puts
 * picture 0 back, while Glow leaves the blend in the element. A glow must therefore end through
 * ForgetHover, since EndHover only redraws.
 */
#include "palettes/CPaletteHover.h"

#include "app/ButtonBehaviours.h"
#include "app/CPaletteCanvas.h"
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
}  // namespace

void CPaletteHover::Flash(CImElement* element, double own) {
  element->SetImOpacity(0.5);
  // The update paints the half-opaque state now; without it the opacity set next would replace it
  // before it was seen.
  if (CConsole* console = ElementConsole(element)) console->Update();
  element->SetImOpacity(own, false);
}

void CPaletteHover::Hover(CElement* element) {
  if (hovered_ && hovered_ != element) hovered_->Invalidated();
  hovered_ = element;
  ResetLevel();
  hoverStart_ = QuorlClock::Ticks();
  // A zero pulse time normally lies far in the past, so the rest delay alone holds back the next
  // pulse.
  pulseStart_ = 0;
}

void CPaletteHover::EndHover() {
  if (hovered_) hovered_->Invalidated();
  hovered_ = nullptr;
}

void CPaletteHover::RestartTimers() { hoverStart_ = pulseStart_ = QuorlClock::Ticks(); }

bool CPaletteHover::PulseDue() const {
  const uint32_t now = QuorlClock::Ticks();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 5 is 21
  // ticks. Both limits are strict, so a pulse needs at least 61 ticks of hover and 3 since the
  // last pulse.
  return now - hoverStart_ > kPulseDelayTicks && now - pulseStart_ > kPulseGapTicks;
}

void CPaletteHover::StepLevel() {
  level_ += step_;
  // The level is clamped at the ends: 240 steps to 260, becomes 256 and turns to fall; 16 steps to
  // -4, becomes 0 and turns to rise.
  if (level_ > kHoverMax) level_ = kHoverMax, step_ = -kHoverStep;
  if (level_ < 0) level_ = 0, step_ = kHoverStep;
}

// A failed blend still returns true, with `out` holding a plain copy of picture 0. HoverPulse
// skips that case by testing `blended`; Glow shows the copy.
bool CPaletteHover::Blend(CImElement& element, int32_t n, int32_t level, CImage& out, bool& blended) {
  const CImage* first = element.Pictures().Image(0);
  const CImage* lit = element.Pictures().Image(n);
  if (!first || !lit || out.CopyIVs(*first) != kResultOK) return false;
  // Picture 0's alpha stays: it may carry region codes.
  blended = out.BlendIVsRGB(*lit, level) == kResultOK;
  return true;
}

void CPaletteHover::HoverPulse(CElement* element, int32_t n) {
  auto* im = dynamic_cast<CImElement*>(element);
  if (!im || !im->Pictures().Image(0) || !im->Pictures().Image(n)) return;
  StepLevel();
  CImage blend;
  bool blended = false;
  if (Blend(*im, n, level_, blend, blended) && blended) {
    // The blend is painted at once, then index 0 is set without a redraw, so the next ordinary
    // redraw shows the plain picture.
    im->SetImage(blend);
    if (CConsole* console = ElementConsole(im)) console->Update();
    im->SetIndex(0, false);
  }
  // The time is also taken after a failed blend, so the next try waits for the gap.
  pulseStart_ = QuorlClock::Ticks();
}

void CPaletteHover::EnterHover(CElement* element) {
  if (hovered_ != element) ForgetHover();
  hovered_ = element;
  hoverStart_ = QuorlClock::Ticks();
}

void CPaletteHover::ForgetHover() {
  if (hovered_) {
    // Setting the current index again replaces the blend that Glow put in with SetImage.
    if (auto* im = dynamic_cast<CImElement*>(hovered_)) im->SetIndex(im->Index());
    hovered_->Invalidated();
  }
  hovered_ = nullptr;
}

void CPaletteHover::EnterGlow(CElement* element) {
  EnterHover(element);
  // Glow steps before it blends, so the first glow shows at 160 - 20 = 140.
  SetLevel(kHoverEnter, -kHoverStep);
  Glow(element);
}

void CPaletteHover::Glow(CElement* element) {
  StepLevel();
  pulseStart_ = QuorlClock::Ticks();
  auto* im = dynamic_cast<CImElement*>(element);
  CImage blend;
  bool blended = false;
  // A glow whose blend fails shows picture 0 plainly until the next step.
  if (im && im->PictureCount() >= 2 && Blend(*im, 1, level_, blend, blended)) im->SetImage(blend);
}

bool CPaletteHover::PointerOver(const CCanvas& palette, QPoint pointer) {
  const CConsole* console = palette.Console();
  const QRect r = palette.Location();
  // The bounds alone aren't enough: another canvas may lie on top, so the console must also name
  // this palette as the one at the point.
  return console && pointer.x >= r.left && pointer.x < r.right && pointer.y >= r.top &&
         pointer.y < r.bottom && console->CanvasAt(pointer) == &palette;
}

bool CPaletteHover::FollowPointer(CPaletteCanvas& palette, QPoint pointer, int32_t dragCursor,
                                  bool dropsGlow) {
  CConsole* console = palette.Console();
  if (console && console->IsKeyDown(kVkSpace)) {
    SetCursorKind(dragCursor, false);
    return false;
  }
  // The arrow comes first so that the pointer procedure run below can replace it with the
  // element's own cursor.
  SetCursorKind(kCursorArrow, false);
  const QPoint local = palette.QuorlDesktopToLocal(pointer);
  CElement* hit = palette.Root() ? palette.Root()->HitTest(local, CElement::kWithPointer) : nullptr;
  // The old hover must end before the new element's procedure runs, as that may set `hovered_`
  // anew.
  if (hovered_ && hit != hovered_) dropsGlow ? ForgetHover() : EndHover();
  CPaletteCanvas::RunPointerProc(hit, pointer, local);
  return HelpChanged();
}

bool CPaletteHover::HelpChanged() {
  if (hovered_ == helpFor_) return false;
  helpFor_ = hovered_;
  return true;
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
    // This must follow Hover, which resets the level to 255. The first pulse then shows at 140.
    SetLevel(kHoverEnter, -kHoverStep);
    HoverPulse(element, 1);
    if (clearsValue) element->SetValue(0, 0);
    SetCursorKind(ElementCursor(element), false);
  } else if (PulseDue()) {
    HoverPulse(element, 1);
  }
  return kResultHandled;
}

int32_t CPaletteHover::GlowPointer(CElement* element, QPoint where) {
  if (!InsideHoverElement(element, where)) {
    if (hovered_ == element) ForgetHover();
    return 0;
  }
  if (hovered_ != element) {
    EnterGlow(element);
  } else if (PulseDue()) {
    Glow(element);
  }
  return kResultHandled;
}

int32_t CPaletteHover::PlainPointer(CElement* element, QPoint where) {
  if (!PointerOn(element, where, true)) return 0;
  if (hovered_ != element) Hover(element);
  // The cursor is set on each move, since FollowPointer puts the arrow back before it runs a
  // pointer procedure.
  SetCursorKind(ElementCursor(element), false);
  return kResultHandled;
}

int32_t CPaletteHover::TabTextPointer(CElement* element, QPoint where) {
  if (!PointerOn(element, where, false)) return 0;
  if (hovered_ != element) {
    Hover(element);
    // The tab is see-through: it flashes once and shows through again at the next redraw.
    if (auto* im = dynamic_cast<CImElement*>(element)) Flash(im, 0.0);
  }
  return kResultHandled;
}

int32_t CPaletteHover::LibraryPointer(CElement* element, QPoint where) {
  if (!PointerOn(element, where, false)) return 0;
  if (hovered_ != element) {
    Hover(element);
    SetCursorKind(kCursorArrow, false);
    if (auto* im = dynamic_cast<CImElement*>(element)) Flash(im, im->ImOpacity());
  }
  return kResultHandled;
}
