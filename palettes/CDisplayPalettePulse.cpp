// The display palette's heartbeat and hover: the tools appear while the pointer is over the
// palette, its elements light up under the pointer with their help line, and the tools fade into
// the palette's background once the pointer has stayed away.
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "palettes/CControlPalette.h"
#include "palettes/CDisplayPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {
// The right and bottom edges lie outside: a rectangle from 10 to 20 holds 10 and 19 but not 20, so
// a point on the border of two adjoining elements belongs to one of them.
bool Inside(const QRect& r, QPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
}  // namespace

// The tick is remembered so that a second call within the same clock tick does no work; otherwise
// hover and fade would be worked out twice for one moment.
int32_t CDisplayPalette::PulseProc(void* palette, CCFEntryParms* parms) {
  auto* self = static_cast<CDisplayPalette*>(palette);
  if (self->IgnoresHeartbeat(parms) || !self->IsSetUp()) return 0;
  const uint32_t now = QuorlClock::Ticks();
  if (now == self->lastPulse_) return 0;
  self->lastPulse_ = now;
  return self->Pulse();
}

// With the pointer over the palette, a pulse restarts the idle wait, shows hidden tools and
// follows the hover, then returns. With it away, the pulse drops the hover and its help, then
// takes at most one fade step. Both paths return 0.
int32_t CDisplayPalette::Pulse() {
  CConsole* console = Console();
  if (!console || !Root()) return 0;
  FitRootToCanvas();
  const uint32_t now = QuorlClock::Ticks();
  const QPoint pointer = console->PointerLoc();
  if (PointerOver(*this, pointer)) {
    insideTick_ = now;
    fadeLevel_ = 0;
    const QPoint local = QuorlDesktopToLocal(pointer);
    // The hidden element's stored rectangle still serves as the area that wakes it, so the lower
    // tools appear when the pointer enters the place they will fill.
    const bool lower = toolsBottom_ && !toolsBottom_->IsShown() && Inside(toolsBottom_->PhLocation(), local);
    // The upper group wakes anywhere above the top edge of toolsBottom_, since y grows downwards:
    // with that edge at 80, a pointer at y 79 wakes it and one at 80 does not.
    const bool upper = toolsBackground_ && !toolsBackground_->IsShown() && toolsBottom_ &&
                       local.y < toolsBottom_->PhLocation().top;
    if (lower || upper) ShowTools(lower, upper);
    if (FollowPointer(*this, pointer, kCursorSpaceDrag, false)) {
      // If no element is hovered, or its help cannot be shown, the line is cleared so that the
      // previous element's help does not linger.
      if (!hovered_ || ShowHoverHelp(this, hovered_->Name().c_str(), 0, 1) != kResultOK) {
        CElementMessage clear(CElementMessage::kHelpLine, nullptr, nullptr, nullptr,
                              CElementMessage::kBroadcast);
        Function().Broadcast(clear);
      }
    }
    return 0;
  }
  // A finished fade leaves displayTop_ hidden, so finding it shown with value 0 set means it was
  // shown again since. Zeroing both ticks lets the waits below count as over once the clock
  // exceeds them, and level 0 makes the next step take new pictures.
  if (fadeLevel_ == kFadeComplete && displayTop_ && displayTop_->IsShown() && displayTop_->Value(0) != 0) {
    insideTick_ = fadeTick_ = 0;
    fadeLevel_ = 0;
    displayTop_->SetValue(0, 0);
  }
  if (hovered_ || helpFor_) {
    EndHover();
    ForgetHelp();
    CElementMessage clear(CElementMessage::kHelpLine, nullptr, nullptr, nullptr, CElementMessage::kBroadcast);
    Function().Broadcast(clear);
  }
  if (displayTop_ && displayTop_->Value(1) != 0) {
    insideTick_ = now;  // the tools are pinned
    return 0;
  }
  if (fadeLevel_ < kFadeComplete && now - insideTick_ > kFadeDelayTicks && now - fadeTick_ > kFadeStepTicks)
    FadeStep();
  return 0;
}

// The caller must have checked toolsBottom_ before passing lower and toolsBackground_ before
// passing upper, as Pulse does; neither is tested here.
void CDisplayPalette::ShowTools(bool lower, bool upper) {
  if (lower) {
    if (displayTop_) displayTop_->Show(false);
    toolsBottom_->Show(false);
  }
  if (upper) {
    toolsBackground_->Show(false);
    for (Tool t : {kNanoEditMode, kPlopRenderMode, kWireShadows, kHideUnderground})
      ToolElement(t)->Show(false);
  }
  // FadeStep sets this element's opacity to 0, so the look is rebuilt from value 2, which the fade
  // leaves alone.
  if (CImElement* plop = ToolElement(kPlopRenderMode))
    plop->SetImOpacity(plop->Value(2) != 0 ? 1.0 : 0.0, false);
  fadeFrom_.reset();
  Root()->Invalidated();
  UpdateIfVisible();
}

void CDisplayPalette::HideTools() {
  for (CElement* e : {toolsBottom_, toolsBackground_, displayTop_})
    if (e) e->Hide(false);
  for (Tool t : {kNanoEditMode, kPlopRenderMode, kWireShadows, kHideUnderground}) ToolElement(t)->Hide(false);
}

// The first step, at level 0, takes two pictures: the palette as shown, and the palette redrawn
// with its tools hidden. Later steps blend those two at a rising level, without drawing the
// elements again.
void CDisplayPalette::FadeStep() {
  if (CImElement* plop = ToolElement(kPlopRenderMode)) plop->SetImOpacity(0.0, false);
  if (fadeLevel_ == 0) {
    // The palette as it shows now fades into the palette without its tools: the controls that
    // stay are drawn over the background, as any later redraw draws them.
    fadeFrom_ = std::make_unique<CImage>();
    if (fadeFrom_->CopyIVs(Destination()) != kResultOK) fadeFrom_.reset();
    HideTools();
    Draw(Local());
    fadeTo_ = std::make_unique<CImage>();
    if (fadeTo_->CopyIVs(Destination()) != kResultOK) fadeTo_.reset();
    // Draw has just put the palette without tools into the destination; the old picture goes back
    // so that the fade starts from what the user was seeing.
    if (fadeFrom_) Destination().Blit(*fadeFrom_, fadeFrom_->Bounds(), 0, 0);
  }
  fadeLevel_ += kFadeStep;
  // Past this threshold the level becomes exactly kFadeComplete, the value Pulse compares against
  // to stop stepping.
  if (fadeLevel_ > kFadeJumpAbove) fadeLevel_ = kFadeComplete;
  fadeTick_ = QuorlClock::Ticks();
  if (!fadeTo_) return;
  CImage& shown = Destination();
  if (fadeFrom_) {
    CImage frame;
    // Blending starts from a fresh copy of the first picture, so the level counts from the
    // beginning of the fade and rounding does not build up from frame to frame. If the copy or
    // blend fails, the final picture is shown instead.
    if (frame.CopyIVs(*fadeFrom_) == kResultOK && frame.BlendIVsRGB(*fadeTo_, fadeLevel_) == kResultOK) {
      shown.Blit(frame, frame.Bounds(), 0, 0);
    } else {
      shown.Blit(*fadeTo_, fadeTo_->Bounds(), 0, 0);
    }
  } else {
    shown.Blit(*fadeTo_, fadeTo_->Bounds(), 0, 0);
  }
  // The blended picture is the palette's look until the pointer comes back.
  Validate();
  if (CConsole* console = Console(); console && Visible()) {
    console->InvalidateDesktop(Location());
    console->Update();
  }
}

// A point outside the element, or an element already hovered, changes nothing. Otherwise the old
// hover is ended before hovered_ is overwritten. An element at least as opaque as the raise
// becomes the hovered one without being redrawn, so hovering does not dim it.
int32_t CDisplayPalette::RaiseHover(CElement* element, QPoint where, double raise) {
  if (!Inside(element->PhLocation(), where) || hovered_ == element) return 0;
  EndHover();
  hovered_ = element;
  if (auto* im = dynamic_cast<CImElement*>(element)) {
    const double own = im->ImOpacity();
    if (own < raise) {
      ShowOpacity(im, raise);
      // Its own opacity again, left for the next redraw.
      im->SetImOpacity(own, false);
    }
  }
  return 0;
}

int32_t CDisplayPalette::HalfRaiseHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CDisplayPalette* self = Of(element);
  return self ? self->RaiseHover(element, where, kHalfRaise) : 0;
}

int32_t CDisplayPalette::FullRaiseHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CDisplayPalette* self = Of(element);
  return self ? self->RaiseHover(element, where, kFullRaise) : 0;
}

// The raise follows value 2: an element whose value is 0 lights halfway, and one with another
// value lights fully.
int32_t CDisplayPalette::ValueHover(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CDisplayPalette* self = Of(element);
  return self ? self->RaiseHover(element, where, element->Value(2) == 0 ? kHalfRaise : kFullRaise) : 0;
}
