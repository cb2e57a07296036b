#include "quorl/CTimer.h"

#include <algorithm>

#include "quorl/QuorlClock.h"

void CTimer::Start() {
  startMs_ = QuorlClock::Milliseconds();
  startTicks_ = QuorlClock::Ticks();
}

uint32_t CTimer::DeltaTicks() const { return QuorlClock::Ticks() - startTicks_; }

uint32_t CTimer::DeltaMilliSeconds() const { return QuorlClock::Milliseconds() - startMs_; }

double CTimer::DeltaSeconds() const { return DeltaMilliSeconds() / 1000.0; }

void CTimer::DelayTicks(uint32_t ticks) {
  uint32_t target = QuorlClock::Ticks() + ticks;
  // Sleep up to the first millisecond of the next tick each step, so a wait begun late in a tick
  // ends on the target tick instead of one past it. A clock that does not move under a sleep
  // handler still ends: the loop is bounded by the steps a full wait needs.
  uint64_t steps = uint64_t(ticks) + 2;
  while (int32_t(target - QuorlClock::Ticks()) > 0 && steps-- > 0) {
    const uint64_t now = QuorlClock::Milliseconds();
    const uint64_t nextTickMs = ((now * 3 / 50 + 1) * 50 + 2) / 3;
    QuorlClock::SleepMilliseconds(uint32_t(std::clamp<uint64_t>(nextTickMs - now, 1, 17)));
  }
}

void CTimer::DelayMilliSeconds(uint32_t ms) { QuorlClock::SleepMilliseconds(ms); }
