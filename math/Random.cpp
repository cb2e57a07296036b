/*
 * Serves every caller from one shared generator, so their draws interleave.
 */
#include "math/Random.h"

namespace {
QRandStream gRandom;
}

int QRand() { return gRandom.Next(); }

void QSrand(uint32_t seed) { gRandom.Seed(seed); }
