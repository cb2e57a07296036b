/*
 * Tests the clock in its virtual mode, where time moves only when told to, and the timers and
 * delays built on it. The clock's mode, its time and its sleep handler are global, so the fixture
 * sets them before a test and puts them back after it. One last test lets the real clock run.
 */
#include <gtest/gtest.h>

#include "quorl/CTimer.h"
#include "quorl/QuorlClock.h"

namespace {

class VirtualClock : public ::testing::Test {
 protected:
  void SetUp() override { QuorlClock::UseVirtual(1000); }
  void TearDown() override {
    QuorlClock::SetSleepHandler(nullptr);
    QuorlClock::UseReal();
  }
};

TEST_F(VirtualClock, TicksAreSixtiethsOfASecond) {
  struct Case {
    uint32_t ms;
    uint32_t ticks;
  } cases[] = {{0, 0}, {16, 0}, {17, 1}, {1000, 60}, {50, 3}, {33, 1}, {34, 2}};
  // Ticks are ms x 3 / 50 rounded down: 16 gives 48 / 50 = 0, 17 gives 51 / 50 = 1, and 34 gives
  // 102 / 50 = 2.
  for (const Case& c : cases) {
    QuorlClock::UseVirtual(c.ms);
    EXPECT_EQ(QuorlClock::Ticks(), c.ticks) << c.ms;
  }
  // ms x 3 must not overflow 32 bits near the wrap of the millisecond count
  EXPECT_EQ(QuorlClock::MillisecondsToTicks(0xFFFFFFFFull), uint32_t(0xFFFFFFFFull * 3 / 50));
}

TEST_F(VirtualClock, TimersMeasureAdvancedTimeAndDelaysAdvanceIt) {
  CTimer timer;
  EXPECT_EQ(timer.DeltaTicks(), 0u);
  QuorlClock::Advance(500);
  EXPECT_EQ(timer.DeltaMilliSeconds(), 500u);
  EXPECT_EQ(timer.DeltaTicks(), 30u);
  EXPECT_DOUBLE_EQ(timer.DeltaSeconds(), 0.5);

  // Start moves the zero point to now, so the 500 ms above no longer count.
  timer.Start();
  CTimer::DelayTicks(10);
  EXPECT_EQ(timer.DeltaTicks(), 10u);
  uint32_t before = QuorlClock::Milliseconds();
  CTimer::DelayMilliSeconds(250);
  EXPECT_EQ(QuorlClock::Milliseconds() - before, 250u);
}

// Whatever the phase inside a tick the wait starts at, it ends on the target tick.
TEST_F(VirtualClock, TickDelaysEndOnTheTargetTickFromAnyPhase) {
  // No fixed wait in milliseconds would do. Two ticks taken as 34 ms from 1016 end at 1050, which
  // is tick 63 and three past tick 60, while 33 ms from 1000 reach only tick 61.
  for (uint32_t phase = 0; phase < 17; ++phase) {
    for (uint32_t ticks : {1u, 2u, 7u}) {
      SCOPED_TRACE(testing::Message() << "phase " << phase << " ticks " << ticks);
      QuorlClock::UseVirtual(1000 + phase);
      const uint32_t t0 = QuorlClock::Ticks();
      CTimer::DelayTicks(ticks);
      EXPECT_EQ(QuorlClock::Ticks() - t0, ticks);
    }
  }
}

TEST_F(VirtualClock, SleepHandlerSeesEveryWaitAndAStuckClockStillEnds) {
  // The handler is a lambda without captures, so the counter has to be static for it to reach.
  static uint32_t slept;
  slept = 0;
  QuorlClock::SetSleepHandler([](uint32_t ms, void*) { slept += ms; });
  CTimer::DelayTicks(5);  // the handler never advances time: the wait must still end
  EXPECT_GT(slept, 0u);
  uint32_t before = QuorlClock::Milliseconds();
  QuorlClock::SetSleepHandler([](uint32_t ms, void*) { QuorlClock::Advance(ms); });
  CTimer::DelayTicks(6);
  // Six ticks are 100 ms, and the wait may begin anywhere inside a tick, hence one tick of slack
  // either way.
  EXPECT_GE(QuorlClock::Milliseconds() - before, 100u - 17u);
  EXPECT_LE(QuorlClock::Milliseconds() - before, 100u + 17u);
}

TEST(RealClock, MovesForward) {
  QuorlClock::UseReal();
  uint32_t a = QuorlClock::Milliseconds();
  QuorlClock::SleepMilliseconds(20);
  EXPECT_GE(QuorlClock::Milliseconds() - a, 20u);
}

}  // namespace
