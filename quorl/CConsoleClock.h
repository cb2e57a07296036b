#pragma once
// The console's view of the process clock: milliseconds, and under the headless backend a virtual
// clock that only moves when polled or told to.
#include <cstdint>

class CConsoleClock {
 public:
  static uint32_t Milliseconds();
  static uint32_t Ticks() { return uint32_t(uint64_t(Milliseconds()) * 3 / 50); }
  static bool IsVirtual();
  static void SetVirtual(bool on);
  // Moves a virtual clock forward; sleeps that long on a real clock.
  static void Advance(uint32_t ms);
};
