#pragma once
// Colour arithmetic on float RGB triples, shared by the sky's evaluators and the tracer. Each
// operation writes into its first argument and returns it; none clamps, since colours inside the
// renderer may leave 0..1 while rays are combined.
#include "math/CRGBColor.h"

inline CRGBColor& AddColors(CRGBColor& a, const CRGBColor& b) {
  a.r += b.r;
  a.g += b.g;
  a.b += b.b;
  return a;
}

inline CRGBColor& SubtractColors(CRGBColor& a, const CRGBColor& b) {
  a.r -= b.r;
  a.g -= b.g;
  a.b -= b.b;
  return a;
}

inline CRGBColor& MultiplyColors(CRGBColor& a, const CRGBColor& b) {
  a.r *= b.r;
  a.g *= b.g;
  a.b *= b.b;
  return a;
}

inline CRGBColor& ScaleColor(CRGBColor& c, double s) {
  c.r = float(c.r * s);
  c.g = float(c.g * s);
  c.b = float(c.b * s);
  return c;
}

// a + (b - a) t per channel, into a.
inline CRGBColor& LerpColor(CRGBColor& a, const CRGBColor& b, double t) {
  a.r = float(a.r + (b.r - a.r) * t);
  a.g = float(a.g + (b.g - a.g) * t);
  a.b = float(a.b + (b.b - a.b) * t);
  return a;
}

inline CRGBColor Lerped(CRGBColor a, const CRGBColor& b, double t) { return LerpColor(a, b, t); }

inline CRGBColor HLSColor(double h, double l, double s) {
  CRGBColor c(0.0f, 0.0f, 0.0f);
  c.SetHLS(float(h), float(l), float(s));
  return c;
}
