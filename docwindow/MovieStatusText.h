#pragma once
// The texts of the movie status line: elapsed and remaining times as [d:][h:]mm:ss, and the line
// itself from the resource file's format.
#include <cstdint>
#include <string>

// Days, hours, minutes and seconds separated by colons: 65 gives "01:05", 3725 "1:02:05".
std::string FormatElapsed(uint32_t seconds);

// Where a movie stands: its range in frames, the frame the clock is on, the milliseconds its
// finished frames took and the seconds since it started. The frames' time is kept in
// milliseconds: frames of less than a second each would otherwise add up to nothing left.
struct MovieProgress {
  uint32_t startFrame = 0;
  uint32_t endFrame = 0;
  uint32_t currentFrame = 0;
  uint64_t frameMilliseconds = 0;
  uint32_t elapsedSeconds = 0;
};

// The remaining time, estimated from the frames done so far; `calculating` before the first.
std::string MovieRemainingText(const MovieProgress& progress, const std::string& calculating);

// The status line: `format` takes, in order, the elapsed text, the remaining text, the frame
// counted from 1, the frame count and the percent done. The format comes from a resource file:
// only %s, %d, %ld, %u, %lu, %i and %% are expanded, each from the next value in that order, so a
// damaged format can never read a value of the wrong type.
std::string FormatMovieStatus(const std::string& format, const MovieProgress& progress,
                              const std::string& calculating);
