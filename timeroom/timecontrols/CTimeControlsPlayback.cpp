// The strip's transport: playback in the owner editor, stop, go to start and end, and stepping by
// frames or by keys while "prev" or "next" is held. Every step moves the document clock, refreshes
// the strip and hands the new time to the owner.
#include "app/ButtonBehaviours.h"
#include "app/CPaletteCanvas.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CPlaybackPace.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/timecontrols/CTimeControls.h"

namespace {
CConsole* PlaybackConsole(const CPaletteCanvas* owner) {
  CConsole* console = owner ? owner->Console() : nullptr;
  return console ? console : CConsole::Console();
}

void PlaybackFlushQueue() {
  if (CAppl* appl = CAppl::Appl()) appl->FlushQueue();
}

void PlaybackLook(CImElement* element, int32_t image, double opacity) {
  if (!element) return;
  if (image >= 0) element->SetIndex(image, false);
  element->SetImOpacity(opacity);
}

bool PlaybackStrictlyInside(const QRect& r, QPoint p) {
  return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
}
}  // namespace

int32_t CTimeControls::GoToStart() { return GoTo(false); }
int32_t CTimeControls::GoToEnd() { return GoTo(true); }

int32_t CTimeControls::GoTo(bool end) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultHandled;
  clock->SetClockTime(end ? clock->clockDuration : 0.0, false);
  ShowNewTime();
  const int32_t err = CallTime(false);
  UnlightMemoryDot();
  if (err) return err;
  UpdateKeyIndicator(false);
  return kResultHandled;
}

int32_t CTimeControls::Stop(bool tellOwner) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultOK;
  PlaybackLook(stop_, 1, 1.0);
  clock->SetTime(0.0);
  clock->backwards = false;
  ShowNewTime();
  // An owner error still puts the button back before it is returned.
  const int32_t err = tellOwner ? CallTime(false) : kResultOK;
  if (!err) CTimer::DelayTicks(CTimeTransport::kPressPauseTicks);
  PlaybackLook(stop_, 0, 0.0);
  return err;
}

int32_t CTimeControls::Play() {
  CTimeContext* clock = Clock();
  if (!clock) return kResultOK;
  CConsole* console = PlaybackConsole(owner_);
  CAppl* appl = CAppl::Appl();
  UnlightMemoryDot();
  while (ButtonStillHeld(console)) {}
  PlaybackFlushQueue();
  const bool stepped = clock->StepFrame();
  if ((!stepped && clock->playMode == CTimeContext::kPlayOnce) ||
      clock->currentFrame < clock->rangeStartFrame || clock->currentFrame > clock->rangeEndFrame)
    clock->SetClockTime(clock->rangeStartSeconds, false);
  PlaybackLook(stop_, -1, 0.0);
  PlaybackLook(play_, 1, 1.0);
  CPlaybackPace pace(*clock);
  int32_t result = kResultOK;
  do {
    ShowNewTime();
    if ((result = CallTime(true)) != kResultOK) break;
    UpdateKeyIndicator(false);
    if (console && stop_ && stop_->Canvas()) {
      const QPoint pointer = console->PointerLoc();
      StopHoverProc(stop_, nullptr, stop_->Canvas()->QuorlDesktopToLocal(pointer), CEvent{});
      console->Update();
    }
  } while (CTimeTransport::PlayOn(*clock, pace));
  // However playback ended, the buttons look as they do after it.
  if (play_) play_->SetIndex(0, false);
  hovered_ = nullptr;
  const QPoint pointer =
      console && owner_ ? owner_->QuorlDesktopToLocal(console->PointerLoc()) : QPoint{-1, -1};
  // At rest again: the pointer still on Play gives it the hover's one-time look only.
  if (play_) play_->SetImOpacity(0.0);
  if (result == kResultOK && appl && stop_ && appl->ButtonDownsInQueue() > 0 &&
      PlaybackStrictlyInside(stop_->PhLocation(), pointer)) {
    // The click that ended playback on "stop" is stop's own press.
    PlaybackFlushQueue();
    if (CElEventProc press = stop_->ButtonDownProc()) {
      const QRect r = stop_->PhLocation();
      const QPoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      CEvent event;
      event.kind = CEvent::kButtonDown;
      event.button = 1;
      event.where = owner_ ? owner_->LocalToQuorlDesktop(centre) : centre;
      CElement* taken = nullptr;
      press(stop_, &taken, centre, event);
    }
  }
  PlaybackFlushQueue();
  return result;
}

int32_t CTimeControls::RepeatPrevFrame() { return RepeatFrame(false); }
int32_t CTimeControls::RepeatNextFrame() { return RepeatFrame(true); }
int32_t CTimeControls::RepeatPrevKey() { return RepeatKey(false); }
int32_t CTimeControls::RepeatNextKey() { return RepeatKey(true); }

int32_t CTimeControls::RepeatFrame(bool forward) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultOK;
  CTimeTransport::StepFrame(*clock, forward);
  ShowNewTime();
  if (int32_t err = CallTime(false)) return err;
  UpdateKeyIndicator(false);
  return kResultOK;
}

int32_t CTimeControls::RepeatKey(bool forward) {
  CTimeContext* clock = Clock();
  if (!clock) return kResultOK;
  CallEvent(forward ? kEventNextKey : kEventPrevKey);
  if (int32_t err = CallTime(false)) return err;
  PositionScrubber(clock->clockTime);
  ShowTimeText(clock->clockTime);
  UpdateKeyIndicator(false);
  return kResultOK;
}

int32_t CTimeControls::StepRepeatedly(CImElement* button, int32_t (CTimeControls::*step)()) {
  PlaybackLook(button, -1, 1.0);
  UnlightMemoryDot();
  PlaybackLook(scrubber_, 1, scrubber_ ? scrubber_->ImOpacity() : 1.0);
  const bool told = bool(eventCallback_);
  int32_t result = told ? CallEvent(kEventBeginTimeRun) : kResultOK;
  CConsole* console = PlaybackConsole(owner_);
  uint32_t last = QuorlClock::Ticks();
  bool first = true;
  while (result == kResultOK && (first || ButtonStillHeld(console))) {
    if (!first && QuorlClock::Ticks() - last <= kRepeatTicks) continue;
    last = QuorlClock::Ticks();
    first = false;
    result = (this->*step)();
  }
  // An owner error ends the press as its release does, so the owner's run of time changes is
  // closed before the error goes back.
  // The hover's half look once while the pointer is on the button, then the button at rest.
  const bool under = button && console && owner_ &&
                     QContains(button->PhLocation(), owner_->QuorlDesktopToLocal(console->PointerLoc()));
  PlaybackLook(button, -1, under ? 0.5 : 0.0);
  if (console) console->Update();
  if (button) button->SetImOpacity(0.0, false);
  PlaybackLook(scrubber_, 0, scrubber_ ? scrubber_->ImOpacity() : 1.0);
  UpdateKeyIndicator(false);
  if (told) CallEvent(kEventEndTimeRun);
  return result == kResultOK ? kResultHandled : result;
}
