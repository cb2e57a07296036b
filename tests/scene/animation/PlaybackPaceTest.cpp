#include <gtest/gtest.h>

#include "quorl/QuorlClock.h"
#include "scene/animation/CPlaybackPace.h"
#include "scene/animation/CTimeContext.h"

namespace {

// A two-second animation at 15 frames a second, played once from frame 0, on a clock the test
// moves by hand.
class PlaybackPace : public ::testing::Test {
 protected:
  void SetUp() override {
    QuorlClock::UseVirtual(5000);
    clock.SetDuration(2.0, false);
    clock.SetRangeEnd(30);
    clock.SetClockTime(0.0, false);
  }
  void TearDown() override { QuorlClock::UseReal(); }
  CTimeContext clock;
};

TEST_F(PlaybackPace, AFrameFallsDueOnlyAfterItsPeriod) {
  CPlaybackPace pace(clock);
  // 15 frames a second: frame 1 at 66.7 ms, frame 2 at 133.3 ms.
  const struct { uint32_t advance, waitLeft; } steps[] = {{0, 67}, {40, 27}, {26, 1}, {1, 0}};
  for (const auto& s : steps) {
    QuorlClock::Advance(s.advance);
    EXPECT_EQ(pace.MillisecondsToNextFrame(), s.waitLeft) << "after " << s.advance << " ms more";
  }
  ASSERT_TRUE(pace.StepToDue(clock));
  EXPECT_EQ(clock.currentFrame, 1u);
  EXPECT_EQ(pace.MillisecondsToNextFrame(), 67u);
}

TEST_F(PlaybackPace, FramesThatFellDueWhileOneWasDrawnAreSkipped) {
  CPlaybackPace pace(clock);
  QuorlClock::Advance(400);  // a slow frame: six periods went by
  ASSERT_TRUE(pace.StepToDue(clock));
  EXPECT_EQ(clock.currentFrame, 6u) << "late frames are skipped, none shown early";
  EXPECT_EQ(pace.MillisecondsToNextFrame(), 67u);
}

TEST_F(PlaybackPace, PlayOnceShowsTheLastFrameThenStops) {
  CPlaybackPace pace(clock);
  QuorlClock::Advance(1990);  // frame 29 is due
  ASSERT_TRUE(pace.StepToDue(clock));
  EXPECT_EQ(clock.currentFrame, 29u);
  QuorlClock::Advance(5000);  // far past the end: the run stops at the last frame, which shows
  ASSERT_TRUE(pace.StepToDue(clock));
  EXPECT_EQ(clock.currentFrame, 30u);
  EXPECT_FALSE(pace.StepToDue(clock)) << "no frame after the last";
}

TEST_F(PlaybackPace, TheWholeAnimationTakesItsOwnLength) {
  CPlaybackPace pace(clock);
  uint32_t waited = 0;
  for (;;) {
    const uint32_t wait = pace.MillisecondsToNextFrame();
    QuorlClock::Advance(wait);
    waited += wait;
    if (!pace.StepToDue(clock)) break;
  }
  EXPECT_EQ(clock.currentFrame, 30u);
  EXPECT_GE(waited, 2000u);
  EXPECT_LE(waited, 2000u + 67u);
}

}  // namespace
