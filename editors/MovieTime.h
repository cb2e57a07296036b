#pragma once
// A time of the movie range as the dialog shows it: hours, minutes, seconds and frames at the
// document's frame rate.
#include <cstdint>

struct MovieTime {
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t frame = 0;

  bool operator==(const MovieTime&) const = default;
};

// The frame count of a second: the whole frames of the rate, at least 1.
int32_t WholeFramesPerSecond(double framesPerSecond);
// `seconds` split at the rate (the frame is the whole frames past the second).
MovieTime MovieTimeFromSeconds(double seconds, double framesPerSecond);
double MovieTimeSeconds(const MovieTime& time, double framesPerSecond);
