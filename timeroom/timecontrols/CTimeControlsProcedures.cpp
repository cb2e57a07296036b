// The time controls strip's own element procedures: the transport buttons' press, the memory
// dots, and the hover looks of its buttons, scrubber and guides.
#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/TextEditFocus.h"
#include "quorl/CAppl.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/timecontrols/CTimeControls.h"

namespace {
// How an element looks while the pointer is over it.
enum StripHoverLook : int32_t {
  // The looks that Hover can play. Half, stop and scrubber are drawn once on entry, playback
  // follows the pointer in and out, and guide changes no image.
  kStripHalfLook,
  kStripStopLook,
  kStripPlaybackLook,
  kStripScrubberLook,
  kStripGuideLook
};

// Updates the console at once, so a look set just before reaches the screen before the caller
// stores the next one.
void DrawStripNow(const CElement* e) {
  if (CConsole* console = ElementConsole(e)) console->Update();
}

// A kind-0 message with the press point (canvas) and its desktop place.
CElementMessage StripPress(CElement* element, QPoint where) {
  // An element that lies on no canvas has no desktop mapping, so the press point itself is passed
  // on.
  const QPoint desktop = element->Canvas() ? element->Canvas()->LocalToQuorlDesktop(where) : where;
  return CElementMessage(CElementMessage::kUsed, element, where, desktop, 0);
}
}  // namespace

// Claims the press through `out` even when nothing follows. A message goes out only when
// TrackPress returns true.
int32_t CTimeControls::TimeButtonDownProc(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  if (!im || !CTimeTransport::TrackPress(*im)) return kResultOK;
  // Marking the button as hovered before the message is sent keeps the next pointer call over it
  // from replaying the entry look.
  if (CTimeControls* self = Of(element)) self->hovered_ = im;
  CElementMessage message = StripPress(im, where);
  return im->Notification(message.kind, &message);
}

int32_t CTimeControls::MemoryDotButtonDown(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  auto* dot = dynamic_cast<CImElement*>(element);
  CTimeControls* self = Of(element);
  CTimeContext* clock = self ? self->Clock() : nullptr;
  if (!dot || !self || !clock) return kResultOK;
  // The dot's slot in memoryTimes is kept in its user data 2. It is range-checked before it
  // indexes the array.
  const int32_t index = int32_t(dot->UserData(2));
  if (index < 0 || index >= kMemoryDots) return kResultOK;
  // Read before the message goes out, so the action describes the slot as it was when the dot was
  // pressed.
  const bool set = clock->memoryTimes[index] != CTimeTransport::kNoMemoryTime;
  const bool alt = CAppl::AltHeld();
  // A plain press moves the light to this dot, so the one lit before goes dark first. An Alt press
  // leaves another lit dot alone.
  if (!alt && self->litDot_ && self->litDot_ != dot) {
    self->litDot_->SetIndex(0);
    self->litDot_ = nullptr;
  }
  const int32_t action = CTimeTransport::DotPress(alt, set);
  // Alt on a dot that holds a time hides it, and litDot_ must not go on naming it. Any other press
  // lights the dot.
  if (alt && set) {
    if (self->litDot_ == dot) self->litDot_ = nullptr;
    dot->SetIndex(0, false);
    dot->SetImOpacity(0.0);
  } else {
    dot->SetIndex(1, false);
    dot->SetImOpacity(1.0);
    self->litDot_ = dot;
  }
  DrawStripNow(dot);
  CElementMessage message = StripPress(dot, where);
  message.SetSenderAction(action);
  return dot->Notification(message.kind, &message);
}

// The image is changed without a redraw, so `redraw` alone decides whether the pair shows on
// screen now.
void CTimeControls::SetLook(CImElement* element, int32_t image, double opacity, bool redraw) {
  if (!element) return;
  element->SetIndex(image, false);
  element->SetImOpacity(opacity, redraw);
}

// Returns kResultHandled while the pointer is on the element and kResultOK once it is off. An
// entry look is played once, because hovered_ remembers the element until the pointer leaves.
int32_t CTimeControls::Hover(CElement* element, QPoint where, int32_t look) {
  auto* im = dynamic_cast<CImElement*>(element);
  bool inside = QContains(element->PhLocation(), where);
  // The scrubber's rectangle is only the first test: the image must also pass the opacity test at
  // the point.
  if (inside && look == kStripScrubberLook)
    inside = im && im->TestOpacity(where, CTimeTransport::kScrubberHitOpacity);
  if (!inside) {
    if (look == kStripPlaybackLook) SetLook(im, 1, 0.0, true);
    if (look != kStripPlaybackLook) element->Invalidated();
    if (hovered_ == element) hovered_ = nullptr;
    return kResultOK;
  }
  if (hovered_ == element) return kResultHandled;
  // The playback look is set on each call and does not record the element in hovered_.
  if (look == kStripPlaybackLook) {
    SetLook(im, 0, 1.0, true);
    return kResultHandled;
  }
  EndHover();
  hovered_ = element;
  // An element that is no image still counts as hovered, but has no look to draw.
  if (!im) return kResultHandled;
  switch (look) {
    case kStripHalfLook:
      // A one-time look: the next redraw shows the button at rest.
      im->SetImOpacity(0.5);
      DrawStripNow(im);
      // Stored without a redraw, so the half look just drawn stays on screen until something else
      // redraws the button.
      im->SetImOpacity(0.0, false);
      break;
    case kStripStopLook:
      SetLook(im, 0, 1.0, true);
      DrawStripNow(im);
      // The resting state, image 1 at opacity 0, is stored silently after image 0 has been drawn.
      SetLook(im, 1, 0.0, false);
      break;
    case kStripScrubberLook:
      im->SetIndex(2);
      DrawStripNow(im);
      // Image 2 has been drawn by now. Image 0 is what the next redraw will show.
      im->SetIndex(0, false);
      break;
    default:
      break;
  }
  return kResultHandled;
}

void CTimeControls::FollowPointerAway(QPoint local) {
  // A pointer that leaves for an element the strip does not follow brings no hover call.
  if (hovered_ && !QContains(hovered_->PhLocation(), local)) EndHover();
}

int32_t CTimeControls::TimeButtonPointerProc(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTimeControls* self = Of(element);
  if (!self) return kResultOK;
  // An element with an edit field gets the guide look, so hovering over it never changes its
  // opacity.
  return self->Hover(element, where, ElementEditField(element) ? kStripGuideLook : kStripHalfLook);
}

int32_t CTimeControls::StopPointerProc(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTimeControls* self = Of(element);
  return self ? self->Hover(element, where, kStripStopLook) : kResultOK;
}

// During playback nothing else is hovered: "stop" only shows whether the pointer is over it.
int32_t CTimeControls::StopHoverProc(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTimeControls* self = Of(element);
  return self ? self->Hover(element, where, kStripPlaybackLook) : kResultOK;
}

int32_t CTimeControls::ScrubberPointerProc(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTimeControls* self = Of(element);
  return self ? self->Hover(element, where, kStripScrubberLook) : kResultOK;
}

int32_t CTimeControls::GuidePointerProc(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTimeControls* self = Of(element);
  return self ? self->Hover(element, where, kStripGuideLook) : kResultOK;
}
