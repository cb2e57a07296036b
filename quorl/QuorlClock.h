#pragma once
// The one process clock: milliseconds since start (wrapping at 2^32 like the system timer) and
// ticks of 1/60 s (milliseconds x 3 / 50). Everything that waits or measures time goes through it.
//
// Driving it (tests, the headless backend):
//   QuorlClock::UseVirtual(start)  time stands still at `start` ms until advanced
//   QuorlClock::Advance(ms)        moves virtual time on
//   QuorlClock::UseReal()          back to the steady system clock
//   QuorlClock::SetVirtualCalendar(s)  the calendar time that virtual time starts from
// A wait (SleepMilliseconds) in virtual mode advances virtual time by the wait. A sleep handler,
// when set, is called instead of any sleeping in either mode: a backend can run its queue while
// the program waits (it should advance virtual time itself).
#include <cstdint>

class QuorlClock {
 public:
  using SleepHandler = void (*)(uint32_t milliseconds, void* context);

  static uint32_t Milliseconds();
  static uint32_t Ticks();
  static uint32_t MillisecondsToTicks(uint64_t ms) { return uint32_t(ms * 3 / 50); }
  // Seconds since 1970 (the C library's time); in virtual mode the virtual calendar time plus the
  // whole seconds of virtual time, so that whatever is seeded from it can be fixed by a test.
  static int64_t CalendarSeconds();

  static void SleepMilliseconds(uint32_t ms);

  static void UseVirtual(uint32_t startMilliseconds = 0);
  static void UseReal();
  static bool IsVirtual();
  static void Advance(uint32_t ms);
  static void SetVirtualCalendar(int64_t seconds);
  static void SetSleepHandler(SleepHandler handler, void* context = nullptr);
};
