/*
 * Exercises a clock that keeps one moment in several forms: clock seconds, scaled document
 * seconds, a frame number and a printed time code. Each test builds its own CTimeContext, moves it
 * through one setter and checks that the dependent fields follow, so no state passes between
 * tests. Document time is clock time multiplied by timeScale, and a frame number is clock time
 * multiplied by the rate, cut down to a whole frame. Order matters in the setup: the rate is set
 * before the time, because the current frame is counted when the time is set.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scene/animation/CTimeContext.h"

namespace {

TEST(TimeContext, FreshClockShowsZeroTimeCodeAtFifteenFramesPerSecond) {
  CTimeContext clock;
  EXPECT_STREQ(clock.FormatCurrentTime(), "00:00:00.00");
  EXPECT_DOUBLE_EQ(clock.framesPerSecond, 15.0);
  EXPECT_DOUBLE_EQ(clock.timeScale, 1.0);
  EXPECT_TRUE(clock.autoKey);
  EXPECT_STREQ(clock.frameFormat, "Frame: ");
  for (double t : clock.memoryTimes) EXPECT_EQ(t, -1.0);
}

// The mode is a plain integer rather than an enumerator so that a row can hold a value such as 5,
// which names no display mode.
struct FormatCase {
  double fps;
  double clockTime;
  int32_t mode;
  const char* frameFormat;  // null: keep the default
  const char* expected;
};

// Fractions are cut, not rounded. 3725.5 s is 1 h 2 min 5.5 s; at 15 frames per second the half
// second is 7.5 frames and prints as 07, and the total of 55882.5 frames prints as 55882. At 25
// frames per second 59.999 s is frame 1499, which is 59 full seconds plus 24, so the seconds do
// not roll over to a new minute.
TEST(TimeContext, FormatsTheCurrentTimeByDisplayMode) {
  const FormatCase cases[] = {
      {15, 3725.5, CTimeContext::kShowTimeCode, nullptr, "01:02:05.07"},
      {15, 3725.5, CTimeContext::kShowMinutes, nullptr, "62:05.500"},
      {15, 3725.5, CTimeContext::kShowFrame, "Frame %ld", "Frame 55882"},
      {15, 3725.5, CTimeContext::kShowFrame, nullptr, "Frame: "},
      {25, 59.999, CTimeContext::kShowTimeCode, nullptr, "00:00:59.24"},
      {30, 0.5, CTimeContext::kShowFrame, "[%05u] 100%%", "[00015] 100%"},
      // A format from a damaged resource must not read arguments that are not there.
      {30, 0.5, CTimeContext::kShowFrame, "%s%n%d", "%s%n15"},
      {30, 0.5, CTimeContext::kShowFrame, "%999999999d|%3d", "%999999999d| 15"},
      {12, 7.25, 5, nullptr, "00:07.250"},  // unknown modes show minutes
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.expected);
    CTimeContext clock;
    clock.SetFrameRate(c.fps);
    // Snapping is off because it would change the input: 3725.5 would become 55882 / 15 =
    // 3725.467, and the minutes form could no longer read 62:05.500.
    clock.SetClockTime(c.clockTime, false);
    clock.displayMode = c.mode;
    // The field is a plain character buffer and strcpy checks no size, so a format added to the
    // table must fit in it together with its terminating zero.
    if (c.frameFormat) std::strcpy(clock.frameFormat, c.frameFormat);
    EXPECT_STREQ(clock.FormatCurrentTime(), c.expected);
    // Formatting a given time uses the same forms.
    CTimeContext other;
    // This clock is never given a time, so the expected text can come only from the argument of
    // FormatTime.
    other.SetFrameRate(c.fps);
    other.displayMode = c.mode;
    if (c.frameFormat) std::strcpy(other.frameFormat, c.frameFormat);
    EXPECT_STREQ(other.FormatTime(c.clockTime), c.expected);
  }
}

// 3725.5 s at the default rate is frame 55882. The 3725 whole seconds take 55875 of these frames,
// which leaves 7 for frameInSecond.
TEST(TimeContext, TimeCodePartsComeFromTheClockTimeAndFrame) {
  CTimeContext clock;
  clock.SetClockTime(3725.5, false);
  clock.UpdateTimeCode();
  EXPECT_EQ(clock.hours, 1);
  EXPECT_EQ(clock.minutes, 2);
  EXPECT_EQ(clock.seconds, 5);
  EXPECT_EQ(clock.frameInSecond, 7);
  // FormatTime stores the parts of the time it was given, not of the clock.
  clock.FormatTime(61.0);
  EXPECT_EQ(clock.hours, 0);
  EXPECT_EQ(clock.minutes, 1);
  EXPECT_EQ(clock.seconds, 1);
  EXPECT_EQ(clock.frameInSecond, 0);
}

// The last frame is the last that starts before 100 hours, whatever the rate's rounding: its time
// code still reads 99 hours, the next frame's would read 100.
TEST(TimeContext, TheLastFrameIsTheLastBeforeOneHundredHours) {
  // At 15 frames per second 100 hours hold 360000 x 15 = 5400000 frames, numbered from 0, so the
  // last is 5399999. A rate of 0.5 counts as 1 and gives the same 359999 as the row for 1.0.
  const struct {
    double rate;
    uint32_t last;  // 0: checked by its time code only
  } cases[] = {{15.0, 5399999u}, {1.0, 359999u}, {999.0, 359639999u}, {0.5, 359999u}, {29.97, 10789199u},
               {23.976, 0u},     {7.3, 0u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const uint32_t last = CTimeContext::LastFrameAt(c.rate);
    if (c.last != 0) {
      EXPECT_EQ(last, c.last);
    }
    CTimeContext clock;
    clock.SetFrameRate(c.rate);
    EXPECT_EQ(clock.LastFrame(), last);
    clock.SetFrame(last);
    clock.UpdateTimeCode();
    EXPECT_EQ(clock.hours, 99);
    // SetFrame takes a frame past the last one without limiting it; the hours reach 100 here
    // because of that.
    clock.SetFrame(last + 1);
    clock.UpdateTimeCode();
    EXPECT_EQ(clock.hours, 100);
  }
}

// 1.99 s x 15 is 29.85, so the frame is 29 with or without snapping. Snapping then moves the clock
// back to 29 / 15 = 1.933 s, while the unsnapped clock stays at 1.99. A negative time becomes 0.
// The time scale of 2 shows that document time is derived from the clock time after snapping.
TEST(TimeContext, SetClockTimeSnapsToTheStartOfTheFrame) {
  struct Case {
    double t;
    bool snap;
    uint32_t frame;
    double clockTime;
  } cases[] = {
      {1.99, true, 29, 29.0 / 15.0},
      {1.99, false, 29, 1.99},
      {-3.0, false, 0, 0.0},
      {2.0, true, 30, 2.0},
  };
  for (const Case& c : cases) {
    CTimeContext clock;
    clock.timeScale = 2.0;
    EXPECT_EQ(clock.SetClockTime(c.t, c.snap), c.frame);
    EXPECT_EQ(clock.currentFrame, c.frame);
    EXPECT_DOUBLE_EQ(clock.clockTime, c.clockTime);
    EXPECT_DOUBLE_EQ(clock.documentTime, 2.0 * c.clockTime);
  }
}

// With a scale of 4, document time 10 is clock time 2.5, and 2.5 x 15 = 37.5 gives frame 37.
// SetTime does not snap, so the clock stays at 2.5 and not at 37 / 15. In the other direction
// frame 45 is 3 s on the clock and 12 s in the document.
TEST(TimeContext, DocumentTimeAndFramesFollowTheTimeScale) {
  CTimeContext clock;
  clock.timeScale = 4.0;
  clock.SetTime(10.0);
  EXPECT_DOUBLE_EQ(clock.clockTime, 2.5);
  EXPECT_EQ(clock.currentFrame, 37u);
  clock.SetTime(-1.0);
  EXPECT_DOUBLE_EQ(clock.documentTime, 0.0);
  EXPECT_EQ(clock.SetFrame(45), 45u);
  EXPECT_DOUBLE_EQ(clock.clockTime, 3.0);
  EXPECT_DOUBLE_EQ(clock.documentTime, 12.0);
}

struct StepCase {
  int32_t playMode;
  uint32_t from;
  // Runs parallel to results: both are read with the same step index and must have equal lengths.
  std::vector<uint32_t> frames;  // the frames reached by successive steps
  std::vector<bool> results;
};

// With a range of 10 to 20, playing once stays on 20 and returns false, repeating goes from 20 to
// 10, and the pendulum turns at 20 and at 10 without showing either frame twice in a row.
TEST(TimeContext, StepFrameFollowsThePlayMode) {
  const StepCase cases[] = {
      {CTimeContext::kPlayOnce, 19, {20, 20}, {true, false}},
      {CTimeContext::kPlayRepeat, 19, {20, 10, 11}, {true, true, true}},
      {CTimeContext::kPlayPendulum,
       19,
       {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 11, 12},
       std::vector<bool>(13, true)},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.playMode);
    CTimeContext clock;
    clock.timeScale = 2.0;
    clock.SetRangeStart(10);
    clock.SetRangeEnd(20);
    clock.playMode = c.playMode;
    clock.SetFrame(c.from);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_EQ(clock.StepFrame(), c.results[i]) << "step " << i;
      EXPECT_EQ(clock.currentFrame, c.frames[i]) << "step " << i;
      EXPECT_DOUBLE_EQ(clock.clockTime, c.frames[i] / 15.0) << "step " << i;
      EXPECT_DOUBLE_EQ(clock.documentTime, 2.0 * clock.clockTime) << "step " << i;
    }
  }
}

// The range check looks at the frame before the move. From 10, which is inside [10, 20), the step
// still goes to 9; from 9, now outside, it jumps to the end at 20 and returns false.
TEST(TimeContext, PlayOnceBackwardsEndsAtTheRangeEnd) {
  CTimeContext clock;
  clock.SetRangeStart(10);
  clock.SetRangeEnd(20);
  clock.backwards = true;
  clock.SetFrame(11);
  EXPECT_TRUE(clock.StepFrame());
  EXPECT_EQ(clock.currentFrame, 10u);
  EXPECT_TRUE(clock.StepFrame());
  EXPECT_EQ(clock.currentFrame, 9u);  // still inside [start, end) before the move
  EXPECT_FALSE(clock.StepFrame());
  EXPECT_EQ(clock.currentFrame, 20u);
}

// Before the call document time 6 at scale 3 is clock time 2. The first duration puts the scale
// back to 1 and keeps the document time, so the clock moves to 6. The duration of 8 s counts 8 x
// 15 = 120 frames.
TEST(TimeContext, FirstDurationFixesBothAxes) {
  CTimeContext clock;
  clock.timeScale = 3.0;
  clock.SetTime(6.0);
  clock.SetDuration(8.0, true);  // rescale is ignored the first time
  EXPECT_DOUBLE_EQ(clock.documentDuration, 8.0);
  EXPECT_DOUBLE_EQ(clock.clockDuration, 8.0);
  EXPECT_DOUBLE_EQ(clock.timeScale, 1.0);
  EXPECT_DOUBLE_EQ(clock.clockTime, 6.0);
  EXPECT_EQ(clock.durationFrames, 120u);
}

// The scale becomes document duration divided by new clock duration: 8 / 4 = 2 and 8 / 16 = 0.5. A
// new duration of zero gives the finite scale 1e10, so the clock time is a tiny 2e-10 and not a
// division by zero. The range end stays at frame 60 even when the duration has fewer frames.
TEST(TimeContext, RescalingKeepsTheDocumentTime) {
  struct Case {
    double newDuration;
    double timeScale;
  } cases[] = {{4.0, 2.0}, {16.0, 0.5}, {0.0, 1e10}};
  for (const Case& c : cases) {
    CTimeContext clock;
    clock.SetDuration(8.0, false);
    clock.SetRangeEnd(60);
    clock.SetTime(2.0);
    clock.SetDuration(c.newDuration, true);
    EXPECT_DOUBLE_EQ(clock.timeScale, c.timeScale);
    EXPECT_DOUBLE_EQ(clock.documentTime, 2.0);
    EXPECT_DOUBLE_EQ(clock.clockTime, 2.0 / c.timeScale);
    EXPECT_DOUBLE_EQ(clock.documentDuration, 8.0);
    EXPECT_EQ(clock.durationFrames, uint32_t(c.newDuration * 15));
    EXPECT_EQ(clock.rangeEndFrame, 60u);
  }
}

TEST(TimeContext, ExtendDurationOnlyGrows) {
  CTimeContext clock;
  clock.SetDuration(10.0, false);
  // One time inside the duration and one exactly at its end; neither may lengthen it.
  for (double t : {5.0, 10.0}) {
    clock.SetTime(t);
    clock.ExtendDuration();
    EXPECT_DOUBLE_EQ(clock.documentDuration, 10.0);
    EXPECT_DOUBLE_EQ(clock.clockDuration, 10.0);
    EXPECT_EQ(clock.durationFrames, 150u);
  }
  clock.SetDuration(5.0, true);  // time scale 2
  // At scale 2, document time 12 is clock time 6, so both durations grow, each on its own axis,
  // and the frame count becomes 6 x 15 = 90.
  clock.SetTime(12.0);
  clock.ExtendDuration();
  EXPECT_DOUBLE_EQ(clock.documentDuration, 12.0);
  EXPECT_DOUBLE_EQ(clock.clockDuration, 6.0);
  EXPECT_EQ(clock.durationFrames, 90u);
}

// The range limits keep their seconds: frames 15 and 45 at the old rate are 1 s and 3 s, hence 30
// and 90 at the new one. currentFrame is not recounted here; it keeps 22, from 1.5 x 15 = 22.5.
TEST(TimeContext, FrameRateChangeRecountsFramesButKeepsTheTime) {
  CTimeContext clock;
  clock.SetDuration(4.0, false);
  clock.SetRangeStart(15);
  clock.SetRangeEnd(45);
  clock.SetClockTime(1.5, false);
  clock.SetFrameRate(30.0);
  EXPECT_EQ(clock.durationFrames, 120u);
  EXPECT_EQ(clock.rangeStartFrame, 30u);
  EXPECT_EQ(clock.rangeEndFrame, 90u);
  EXPECT_EQ(clock.currentFrame, 22u);
  EXPECT_DOUBLE_EQ(clock.clockTime, 1.5);
}

TEST(TimeContext, FrameRatesBelowOneAreTakenAsOne) {
  for (double fps : {0.0, 0.5, -3.0}) {
    CTimeContext clock;
    clock.SetFrameRate(fps);
    EXPECT_DOUBLE_EQ(clock.framesPerSecond, 1.0);
    clock.SetFrame(7);
    EXPECT_DOUBLE_EQ(clock.clockTime, 7.0);
    EXPECT_STREQ(clock.FormatCurrentTime(), "00:00:07.00");
    EXPECT_DOUBLE_EQ(clock.StepSeconds(1), 1.0);
  }
  // A rate written straight into the field is guarded as well.
  CTimeContext clock;
  // Writing the field bypasses the limit in SetFrameRate, so the methods that use the rate must
  // apply it themselves: 3.2 s at rate 1 snaps to frame 3.
  clock.framesPerSecond = 0.0;
  clock.SetClockTime(3.2, true);
  EXPECT_EQ(clock.currentFrame, 3u);
  EXPECT_STREQ(clock.FormatCurrentTime(), "00:00:03.00");
}

// Choice 1 is one frame, 1 / 20 = 0.05 s, and choices 2 to 6 are fixed lengths. Choice 0 defers to
// stepChoice, which gives 0.25 on a fresh clock and 5.0 once it is set to 6. Values outside 0 to 6
// give 0.
TEST(TimeContext, StepSecondsByChoice) {
  CTimeContext clock;
  clock.SetFrameRate(20.0);
  const double expected[] = {0.25, 0.05, 0.25, 0.5, 1.0, 2.0, 5.0, 0.0};
  for (int choice = 0; choice < 8; ++choice)
    EXPECT_DOUBLE_EQ(clock.StepSeconds(choice), expected[choice]) << choice;
  clock.stepChoice = 6;
  EXPECT_DOUBLE_EQ(clock.StepSeconds(0), 5.0);
  EXPECT_DOUBLE_EQ(clock.StepSeconds(-1), 0.0);
}

// The range end is 48 frames at 24 per second, or 2 s. Reset clears the frame number but leaves
// those seconds, so afterwards the two fields no longer describe the same moment.
TEST(TimeContext, ResetKeepsRangeSecondsFrameFormatAndMemoryTimes) {
  CTimeContext clock;
  clock.SetFrameRate(24.0);
  clock.SetRangeEnd(48);
  clock.SetClockTime(3.0, false);
  clock.memoryTimes[2] = 1.5;
  std::strcpy(clock.frameFormat, "F%d");
  clock.playMode = CTimeContext::kPlayPendulum;
  clock.backwards = true;
  clock.autoKey = false;
  clock.Reset();
  EXPECT_DOUBLE_EQ(clock.framesPerSecond, 15.0);
  EXPECT_DOUBLE_EQ(clock.clockTime, 0.0);
  EXPECT_EQ(clock.rangeEndFrame, 0u);
  EXPECT_EQ(clock.playMode, CTimeContext::kPlayOnce);
  EXPECT_FALSE(clock.backwards);
  EXPECT_TRUE(clock.autoKey);
  EXPECT_DOUBLE_EQ(clock.rangeEndSeconds, 2.0);
  EXPECT_DOUBLE_EQ(clock.memoryTimes[2], 1.5);
  EXPECT_STREQ(clock.frameFormat, "F%d");
}

}  // namespace
