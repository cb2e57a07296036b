#pragma once
// The fixed tables of the texture patterns (a 256-entry permutation and six ripple centres),
// the lattice hashes built on them, and the number conversions every pattern shares. All are
// constant data: the patterns are pure functions of the point, so a texture looks the same
// wherever and whenever it is evaluated.
#include <array>
#include <cmath>
#include <cstdint>

#include "math/CMath.h"

namespace txt {

extern const uint8_t kPermutation[256];
// The same table as doubles, for the lattice corners that are interpolated at once.
extern const std::array<double, 256> kPermutationValue;
extern const double kRippleCentres[6][3];

// Truncation toward zero into 32 bits. Values outside the 32-bit range and NaN give INT32_MIN,
// the integer-indefinite value of the processors the textures were designed on, so far-away
// points stay well defined instead of undefined.
inline int32_t TruncInt(double t) {
  if (!(t > -2147483649.0 && t < 2147483648.0)) return INT32_MIN;
  return int32_t(t);
}
inline int32_t FloorInt(double t) { return TruncInt(std::floor(t)); }

// The fraction of t over lattice point i. Beyond the 32-bit lattice the point's own fraction
// is meaningless; 0 keeps the noises on their lattice values instead of overflowing.
inline double Fraction(double t, int32_t i) {
  const double f = t - double(i);
  return f > -1 && f < 1 ? f : 0;
}

// Lattice arithmetic wraps like the original 32-bit integers.
inline int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

inline int32_t P(int32_t i) { return kPermutation[i & 255]; }
inline int32_t H1(int32_t i) { return P(Add(P(i), i >> 8)); }
inline int32_t H2(int32_t i, int32_t j) { return P(Add(Add(P(i), i >> 8), j)); }
inline int32_t H3(int32_t i, int32_t j, int32_t k) { return P(Add(Add(H2(i, j), j >> 8), k)); }

inline double Smooth(double f) { return f * f * (3.0 - 2.0 * f); }
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// floor(t) as FloorInt gives it, without a library call: INT32_MIN outside the 32-bit range
// and for NaN.
inline int32_t LatticeFloor(double t) {
  if (!(t >= -2147483648.0 && t < 2147483648.0)) return INT32_MIN;
  const int32_t i = int32_t(t);
  return double(i) > t ? i - 1 : i;
}

// The hashed smooth line over the floor lattice; 0..255. Truncation toward zero would give
// negative t a negative fraction, whose smoothstep leaves 0..1: the line would jump at every
// lattice point below 0 and a texture would change its look where a coordinate turns negative.
inline double HashLine(double t) {
  const int32_t i = LatticeFloor(t);
  return Lerp(H1(i), H1(Add(i, 1)), Smooth(Fraction(t, i)));
}

}  // namespace txt
