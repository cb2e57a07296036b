/*
 * Splits seconds into clock fields and frames, and joins them again.
 */
#include "editors/MovieTime.h"

#include <cmath>

int32_t WholeFramesPerSecond(double framesPerSecond) {
  const double whole = std::trunc(framesPerSecond);
  return whole >= 1 ? int32_t(whole) : 1;
}

MovieTime MovieTimeFromSeconds(double seconds, double framesPerSecond) {
  // Zero, negative and NaN seconds all give the zero time.
  if (!(seconds > 0)) return {};
  const int32_t fps = WholeFramesPerSecond(framesPerSecond);
  MovieTime t;
  t.hour = int32_t(std::trunc(seconds / 3600));
  t.minute = int32_t(std::trunc((seconds - 3600.0 * t.hour) / 60));
  t.second = int32_t(std::trunc(seconds - 3600.0 * t.hour - 60.0 * t.minute));
  // At 29.97 the whole rate is 29, so 90.5 seconds make 2624 frames, and 2624 mod 29 leaves frame
  // 14.
  t.frame = int32_t(std::fmod(std::trunc(seconds * fps), double(fps)));
  return t;
}

double MovieTimeSeconds(const MovieTime& time, double framesPerSecond) {
  const double fps = framesPerSecond > 0 ? framesPerSecond : 1;
  return time.hour * 3600.0 + time.minute * 60.0 + time.second + time.frame / fps;
}
