// The presses and drags of the time palette that move the document clock: the scrubber, the zoom
// handle, the end of the recorded length, the working range, start and end, stepping by frames
// and by keys, playback and the rewind to zero.
#include <memory>
#include <algorithm>
#include <cmath>
#include <new>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "editing/CTimeUndo.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "palettes/CPalettePeers.h"
#include "palettes/CTimePalette.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

namespace {
struct Modifiers {
  bool shift = false, ctrl = false, alt = false, command = false;
};
Modifiers HeldModifiers() {
  Modifiers m;
  if (CAppl* appl = CAppl::Appl()) {
    m.shift = appl->ShiftDown();
    m.ctrl = appl->ControlDown();
    m.alt = appl->OptionDown();
    m.command = appl->CommandDown();
  }
  return m;
}
void FlushInput() {
  if (CAppl* appl = CAppl::Appl()) appl->FlushQueue();
}
bool StrictlyWithin(const QRect& r, QPoint p) {
  return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
}
}  // namespace

int32_t CTimePalette::HandleDrag(CElementMessage& message) {
  CTimeContext* clock = Clock();
  const int32_t dx = message.point2.x;
  if (!clock) return kResultOK;
  const bool zoom = message.NameIs("scale right"), scrub = message.NameIs("scrubber"),
             length = message.NameIs("guide working cap right");
  if (!zoom && !scrub && !length) return kResultOK;
  if (dx == 0) return kResultHandled;
  const Modifiers held = HeldModifiers();
  const double rate = clock->framesPerSecond;
  if (zoom) {
    secondsPerPixel_ += dx < 0 ? -kZoomStep : kZoomStep;
    secondsPerPixel_ = std::clamp(secondsPerPixel_, kMinSecondsPerPixel, kMaxSecondsPerPixel);
    spanLength_ = double(secondsPerPixel_) * guideRect_.Width();
    DrawTicks(true);
    PlaceAtTime(scrubber_, clock->clockTime, 0.5, true);
    UpdateGuides(true);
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
      const int32_t n = int32_t(double(secondsPerPixel_) * rate * dragAccumulator_);
      if (n != 0) {
        clock->SetFrame(uint32_t(std::max<int64_t>(0, int64_t(clock->currentFrame) + n)));
        dragAccumulator_ = 0;
      }
    }
    ShowNewTime();
    if (clock->autoKey != held.alt)
      if (int32_t err = ApplyTime(true, true)) return err;
    return kResultHandled;
  }
  double L = 0.0;
  if (held.shift) {
    L = std::max(0.0, dx * double(secondsPerPixel_) + clock->clockDuration);
    clock->SetDuration(L, false);
    if (!workingRange_) {
      clock->rangeEndSeconds = L;
      clock->rangeEndFrame = uint32_t(L * rate);
    }
  } else {
    dragAccumulator_ += dx;
    if (int32_t(double(secondsPerPixel_) * rate * dragAccumulator_) == 0) return kResultHandled;
    L = std::max(0.0, dragAccumulator_ * double(secondsPerPixel_) + clock->clockDuration);
    clock->SetDuration(L, held.ctrl);
    dragAccumulator_ = 0;
  }
  PlaceAtTime(scrubber_, clock->clockTime, 0.5, true);
  KeepInView(L);
  DrawTicks(false);
  UpdateGuides(true);
  ShowTimeOf(L);
  return kResultHandled;
}

int32_t CTimePalette::ResetGuideWorking() {
  CTimeContext* clock = Clock();
  if (!clock) return kResultHandled;
  clock->rangeStartSeconds = 0.0;
  clock->rangeStartFrame = 0;
  clock->rangeEndSeconds = clock->clockDuration;
  clock->rangeEndFrame = uint32_t(clock->framesPerSecond * clock->clockDuration);
  UpdateGuides(true);
  return kResultHandled;
}

int32_t CTimePalette::PressGuideLine(QPoint where) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultOK;
  const Modifiers held = HeldModifiers();
  if (held.alt) {
    workingRange_ = 0;
    CElementMessage reset(CElementMessage::kUsed, "reset guide working", nullptr, kCanvasName, 0);
    return HandleElementMessage(reset);
  }
  const double rate = clock->framesPerSecond;
  const double t = where.x * double(secondsPerPixel_) + spanStart_;
  const double m = (clock->rangeStartSeconds + clock->rangeEndSeconds) / 2.0;
  const double keptTime = clock->clockTime;
  const uint32_t keptFrame = clock->currentFrame;
  workingRange_ = 1;
  const bool dragEnd = t >= m;
  auto setEnd = [&](bool endOne, double seconds) {
    if (endOne)
      clock->rangeEndSeconds = seconds, clock->rangeEndFrame = uint32_t(seconds * rate);
    else
      clock->rangeStartSeconds = seconds, clock->rangeStartFrame = uint32_t(seconds * rate);
  };
  if (held.command) {
    setEnd(dragEnd, m);
    UpdateGuides(true);
    return kResultOK;
  }
  setEnd(dragEnd, t);
  UpdateGuides(true);
  CConsole* console = Console();
  const bool hid = console && !console->PointerHidden();
  if (hid) console->HidePointer();
  int32_t lastX = console ? console->PointerLoc().x : 0;
  dragAccumulator_ = 0;
  while (ButtonStillHeld(console)) {
    const int32_t x = console->PointerLoc().x;
    const int32_t dx = x - lastX;
    if (dx == 0) continue;
    if (!HeldModifiers().shift) {
      dragAccumulator_ += dx;
      const int32_t n = int32_t(double(secondsPerPixel_) * rate * dragAccumulator_);
      if (n != 0) {
        if (dragEnd)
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
      if (dragEnd)
        setEnd(true, std::clamp(clock->rangeEndSeconds + move, clock->rangeStartSeconds,
                                std::max(clock->rangeStartSeconds, clock->clockDuration)));
      else
        setEnd(false, std::clamp(clock->rangeStartSeconds + move, 0.0, clock->rangeEndSeconds));
    }
    UpdateGuides(true);
    ShowTimeOf(dragEnd ? clock->rangeEndSeconds : clock->rangeStartSeconds);
    console->Update();
    lastX = x;
  }
  clock->SetClockTime(keptTime, false);
  clock->currentFrame = keptFrame;
  workingRange_ = clock->rangeStartSeconds == 0.0 && clock->rangeEndSeconds == clock->clockDuration ? 0 : 1;
  if (hid) console->ShowPointer();
  return kResultOK;
}

int32_t CTimePalette::GoToStart() { return GoTo(false); }
int32_t CTimePalette::GoToEnd() { return GoTo(true); }

int32_t CTimePalette::GoTo(bool end) {
  CDocWindow* doc = Document();
  CTimeContext* clock = Clock();
  if (!doc || !clock) return kResultHandled;
  auto undo = std::unique_ptr<CTimeUndo>(new (std::nothrow) CTimeUndo(&doc->Model()));
  if (!undo) return kResultOutOfMemory;
  doc->PushUndo(std::move(undo));
  clock->SetClockTime(end ? clock->clockDuration : 0.0, false);
  ShowNewTime();
  const int32_t err = ApplyTime(true, true);
  UnlightMemoryDot();
  if (err) return err;
  AnnounceNewTime(*doc);
  return kResultHandled;
}

int32_t CTimePalette::StepFrameBack() { return StepFrames(false); }
int32_t CTimePalette::StepFrameForward() { return StepFrames(true); }

void CTimePalette::EndPress(CImElement* button) {
  Lit(button, 0.5, true);
  // Whatever ended the press, the time change is finished: flags cleared, the undo pushed.
  EndTimeChange();
  FlushInput();
}

int32_t CTimePalette::StepFrames(bool forward) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultHandled;
  CImElement* button = forward ? next_ : prev_;
  Lit(button, 1.0, true);
  BeginTimeChange();
  CConsole* console = Console();
  uint32_t last = QuorlClock::Ticks();
  bool first = true;
  int32_t result = kResultHandled;
  do {
    if (!first && QuorlClock::Ticks() - last <= kFrameRepeatTicks) continue;
    last = QuorlClock::Ticks();
    if (forward) {
      if (clock->currentFrame + 1 <= clock->durationFrames) clock->SetFrame(clock->currentFrame + 1);
    } else if (clock->currentFrame > 0) {
      clock->SetFrame(clock->currentFrame - 1);
    }
    ShowNewTime();
    if (int32_t err = ApplyTime(!first, true)) {
      result = err;
      break;
    }
    first = false;
  } while (ButtonStillHeld(console));
  EndPress(button);
  return result;
}

int32_t CTimePalette::GoToPreviousKey() { return StepKeys(false); }
int32_t CTimePalette::GoToNextKey() { return StepKeys(true); }

double CTimePalette::FindKeyTime(bool forward, double t) const {
  CDocWindow* doc = Document();
  CTimeContext* clock = Clock();
  double b = forward ? clock->documentDuration : kNoEarlierKey;
  auto look = [&](C3dAnimElement* element, int32_t first, int32_t last) {
    if (!element) return;
    double found = 0.0;
    if (forward) {
      element->GetNextKeyTimeRange(found, t, clock->documentDuration, first, last);
      b = std::min(b, found);
    } else {
      element->GetPrevKeyTimeRange(found, t, first, last);
      b = std::max(b, found);
    }
  };
  CSelection& selection = doc->Selection();
  if (selection.Count() > 0) {
    uint32_t cursor = 0;
    while (C3dObject* object = selection.Next(cursor)) look(object, 0, kLastObjectParameter);
  } else {
    if (MainCameraIsCurrent()) look(doc->Camera(CDocWindow::kMainCamera), 0, kLastCameraParameter);
    look(doc->Sky(), 0, kLastSkyParameter);
    look(doc->Sun(), kFirstSunParameter, kLastSunParameter);
  }
  return b;
}

int32_t CTimePalette::StepKeys(bool forward) {
  CTimeContext* clock = Clock();
  if (!clock || !Document()) return kResultHandled;
  if (!forward &&
      (std::fabs(clock->documentDuration) < kKeyTolerance || std::fabs(clock->documentTime) < kKeyTolerance))
    return kResultOK;
  CImElement* button = forward ? next_ : prev_;
  Lit(button, 1.0, true);
  BeginTimeChange();
  CConsole* console = Console();
  uint32_t last = QuorlClock::Ticks();
  bool first = true;
  int32_t result = kResultHandled;
  do {
    if (!first && QuorlClock::Ticks() - last < kKeyRepeatTicks) continue;
    last = QuorlClock::Ticks();
    first = false;
    double b = FindKeyTime(forward, clock->documentTime);
    if (std::fabs(clock->documentTime - b) < kKeyTolerance) continue;
    b = std::clamp(b, 0.0, std::max(0.0, clock->documentDuration));
    clock->SetTime(b);
    ShowNewTime();
    int32_t err = ApplyTime(true, true);
    if (!err) err = UpdateKeyIndicator(true);
    if (err) {
      result = err;
      break;
    }
  } while (ButtonStillHeld(console));
  EndPress(button);
  return result;
}

int32_t CTimePalette::Play() {
  CDocWindow* doc = Document();
  CTimeContext* clock = Clock();
  CAppl* appl = CAppl::Appl();
  if (!doc || !clock) return kResultHandled;
  UnlightMemoryDot();
  CConsole* console = Console();
  while (ButtonStillHeld(console)) {}
  FlushInput();
  const bool renderDisplay = (doc->DisplayMode() & CDocWindow::kRenderDisplay) != 0;
  if (renderDisplay || clock->clockTime < clock->rangeStartSeconds ||
      clock->clockTime > clock->rangeEndSeconds)
    clock->SetClockTime(clock->rangeStartSeconds, false);
  Lit(autoKey_, 0.0, true);
  play_->SetIndex(1, false);
  Lit(play_, 1.0, true);
  if (renderDisplay && peers_->HasMakeMovieDialog()) {
    const int32_t err = peers_->OpenMakeMovieDialog();
    play_->SetIndex(0, false);
    Lit(play_, 0.0, true);
    return err;
  }
  doc->SetDragging(true);
  if (clock->playMode == CTimeContext::kPlayOnce && !clock->StepFrame())
    clock->SetClockTime(clock->rangeStartSeconds, false);
  const bool realtime = CRealtimeView::IsActive();
  if (realtime) CRealtimeView::SetPlaybackMode(true);
  autoKey_->SetPointerProc(&CTimePalette::PlaybackPointerProc);
  int32_t result = kResultOK;
  do {
    ShowCurrentTime(true);
    PlaceAtTime(scrubber_, clock->clockTime, 0.5, true);
    KeepInView(clock->clockTime);
    DrawTicks(false);
    UpdateGuides(true);
    if ((result = ApplyTime(true, true)) != kResultOK) break;
    if (console) {
      const QPoint pointer = console->PointerLoc();
      RunPointerProc(autoKey_, pointer, QuorlDesktopToLocal(pointer));
      console->Update();
    }
  } while (appl && !appl->InterruptionInQueue() && appl->IsFrontProcess() && clock->StepFrame());
  // Every way out puts back what playback set.
  if (realtime) CRealtimeView::SetPlaybackMode(false);
  doc->SetDragging(false);
  autoKey_->SetPointerProc(&CTimePalette::AutoKeyPointerProc);
  play_->SetIndex(0, false);
  hovered_ = nullptr;
  const QPoint pointer = console ? QuorlDesktopToLocal(console->PointerLoc()) : QPoint{-1, -1};
  if (console) RunPointerProc(play_, console->PointerLoc(), pointer);
  if (!QContains(play_->PhLocation(), pointer)) Lit(play_, 0.0, true);
  Lit(autoKey_, 0.0, true);
  if (result != kResultOK) {
    FlushInput();
    return result;
  }
  if (appl && appl->ButtonDownsInQueue() > 0 && StrictlyWithin(autoKey_->PhLocation(), pointer)) {
    // The click that stopped playback on the rewind button rewinds too.
    FlushInput();
    if (int32_t err = RewindToZero(true)) return err;
  }
  result = ApplyTime(true, true);
  if (result == kResultOK) AnnounceNewTime(*doc);
  FlushInput();
  return result == kResultOK ? kResultHandled : result;
}

int32_t CTimePalette::RewindToZero(bool evaluate) {
  CTimeContext* clock = Clock();
  CDocWindow* doc = Document();
  if (!clock || !doc) return kResultOK;
  autoKey_->SetIndex(1, false);
  Lit(autoKey_, 1.0, true);
  clock->SetTime(0.0);
  clock->backwards = false;
  ShowNewTime();
  int32_t result = kResultOK;
  if (evaluate) {
    result = ApplyTime(true, true);
    if (result == kResultOK) AnnounceNewTime(*doc);
  }
  autoKey_->SetIndex(0, false);
  Lit(autoKey_, 0.0, true);
  return result;
}
