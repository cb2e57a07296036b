#include "math/Random.h"

namespace {
uint32_t gRandState = 1;
}

int QRand() {
  gRandState = gRandState * 214013u + 2531011u;
  return int((gRandState >> 16) & 0x7FFF);
}

void QSrand(uint32_t seed) { gRandState = seed; }
