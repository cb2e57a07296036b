#include "quorl/CTimer.h"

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
  // Sleep in small steps until the tick count arrives; each step is at most one tick long, so
  // the wait never overshoots by more than a tick. A clock that does not move under a sleep
  // handler still ends: the loop is bounded by the steps a full wait needs.
  uint64_t steps = uint64_t(ticks) + 2;
  while (int32_t(target - QuorlClock::Ticks()) > 0 && steps-- > 0) {
    uint32_t leftTicks = target - QuorlClock::Ticks();
    uint32_t ms = uint32_t((uint64_t(leftTicks) * 50 + 2) / 3);
    QuorlClock::SleepMilliseconds(ms < 17 ? ms : 17);
  }
}

void CTimer::DelayMilliSeconds(uint32_t ms) { QuorlClock::SleepMilliseconds(ms); }
