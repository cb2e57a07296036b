#include "timeroom/RulerSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

RulerSteps RulerSteps::At(double secondsPerPixel, int32_t labelPixels, int32_t tickPixels) {
  RulerSteps s;
  if (!(secondsPerPixel > 0.0) || labelPixels <= 0) return s;
  const double least = secondsPerPixel * labelPixels;
  double power = std::pow(10.0, std::floor(std::log10(least)));
  int32_t mantissa = 1;
  // The smallest of 1, 2, 5, 10 ... times the power that is at least `least`.
  for (;;) {
    if (power * mantissa >= least * (1.0 - 1e-9)) break;
    if (mantissa == 1)
      mantissa = 2;
    else if (mantissa == 2)
      mantissa = 5;
    else
      mantissa = 1, power *= 10.0;
  }
  s.label = power * mantissa;
  // Halves of a 1 or 2 step; fifths of a 5, tenths of a 1, quarters of a 2 for the short ticks.
  s.mid = mantissa == 5 ? 0.0 : s.label / 2.0;
  const double minor = s.label / (mantissa == 1 ? 10.0 : mantissa == 2 ? 4.0 : 5.0);
  const double tickSeconds = secondsPerPixel * std::max(tickPixels, 1);
  s.minor = minor >= tickSeconds * (1.0 - 1e-9) ? minor : 0.0;
  if (s.mid > 0.0 && s.mid < tickSeconds * (1.0 - 1e-9)) s.mid = 0.0;
  // As many decimals as the step needs, never fewer than one.
  s.decimals = std::max(1, int32_t(-std::floor(std::log10(s.label) + 1e-9)));
  return s;
}

std::string RulerSteps::Label(double seconds) const {
  char text[48];
  // Time 0 reached from below the ruler's start is -0, which prints as "-0.0".
  if (seconds == 0.0) seconds = 0.0;
  std::snprintf(text, sizeof text, "%.*f", int(std::clamp(decimals, 0, 6)), seconds);
  return text;
}
