/*
 * Turns elapsed real time into a number of frames due and steps the clock until the count of steps
 * catches up.
 */
#include "scene/animation/CPlaybackPace.h"

#include <cmath>

#include "quorl/QuorlClock.h"
#include "scene/animation/CTimeContext.h"

CPlaybackPace::CPlaybackPace(const CTimeContext& clock)
    // One frame's step is the clock's own rate, held to at least one frame a second.
    : framesPerSecond_(1.0 / clock.StepSeconds(1)), startMs_(QuorlClock::Milliseconds()) {}

// Unsigned subtraction keeps the difference right when the millisecond counter wraps past its top
// once.
uint32_t CPlaybackPace::ElapsedMilliseconds() const { return QuorlClock::Milliseconds() - startMs_; }

uint64_t CPlaybackPace::FramesDue() const {
  return uint64_t(std::floor(double(ElapsedMilliseconds()) * framesPerSecond_ / 1000.0));
}

uint32_t CPlaybackPace::MillisecondsToNextFrame() const {
  // Rounded up because FramesDue rounds down: at 30 frames a second frame 1 falls at 33.3 ms, so
  // it is due at 34 and not at 33.
  const double dueMs = std::ceil(double(stepped_ + 1) * 1000.0 / framesPerSecond_);
  const double elapsed = double(ElapsedMilliseconds());
  return dueMs > elapsed ? uint32_t(dueMs - elapsed) : 0;
}

bool CPlaybackPace::StepToDue(CTimeContext& clock) {
  const uint64_t due = FramesDue();
  const uint64_t steps = due > stepped_ ? due - stepped_ : 1;
  for (uint64_t i = 0; i < steps; ++i) {
    if (!clock.StepFrame()) return i > 0;
    ++stepped_;
  }
  return true;
}
