#pragma once
// The colour arithmetic of the tracer on float triples, channel by channel and never clamped
// while rays are combined.
#include <limits>

#include "math/CRGBColor.h"

// Full and no transmission of light, and the distance of a ray that runs on without end.
inline constexpr CRGBColor kTracerWhite(1.0f, 1.0f, 1.0f);
inline constexpr CRGBColor kTracerBlack(0.0f, 0.0f, 0.0f);
inline constexpr double kTracerInfinity = std::numeric_limits<double>::infinity();

inline CRGBColor operator*(const CRGBColor& a, const CRGBColor& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline CRGBColor operator*(const CRGBColor& a, double s) {
  return {float(a.r * s), float(a.g * s), float(a.b * s)};
}
inline CRGBColor operator+(const CRGBColor& a, const CRGBColor& b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline CRGBColor operator-(const CRGBColor& a, const CRGBColor& b) {
  return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline CRGBColor& operator*=(CRGBColor& a, const CRGBColor& b) { return a = a * b; }
inline CRGBColor& operator*=(CRGBColor& a, double s) { return a = a * s; }
inline CRGBColor& operator+=(CRGBColor& a, const CRGBColor& b) { return a = a + b; }
inline CRGBColor ColorOf(const float c[3]) { return {c[0], c[1], c[2]}; }
inline double MeanOf(const CRGBColor& c) { return (double(c.r) + c.g + c.b) / 3.0; }
// a + (b - a) x t: the mix of two colours.
inline CRGBColor Mix(const CRGBColor& a, const CRGBColor& b, double t) { return a + (b - a) * t; }
