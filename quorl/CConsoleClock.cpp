/*
 * Answers milliseconds from the steady clock, counted from its first reading, or from a counter
 * that Advance moves while virtual time is on.
 */
#include "quorl/CConsoleClock.h"

#include <chrono>
#include <thread>

namespace {
bool gVirtual = false;
uint32_t gVirtualMs = 0;

uint32_t RealMs() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return uint32_t(duration_cast<milliseconds>(steady_clock::now() - start).count());
}
}  // namespace

uint32_t CConsoleClock::Milliseconds() { return gVirtual ? gVirtualMs : RealMs(); }
bool CConsoleClock::IsVirtual() { return gVirtual; }

void CConsoleClock::SetVirtual(bool on) {
  // Virtual time goes on from the real reading instead of starting at zero.
  if (on && !gVirtual) gVirtualMs = RealMs();
  gVirtual = on;
}

void CConsoleClock::Advance(uint32_t ms) {
  if (gVirtual)
    gVirtualMs += ms;
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
