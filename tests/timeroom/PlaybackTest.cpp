// Playback in the time room: "drawer 5" starts it, a heartbeat shows the next frame by the clock's
// play mode once that frame falls due in real time (late frames skipped, none shown early), and a
// play-once run stops at the end of the working range.
#include <gtest/gtest.h>

#include <vector>

#include "TimeRoomDriveFixture.h"
#include "quorl/CConsole.h"
#include "quorl/QuorlClock.h"
#include "scene/animation/CTimeContext.h"

namespace {

// One frame's period at 15 frames a second, rounded up to whole milliseconds.
constexpr uint32_t kPlaybackPeriodMs = 67;

// When the n-th frame after the first falls due at 15 frames a second, in whole milliseconds.
uint32_t FrameDueMs(uint32_t n) { return (n * 1000 + 14) / 15; }

// Time stands still for the heartbeats a test gives by hand, and runs again afterwards.
class HandMovedTime {
 public:
  HandMovedTime() { QuorlClock::UseVirtual(QuorlClock::Milliseconds()); }
  ~HandMovedTime() { QuorlClock::UseReal(); }
  HandMovedTime(const HandMovedTime&) = delete;
  HandMovedTime& operator=(const HandMovedTime&) = delete;
};

// The range is frames 9 to 18 of a 2 s length at 15 frames a second.
void SetUpPlaybackClock(CTimeContext& clock, int32_t playMode, uint32_t frame) {
  clock.SetDuration(2.0, false);
  clock.SetRangeStart(9);
  clock.SetRangeEnd(18);
  clock.playMode = playMode;
  clock.backwards = false;
  clock.SetFrame(frame);
}

TEST(TimeRoomPlayback, EachFramePeriodShowsOneFrameAndPlayOnceStopsAtTheRangeEnd) {
  const struct {
    const char* what;
    int32_t playMode;
    uint32_t from;
    std::vector<uint32_t> shown;  // the frame each period's heartbeat shows while playing
    bool playingAfter;
    uint32_t frameAfter;
  } cases[] = {
      {"inside the range: steps on, plays to the end once",
       CTimeContext::kPlayOnce,
       12,
       {13, 14, 15, 16, 17, 18},
       false,
       18},
      {"at the range end: rewinds and plays the whole range",
       CTimeContext::kPlayOnce,
       18,
       {9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
       false,
       18},
      {"before the range: starts at its start",
       CTimeContext::kPlayOnce,
       3,
       {9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
       false,
       18},
      {"repeat goes on from the range start",
       CTimeContext::kPlayRepeat,
       15,
       {16, 17, 18, 9, 10, 11, 12, 13, 14, 15, 16, 17},
       true,
       18},
      {"ping-pong turns at the end",
       CTimeContext::kPlayPendulum,
       15,
       {16, 17, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9},
       true,
       10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    std::vector<uint32_t> shown;
    bool playingAfter = false;
    uint32_t frameAfter = 0;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
      HandMovedTime time;
      SetUpPlaybackClock(clock, c.playMode, c.from);
      ASSERT_EQ(TimeRoomProgram::Send(room, "drawer 5"), 26);
      ASSERT_TRUE(room.Playing());
      uint32_t elapsed = 0;
      while (room.Playing() && shown.size() < c.shown.size()) {
        if (!shown.empty()) {
          // A beat a millisecond before the next frame is due shows it no earlier.
          const uint32_t due = FrameDueMs(uint32_t(shown.size()));
          QuorlClock::Advance(due - 1 - elapsed);
          ASSERT_EQ(room.Heartbeat(), 0);
          ASSERT_EQ(clock.currentFrame, shown.back()) << "a frame was shown early";
          QuorlClock::Advance(1);
          elapsed = due;
        }
        ASSERT_EQ(room.Heartbeat(), 0);
        shown.push_back(clock.currentFrame);
      }
      // One period more: a play-once run has ended at its last frame, the others go on.
      QuorlClock::Advance(FrameDueMs(uint32_t(shown.size())) - elapsed);
      ASSERT_EQ(room.Heartbeat(), 0);
      playingAfter = room.Playing();
      frameAfter = clock.currentFrame;
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(playingAfter, c.playingAfter);
    EXPECT_EQ(frameAfter, c.frameAfter);
  }
}

TEST(TimeRoomPlayback, AHeartbeatThatComesLateSkipsTheFramesThatFellDueMeanwhile) {
  TimeRoomDriveProgram program;
  std::vector<uint32_t> shown;
  bool playingAfter = true;
  program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
    HandMovedTime time;
    SetUpPlaybackClock(clock, CTimeContext::kPlayOnce, 3);
    ASSERT_EQ(TimeRoomProgram::Send(room, "drawer 5"), 26);
    // Beats after no time, four periods, then far past the end, then once more.
    for (uint32_t wait : {0u, 4 * kPlaybackPeriodMs, 5000u, kPlaybackPeriodMs}) {
      QuorlClock::Advance(wait);
      ASSERT_EQ(room.Heartbeat(), 0);
      shown.push_back(clock.currentFrame);
    }
    playingAfter = room.Playing();
  });
  // The range start, then four frames on, then the last frame, which is shown before the run ends.
  EXPECT_EQ(shown, (std::vector<uint32_t>{9, 13, 18, 18}));
  EXPECT_FALSE(playingAfter);
}

TEST(TimeRoomPlayback, ThePlayButtonPlaysOnTheProgramsOwnHeartbeat) {
  TimeRoomDriveProgram program;
  bool playingAtOnce = false, playingAfter = true;
  uint32_t frameAfter = 0;
  program.RunOpened(
      [&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
        SetUpPlaybackClock(clock, CTimeContext::kPlayOnce, 18);
        CScriptDriver s = program.Script();
        s.WaitMs(20).PressAt(TimeRoomDriveProgram::Centre(room, "drawer 5")).WaitMs(40).Release().WaitMs(40);
        s.Then([&](CConsole&) { playingAtOnce = room.Playing(); });
        s.WaitMs(2000).Then([&](CConsole&) {
          playingAfter = room.Playing();
          frameAfter = clock.currentFrame;
        });
      },
      2400);
  EXPECT_TRUE(playingAtOnce);
  EXPECT_FALSE(playingAfter) << "a play-once run ends";
  EXPECT_EQ(frameAfter, 18u);
}

}  // namespace
