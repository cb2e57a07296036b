/*
 * Holds the vector's squared length and its in-place byte reversal.
 */
#include "math/C3dVector.h"

#include <cstring>

double C3dVector::LengthSq() const {
  long double lx = x, ly = y, lz = z;
  return double(lx * lx + ly * ly + lz * lz);
}

namespace {
void FlipDouble(double& v) {
  unsigned char b[sizeof(double)];
  std::memcpy(b, &v, sizeof b);
  // Swaps bytes 0 and 7, 1 and 6, and so on; a second flip restores the value.
  for (size_t i = 0; i < sizeof b / 2; ++i) {
    unsigned char t = b[i];
    b[i] = b[sizeof b - 1 - i];
    b[sizeof b - 1 - i] = t;
  }
  std::memcpy(&v, b, sizeof b);
}
}  // namespace

void C3dVector::ByteFlip() {
  FlipDouble(x);
  FlipDouble(y);
  FlipDouble(z);
}
