#pragma once
// The document clock: where the document stands in time, the animation's length, the frame rate,
// the working range that playback loops over, the play mode, auto-key, seven remembered times and
// the formatting of a time for the time controls.
//
// Two time axes: the clock time (seconds on the playback time line, with its frame number) and the
// document time = clock time x time scale, at which every track is keyed and evaluated.
#include <cstdint>

class CTimeContext {
 public:
  enum PlayMode : int32_t { kPlayOnce = 0, kPlayRepeat = 1, kPlayPendulum = 2 };
  enum DisplayMode : int32_t { kShowTimeCode = 0, kShowFrame = 1, kShowMinutes = 2 };
  static constexpr int kMemoryTimes = 7;
  static constexpr int kFrameFormatChars = 66;

  CTimeContext();

  // Every field to its starting value except the range seconds, the frame format and the memory
  // times.
  void Reset();

  // Format the current clock time, or a given clock time, by the display mode into the time text.
  const char* FormatCurrentTime();
  const char* FormatTime(double seconds);
  // Hours, minutes, seconds and frame in second from the clock time and the current frame.
  void UpdateTimeCode();

  void SetDuration(double seconds, bool rescale);
  // Rates below 1 frame per second are taken as 1: every conversion divides by the rate.
  void SetFrameRate(double framesPerSecond);
  // Advances one frame by the play mode; false when a play-once run has ended.
  bool StepFrame();
  uint32_t SetClockTime(double seconds, bool snapToFrame);
  void SetTime(double documentSeconds);
  uint32_t SetFrame(uint32_t frame);
  void SetRangeStart(uint32_t frame);
  void SetRangeEnd(uint32_t frame);
  // Grows the animation to reach the document time (auto-key edits past the end).
  void ExtendDuration();
  // Length of a time step: 0 takes the step choice; 1 one frame, 2..6 0.25, 0.5, 1, 2, 5 s.
  double StepSeconds(int choice) const;
  static constexpr int32_t kStepChoices = 6;
  // Times stay below 100 hours, which the time code's two digits of hours show: the last frame at
  // a rate is the last one that starts before then (5399999 at 15 frames a second).
  static constexpr double kTimeLimit = 360000.0;
  static uint32_t LastFrameAt(double framesPerSecond);
  uint32_t LastFrame() const { return LastFrameAt(Rate()); }

  // The last formatted time. Room for the longest form: the frame format and a ten-digit number.
  char timeText[96];
  int32_t hours;
  int32_t minutes;
  int32_t seconds;
  int32_t frameInSecond;
  double clockDuration;
  double documentDuration;  // 0: no duration given yet
  double framesPerSecond;
  double clockTime;
  double documentTime;
  uint32_t currentFrame;
  uint32_t durationFrames;
  uint32_t rangeStartFrame;
  uint32_t rangeEndFrame;
  double timeScale;  // document seconds per clock second
  int32_t stepChoice;
  bool autoKey;
  double rangeStartSeconds;
  double rangeEndSeconds;
  int32_t playMode;
  int32_t displayMode;
  bool backwards;
  // What the time editor does to the animation when the duration changes: true stretches or
  // squeezes it (a new time scale), false crops or extends it. Kept through Reset.
  bool rescaleOnDuration = false;
  // printf-style format of display mode 1, given the current frame; only integer conversions are
  // expanded (the text may come from a resource file).
  char frameFormat[kFrameFormatChars + 1];
  double memoryTimes[kMemoryTimes];  // clock times; -1 is unset

 private:
  double Rate() const;  // the frame rate, never below 1
  uint32_t FrameAt(double clockSeconds) const;
  void FormatTimeCode();
  void FormatFrame(uint32_t frame);
  void FormatMinutes(double t);
};
