#pragma once
// The time room ruler's steps at a scale: labels at round times (1, 2 or 5 times a power of ten
// seconds) far enough apart for their text, with longer ticks at the labels and halfway between
// them and short ticks between those, so the ruler reads the same at every zoom.
#include <cstdint>
#include <string>

struct RulerSteps {
  double label = 1.0;  // seconds from one label to the next
  double mid = 0.0;    // seconds between the middle-height ticks (0: none)
  double minor = 0.0;  // seconds between the short ticks (0: none)
  int32_t decimals = 1;

  // The steps at `secondsPerPixel`: labels at least `labelPixels` apart, ticks at least
  // `tickPixels` apart (the finer ticks are left out where they would crowd).
  static RulerSteps At(double secondsPerPixel, int32_t labelPixels, int32_t tickPixels);
  // A label's text: the time with the step's decimals (at least one, "0.0", "2.5", "10.0").
  std::string Label(double seconds) const;
};
