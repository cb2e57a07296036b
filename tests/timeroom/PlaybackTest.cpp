// Playback in the time room: "drawer 5" starts it, every heartbeat shows one frame and steps the
// clock by its play mode, and a play-once run stops at the end of the working range.
#include <gtest/gtest.h>

#include <vector>

#include "TimeRoomDriveFixture.h"
#include "quorl/CConsole.h"
#include "scene/animation/CTimeContext.h"

namespace {

// The range is frames 9 to 18 of a 2 s length at 15 frames a second.
void SetUpPlaybackClock(CTimeContext& clock, int32_t playMode, uint32_t frame) {
  clock.SetDuration(2.0, false);
  clock.SetRangeStart(9);
  clock.SetRangeEnd(18);
  clock.playMode = playMode;
  clock.backwards = false;
  clock.SetFrame(frame);
}

TEST(TimeRoomPlayback, EachHeartbeatShowsOneFrameAndPlayOnceStopsAtTheRangeEnd) {
  const struct {
    const char* what;
    int32_t playMode;
    uint32_t from;
    std::vector<uint32_t> shown;  // the frame each heartbeat shows while playing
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
      SetUpPlaybackClock(clock, c.playMode, c.from);
      ASSERT_EQ(TimeRoomProgram::Send(room, "drawer 5"), 26);
      ASSERT_TRUE(room.Playing());
      // Beats past the longest run: a stopped run shows nothing more and its frame stays.
      for (size_t beat = 0; beat < c.shown.size() + 3; ++beat) {
        if (!room.Playing()) break;
        if (shown.size() == c.shown.size()) break;
        shown.push_back(clock.currentFrame);
        ASSERT_EQ(room.Heartbeat(), 0);
      }
      for (int extra = 0; extra < 3 && !room.Playing(); ++extra) ASSERT_EQ(room.Heartbeat(), 0);
      playingAfter = room.Playing();
      frameAfter = clock.currentFrame;
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(playingAfter, c.playingAfter);
    EXPECT_EQ(frameAfter, c.frameAfter);
  }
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
