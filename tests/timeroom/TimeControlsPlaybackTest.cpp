// The time controls strip's transport and drags in a stub owner on the headless backend: playback
// and its way out, stop, go to start and end, held stepping, the scrubber, the scale handle, the
// recorded length's cap and the working range, and how an owner's error ends each of them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TimeControlsFixture.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlClock.h"

namespace {

// Modifier keys held by a script, as their virtual keys.
void PlaybackHoldKeys(CScriptDriver& s, uint32_t keys) {
  // Each key-down carries the whole mask, not just the keys pressed so far. Command has no branch
  // here; the test that needs it presses that key itself.
  if (keys & kModShift) s.KeyDown(kVkShift, 0, keys);
  if (keys & kModControl) s.KeyDown(kVkControl, 0, keys);
  if (keys & kModOption) s.KeyDown(kVkMenu, 0, keys);
}
void PlaybackReleaseKeys(CScriptDriver& s, uint32_t keys) {
  if (keys & kModShift) s.KeyUp(kVkShift);
  if (keys & kModControl) s.KeyUp(kVkControl);
  if (keys & kModOption) s.KeyUp(kVkMenu);
}

// A message of the strip's elements as the owner receives it.
int32_t PlaybackSend(StripOwnerCanvas& o, int32_t kind, const char* element, int32_t dx = 0) {
  // The group follows from the name: one that begins with "guide", such as "guide working cap
  // right", belongs to the time line's group, and others such as "play" or "scrubber" to the
  // strip's main group.
  const bool onLine = std::string(element).rfind("guide", 0) == 0;
  CElementMessage m(kind, element, "i", onLine ? CTimeControls::kGuideGroup : CTimeControls::kGroup, 0);
  // The drag distance travels in point2. The message goes through the owner rather than straight
  // to the strip, so it is also recorded in the owner's messages.
  m.point2 = {dx, 0};
  return o.HandleElementMessage(m);
}

// A button-up at a desktop point (the script's own release leaves the pointer elsewhere).
void PlaybackReleaseAt(CScriptDriver& s, QPoint where) {
  s.Then([where](CConsole& c) {
    CEvent e;
    e.kind = CEvent::kButtonUp, e.button = 1, e.where = where;
    c.Post(e);
  });
}

// An action run once on the next heartbeat, outside any scripted step, so that the input a script
// schedules fires while the action polls.
class PlaybackBeat {
 public:
  PlaybackBeat(TimeControlsProgram& program) : program_(program) {}
  // The loop holds this object's address, so the subscription must end with it. Tests declare the
  // beat after the program: locals are destroyed in reverse order, and the loop is then still
  // there to unsubscribe from.
  ~PlaybackBeat() { program_.appl.Loop().RemoveFromHCF(this); }
  void Arm(std::function<void()> action) {
    action_ = std::move(action);
    program_.appl.Loop().SubscribeToHCF(this, [](void* data, CCFEntryParms*) -> int32_t {
      auto* beat = static_cast<PlaybackBeat*>(data);
      // The flag is set before the action runs, because the action polls and the heartbeat can
      // arrive again meanwhile; setting it afterwards would start the action inside itself. It is
      // not reset, so one beat object runs one action.
      if (beat->done_) return 0;
      beat->done_ = true;
      beat->action_();
      return 0;
    });
  }

 private:
  TimeControlsProgram& program_;
  std::function<void()> action_;
  bool done_ = false;
};

// The range covers frames 15 to 30. Starting at its last frame, a single run hands over frames 15
// to 30, which is 16 calls. From 1.6 s, frame 24, it goes on with frames 25 to 30, 6 calls. The
// repeating modes have no end of their own, so an owner's answer ends them: 99 on the fourth call
// comes at frame 18, or 1.2 s.
TEST(TimeControlsPlayback, PlayStartsAtTheRangeStartWhenItCannotGoOn) {
  const struct {
    const char* what;
    int32_t mode;
    double from;                      // clock seconds; the range is 1 s to 2 s of 4 s at 15 fps
    std::map<size_t, int32_t> stops;  // the owner's answer that ends a repeating run
    double first, last;               // times handed to the owner while playing
    size_t calls;
    int32_t result;
  } cases[] = {
      {"once from the range's last frame restarts at its start",
       CTimeContext::kPlayOnce,
       2.0,
       {},
       1.0,
       2.0,
       16,
       0},
      {"once from inside goes on to the range end", CTimeContext::kPlayOnce, 1.6, {}, 25.0 / 15, 2.0, 6, 0},
      {"repeat from past the range starts at its start",
       CTimeContext::kPlayRepeat,
       3.0,
       {{4, 99}},
       1.0,
       1.2,
       4,
       99},
      {"pendulum from past the range starts at its start",
       CTimeContext::kPlayPendulum,
       3.0,
       {{2, 97}},
       1.0,
       16.0 / 15,
       2,
       97},
      {"repeat from before the range starts at its start",
       CTimeContext::kPlayRepeat,
       0.2,
       {{2, 98}},
       1.0,
       16.0 / 15,
       2,
       98},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    int32_t result = -1;
    program.RunStrip([&](StripOwnerCanvas& o, CTimeContext& clock) {
      clock.SetDuration(4.0, false);
      clock.SetRangeStart(15);
      clock.SetRangeEnd(30);
      clock.playMode = c.mode;
      clock.SetClockTime(c.from, false);
      o.strip.SyncWithDocument();
      // Clear drops the calls recorded during the setup but keeps the answer table. Since answers
      // are looked up by call number, the count has to start from 0 here.
      program.callbacks.Clear();
      program.callbacks.timeAnswers = c.stops;
      // The message returns once playback is over, so the result is the code that ended it: 0 at
      // the range's end, otherwise the owner's answer.
      result = PlaybackSend(o, CElementMessage::kUsed, "play");
    });
    const auto& times = program.callbacks.times;
    ASSERT_EQ(times.size(), c.calls);
    EXPECT_NEAR(times.front().seconds, c.first, 1e-9);
    EXPECT_NEAR(times.back().seconds, c.last, 1e-9);
    for (const auto& t : times) EXPECT_TRUE(t.playing);
    EXPECT_EQ(result, c.result);
    // Whatever ended it, the owner's run of time changes is closed.
    const auto& events = program.callbacks.events;
    ASSERT_FALSE(events.empty());
    // Begin must be the first event and end the last, with a single end, also when an owner's
    // error cuts the run short. An owner that opens something at the begin event can rely on
    // closing it once.
    EXPECT_EQ(events.front(), CTimeControls::kEventBeginTimeRun);
    EXPECT_EQ(events.back(), CTimeControls::kEventEndTimeRun);
    EXPECT_EQ(program.callbacks.Count(CTimeControls::kEventEndTimeRun), 1u);
  }
}

// Pendulum mode runs back and forth without an end, so the click is the one thing that can finish
// playback. The same click is made on stop and on the time code, to show that the button below the
// pointer decides what follows.
TEST(TimeControlsPlayback, AClickThatEndsPlaybackOnStopRunsStop) {
  const struct {
    const char* what;
    const char* clickOn;
    bool stopped;
  } cases[] = {
      {"on stop: back to 0, forward", "stop", true},
      {"elsewhere: playback only ends", "smpte", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    double time = -1.0;
    // This starts as true so that the expected false has to come from the clock.
    bool backwards = true;
    uint32_t clickedAt = 0, playEndedAt = 0;
    double lastPlayed = -1.0;
    std::vector<StripCallbacks::TimeCall> afterPlay;
    // Declared after the program, so that it is destroyed first and can still reach the program's
    // loop.
    PlaybackBeat beat(program);
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          clock.SetRangeStart(0);
          clock.SetRangeEnd(60);
          clock.playMode = CTimeContext::kPlayPendulum;
          clock.SetClockTime(1.0, false);
          o.strip.SyncWithDocument();
          program.callbacks.Clear();
          const QPoint at = program.At(c.clickOn);
          CScriptDriver s = program.Script();
          // The play message does not return until playback ends. The beat keeps it out of the
          // script, whose later steps have to deliver the click meanwhile. The time noted after it
          // is therefore the moment playback ended.
          beat.Arm([&] {
            PlaybackSend(o, CElementMessage::kUsed, "play");
            playEndedAt = QuorlClock::Milliseconds();
          });
          s.WaitMs(320).Then([&](CConsole&) { clickedAt = QuorlClock::Milliseconds(); });
          // The press is held for 60 ms and released at the same point, so it makes a full click
          // on the element as well as ending playback.
          s.MoveTo(at).PressAt(at).WaitMs(60);
          PlaybackReleaseAt(s, at);
          s.WaitMs(200).Then([&](CConsole&) {
            time = clock.clockTime;
            backwards = clock.backwards;
            // The playing flag separates the calls made during the run from those that come after
            // it. The last time played is kept to compare with the clock.
            for (const auto& t : program.callbacks.times)
              if (!t.playing)
                afterPlay.push_back(t);
              else
                lastPlayed = t.seconds;
          });
        },
        1200);
    EXPECT_GT(clickedAt, 0u);
    // Had playback ended by itself before the click, the expectations below would prove nothing
    // about the click.
    EXPECT_GE(playEndedAt, clickedAt) << "playback went on until the click";
    if (c.stopped) {
      EXPECT_EQ(time, 0.0);
      EXPECT_FALSE(backwards);
      ASSERT_EQ(afterPlay.size(), 1u) << "stop tells the owner once";
      EXPECT_EQ(afterPlay[0].seconds, 0.0);
    } else {
      EXPECT_TRUE(afterPlay.empty());
      // Exact equality is meant: the clock keeps the very value last handed to the owner, with no
      // rounding to a frame on the way out.
      EXPECT_EQ(time, lastPlayed) << "the clock stays where playback left it";
    }
  }
}

// Each button starts from 1.5 s with the clock set backwards and a memory dot lit. Each must hand
// the owner one time that is not marked as playing. Start and end put the dot out, while stop
// leaves it lit.
TEST(TimeControlsPlayback, StartEndAndStopMoveTheClockAndTellTheOwner) {
  const struct {
    const char* what;
    const char* button;
    double time;
    int32_t result;
    bool dotStaysLit;
  } cases[] = {
      {"start", "start", 0.0, 26, false},
      {"end", "end", 4.0, 26, false},
      {"stop", "stop", 0.0, 26, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    int32_t result = -1;
    double time = -1.0;
    CImElement* lit = nullptr;
    program.RunStrip([&](StripOwnerCanvas& o, CTimeContext& clock) {
      clock.SetDuration(4.0, false);
      clock.SetClockTime(1.5, false);
      clock.backwards = true;
      o.strip.SyncWithDocument();
      // The dot is lit by calling its press handler directly with a blank event, which needs no
      // pointer or script.
      CTimeControls::MemoryDotButtonDown(o.Named("memory dot 2"), nullptr, {}, CEvent{});
      program.callbacks.Clear();
      result = PlaybackSend(o, CElementMessage::kUsed, c.button);
      time = clock.clockTime;
      lit = o.strip.LitMemoryDot();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_DOUBLE_EQ(time, c.time);
    ASSERT_EQ(program.callbacks.times.size(), 1u);
    EXPECT_DOUBLE_EQ(program.callbacks.times[0].seconds, c.time);
    EXPECT_FALSE(program.callbacks.times[0].playing);
    EXPECT_EQ(lit != nullptr, c.dotStaysLit);
  }
}

// An owner that moves the time it is handed (onto its key at 2.5 s) moves the clock and the
// strip's read-out with it, whichever button asked.
TEST(TimeControlsPlayback, ATimeTheOwnerMovesBecomesTheClocks) {
  const struct {
    const char* what;
    const char* button;
    double asked;  // the time the button hands the owner
  } cases[] = {
      {"start", "start", 0.0},
      {"end", "end", 4.0},
      {"stop", "stop", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    double clockTime = -1.0, documentTime = -1.0;
    uint32_t frame = 0;
    std::string shown, expected;
    program.RunStrip([&](StripOwnerCanvas& o, CTimeContext& clock) {
      clock.SetDuration(4.0, false);
      clock.SetClockTime(1.5, false);
      o.strip.SyncWithDocument();
      program.callbacks.Clear();
      // The callback gets the time by reference, so writing to it is how an owner moves the clock.
      // The fixture records the time before it runs this function, which is why the recorded call
      // still shows the time asked for and not 2.5.
      program.callbacks.onTime = [](double& seconds) { seconds = 2.5; };
      PlaybackSend(o, CElementMessage::kUsed, c.button);
      clockTime = clock.clockTime;
      documentTime = clock.documentTime;
      frame = clock.currentFrame;
      if (CTxElement* text = o.Named<CTxElement>("smpte")) shown = text->ShownText();
      expected = clock.FormatTime(2.5);
    });
    ASSERT_EQ(program.callbacks.times.size(), 1u);
    EXPECT_DOUBLE_EQ(program.callbacks.times[0].seconds, c.asked);
    EXPECT_DOUBLE_EQ(clockTime, 2.5);
    EXPECT_DOUBLE_EQ(documentTime, 2.5);
    // The cast drops the fraction: 2.5 s at 15 fps is 37.5, so the expected frame is 37.
    EXPECT_EQ(frame, uint32_t(2.5 * 15));
    EXPECT_EQ(shown, expected) << "the read-out follows";
  }
}

// A frame lasts 1/15 s, about 0.067 s. Seven pixels are 0.07 s and reach it; six are 0.06 s and do
// not. With Shift and Ctrl, 150 pixels would lead from 1 s to 2.5 s but are held at the range end
// of 2 s. The owner is told when exactly one of auto-key and Alt is on: auto-key alone or Alt
// alone gives a call, both or neither gives none.
TEST(TimeControlsPlayback, ScrubbingMovesWholeFramesOrSmoothlyAndTellsTheOwnerByAutoKeyAndAlt) {
  const struct {
    const char* what;
    uint32_t keys;
    bool autoKey;
    std::vector<int32_t> moves;
    double clockTime;  // after the moves, from 1 s with a working range of 0 to 2 s
    size_t timeCalls;
  } cases[] = {
      {"7 pixels at 15 fps and 0.01 s/px make a frame", 0, true, {7}, 1.0 + 1.0 / 15, 1},
      {"6 pixels make none but the owner hears", 0, true, {6}, 1.0, 1},
      {"Shift with Ctrl stays inside the range", kModShift | kModControl, true, {150}, 2.0, 1},
      {"Alt with auto-key leaves the owner alone", kModOption, true, {7}, 1.0 + 1.0 / 15, 0},
      {"Alt without auto-key tells the owner", kModOption, false, {7}, 1.0 + 1.0 / 15, 1},
      {"neither tells it without auto-key", 0, false, {7}, 1.0 + 1.0 / 15, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    double time = -1.0;
    size_t calls = 99;
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          clock.SetRangeStart(0);
          clock.SetRangeEnd(30);
          clock.SetClockTime(1.0, false);
          clock.autoKey = c.autoKey;
          o.strip.SyncWithDocument();
          CScriptDriver s = program.Script();
          PlaybackHoldKeys(s, c.keys);
          // The moves are sent from a step queued after the key-downs, so that the modifiers are
          // already held when the strip handles them.
          s.WaitMs(20).Then([&](CConsole&) {
            program.callbacks.Clear();
            for (int32_t dx : c.moves)
              EXPECT_EQ(PlaybackSend(o, CElementMessage::kNotify, "scrubber", dx), 26);
            time = clock.clockTime;
            calls = program.callbacks.times.size();
          });
          PlaybackReleaseKeys(s, c.keys);
        },
        200);
    EXPECT_NEAR(time, c.clockTime, 1e-6);
    EXPECT_EQ(calls, c.timeCalls);
  }
}

// The size of the move does not count, only that there was one: 40 pixels to the right take the
// scale from 0.010 to 0.011, and three messages of 1 pixel take it to 0.013.
TEST(TimeControlsPlayback, TheScaleHandleStepsOncePerMessageWithinItsBounds) {
  const struct {
    const char* what;
    std::vector<int32_t> moves;
    float secondsPerPixel;
  } cases[] = {
      {"a large move right is one step", {40}, 0.011f},
      {"three small moves", {1, 1, 1}, 0.013f},
      {"a still message changes nothing", {0}, 0.01f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    float seconds = 0.0f;
    double span = 0.0;
    int32_t width = 0;
    program.RunStrip([&](StripOwnerCanvas& o, CTimeContext&) {
      for (int32_t dx : c.moves)
        EXPECT_EQ(PlaybackSend(o, CElementMessage::kNotify, "scale right te", dx), 26);
      seconds = o.strip.Transport().SecondsPerPixel();
      span = o.strip.Transport().SpanLength();
      width = o.strip.Transport().LineRect().Width();
    });
    EXPECT_NEAR(seconds, c.secondsPerPixel, 1e-5);
    // Without a positive width the span check below could pass as 0 against 0.
    EXPECT_GT(width, 0);
    EXPECT_NEAR(span, double(seconds) * width, 1e-6);
  }
}

// Without Shift a drag must reach a frame's length before it counts, but the pixels are then added
// as they are: 7 pixels give 2.07 s, not the next frame's 2.067 s. Dragging 300 pixels left would
// give 2 - 3 = -1 s and stops at 0. With Ctrl, 100 pixels make 3 s of clock time for the same 2 s
// of animation, hence a scale of 2/3.
TEST(TimeControlsPlayback, TheCapCropsOrRescalesAndStopsAtZero) {
  const struct {
    const char* what;
    uint32_t keys;
    std::vector<int32_t> moves;
    double duration;   // from 2 s at 15 fps and 0.01 s/px
    double timeScale;  // document seconds per clock second after
  } cases[] = {
      {"6 pixels are not yet a frame", 0, {6}, 2.0, 1.0},
      {"7 pixels lengthen by 0.07 s", 0, {7}, 2.07, 1.0},
      {"Shift lengthens by every pixel", kModShift, {3}, 2.03, 1.0},
      {"dragged far left it stops at 0", kModShift, {-900}, 0.0, 1.0},
      {"without Shift too", 0, {-300}, 0.0, 1.0},
      {"with Ctrl the animation is rescaled", kModControl, {100}, 3.0, 2.0 / 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    double duration = -1.0, scale = -1.0;
    bool rangeFollows = false;
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          clock.SetDuration(2.0, false);
          // Frames 0 to 30 are the whole 2 s, which counts as no working range set. That is the
          // state in which the range must follow the length.
          clock.SetRangeStart(0);
          clock.SetRangeEnd(30);
          clock.SetClockTime(0.5, false);
          o.strip.SyncWithDocument();
          CScriptDriver s = program.Script();
          PlaybackHoldKeys(s, c.keys);
          s.WaitMs(20).Then([&](CConsole&) {
            // The moves are sent between a drag begin and a drag end, as in a drag by hand, and
            // the results are read after the end.
            PlaybackSend(o, CElementMessage::kDragBegin, "guide working cap right");
            for (int32_t dx : c.moves)
              EXPECT_EQ(PlaybackSend(o, CElementMessage::kNotify, "guide working cap right", dx), 26);
            PlaybackSend(o, CElementMessage::kDragEnd, "guide working cap right");
            duration = clock.clockDuration;
            scale = clock.timeScale;
            // The two seconds are compared exactly, because the range end must be the new length
            // itself and not a value rounded to a frame.
            rangeFollows = clock.rangeEndSeconds == clock.clockDuration && clock.rangeStartSeconds == 0.0;
          });
          PlaybackReleaseKeys(s, c.keys);
        },
        200);
    EXPECT_NEAR(duration, c.duration, 1e-6);
    EXPECT_NEAR(scale, c.timeScale, 1e-6);
    EXPECT_TRUE(rangeFollows) << "the whole length is the range while none is set";
  }
}

// A hold of 1000 ms is 60 ticks. The first step comes at once and the others at 11, 22, 33, 44 and
// 55 ticks, 6 in total; the next would come at 66. Six frames from 1 s lead to 1.4 s. At either
// end of the length the steps go on, and the owner keeps hearing of them, but the time does not
// move.
TEST(TimeControlsPlayback, HeldStepsRepeatEvery11TicksAndEndTheRun) {
  const struct {
    const char* what;
    const char* button;
    uint32_t keys;
    double from;  // clock seconds of a 4 s length at 15 fps
    double to;
    size_t keyEvents;  // owner asked to move to a key (prev 5 / next 4)
  } cases[] = {
      {"Shift+next at the last frame stays there", "next", kModShift, 4.0, 4.0, 0},
      {"Shift+prev at frame 0 stays there", "prev", kModShift, 0.0, 0.0, 0},
      {"Shift+next steps frames", "next", kModShift, 1.0, 1.0 + 6.0 / 15, 0},
      {"next asks the owner for the next key", "next", 0, 1.0, 1.0, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    std::vector<uint32_t> ticks;
    double time = -1.0;
    double buttonOpacity = -1.0;
    int32_t scrubberImage = -1;
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          clock.SetClockTime(c.from, false);
          o.strip.SyncWithDocument();
          program.callbacks.Clear();
          // This replaces the fixture's time callback, so the calls are counted in ticks and not
          // in callbacks.times. The event callback stays in place and still records the key
          // requests and the begin and end of the run.
          o.strip.SetTimeCallback([&ticks](double&, bool) {
            ticks.push_back(QuorlClock::Ticks());
            return 0;
          });
          const QPoint at = program.At(c.button);
          CScriptDriver s = program.Script();
          PlaybackHoldKeys(s, c.keys);
          s.WaitMs(20).MoveTo(at).PressAt(at).WaitMs(1000);
          PlaybackReleaseAt(s, at);
          PlaybackReleaseKeys(s, c.keys);
          s.WaitMs(100).Then([&](CConsole&) {
            time = clock.clockTime;
            buttonOpacity = o.Named<CImElement>(c.button)->ImOpacity();
            scrubberImage = o.Named<CImElement>("scrubber")->Index();
          });
        },
        1500);
    ASSERT_EQ(ticks.size(), 6u) << "at once, then after 11, 22, 33, 44 and 55 ticks of a 60-tick hold";
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], 11u);
    EXPECT_NEAR(time, c.to, 1e-9);
    const auto& events = program.callbacks.events;
    const int32_t keyEvent =
        std::string(c.button) == "next" ? CTimeControls::kEventNextKey : CTimeControls::kEventPrevKey;
    // Without Shift each of the 6 steps asks the owner for a key instead of moving a frame. This
    // owner does not move the clock, so the time stays at 1 s.
    EXPECT_EQ(program.callbacks.Count(keyEvent), c.keyEvents);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), CTimeControls::kEventBeginTimeRun);
    EXPECT_EQ(events.back(), CTimeControls::kEventEndTimeRun);
    // The button itself is at rest after the run (the half look is only drawn once).
    EXPECT_EQ(buttonOpacity, 0.0);
    EXPECT_EQ(scrubberImage, 0);
  }
}

// The owner answers 77 to the second time call in all three cases. The action must return that
// code, make no third call, keep the time it had reached and close its run of time changes once.
TEST(TimeControlsPlayback, AnOwnerErrorEndsTheActionAsItsReleaseDoesAndIsReturned) {
  enum Action { kPlay, kStep, kScrub };
  const struct {
    const char* what;
    Action action;
  } cases[] = {
      {"play", kPlay},
      {"a held step", kStep},
      {"a scrub", kScrub},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    int32_t result = -1;
    double time = -1.0;
    int32_t scrubberImage = -1;
    PlaybackBeat beat(program);
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          clock.SetRangeStart(0);
          clock.SetRangeEnd(60);
          clock.playMode = CTimeContext::kPlayRepeat;
          // Auto-key is on so that the scrub, which is done without Alt, tells the owner of its
          // moves.
          clock.autoKey = true;
          clock.SetClockTime(1.0, false);
          o.strip.SyncWithDocument();
          program.callbacks.Clear();
          program.callbacks.timeAnswers = {{2, 77}};
          CScriptDriver s = program.Script();
          if (c.action == kPlay) {
            beat.Arm([&] { result = PlaybackSend(o, CElementMessage::kUsed, "play"); });
          } else if (c.action == kStep) {
            // The press is held while the strip steps; the queue is emptied after, so that the
            // run loop does not press the button a second time. The release comes later.
            const QPoint at = program.At("next");
            // The beat is armed from a script step and not at once, so that Shift is already down
            // when the step begins and the strip steps by frames.
            s.KeyDown(kVkShift, 0, kModShift).WaitMs(20).Then([&, at](CConsole& console) {
              beat.Arm([&, at] {
                CEvent down;
                down.kind = CEvent::kButtonDown, down.button = 1, down.where = at;
                console.Post(down);
                result = PlaybackSend(o, CElementMessage::kUsed, "next");
                console.FlushQueue();
              });
            });
            s.WaitMs(600);
            PlaybackReleaseAt(s, at);
            s.KeyUp(kVkShift);
          } else {
            // The scrub's loop runs inside the press; the script's moves come while it polls.
            const QPoint at = program.At("scrubber");
            s.WaitMs(20).MoveTo(at).Then([&o, &result, &beat, at](CConsole& console) {
              beat.Arm([&o, &result, &console, at] {
                CEvent press;
                press.kind = CEvent::kButtonDown, press.button = 1, press.where = at;
                console.Post(press);
                // The press handler is called directly, so its return value can be kept. It
                // expects the point in the canvas's own coordinates, whereas the posted event
                // carries the desktop point.
                result = CTimeControls::ScrubberButtonDown(o.Named("scrubber"), nullptr,
                                                           o.QuorlDesktopToLocal(at), press);
                console.FlushQueue();
              });
            });
            // Each move of 7 pixels makes one frame and so one call to the owner. The error comes
            // with the second move; the third is there to show that a scrub already ended no
            // longer reacts.
            s.WaitMs(50).MoveBy(7, 0).WaitMs(50).MoveBy(7, 0).WaitMs(50).MoveBy(7, 0).WaitMs(50);
            PlaybackReleaseAt(s, at);
          }
          // Play waits a frame's period (67 ms) before its second frame, where the error comes.
          s.WaitMs(c.action == kPlay ? 300 : 50).Then([&](CConsole&) {
            time = clock.clockTime;
            scrubberImage = o.Named<CImElement>("scrubber")->Index();
          });
        },
        1500);
    EXPECT_EQ(result, 77);
    EXPECT_EQ(program.callbacks.times.size(), 2u) << "nothing runs after the error";
    // The first call was accepted, so the clock must have moved on from 1 s and must not be put
    // back by the error.
    EXPECT_GT(time, 1.0) << "the clock keeps its time";
    EXPECT_EQ(scrubberImage, 0);
    const auto& events = program.callbacks.events;
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), CTimeControls::kEventEndTimeRun);
    EXPECT_EQ(program.callbacks.Count(CTimeControls::kEventBeginTimeRun), 1u);
    EXPECT_EQ(program.callbacks.Count(CTimeControls::kEventEndTimeRun), 1u);
  }
}

// The range is 0 to 4 s and its middle 2 s. At 0.01 s per pixel, x = 300 is 3 s, nearer the end,
// and x = 50 is 0.5 s, nearer the start. With Command the click at 3 s gives an end of 2 s, so the
// bound goes to the middle and not to the pointer.
TEST(TimeControlsPlayback, AClickOnTheTimeLineSetsTheNearerBoundOfTheWorkingRange) {
  const struct {
    const char* what;
    uint32_t keys;
    int32_t x;  // from the time line's left end, 0.01 s per pixel
    double start, end;
    bool rangeSet;
    size_t resets;  // "reset guide working" messages the owner received
  } cases[] = {
      {"right of the middle moves the end", 0, 300, 0.0, 3.0, true, 0},
      {"left of the middle moves the start", 0, 50, 0.5, 4.0, true, 0},
      {"with Command the end goes to the middle", kModCommand, 300, 0.0, 2.0, true, 0},
      {"with Alt the range is reset", kModOption, 300, 0.0, 4.0, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    double start = -1.0, end = -1.0, time = -1.0;
    // This starts as the opposite of the expected value, so that it passes only if the step has
    // read it from the strip.
    bool rangeSet = !c.rangeSet;
    size_t resets = 99;
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          clock.SetRangeStart(0);
          clock.SetRangeEnd(60);
          clock.SetClockTime(1.5, false);
          o.strip.SyncWithDocument();
          CScriptDriver s = program.Script();
          // Command is pressed here because PlaybackHoldKeys handles only Shift, Control and
          // Option.
          if (c.keys & kModCommand) s.KeyDown(0x5B, 0, c.keys);
          PlaybackHoldKeys(s, c.keys);
          s.WaitMs(20).Then([&](CConsole&) {
            // The owner records what it receives from the start, so the list is emptied just
            // before the click and the count covers this click alone.
            o.messages.clear();
            o.strip.HandleGuidelineClick({c.x, 5});
            start = clock.rangeStartSeconds;
            end = clock.rangeEndSeconds;
            time = clock.clockTime;
            rangeSet = o.strip.Transport().WorkingRangeSet();
            resets = o.Seen("reset guide working").size();
          });
          PlaybackReleaseKeys(s, c.keys);
        },
        200);
    EXPECT_NEAR(start, c.start, 1e-6);
    EXPECT_NEAR(end, c.end, 1e-6);
    EXPECT_EQ(rangeSet, c.rangeSet);
    EXPECT_EQ(resets, c.resets);
    EXPECT_DOUBLE_EQ(time, 1.5) << "the clock keeps its time";
  }
}

// The press at 3.1 s is right of the 2 s middle, so it takes hold of the range's end. Without
// Shift the drag moves by whole frames: 70 pixels are 0.7 s or 10.5 frames, of which 10 count,
// from frame 46 to 56. With Shift, 73 pixels give 3.1 + 0.73 = 3.83 s. A drag of 300 pixels would
// reach 6.1 s and stops at the length of 4 s.
TEST(TimeControlsPlayback, DraggingOnTheTimeLineMovesTheBoundByFramesOrSmoothlyWithinTheLength) {
  const struct {
    const char* what;
    uint32_t keys;
    int32_t dx;  // the drag after a press 310 px from the line's left end (3.1 s, inside frame 46)
    double end;
  } cases[] = {
      {"70 px are 10 whole frames at 15 fps", 0, 70, 56.0 / 15},
      {"with Shift every pixel counts", kModShift, 73, 3.83},
      {"never past the length", 0, 300, 4.0},
      {"back towards the start", kModShift, -50, 2.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    double start = -1.0, end = -1.0, time = -1.0;
    bool rangeSet = false;
    program.RunStrip(
        [&](StripOwnerCanvas& o, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          clock.SetRangeStart(0);
          clock.SetRangeEnd(60);
          clock.SetClockTime(1.5, false);
          o.strip.SyncWithDocument();
          // The press point is taken from the element's place in the layout, as the pixel
          // distances in the table count from the line's left end.
          const QRect line = o.Named("guideline")->PhLocation();
          const QPoint at = o.LocalToQuorlDesktop({line.left + 310, (line.top + line.bottom) / 2});
          CScriptDriver s = program.Script();
          PlaybackHoldKeys(s, c.keys);
          s.WaitMs(20).MoveTo(at).PressAt(at).WaitMs(50).MoveBy(c.dx, 0).WaitMs(50);
          // The release is posted where the drag ended, so that it does not add a move of its own.
          PlaybackReleaseAt(s, {at.x + c.dx, at.y});
          PlaybackReleaseKeys(s, c.keys);
          s.WaitMs(50).Then([&](CConsole&) {
            start = clock.rangeStartSeconds;
            end = clock.rangeEndSeconds;
            time = clock.clockTime;
            rangeSet = o.strip.Transport().WorkingRangeSet();
          });
        },
        500);
    EXPECT_NEAR(start, 0.0, 1e-9);
    EXPECT_NEAR(end, c.end, 1e-6);
    EXPECT_DOUBLE_EQ(time, 1.5) << "the clock keeps its time";
    // An end at the full 4 s, with the start still at 0, spans the whole length and so counts as
    // no working range. The comparison is exact because the table holds the literal 4.0.
    EXPECT_EQ(rangeSet, c.end != 4.0);
  }
}

TEST(TimeControlsPlayback, ADoubleClickOnTheScrubberOrTheTimeCodeAsksForTheTimeEditor) {
  const struct {
    const char* what;
    const char* element;
    int32_t presses;
    size_t requests;  // "edit time" broadcasts from the strip
  } cases[] = {
      {"one press on the scrubber is a scrub", "scrubber", 1, 0},
      {"a double click on the scrubber", "scrubber", 2, 1},
      {"a double click on the time code", "smpte", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeControlsProgram program;
    size_t requests = 99;
    program.RunStrip(
        [&](StripOwnerCanvas&, CTimeContext&) {
          const QPoint at = program.At(c.element);
          CScriptDriver s = program.Script();
          s.WaitMs(20).MoveTo(at);
          // With two presses, the second follows the first by about 60 ms, 30 held and 30
          // released, at the same point, so the pair is taken as a double click.
          for (int32_t i = 0; i < c.presses; ++i) {
            s.PressAt(at).WaitMs(30);
            PlaybackReleaseAt(s, at);
            s.WaitMs(30);
          }
          s.WaitMs(50).Then([&](CConsole&) {
            // The count starts from 0 only when the step runs; if it did not run, the 99 remains
            // and the test fails.
            requests = 0;
            // The request is looked for among the messages recorded for the program rather than in
            // the owner's own list. Each one counts only if it is a broadcast and comes from the
            // strip's group, since the comparison adds 1 or 0.
            for (const auto& m : program.recorder->Named("edit time"))
              requests += m.GroupIs(CTimeControls::kGroup) && m.IsBroadcast();
          });
        },
        500);
    EXPECT_EQ(requests, c.requests);
  }
}

}  // namespace
