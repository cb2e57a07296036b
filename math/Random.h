#pragma once
// The system's replacement for the C library's rand/srand: a 15-bit linear congruential
// generator fixed in this code, so every random sequence is the same on every machine.
#include <cstdint>

inline constexpr int QRAND_MAX = 32767;

// Next value, 0 to 32767.
int QRand();
// Starts the sequence again from seed (the sequence before any QSrand is that of seed 1).
void QSrand(uint32_t seed);
