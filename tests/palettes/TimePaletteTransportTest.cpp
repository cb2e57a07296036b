// The time palette's clock-moving presses and drags in the program on the headless backend: the
// zoom handle, the scrubber, key and frame stepping with their repeats, playback and its way out,
// the working range's reset, and what every way out of a stepping press or playback puts back
// when the scene's evaluation fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimePaletteFixture.h"
#include "docwindow/CDocWindow.h"
#include "objects/C3dBaseCamera.h"
#include "palettes/CControlPalette.h"
#include "palettes/CSkyFogPalette.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CSkyParams.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"

namespace {

// Modifier keys held by a script: Shift, Ctrl and Alt as their virtual keys.
void HoldKeys(CScriptDriver& s, uint32_t keys) {
  // Each key-down carries the whole mask, so with Shift and Ctrl the Shift message already names
  // both keys.
  if (keys & kModShift) s.KeyDown(kVkShift, 0, keys);
  if (keys & kModControl) s.KeyDown(kVkControl, 0, keys);
  if (keys & kModOption) s.KeyDown(kVkMenu, 0, keys);
}
// Queue this with the same mask after the steps that need the keys. The script runs in order, so
// the modifiers stay down for everything queued in between.
void ReleaseKeys(CScriptDriver& s, uint32_t keys) {
  if (keys & kModShift) s.KeyUp(kVkShift);
  if (keys & kModControl) s.KeyUp(kVkControl);
  if (keys & kModOption) s.KeyUp(kVkMenu);
}

// The handle adds 0.001 s per pixel for each message, whatever the distance: one move of 40 gives
// 0.010 + 0.001 = 0.011, while three moves of 1 give 0.013.
TEST(TimePaletteTransport, TheZoomHandleStepsOncePerMessageWithinItsBounds) {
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
    // A new program for each case starts the scale at 0.01 s per pixel again, which the expected
    // values count from.
    TimePaletteProgram program;
    float seconds = 0.0f;
    double span = 0.0;
    int32_t width = 0;
    program.RunTime([&](CountingTimePalette& t, CDocWindow&, CTimeContext&) {
      // The drag answers 26 for a move of 0 as well, so this result shows that the message was
      // handled, not that the scale changed.
      for (int32_t dx : c.moves) EXPECT_EQ(TimePaletteProgram::DragStep(t, "scale right", dx), 26);
      seconds = t.Transport().SecondsPerPixel();
      span = t.Transport().SpanLength();
      width = t.Transport().LineRect().Width();
    });
    EXPECT_NEAR(seconds, c.secondsPerPixel, 1e-5);
    EXPECT_NEAR(span, double(seconds) * width, 1e-6);
  }
}

// At 0.01 s per pixel, 7 pixels are 0.07 s, just over the 0.0667 s of a frame at 15 fps, and 6
// pixels are 0.06 s, just under it. The evaluation count is auto-key exclusive-or Alt: Alt turns
// evaluation off when auto-key is on, and on when it is off.
TEST(TimePaletteTransport, ScrubbingMovesWholeFramesOrSmoothlyAndEvaluatesByAutoKeyAndAlt) {
  const struct {
    const char* what;
    uint32_t keys;
    bool autoKey;
    std::vector<int32_t> moves;
    double clockTime;  // after the moves, from 1 s with a working range of 0 to 2 s
    size_t evaluations;
  } cases[] = {
      {"7 pixels at 15 fps make a frame", 0, true, {7}, 1.0 + 1.0 / 15, 1},
      {"6 pixels make none but evaluate", 0, true, {6}, 1.0, 1},
      {"Shift with Ctrl stays inside the range", kModShift | kModControl, true, {150}, 2.0, 1},
      {"Alt with auto-key does not evaluate", kModOption, true, {7}, 1.0 + 1.0 / 15, 0},
      {"Alt without auto-key evaluates", kModOption, false, {7}, 1.0 + 1.0 / 15, 1},
      {"neither evaluates without auto-key", 0, false, {7}, 1.0 + 1.0 / 15, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    double time = -1.0;
    // 99 and -1 match no row, so a case whose script step never ran fails instead of passing on
    // its starting values.
    size_t evaluations = 99;
    program.RunTime(
        [&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          clock.SetClockTime(1.0, false);
          // Frame 30 at 15 fps is 2 s, half the duration. The 150 pixel drag would reach 2.5 s,
          // inside the recording, so a result of 2.0 can come from the range's end and not from
          // the duration.
          clock.SetRangeEnd(30);
          clock.autoKey = c.autoKey;
          CScriptDriver s = program.Script();
          HoldKeys(s, c.keys);
          s.WaitMs(20).Then([&t, &c, &time, &evaluations, &clock](CConsole&) {
            // Cleared right before the drag, so evaluations caused by the set-up are not counted.
            t.evaluatedFrames.clear();
            for (int32_t dx : c.moves) EXPECT_EQ(TimePaletteProgram::DragStep(t, "scrubber", dx), 26);
            time = clock.clockTime;
            evaluations = t.evaluatedFrames.size();
          });
          ReleaseKeys(s, c.keys);
        },
        200);
    EXPECT_NEAR(time, c.clockTime, 1e-6);
    EXPECT_EQ(evaluations, c.evaluations);
  }
}

// The result tells whether the press ran, not whether the clock moved. Shift-prev at frame 0 and
// Shift-next at the last frame leave the time alone but still return 26 and push an undo; plain
// prev at 0 returns 0 and pushes none.
TEST(TimePaletteTransport, KeyStepsAndFrameSteps) {
  enum Press { kPrev, kNext };
  const struct {
    const char* what;
    Press press;
    uint32_t keys;
    double from;  // document time
    bool keyed;   // a selected sphere with keys at 1 and 2 s
    double to;    // document time after the press
    int32_t result;
  } cases[] = {
      {"prev at 0 changes nothing", kPrev, 0, 0.0, true, 0.0, 0},
      {"prev goes to the earlier key", kPrev, 0, 1.5, true, 1.0, 26},
      {"prev without an earlier key goes to 0", kPrev, 0, 0.5, true, 0.0, 26},
      {"next goes to the later key", kNext, 0, 1.5, true, 2.0, 26},
      {"next without a later key goes to the duration", kNext, 0, 2.5, true, 4.0, 26},
      {"next with nothing keyed goes to the duration", kNext, 0, 0.5, false, 4.0, 26},
      {"Shift-prev steps a frame back", kPrev, kModShift, 1.0, false, 1.0 - 1.0 / 15, 26},
      {"Shift-prev at frame 0 stays", kPrev, kModShift, 0.0, false, 0.0, 26},
      {"Shift-next steps a frame", kNext, kModShift, 1.0, false, 1.0 + 1.0 / 15, 26},
      {"Shift-next at the last frame stays", kNext, kModShift, 4.0, false, 4.0, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    double time = -1.0;
    int32_t result = -1;
    // Both flags start at the value opposite to what most rows expect, so a press that never
    // happened shows up as a failure.
    bool undoPushed = false, interactive = true;
    program.RunTime([&](CountingTimePalette& t, CDocWindow& w, CTimeContext& clock) {
      clock.SetDuration(4.0, false);
      ASSERT_EQ(w.CreateSphere(), 0);
      uint32_t cursor = 0;
      // This counts on CreateSphere leaving the new sphere selected: a cursor of 0 starts the walk
      // at the first selected object.
      C3dObject* sphere = w.Selection().Next(cursor);
      if (c.keyed) {
        TimePaletteProgram::KeyAt(sphere, 1.0, C3dObject::kParamPosition);
        TimePaletteProgram::KeyAt(sphere, 2.0, C3dObject::kParamPosition);
      } else {
        // An empty selection leaves the step buttons without keys to look for, which is the case
        // where next goes straight to the duration.
        w.Selection().Clear();
      }
      clock.SetTime(c.from);
      // Taken after the set-up, so an action the sphere or its keys may have put in the ring is
      // not mistaken for the press's own undo.
      const CUndoAction* before = w.EditBuffer().Ring().LastAction();
      CScriptDriver s = program.Script();
      HoldKeys(s, c.keys);
      // The script step can run after this set-up lambda has returned, so its local pointer is
      // captured by value. The references are to the palette, the window, the clock and variables
      // declared outside the run, which the step can still reach.
      s.WaitMs(20).Then([&, before](CConsole&) {
        result = TimePaletteProgram::Press(t, c.press == kPrev ? "prev" : "next");
        time = clock.documentTime;
        undoPushed = w.EditBuffer().Ring().LastAction() != before;
        interactive = w.Interactive();
      });
      ReleaseKeys(s, c.keys);
    });
    EXPECT_NEAR(time, c.to, 1e-9);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(undoPushed, c.result == 26) << "a time undo for every press that ran";
    EXPECT_FALSE(interactive);
  }
}

// Shift-next held 30 ticks steps at about ticks 0, 11 and 22, and the next step at 33 comes too
// late: 3 frames, 3/15 s. Plain next held 45 ticks steps at 0, 20 and 40 and reaches the key at 3
// s.
TEST(TimePaletteTransport, HeldStepButtonsRepeat) {
  const struct {
    const char* what;
    uint32_t keys;
    uint32_t holdTicks;
    double to;
  } cases[] = {
      // Frame steps at once and whenever more than 10 ticks have passed.
      {"Shift-next held 30 ticks", kModShift, 30, 3.0 / 15},
      {"Shift-next held 5 ticks", kModShift, 5, 1.0 / 15},
      // Key steps at once and every 20 ticks: keys every second.
      {"next held 45 ticks", 0, 45, 3.0},
      {"next held 10 ticks", 0, 10, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    double time = -1.0;
    program.RunTime(
        [&](CountingTimePalette& t, CDocWindow& w, CTimeContext& clock) {
          clock.SetDuration(8.0, false);
          ASSERT_EQ(w.CreateSphere(), 0);
          uint32_t cursor = 0;
          C3dObject* sphere = w.Selection().Next(cursor);
          // Six keys, one a second, leave spare ones beyond the three the longest hold reaches, so
          // a repeat that ran too fast would show as a later time instead of being stopped by the
          // last key.
          for (int k = 1; k <= 6; ++k) TimePaletteProgram::KeyAt(sphere, k, C3dObject::kParamPosition);
          clock.SetTime(0.0);
          CScriptDriver s = program.Script();
          HoldKeys(s, c.keys);
          // The press holds the button for the ticks given.
          s.WaitMs(20)
              .PressAt(t, "next")
              .Wait(c.holdTicks)
              .Release()
              .WaitMs(50)
              .Then([&time, &clock](CConsole&) { time = clock.documentTime; });
          ReleaseKeys(s, c.keys);
        },
        1200);
    EXPECT_NEAR(time, c.to, 1e-9);
  }
}

// The dialog row expects 0 s although the clock was set to 2 s, and also that no frame was
// evaluated: the clock stands at the start even when the dialog takes the place of playback.
TEST(TimePaletteTransport, PlaybackRestartsOpensTheMovieDialogAndStopsOnTheRewindButton) {
  enum Setting { kOnceFromTheEnd, kRenderDisplayWithDialog, kRenderDisplayWithoutDialog, kRewindClick };
  const struct {
    const char* what;
    Setting setting;
    int32_t dialogs;
    bool played;
    double endTime;
  } cases[] = {
      {"once from the range end starts again at its start", kOnceFromTheEnd, 0, true, 2.0},
      {"in render display the make-movie dialog opens instead", kRenderDisplayWithDialog, 1, false, 0.0},
      {"without the dialog playback runs", kRenderDisplayWithoutDialog, 0, true, 2.0},
      {"a click on the rewind button stops and rewinds", kRewindClick, 0, true, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    std::vector<uint32_t> frames;
    double endTime = -1.0, playOpacity = -1.0;
    int32_t result = -1, dialogs = -1;
    bool interactive = true;
    program.RunTime(
        [&](CountingTimePalette& t, CDocWindow& w, CTimeContext& clock) {
          clock.SetDuration(2.0, false);
          clock.SetClockTime(2.0, false);
          // Repeat mode keeps playback from ending by itself, so in the rewind case it is the
          // click that ends it.
          clock.playMode = c.setting == kRewindClick ? CTimeContext::kPlayRepeat : CTimeContext::kPlayOnce;
          program.dialog->hasDialog = c.setting == kRenderDisplayWithDialog;
          if (c.setting == kRenderDisplayWithDialog || c.setting == kRenderDisplayWithoutDialog)
            w.ToggleImageMode();
          // The click must be queued before the press on play. That press does not return until
          // playback is over, so in repeat mode a click queued after it would never come.
          CScriptDriver s = program.Script();
          if (c.setting == kRewindClick) {
            // The click lands on the rewind button while playback runs.
            const QPoint rewind = TimePaletteProgram::At(t, "auto key");
            s.WaitMs(20).MoveTo(rewind).WaitMs(200).PressAt(rewind).WaitMs(20).Release();
          }
          // Frames are collected from here on, so an empty list afterwards means that playback did
          // not run.
          t.evaluatedFrames.clear();
          result = TimePaletteProgram::Press(t, "play");
          frames = t.evaluatedFrames;
          endTime = clock.clockTime;
          playOpacity = TimePaletteProgram::Element(t, "play")->ImOpacity();
          interactive = w.Interactive();
          dialogs = program.dialog->opened;
        },
        400, true);
    EXPECT_EQ(dialogs, c.dialogs);
    EXPECT_EQ(!frames.empty(), c.played);
    if (c.played && c.setting != kRewindClick) {
      // Every frame of the range from its start, then the evaluation after the loop.
      ASSERT_GE(frames.size(), 31u);
      EXPECT_LE(frames[0], 1u) << "playback starts again at the range start";
      // The last entry is left out because it is the evaluation after the loop, which repeats
      // frame 30. Starting at frame 1, the list is 1 to 30 and then 30 again, 31 entries; starting
      // at frame 0 it has 32.
      for (size_t i = 1; i + 1 < frames.size(); ++i) EXPECT_EQ(frames[i], frames[i - 1] + 1) << i;
      EXPECT_EQ(frames.back(), 30u);
      EXPECT_EQ(result, 26);
    }
    // When the dialog opens instead, the press returns 0 rather than the 26 of a playback that ran
    // to its end.
    if (!c.played) {
      EXPECT_EQ(result, 0);
    }
    EXPECT_NEAR(endTime, c.endTime, 1e-9);
    EXPECT_EQ(playOpacity, 0.0);
    EXPECT_FALSE(interactive);
  }
}

// The plain press 250 pixels into the line puts the range's end at 250 x 0.01 = 2.5 s, with a
// tolerance of about one pixel. The Alt press then restores 0 to 3 s, 45 frames at 15 fps, and its
// own position, 1 s into the line, becomes neither end.
TEST_F(TimePaletteProgramTest, AltOnTheGuideLineResetsTheWorkingRange) {
  RunTime(
      [&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
        clock.SetDuration(3.0, false);
        // The guides are brought up to the new duration before the line's rectangle is read, since
        // the script's presses are aimed from that rectangle.
        t.UpdateGuides(false);
        const QRect line = t.LocalToQuorlDesktopRect(Element(t, "ticker mark")->PhLocation());
        CScriptDriver s = Script();
        s.WaitMs(20)
            .PressAt({line.left + 250, line.top + 3})
            .WaitMs(20)
            .Release()
            .WaitMs(20)
            .Then([&t, &clock](CConsole&) {
              EXPECT_TRUE(t.Transport().WorkingRangeSet());
              EXPECT_NEAR(clock.rangeEndSeconds, 2.5, 0.011);
            });
        // Alt goes down after the first press and its checks are done; held earlier, it would turn
        // that press into a reset and no range would have been set.
        HoldKeys(s, kModOption);
        s.WaitMs(20)
            .PressAt({line.left + 100, line.top + 3})
            .WaitMs(20)
            .Release()
            .WaitMs(20)
            .Then([&t, &clock](CConsole&) {
              EXPECT_FALSE(t.Transport().WorkingRangeSet());
              EXPECT_EQ(clock.rangeStartSeconds, 0.0);
              EXPECT_EQ(clock.rangeEndSeconds, 3.0);
              EXPECT_EQ(clock.rangeEndFrame, 45u);
            });
        ReleaseKeys(s, kModOption);
      },
      400);
}

// An evaluation that fails in the middle of a stepping press or of playback: the error comes
// back, and nothing the operation set stays set.
TEST(TimePaletteTransport, AFailedEvaluationLeavesNoFlagOrLookSet) {
  // The undo column differs because a stepping press has its time undo in the ring even when its
  // first evaluation fails, while playback leaves none.
  const struct {
    const char* what;
    const char* press;
    uint32_t keys;
    bool undo;
  } cases[] = {
      {"Shift-next", "next", kModShift, true},
      {"next over keys", "next", 0, true},
      {"playback", "play", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    int32_t result = -1;
    bool interactive = true, undoPushed = false;
    // Starts non-zero, so the check for 0 passes only if the playing bit was really read as clear.
    uint32_t animation = 1;
    double buttonOpacity = -1.0, playOpacity = -1.0, rewindOpacity = -1.0;
    int32_t playPicture = -1, scrubberPicture = -1;
    program.RunTime(
        [&](CountingTimePalette& t, CDocWindow& w, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          ASSERT_EQ(w.CreateSphere(), 0);
          uint32_t cursor = 0;
          C3dObject* sphere = w.Selection().Next(cursor);
          for (int k = 1; k <= 3; ++k) TimePaletteProgram::KeyAt(sphere, k, C3dObject::kParamPosition);
          clock.SetTime(0.0);
          // With repeat on, playback has no end of its own here, so the failing frame is what
          // stops it.
          clock.playMode = CTimeContext::kPlayRepeat;
          const CUndoAction* before = w.EditBuffer().Ring().LastAction();
          CScriptDriver s = program.Script();
          HoldKeys(s, c.keys);
          s.WaitMs(20).Then([&](CConsole&) {
            // Playback fails on its third frame; a stepping press on its first step.
            t.failFrom = std::string(c.press) == "play" ? 3 : 1;
            result = TimePaletteProgram::Press(t, c.press);
          });
          // Checked in a later step, 100 ms on, so that the buttons have settled after the release
          // and what is read is the state that stays.
          s.WaitMs(100).Then([&, before](CConsole&) {
            interactive = w.Interactive();
            // The mode is read from the class, not from a document, so a playing bit left set
            // could carry over into the cases that follow.
            animation = CDocumentModel::AnimationMode() & CDocumentModel::kPlayingBit;
            // Both halves are needed: the last action must be a time undo, and it must be newer
            // than the one noted before the press.
            undoPushed = TimePaletteProgram::LastTimeUndo(w) && w.EditBuffer().Ring().LastAction() != before;
            buttonOpacity = TimePaletteProgram::Element(t, "next")->ImOpacity();
            playOpacity = TimePaletteProgram::Element(t, "play")->ImOpacity();
            playPicture = TimePaletteProgram::Element(t, "play")->Index();
            rewindOpacity = TimePaletteProgram::Element(t, "auto key")->ImOpacity();
            scrubberPicture = TimePaletteProgram::Element(t, "scrubber")->Index();
          });
          ReleaseKeys(s, c.keys);
        },
        1200);
    // The error reaches the caller of the press as 9, in place of the 26 of a press that ran.
    EXPECT_EQ(result, 9);
    EXPECT_FALSE(interactive);
    EXPECT_EQ(animation, 0u);
    EXPECT_EQ(undoPushed, c.undo);
    EXPECT_NE(buttonOpacity, 1.0) << "the pressed look is gone";
    EXPECT_EQ(playOpacity, 0.0);
    EXPECT_EQ(playPicture, 0);
    EXPECT_EQ(rewindOpacity, 0.0);
    EXPECT_EQ(scrubberPicture, 0);
  }
}

}  // namespace

// The control palette's time display follows the clock that the time palette's buttons move.
TEST(TimePaletteTransport, TheControlPaletteShowsTheTimeTheButtonsMoveTo) {
  TimePaletteProgram program;
  std::vector<std::string> shown;
  program.RunTime([&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
    CControlPalette* control = program.peers.ControlPalette();
    // A failed ASSERT leaves just this lambda. The comparison after the run still takes place and
    // then fails on the empty list.
    ASSERT_TRUE(control && control->IsSetUp());
    clock.displayMode = CTimeContext::kShowTimeCode;
    clock.SetDuration(4.0, false);
    // End comes first so that both presses really move the clock: from the beginning to 4 s, then
    // back to 0.
    for (const char* press : {"end", "start"}) {
      TimePaletteProgram::Press(t, press);
      shown.push_back(control->TimeDisplay()->TxString());
    }
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"00:00:04.00", "00:00:00.00"}));
}

// Each way of moving the clock ends with the sky & fog palette showing the keyed sky of the new
// time, so its sliders never write back a sky from another moment.
TEST(TimePaletteTransport, MovingTheClockHasTheSkyPaletteReadTheSkyAtTheNewTime) {
  TimePaletteProgram program;
  std::vector<int32_t> covers;
  program.RunTime([&](CountingTimePalette& t, CDocWindow& w, CTimeContext& clock) {
    auto* skyPalette = dynamic_cast<CSkyFogPalette*>(program.appl.Controller().Canvas(kWordSkyFogPalette));
    ASSERT_NE(skyPalette, nullptr);
    ASSERT_TRUE(skyPalette->IsSetUp());
    C3dBaseSky* sky = w.Sky();
    ASSERT_NE(sky, nullptr);
    clock.SetDuration(4.0, false);
    // The value is set before each key because KeyAt takes no value, just the object, the time and
    // the parameter to key.
    sky->Params().cover = 0.25;
    TimePaletteProgram::KeyAt(sky, 0.0, Sky_eCover);
    sky->Params().cover = 1.0;
    TimePaletteProgram::KeyAt(sky, 4.0, Sky_eCover);
    for (const char* press : {"end", "start"}) {
      // Overwritten with -1 before each move, so a palette that did not read the sky again cannot
      // pass with a value left from the previous time.
      skyPalette->Record().cloudCover = -1;
      TimePaletteProgram::Press(t, press);
      covers.push_back(skyPalette->Record().cloudCover);
    }
    // Here the clock is set directly and FinishTimeChange is left to refresh the sky palette.
    // Halfway between the keys the cover is (0.25 + 1.0) / 2 = 0.625, and 40 x 0.625 = 25.
    clock.SetTime(2.0);
    skyPalette->Record().cloudCover = -1;
    t.FinishTimeChange();
    covers.push_back(skyPalette->Record().cloudCover);
  });
  // Cover reads as 40 x the sky's value: 1.0 at the end, 0.25 at the start, halfway between at 2 s.
  EXPECT_EQ(covers, (std::vector<int32_t>{40, 10, 25}));
}
