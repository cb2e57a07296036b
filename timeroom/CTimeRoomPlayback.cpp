// Playback in the time room: while "drawer 5" has it playing, the heartbeat (and every pass of a
// drag loop) shows the current frame (preview, ruler, time read-out, curve) when it falls due in
// real time, frames that fell due meanwhile skipped. A play-once run stops after the last frame of
// the working range.
#include "quorl/QuorlResults.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CTimeRoom.h"

int32_t CTimeRoom::PlaybackTick() {
  if (!Playing_) {
    Pace_.reset();
    return kResultOK;
  }
  CTimeContext* clock = Clock_;
  if (!clock) {
    SetPlaying(false);
    return kResultOK;
  }
  if (!Pace_) {
    // The run's first tick shows the frame play starts from.
    Pace_.emplace(*clock);
  } else {
    if (Pace_->MillisecondsToNextFrame() > 0) return kResultOK;
    if (!Pace_->StepToDue(*clock)) {
      // Only a play-once run has no next frame.
      SetPlaying(false);
      return RefreshPreview(false, false);
    }
  }
  if (int32_t err = RefreshPreview(true, true)) return err;
  if (int32_t err = PlaceArrowsAndScroll(kFollowCurrent)) return err;
  ShowCurrentTimeInSmpte();
  // A curve that cannot be drawn does not stop the run.
  DrawCurveArea();
  return kResultOK;
}
