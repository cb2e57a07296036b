/*
 * Fills the status line's format from a movie's frame counters and times. CountsOf reduces the
 * frame range to the two counts that both the remaining time and the percentage rest on.
 * FormatMovieStatus prepares its five values first, then walks the format once and hands them out
 * in order.
 */
#include "docwindow/MovieStatusText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

namespace {

struct Counts {
  int64_t total, done;
};

// The end frame is exclusive: 10 to 20 is 10 frames. 64-bit subtraction keeps a current frame
// before the start from wrapping, and a total of at least 1 keeps the percentage from dividing by
// zero.
Counts CountsOf(const MovieProgress& p) {
  const int64_t total = std::max<int64_t>(int64_t(p.endFrame) - int64_t(p.startFrame), 1);
  const int64_t done = std::max<int64_t>(int64_t(p.currentFrame) - int64_t(p.startFrame), 0);
  return {total, done};
}

void AppendTwoDigits(std::string& out, uint32_t value, bool colon) {
  char text[16];
  std::snprintf(text, sizeof text, value < 10 ? "0%u%s" : "%u%s", value, colon ? ":" : "");
  out += text;
}

}  // namespace

std::string FormatElapsed(uint32_t s) {
  const uint32_t days = s / 86400, hours = s % 86400 / 3600, minutes = s % 3600 / 60, seconds = s % 60;
  std::string out;
  if (days > 0) out += std::to_string(days) + ":";
  if (hours > 0) {
    if (days > 0)
      AppendTwoDigits(out, hours, true);
    else
      out += std::to_string(hours) + ":";
  }
  AppendTwoDigits(out, minutes, true);
  AppendTwoDigits(out, seconds, false);
  return out;
}

std::string MovieRemainingText(const MovieProgress& progress, const std::string& calculating) {
  const Counts c = CountsOf(progress);
  if (c.done <= 0) return calculating;
  // Average time per finished frame times the frames left: 6000 ms for 3 of 10 gives 2 s * 7 = 14.
  // Past the end it turns negative, which the clamp makes 0.
  const double left =
      std::trunc(double(progress.frameMilliseconds) / 1000.0 / double(c.done) * double(c.total - c.done));
  return FormatElapsed(uint32_t(std::clamp(left, 0.0, double(UINT32_MAX))));
}

std::string FormatMovieStatus(const std::string& format, const MovieProgress& progress,
                              const std::string& calculating) {
  const Counts c = CountsOf(progress);
  const int64_t percent = int64_t(std::trunc(double(c.done) / double(c.total) * 100.0));
  const std::variant<std::string, int64_t> values[] = {FormatElapsed(progress.elapsedSeconds),
                                                       MovieRemainingText(progress, calculating), c.done + 1,
                                                       c.total, percent};
  size_t next = 0;
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    if (j < format.size() && format[j] == 'l') ++j;
    const char kind = j < format.size() ? format[j] : '\0';
    // A sixth conversion also ends here. i stays on the percent sign, so the characters after it
    // follow as plain text.
    if ((kind != 's' && kind != 'd' && kind != 'i' && kind != 'u') || next >= std::size(values)) {
      out += '%';  // not ours: shown as written
      continue;
    }
    // The value's own type decides how it is printed, not the letter: %d on the elapsed text still
    // prints text.
    const auto& value = values[next++];
    if (const auto* text = std::get_if<std::string>(&value))
      out += *text;
    else
      out += std::to_string(std::get<int64_t>(value));
    i = j;
  }
  return out;
}
