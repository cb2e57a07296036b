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
struct DragModifiers {
  bool shift = false, ctrl = false, alt = false, command = false;
};

// Read at the moment of each step, as the user may press or release them during a drag.
DragModifiers DragHeldModifiers() {
  DragModifiers m;
  if (CAppl* appl = CAppl::Appl()) {
    m.shift = appl->ShiftDown();
    m.ctrl = appl->ControlDown();
    m.alt = appl->OptionDown();
    m.command = appl->CommandDown();
  }
  return m;
}

CConsole* DragConsole(const CElement* element) {
  CConsole* console = ElementConsole(element);
  return console ? console : CConsole::Console();
}

// Whole frames that `pixels` of movement make at this scale and rate.
int32_t DragWholeFrames(float secondsPerPixel, double rate, int32_t pixels) {
  return int32_t(double(secondsPerPixel) * rate * pixels);
}

// The range bound on one side, in seconds with its frame.
void DragSetRangeBound(CTimeContext& clock, bool end, double seconds) {
  const uint32_t frame = uint32_t(seconds * clock.framesPerSecond);
  if (end) {
    clock.rangeEndSeconds = seconds;
    clock.rangeEndFrame = frame;
  } else {
    clock.rangeStartSeconds = seconds;
    clock.rangeStartFrame = frame;
  }
}
}  // namespace

int32_t CTimeControls::HandleDrag(CElementMessage& message) {
  CTimeContext* clock = Clock();
  const bool scale = scale_ && message.NameIs(scale_->Name().c_str());
  const bool scrub = message.NameIs("scrubber");
  const bool cap = message.NameIs("guide working cap right");
  if (!clock || (!scale && !scrub && !cap)) return kResultOK;
  const int32_t dx = message.point2.x;
  if (dx == 0) return kResultHandled;
  const DragModifiers held = DragHeldModifiers();
  const double rate = clock->framesPerSecond;
  if (scale) {
    secondsPerPixel_ += dx < 0 ? -kScaleStep : kScaleStep;
    secondsPerPixel_ = std::clamp(secondsPerPixel_, kMinSecondsPerPixel, kMaxSecondsPerPixel);
    spanLength_ = double(secondsPerPixel_) * guideRect_.Width();
    DrawTicks(true);
    PositionScrubber(clock->clockTime);
    UpdateGuides();
    return kResultHandled;
  }
  if (scrub) {
    if (held.shift) {
      double t = std::max(0.0, clock->clockTime + dx * double(secondsPerPixel_));
      if (held.ctrl)
        t = std::clamp(t, clock->rangeStartSeconds,
                       std::max(clock->rangeStartSeconds, clock->rangeEndSeconds));
      clock->SetClockTime(t, false);
    } else {
      dragAccumulator_ += dx;
      const int32_t n = DragWholeFrames(secondsPerPixel_, rate, dragAccumulator_);
      if (n != 0) {
        clock->SetFrame(uint32_t(std::max<int64_t>(0, int64_t(clock->currentFrame) + n)));
        dragAccumulator_ = 0;
      }
    }
    ShowNewTime();
    // Alt turns the owner's evaluation during the scrub the other way from auto-key.
    if (clock->autoKey != held.alt) {
      if (int32_t err = CallTime(false)) return err;
      UpdateKeyIndicator(false);
    }
    return kResultHandled;
  }
  double t = 0.0;
  if (held.shift) {
    t = clock->clockDuration + dx * double(secondsPerPixel_);
  } else {
    dragAccumulator_ += dx;
    if (DragWholeFrames(secondsPerPixel_, rate, dragAccumulator_) == 0) return kResultHandled;
    t = clock->clockDuration + dragAccumulator_ * double(secondsPerPixel_);
    dragAccumulator_ = 0;
  }
  t = std::max(0.0, t);
  clock->SetDuration(t, held.ctrl);
  PositionScrubber(clock->clockTime);
  KeepInView(t);
  DrawTicks(true);
  UpdateGuides();
  ShowTimeText(t);
  return kResultHandled;
}

int32_t CTimeControls::HandleGuidelineClick(QPoint where) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultOK;
  if (DragHeldModifiers().alt) {
    workingRange_ = 0;
    return SendToOwner("reset guide working", CElementMessage::kUsed, where, false);
  }
  const double rate = clock->framesPerSecond;
  const double t = where.x * double(secondsPerPixel_) + spanStart_;
  const double middle = (clock->rangeStartSeconds + clock->rangeEndSeconds) / 2.0;
  const double keptTime = clock->clockTime;
  workingRange_ = 1;
  const bool end = t >= middle;
  if (DragHeldModifiers().command) {
    DragSetRangeBound(*clock, end, middle);
    UpdateGuides();
    return kResultOK;
  }
  DragSetRangeBound(*clock, end, t);
  UpdateGuides();
  CConsole* console = DragConsole(guideLine_);
  const bool hid = console && !console->PointerHidden();
  if (hid) console->HidePointer();
  dragAccumulator_ = 0;
  int32_t lastX = console ? console->PointerLoc().x : 0;
  while (ButtonStillHeld(console)) {
    const int32_t x = console->PointerLoc().x;
    const int32_t dx = x - lastX;
    if (dx == 0) continue;
    lastX = x;
    if (!DragHeldModifiers().shift) {
      dragAccumulator_ += dx;
      const int32_t n = DragWholeFrames(secondsPerPixel_, rate, dragAccumulator_);
      if (n != 0) {
        if (end)
          clock->SetRangeEnd(
              uint32_t(std::clamp<int64_t>(int64_t(clock->rangeEndFrame) + n, clock->rangeStartFrame,
                                           std::max(clock->rangeStartFrame, clock->durationFrames))));
        else
          clock->SetRangeStart(
              uint32_t(std::clamp<int64_t>(int64_t(clock->rangeStartFrame) + n, 0, clock->rangeEndFrame)));
        dragAccumulator_ = 0;
      }
    } else {
      const double move = dx * double(secondsPerPixel_);
      if (end)
        DragSetRangeBound(*clock, true,
                          std::clamp(clock->rangeEndSeconds + move, clock->rangeStartSeconds,
                                     std::max(clock->rangeStartSeconds, clock->clockDuration)));
      else
        DragSetRangeBound(*clock, false,
                          std::clamp(clock->rangeStartSeconds + move, 0.0, clock->rangeEndSeconds));
    }
    UpdateGuides();
    ShowTimeText(end ? clock->rangeEndSeconds : clock->rangeStartSeconds);
    console->Update();
  }
  clock->SetClockTime(keptTime, false);
  workingRange_ = clock->rangeStartSeconds == 0.0 && clock->rangeEndSeconds == clock->clockDuration ? 0 : 1;
  if (hid) console->ShowPointer();
  return kResultOK;
}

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
    CElementMessage end(CElementMessage::kDragEnd, element, where, where, 0);
    element->Notification(end.kind, &end);
    if (!wasHidden) console->ShowPointer();
    return result;
  }
  int32_t result = kResultOK;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    const int32_t dx = now.x - press.x;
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
  return ended == kResultHandled ? kResultOK : ended;
}
