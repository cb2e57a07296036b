// The time room's transport: the drawer buttons that go to the start or end of the working range,
// jump from key to key or step by frames while held, play and stop, and the update that follows
// every jump in time.
#include <algorithm>
#include <cmath>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CTimeRoom.h"

// Picks the action by the name of the pressed button and reports kResultHandled once it succeeds,
// an error code if it fails, and kResultOK for a name it does not know. The held-button actions
// loop inside this call until the button is released.
int32_t CTimeRoom::Transport(CElementMessage& message) {
  CTimeContext* clock = Clock_;
  if (!clock) return kResultHandled;
  const bool option = CAppl::AltHeld();
  int32_t result = kResultOK;
  if (message.NameIs("drawer 2") || message.NameIs("drawer 7")) {
    Playing_ = 0;
    clock->SetClockTime(message.NameIs("drawer 2") ? clock->rangeStartSeconds : clock->clockDuration, false);
    result = OnCurrentTimeChanged(true);
  } else if (message.NameIs("drawer 3")) {
    Playing_ = 0;
    result = option ? StepBackWhileHeld() : GoToPreviousKey();
  } else if (message.NameIs("drawer 4")) {
    Playing_ = 0;
    result = RefreshPreview(false, false);
  } else if (message.NameIs("drawer 5")) {
    // Playback restarts from the range start if the current frame lies outside the range, or if
    // StepFrame() returns false in play-once mode. With a range of 10 to 50, a current frame of 60
    // restarts. StepFrame() is not called outside the range.
    const bool inRange =
        clock->rangeStartFrame <= clock->currentFrame && clock->currentFrame <= clock->rangeEndFrame;
    // A play-once run that has reached its end starts again from the range start.
    if (!(inRange && (clock->StepFrame() || clock->playMode != CTimeContext::kPlayOnce))) {
      clock->SetClockTime(clock->rangeStartSeconds, false);
      if (TimescaleImage_) TimescaleImage_->Invalidated();
    }
    SetPlaying(true);
  } else if (message.NameIs("drawer 6")) {
    // Outside the range the button does nothing, and playback is not stopped, but the message
    // still counts as handled.
    if (clock->rangeStartFrame <= clock->currentFrame && clock->currentFrame <= clock->rangeEndFrame) {
      Playing_ = 0;
      result = option ? StepForwardWhileHeld() : GoToNextKey();
    }
  } else {
    return kResultOK;
  }
  return result == kResultOK ? kResultHandled : result;
}

// The time readout and arrows are updated on every call. The preview and curves follow only with
// live preview on or when forced, which lets callers put off the costly part.
int32_t CTimeRoom::OnCurrentTimeChanged(bool forced) {
  ShowCurrentTimeInSmpte();
  if (int32_t err = PlaceArrowsAndScroll(kFollowCurrent)) return err;
  if (!LivePreview() && !forced) return kResultOK;
  if (int32_t err = RefreshPreview(true, false)) return err;
  return DrawCurveArea();
}

int32_t CTimeRoom::StepBackWhileHeld() { return StepWhileHeld(false); }
int32_t CTimeRoom::StepForwardWhileHeld() { return StepWhileHeld(true); }

int32_t CTimeRoom::StepWhileHeld(bool forward) {
  CTimeContext* clock = Clock_;
  if (!clock) return kResultHandled;
  CConsole* console = Console();
  uint32_t last = QuorlClock::Ticks();
  bool first = true;
  do {
    // In a do-while loop, continue goes on to the condition, so a release is noticed during the
    // wait as well. The first pass skips the wait, so a short click moves one frame.
    if (!first && QuorlClock::Ticks() - last < kRepeatTicks) continue;
    last = QuorlClock::Ticks();
    first = false;
    // Steps are bounded by 0 and durationFrames inclusive, not by the working range. With
    // durationFrames at 100, frame 99 still moves to 100, and 100 stays.
    if (forward && clock->currentFrame + 1 <= clock->durationFrames)
      clock->SetFrame(clock->currentFrame + 1);
    else if (!forward && clock->currentFrame > 0)
      clock->SetFrame(clock->currentFrame - 1);
    ShowCurrentTimeInSmpte();
    if (int32_t err = PlaceArrowsAndScroll(kFollowCurrent)) return err;
    if (LivePreview()) {
      if (int32_t err = RefreshPreview(true, false)) return err;
      DrawCurveArea();
    }
    UpdateIfVisible();
  } while (ButtonStillHeld(console));
  // Without live preview the loop moved only the readout and arrows, so the preview and curves are
  // brought up to date once, after the release.
  if (!LivePreview())
    if (int32_t err = OnCurrentTimeChanged(true)) return err;
  return kResultHandled;
}

int32_t CTimeRoom::GoToPreviousKey() { return JumpToKeyWhileHeld(false); }
int32_t CTimeRoom::GoToNextKey() { return JumpToKeyWhileHeld(true); }

int32_t CTimeRoom::JumpToKeyWhileHeld(bool forward) {
  CTimeContext* clock = Clock_;
  // Nothing to do for a document without length, or when the time already stands at the end being
  // jumped towards. Transport turns this kResultOK into handled.
  if (!clock || std::fabs(clock->documentDuration) < kKeyTolerance) return kResultOK;
  if (!forward && std::fabs(clock->documentTime) < kKeyTolerance) return kResultOK;
  if (forward && std::fabs(clock->documentTime - clock->documentDuration) < kKeyTolerance) return kResultOK;
  CConsole* console = Console();
  uint32_t last = QuorlClock::Ticks();
  bool first = true;
  do {
    if (!first && QuorlClock::Ticks() - last < kRepeatTicks) continue;
    first = false;
    last = QuorlClock::Ticks();
    // With no key to go to, the loop keeps waiting for the release without redrawing.
    if (!JumpToKey(forward)) continue;
    if (int32_t err = OnCurrentTimeChanged(true)) return err;
    if (CurveArea_) CurveArea_->Invalidated();
    UpdateIfVisible();
    // Timing restarts after the redraw, so a slow redraw does not use up the pause before the next
    // jump. StepWhileHeld instead counts its redraw as part of the interval.
    last = QuorlClock::Ticks();
  } while (ButtonStillHeld(console));
  return kResultOK;
}

// Passes one candidate time by reference through all root rows, then moves the clock to it. Going
// forward, the candidate starts at the document's end: from 4 in a document of length 10, it stays
// 10 if no row changes it. Returns false if the result is where the clock already stands. Clock_
// must be set, which JumpToKeyWhileHeld checks.
bool CTimeRoom::JumpToKey(bool forward) {
  CTimeContext* clock = Clock_;
  double best = forward ? clock->documentDuration : kNoEarlierKey;
  for (const TrackRow& row : RootRows_) {
    if (forward)
      FindNextKey(row, best, true);
    else
      FindPreviousKey(row, best, true);
  }
  if (std::fabs(clock->documentTime - best) < kKeyTolerance) return false;
  // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
  // its bounds are reversed.
  clock->SetTime(std::clamp(best, 0.0, std::max(clock->documentDuration, 0.0)));
  return true;
}

// Walks childRows whether they are open or closed, so keys in closed rows are found too. Parameter
// rows are not visited; recurse is handed to the element's own search instead.
int32_t CTimeRoom::FindPreviousKey(const TrackRow& row, double& time, bool recurse) {
  CTimeContext* clock = Clock_;
  if (!clock) return kResultOK;
  if (row.element) row.element->GetPrevKeyTime(time, clock->documentTime, recurse);
  if (recurse)
    for (const TrackRow& child : row.childRows) FindPreviousKey(child, time, recurse);
  return kResultOK;
}

// Forward counterpart of FindPreviousKey, with the same walk. The search starts from the clock's
// documentTime, and time carries the candidate from row to row.
int32_t CTimeRoom::FindNextKey(const TrackRow& row, double& time, bool recurse) {
  CTimeContext* clock = Clock_;
  if (!clock) return kResultOK;
  if (row.element) row.element->GetNextKeyTime(time, clock->documentTime, 0, recurse);
  if (recurse)
    for (const TrackRow& child : row.childRows) FindNextKey(child, time, recurse);
  return kResultOK;
}
