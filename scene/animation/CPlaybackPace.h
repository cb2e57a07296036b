#pragma once
// Paces playback in real time: frame n after the start is shown no earlier than n frame periods
// after play began, and frames that fell due while an earlier one was being drawn are skipped, so
// a scene that draws slowly still plays in the animation's own length.
#include <cstdint>

class CTimeContext;

class CPlaybackPace {
 public:
  // Play begins now, with the clock's current frame on screen.
  explicit CPlaybackPace(const CTimeContext& clock);

  // Milliseconds until the next frame falls due; 0 when it is due now.
  uint32_t MillisecondsToNextFrame() const;
  // Steps the clock on to the latest frame due now (one step when none is due yet). False when the
  // clock had no next frame; a run of steps that reaches the end stops there and answers true,
  // so the last frame is still shown.
  bool StepToDue(CTimeContext& clock);

 private:
  uint32_t ElapsedMilliseconds() const;
  uint64_t FramesDue() const;

  double framesPerSecond_;
  uint32_t startMs_;
  uint64_t stepped_ = 0;
};
