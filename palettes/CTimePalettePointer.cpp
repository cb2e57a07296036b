// The time palette's element procedures (presses and hover looks) and its heartbeat, which
// keeps the hover look and the help line under the pointer.
#include <string>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CUICommandFunction.h"
#include "app/Cursors.h"
#include "palettes/CTimePalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CIxText.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CTimeContext.h"

namespace {
// Updates the console at once, so that a look set just before is on the screen before a waiting
// loop starts or the look is set back.
void DrawNow(const CElement* e) {
  if (CConsole* console = ElementConsole(e)) console->Update();
}

// A kind-0 message with the press point (canvas) and its desktop place.
int32_t SendPress(CElement* element, QPoint where) {
  // An element without a canvas has no conversion to the desktop, so its point is passed on as it
  // is.
  const QPoint desktop = element->Canvas() ? element->Canvas()->LocalToQuorlDesktop(where) : where;
  CElementMessage message(CElementMessage::kUsed, element, where, desktop, 0);
  return element->Notification(message.kind, &message);
}
}  // namespace

int32_t CTimePalette::PaletteButtonDownProc(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  CTimePalette* self = Of(element);
  if (!im || !self) return 0;
  // A press that does not end inside the button sends nothing, so the user can slide off it to
  // cancel.
  const bool inside = CTimeTransport::TrackPress(*im);
  // The pressed button counts as hovered from here on, so the next Hover call inside it returns
  // early instead of starting its look again.
  self->hovered_ = im;
  if (!inside) return 0;
  // The time room button speaks to the whole function by broadcast; the other buttons notify
  // through their own element.
  if (im == self->timeRoomButton_) {
    CElementMessage message(CElementMessage::kUsed, "time room button", nullptr, kCanvasName,
                            CElementMessage::kBroadcast);
    return self->Function().Broadcast(message);
  }
  return SendPress(im, where);
}

// Unlike PaletteButtonDownProc, this sends the press wherever the pointer is when the button is
// released, and even if the element is not an image.
int32_t CTimePalette::VcrButtonDown(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  auto* im = dynamic_cast<CImElement*>(element);
  if (im) {
    const double kept = im->ImOpacity();
    im->SetImOpacity(1.0);
    DrawNow(im);
    // The pause keeps the lit look visible for a quick click, which would otherwise be over before
    // it is seen.
    CTimer::DelayTicks(CTimeTransport::kPressPauseTicks);
    while (ButtonStillHeld(ElementConsole(im))) {}
    // Put back before the message goes out, so the action it starts finds the element with its
    // usual opacity.
    im->SetImOpacity(kept);
  }
  return SendPress(element, where);
}

int32_t CTimePalette::PaletteMemoryDotButtonDown(CElement* element, CElement** out, QPoint where,
                                                 const CEvent&) {
  if (out) *out = element;
  auto* dot = dynamic_cast<CImElement*>(element);
  CTimePalette* self = Of(element);
  CTimeContext* clock = self ? self->Clock() : nullptr;
  if (!dot || !self || !clock) return 0;
  // User datum 2 holds the dot's index into memoryTimes and is checked before it is used there.
  const int32_t index = int32_t(dot->UserData(2));
  if (index < 0 || index >= kMemoryDots) return 0;
  // Read before anything changes, since both the action and the dot's new look depend on whether a
  // time was stored.
  const bool set = clock->memoryTimes[index] != CTimeTransport::kNoMemoryTime;
  const bool alt = CAppl::AltHeld();
  const int32_t action = CTimeTransport::DotPress(alt, set);
  if (!alt) {
    // At most one dot is lit: the earlier one goes dark before this one takes its place in
    // litDot_.
    if (self->litDot_ && self->litDot_ != dot) {
      self->litDot_->SetIndex(0, true);
      self->litDot_ = nullptr;
    }
    dot->SetIndex(1, false);
    dot->SetImOpacity(1.0);
    self->litDot_ = dot;
  } else if (set) {
    // Alt on a dot that holds a time makes it invisible, and litDot_ must not go on pointing at
    // it. Alt on an empty dot changes no look, but the message is still sent.
    if (self->litDot_ == dot) self->litDot_ = nullptr;
    dot->SetIndex(0, false);
    dot->SetImOpacity(0.0);
  }
  DrawNow(dot);
  const QPoint desktop = self->LocalToQuorlDesktop(where);
  CElementMessage message(CElementMessage::kUsed, dot, where, desktop, 0);
  // HandleControlMessage reads this action back and hands it to UseMemoryDot.
  message.SetSenderAction(action);
  return dot->Notification(message.kind, &message);
}

// Runs the whole scrubber drag in a loop of its own: one begin message, a stream of steps while
// the button is held, and one end message. The pointer is hidden and put back to the press point
// after each move, so a drag can go on beyond the edge of the screen.
int32_t CTimePalette::PaletteScrubberButtonDown(CElement* element, CElement** out, QPoint where,
                                                const CEvent& event) {
  if (out) *out = element;
  CConsole* console = ElementConsole(element);
  if (!console) return 0;
  // A pointer that was already hidden stays hidden afterwards; both ways out of the drag test this
  // before showing it.
  const bool wasHidden = console->PointerHidden();
  if (!wasHidden) console->HidePointer();
  const QPoint press = console->PointerLoc();
  CElementMessage begin(CElementMessage::kDragBegin, element, event.where, where, 0);
  element->Notification(begin.kind, &begin);
  // A double-click asks for the time to be edited instead of dragging. The end message is still
  // needed to close the time change that the begin message opened.
  if (IsDoubleClick(element)) {
    CElementMessage edit(CElementMessage::kUsed, "edit time", nullptr, kCanvasName,
                         CElementMessage::kBroadcast);
    if (CTimePalette* self = Of(element)) self->Function().Broadcast(edit);
    CElementMessage end(CElementMessage::kDragEnd, element, press, press, 0);
    element->Notification(end.kind, &end);
    if (!wasHidden) console->ShowPointer();
    return 0;
  }
  int32_t lastX = press.x;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    if (now.x != lastX) {
      // Each step carries only the distance since the last one. With the press at x 300 and the
      // pointer now at 307, the step sends 7, the pointer returns to 300 and lastX becomes 300
      // again, so the next distance starts from zero.
      console->MoveCursorTo(press);
      CElementMessage step(CElementMessage::kNotify, element, {0, 0}, {now.x - lastX, 0}, 0);
      lastX = press.x;
      // An error is reported to the user but does not break the loop; the drag lasts until the
      // button is released.
      if (int32_t err = element->Notification(step.kind, &step); err != 0 && err != kResultHandled)
        if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
    } else {
      // Steps are sent while the pointer rests too, without a distance, so the receiver keeps
      // being called for as long as the button is down.
      CElementMessage step(CElementMessage::kNotify, element, 0);
      element->Notification(step.kind, &step);
    }
  }
  CElementMessage end(CElementMessage::kDragEnd, element, press, console->PointerLoc(), 0);
  const int32_t result = element->Notification(end.kind, &end);
  console->MoveCursorTo(press);
  if (!wasHidden) console->ShowPointer();
  return result == kResultHandled ? 0 : result;
}

// Shared by the pointer procedures: gives the element its hover look when the pointer enters and
// ends the hover when it leaves. Returns handled while the pointer is inside and 0 otherwise.
// hovered_ is the one element that has the look, and the earlier one is always ended before a new
// one is taken.
int32_t CTimePalette::Hover(CElement* element, QPoint where, int32_t look) {
  auto* im = dynamic_cast<CImElement*>(element);
  // A nonzero user datum 3 swaps the half look for the guide look, which leaves the opacity alone.
  // ToggleSoloMode sets the datum so that hovering does not dim the lit solo button.
  if (look == kHalfLook && element->UserData(3)) look = kGuideLook;
  bool inside = QContains(element->PhLocation(), where);
  // The scrubber's rectangle is not enough: the pointer must also be over a part of its image that
  // is opaque enough.
  if (inside && look == kScrubberLook)
    inside = im && im->TestOpacity(where, CTimeTransport::kScrubberHitOpacity);
  if (!inside) {
    // This look stays on until the pointer leaves, so it is taken off here, even if hovered_
    // already names another element.
    if (look == kPlaybackLook && im) {
      im->SetIndex(1, false);
      im->SetImOpacity(0.0);
    }
    if (hovered_ == element) EndHover();
    return 0;
  }
  // Still over the same element, so its look is not drawn again.
  if (hovered_ == element) return kResultHandled;
  EndHover();
  hovered_ = element;
  if (!im) return kResultHandled;
  const double own = im->ImOpacity();
  switch (look) {
    case kHalfLook:
      // Drawn at half opacity, then set back without a redraw. An own value of 0.8 returns as 0.8,
      // but 0.2 becomes 0.0, so faint elements disappear at the next redraw.
      im->SetImOpacity(0.5);
      DrawNow(im);
      // A one-time look: the next redraw shows the element as it is.
      im->SetImOpacity(own < 0.5 ? 0.0 : own, false);
      break;
    case kAutoKeyLook:
      // The first image is drawn fully opaque, then the second image at zero opacity is set behind
      // it for the next redraw.
      im->SetIndex(0, false);
      im->SetImOpacity(1.0);
      DrawNow(im);
      im->SetIndex(1, false);
      im->SetImOpacity(0.0, false);
      break;
    case kPlaybackLook:
      im->SetIndex(0, false);
      im->SetImOpacity(1.0);
      DrawNow(im);
      break;
    case kScrubberLook:
      // The third image is drawn and the index goes straight back to the first, so it too lasts
      // until the next redraw.
      im->SetIndex(2);
      DrawNow(im);
      im->SetIndex(0, false);
      break;
    // The guide look changes nothing on the element; it is only recorded as hovered, which is
    // enough for the help line.
    default:
      break;
  }
  return kResultHandled;
}

// This and the four procedures after it differ only in the look they pass to Hover. An element
// that belongs to no time palette answers 0.
int32_t CTimePalette::PalettePointerProc(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTimePalette* self = Of(element);
  return self ? self->Hover(element, where, kHalfLook) : 0;
}

int32_t CTimePalette::AutoKeyPointerProc(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTimePalette* self = Of(element);
  return self ? self->Hover(element, where, kAutoKeyLook) : 0;
}

int32_t CTimePalette::PlaybackPointerProc(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CTimePalette* self = Of(element);
  return self ? self->Hover(element, where, kPlaybackLook) : 0;
}

int32_t CTimePalette::PaletteScrubberPointerProc(CElement* element, CElement** out, QPoint where,
                                                 const CEvent&) {
  if (out) *out = element;
  CTimePalette* self = Of(element);
  return self ? self->Hover(element, where, kScrubberLook) : 0;
}

int32_t CTimePalette::PaletteGuidePointerProc(CElement* element, CElement** out, QPoint where,
                                              const CEvent&) {
  if (out) *out = element;
  CTimePalette* self = Of(element);
  return self ? self->Hover(element, where, kGuideLook) : 0;
}

// The timer hands the palette over as an untyped pointer, so it must have been registered with a
// CTimePalette.
int32_t CTimePalette::TimePaletteHeartbeat(void* palette, CCFEntryParms* parms) {
  auto* self = static_cast<CTimePalette*>(palette);
  if (!self || self->IgnoresHeartbeat(parms) || !self->IsSetUp()) return 0;
  return self->Heartbeat();
}

// The element's name is also the name of its text list. The first text is the top line and the
// second the bottom one; with Alt held and at least three texts, the third replaces the second. A
// list of two shows the second text even with Alt. A null element clears the help line.
int32_t CTimePalette::ShowHelpFor(const CElement* element) {
  if (element) {
    CIxText list(Environment(), element->Name().c_str());
    if (list.IsValid()) {
      const bool third = CAppl::AltHeld() && list.Count() >= 3;
      const std::string top = list.Text(0) ? list.Text(0) : "";
      const std::string bottom = list.Text(third ? 2 : 1) ? list.Text(third ? 2 : 1) : "";
      // The message gets pointers into top and bottom, which live until the broadcast has
      // returned.
      CElementMessage help(CElementMessage::kHelpLine, top.c_str(), bottom.c_str(), nullptr,
                           CElementMessage::kBroadcast);
      return Function().Broadcast(help);
    }
    return kResultOK;
  }
  CElementMessage clear(CElementMessage::kHelpLine, nullptr, nullptr, nullptr, CElementMessage::kBroadcast);
  return Function().Broadcast(clear);
}

int32_t CTimePalette::Heartbeat() {
  CConsole* console = Console();
  if (!console || !Root()) return 0;
  const uint32_t now = QuorlClock::Ticks();
  // The unsigned difference stays right when the tick counter wraps: with lastBeat_ at 4294967290
  // and now at 5 it is 11.
  if (now - lastBeat_ < kHoverTicks) return 0;
  lastBeat_ = now;
  // The selection changes in many ways (a click, the selection keys, Tab, undo, the editors): the
  // dot follows whatever changed it.
  if (key_ && (key_->ImOpacity() > 0.0) != KeyAtDocumentTime()) UpdateKeyIndicator(true);
  const QPoint pointer = console->PointerLoc();
  if (!PointerOver(*this, pointer)) {
    // Once the pointer is off the palette, the look, the remembered help and the help line are all
    // dropped, but only if something was still hovered.
    if (hovered_) {
      EndHover();
      ForgetHelp();
      ShowHelpFor(nullptr);
    }
    return 0;
  }
  // By this time FollowPointer may have changed hovered_. If it is null, ShowHelpFor clears the
  // line.
  if (FollowPointer(*this, pointer, kCursorMove, false)) ShowHelpFor(hovered_);
  return 0;
}
