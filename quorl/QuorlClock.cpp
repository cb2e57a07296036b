/*
 * Answers time queries from one shared state, which holds either a steady real clock or a virtual
 * count that moves only when told to. Waiting goes first to the sleep handler, then to virtual
 * time, then to a real sleep.
 */
#include "quorl/QuorlClock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {
struct ClockState {
  bool isVirtual = false;
  uint64_t virtualMs = 0;
  int64_t virtualCalendar = 0;
  QuorlClock::SleepHandler handler = nullptr;
  void* context = nullptr;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Built at the first use of the clock, which is therefore the moment real milliseconds count from.
ClockState& Clock() {
  static ClockState state;
  return state;
}

uint64_t NowMs() {
  ClockState& s = Clock();
  if (s.isVirtual) return s.virtualMs;
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.start)
          .count());
}
}  // namespace

uint32_t QuorlClock::Milliseconds() { return uint32_t(NowMs()); }

// Ticks come from the 64-bit count, not the wrapped one, so they do not drop when Milliseconds
// wraps; 1000 ms give 60 ticks.
uint32_t QuorlClock::Ticks() { return MillisecondsToTicks(NowMs()); }

int64_t QuorlClock::CalendarSeconds() {
  const ClockState& s = Clock();
  if (s.isVirtual) return s.virtualCalendar + int64_t(s.virtualMs / 1000);
  return int64_t(std::time(nullptr));
}

void QuorlClock::SetVirtualCalendar(int64_t seconds) { Clock().virtualCalendar = seconds; }

void QuorlClock::SleepMilliseconds(uint32_t ms) {
  ClockState& s = Clock();
  // The handler is called even for a wait of 0.
  if (s.handler) {
    s.handler(ms, s.context);
  } else if (s.isVirtual) {
    s.virtualMs += ms;
  } else if (ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void QuorlClock::UseVirtual(uint32_t startMilliseconds) {
  Clock().isVirtual = true;
  Clock().virtualMs = startMilliseconds;
}

// Real time resumes from the original start, as if it had run on during virtual mode.
void QuorlClock::UseReal() { Clock().isVirtual = false; }

bool QuorlClock::IsVirtual() { return Clock().isVirtual; }

void QuorlClock::Advance(uint32_t ms) {
  if (Clock().isVirtual) Clock().virtualMs += ms;
}

void QuorlClock::SetSleepHandler(SleepHandler handler, void* context) {
  Clock().handler = handler;
  Clock().context = context;
}
