#pragma once
// The system's replacement for the C library's rand/srand: a 15-bit linear congruential
// generator fixed in this code, so every random sequence is the same on every machine.
#include <cstdint>

inline constexpr int QRAND_MAX = 32767;

// One sequence of the generator with its own state, for code that must not share the
// process-wide one (each render worker draws from its own, seeded per camera ray).
class QRandStream {
 public:
  explicit QRandStream(uint32_t seed = 1) : state_(seed) {}
  // Next value, 0 to 32767.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return int((state_ >> 16) & 0x7FFF);
  }
  void Seed(uint32_t seed) { state_ = seed; }

 private:
  uint32_t state_;
};

// Next value of the process-wide sequence, 0 to 32767.
int QRand();
// Starts the sequence again from seed (the sequence before any QSrand is that of seed 1).
void QSrand(uint32_t seed);
