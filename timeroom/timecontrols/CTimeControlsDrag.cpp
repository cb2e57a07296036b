// The strip's drags: the scrubber (by whole frames, or smoothly with Shift), the time-scale handle,
// the end of the recorded length, and the working range set by a click and drag on the time line.
#include <algorithm>
#include <cstdint>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CPaletteCanvas.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/timecontrols/CTimeControls.h"

namespace {
// Turns pointer movement into changes of the clock time, time scale, recorded length or working
// range. ScrubberButtonDown runs its own loop while the button is held and sends begin, step and
// end messages, whose steps reach HandleDrag when they come back through HandleMessage.
// HandleGuidelineClick instead changes the range directly in a loop of its own. Both hide the
// pointer during the drag and show it again only if they were the ones to hide it.
CConsole* DragConsole(const CElement* element) {
  CConsole* console = ElementConsole(element);
  return console ? console : CConsole::Console();
}

}  // namespace

int32_t CTimeControls::HandleDrag(CElementMessage& message) {
  CTimeContext* clock = Clock();
  const bool scale = scale_ && message.NameIs(scale_->Name().c_str());
  const bool scrub = message.NameIs("scrubber");
  const bool cap = message.NameIs("guide working cap right");
  if (!clock || (!scale && !scrub && !cap)) return kResultOK;
  // A step message carries the distance moved in point2, not a place.
  const int32_t dx = message.point2.x;
  if (dx == 0) return kResultHandled;
  const CTimeTransport::Held held = CTimeTransport::HeldKeys();
  if (scale) {
    transport_.Zoom(dx);
    DrawTicks(true);
    PositionScrubber(clock->clockTime);
    UpdateGuides();
    return kResultHandled;
  }
  if (scrub) {
    transport_.Scrub(*clock, dx, held.shift, held.ctrl);
    ShowNewTime();
    // Alt turns the owner's evaluation during the scrub the other way from auto-key.
    if (clock->autoKey != held.alt) {
      if (int32_t err = CallTime(false)) return err;
      UpdateKeyIndicator(false);
    }
    return kResultHandled;
  }
  double t = 0.0;
  if (!transport_.DragLength(*clock, dx, held.shift, held.ctrl, t)) return kResultHandled;
  PositionScrubber(clock->clockTime);
  // View and time text follow the dragged length `t`, while the scrubber is placed by the clock
  // time.
  KeepInView(t);
  DrawTicks(true);
  UpdateGuides();
  ShowTimeText(t);
  return kResultHandled;
}

int32_t CTimeControls::HandleGuidelineClick(QPoint where) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultOK;
  if (CTimeTransport::HeldKeys().alt) {
    transport_.ForgetWorkingRange();
    return SendToOwner("reset guide working", CElementMessage::kUsed, where, false);
  }
  const double keptTime = clock->clockTime;
  const bool toMiddle = CTimeTransport::HeldKeys().command;
  // The result tells which bound was taken, true for the end and false for the start, and it stays
  // the same for the whole drag.
  const bool end = transport_.PressRange(*clock, where.x, toMiddle);
  UpdateGuides();
  if (toMiddle) return kResultOK;
  CConsole* console = DragConsole(guideLine_);
  const bool hid = console && !console->PointerHidden();
  if (hid) console->HidePointer();
  transport_.ResetDrag();
  int32_t lastX = console ? console->PointerLoc().x : 0;
  while (ButtonStillHeld(console)) {
    const int32_t x = console->PointerLoc().x;
    const int32_t dx = x - lastX;
    if (dx == 0) continue;
    // Each step is measured from the last place seen: moving from 200 to 206 and then to 209 gives
    // 6 and 3.
    lastX = x;
    transport_.DragRangeBound(*clock, end, dx, CTimeTransport::HeldKeys().shift);
    UpdateGuides();
    ShowTimeText(end ? clock->rangeEndSeconds : clock->rangeStartSeconds);
    console->Update();
  }
  // The clock goes back to its time from before the press, and the transport then takes over the
  // range just set.
  clock->SetClockTime(keptTime, false);
  transport_.TakeWorkingRangeOf(*clock);
  if (hid) console->ShowPointer();
  return kResultOK;
}

// "smpte" is bound to this too, so a double click on the time text also sends "edit time".
int32_t CTimeControls::ScrubberButtonDown(CElement* element, CElement** out, QPoint where,
                                          const CEvent& event) {
  if (out) *out = element;
  CConsole* console = DragConsole(element);
  if (!element || !console) return kResultOK;
  const bool wasHidden = console->PointerHidden();
  if (!wasHidden) console->HidePointer();
  const QPoint press = console->PointerLoc();
  CElementMessage begin(CElementMessage::kDragBegin, element, where, event.where, 0);
  element->Notification(begin.kind, &begin);
  CTimeControls* self = Of(element);
  if (self && self->owner_ && IsDoubleClick(element)) {
    const int32_t result = self->SendToOwner("edit time", CElementMessage::kUsed, where, true);
    // The drag's begin has already gone out, so its end must follow here as well, or the owner
    // would be left in an open time run.
    CElementMessage end(CElementMessage::kDragEnd, element, where, where, 0);
    element->Notification(end.kind, &end);
    if (!wasHidden) console->ShowPointer();
    return result;
  }
  int32_t result = kResultOK;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    const int32_t dx = now.x - press.x;
    // Returning the cursor to the press point keeps the screen edge from stopping a drag. From a
    // press at 300, reaching 304 sends 4 and the next step counts from 300 again.
    if (dx != 0) console->MoveCursorTo(press);
    CElementMessage step(CElementMessage::kNotify, element, where, {dx, 0}, 0);
    const int32_t answer = element->Notification(step.kind, &step);
    // An owner error ends the drag at once; the release's message still closes it.
    if (answer != kResultOK && answer != kResultHandled) {
      result = answer;
      break;
    }
  }
  CElementMessage end(CElementMessage::kDragEnd, element, where, {0, 0}, 0);
  const int32_t ended = element->Notification(end.kind, &end);
  console->MoveCursorTo(press);
  if (!wasHidden) console->ShowPointer();
  if (result != kResultOK) return result;
  // "Handled" is the normal answer to the end message and becomes 0; other results pass through.
  return ended == kResultHandled ? kResultOK : ended;
}
