#pragma once
// A stopwatch over the process clock, and waits counted in ticks (1/60 s) or milliseconds.
#include <cstdint>

class CTimer {
 public:
  CTimer() { Start(); }
  void Start();

  uint32_t DeltaTicks() const;
  uint32_t DeltaMilliSeconds() const;
  double DeltaSeconds() const;

  // Waits until the tick count has moved on by n (so at least n - 1 whole ticks pass).
  static void DelayTicks(uint32_t ticks);
  static void DelayMilliSeconds(uint32_t ms);

 private:
  uint32_t startMs_ = 0;
  uint32_t startTicks_ = 0;
};
