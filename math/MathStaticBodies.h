#pragma once
// Bodies shared by CMath and COstrumMath: each class runs them over its own library's tables.
#include <cmath>
#include <cstdint>

namespace mathbodies {

inline int32_t MulHigh(int32_t a, int32_t b) { return int32_t((int64_t(a) * int64_t(b)) >> 32); }

inline uint32_t MulHighUnsigned(uint32_t a, uint32_t b) {
  return uint32_t((uint64_t(a) * uint64_t(b)) >> 32);
}

// Truncation that saturates instead of overflowing for values beyond the 32-bit range.
inline int32_t TruncToInt32(double x) {
  if (!(x > -2147483648.0)) return x != x ? 0 : INT32_MIN;
  if (!(x < 2147483647.0)) return INT32_MAX;
  return int32_t(x);
}

inline int32_t SplitWhole(double x) {
  int32_t n = TruncToInt32(x);
  if (x < 0 && n != INT32_MIN) --n;
  return n;
}

// The lattice coordinates folded one at a time through the byte table.
inline uint32_t Hash(const uint8_t*, uint32_t a) { return a & 255; }
inline uint32_t Hash(const uint8_t* h, uint32_t a, uint32_t b) { return (b + h[a & 255]) & 255; }
inline uint32_t Hash(const uint8_t* h, uint32_t a, uint32_t b, uint32_t c) {
  return (c + h[Hash(h, a, b)]) & 255;
}

// −(1 − 3·2⁻⁵³), not −1: the exponent falls a few ulps short of the plain logarithm.
inline constexpr double kBiasScale = -(1.0 - 0x3p-53);

inline double Bias(double (*log2)(double), double t, double b) { return std::pow(t, log2(b) * kBiasScale); }

inline double Gain(double (*log2)(double), double t, double g) {
  const double e = log2(1.0 - g) * kBiasScale;
  if (t < 0.5) return std::pow(2.0 * t, e) * 0.5;
  return 1.0 - std::pow(2.0 - 2.0 * t, e) * 0.5;
}

inline float SmoothStep(float x, float a, float b) {
  if (!(x >= a)) return 0.0f;
  if (x >= b) return 1.0f;
  const float t = (x - a) / (b - a);
  return t * t * (3.0f - 2.0f * t);
}

inline double Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = 3.141592653589793 * x;
  return std::sin(px) / px;
}

inline float Sinc(float x) {
  if (x == 0.0f) return 1.0f;
  const float px = 3.141592653589793f * x;
  return std::sin(px) / px;
}

}  // namespace mathbodies
