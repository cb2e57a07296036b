// Playback in the time room: while "drawer 5" has it playing, every heartbeat shows the current
// frame (preview, ruler, time read-out, curve) and then steps the clock one frame by its play
// mode. A play-once run stops at the end of the working range.
#include "quorl/QuorlResults.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/CTimeRoom.h"

int32_t CTimeRoom::PlaybackTick() {
  if (!Playing_) return kResultOK;
  CTimeContext* clock = Clock_;
  if (!clock) {
    Playing_ = 0;
    return kResultOK;
  }
  if (int32_t err = RefreshPreview(true, true)) return err;
  if (int32_t err = PlaceArrowsAndScroll(kFollowCurrent)) return err;
  ShowCurrentTimeInSmpte();
  // A curve that cannot be drawn does not stop the run.
  DrawCurveArea();
  if (!clock->StepFrame() && clock->playMode == CTimeContext::kPlayOnce) {
    Playing_ = 0;
    return RefreshPreview(false, false);
  }
  return kResultOK;
}
