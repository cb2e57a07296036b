// The time room's ruler and transport in the program on the headless backend: the scale
// indicator's range and its Option-click, the drags of the three arrows with their stops, the
// drawer buttons, the held stepping, and the ruler: round labels at every scale, its ticks and
// labels at their times at two scroll positions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TimeRoomDriveFixture.h"
#include "quorl/CTxElement.h"
#include "timeroom/RulerSteps.h"

namespace {

// The scale the tests expect for an arrow position, worked out independently of the room. The
// fourth power makes the left part fine and the right part coarse: position 0 gives 0.002, half
// the travel 0.002 + 0.2 / 16 = 0.0145 and the full travel 0.202. The travel must not be 0.
double RulerSecondsPerPixelAt(int32_t position, int32_t travel) {
  const double e = double(position) / travel;
  return 0.002 + 0.2 * e * e * e * e;
}

// How far the scale indicator's arrow can travel.
int32_t IndicatorTravel(CTimeRoom& room) {
  // A position is the arrow's left edge, so the arrow's own width is taken off the indicator's.
  const QRect indicator = TimeRoomDriveProgram::Image(room, "scale indicator")->Location();
  const QRect arrow = TimeRoomDriveProgram::Image(room, "scale indicator arrow")->Location();
  return indicator.Width() - arrow.Width();
}

// The far end and the middle depend on the canvas file's pictures, so the table writes them as -1
// and -2 and resolve turns them into pixels. The -40 is a real position, which has to be clamped
// to 0.
TEST(TimeRoomScale, TheIndicatorSpansTwoThousandthsToTwoTenthsOfASecondPerPixel) {
  const struct {
    const char* what;
    int32_t position;        // -1: the far end
    int32_t clampedTo;       // -1: the far end
    double secondsPerPixel;  // 0: from the position
  } cases[] = {
      {"the left end", 0, 0, 0.002},
      {"the right end", -1, -1, 0.202},
      {"left of the left end", -40, 0, 0.002},
      {"past the right end", 10000, -1, 0.202},
      {"half way: a sixteenth of the range", -2, -2, 0.002 + 0.2 / 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
      const int32_t travel = IndicatorTravel(room);
      // An odd travel would have no exact middle, and the half-way case would then miss 0.0145 by
      // more than its tolerance.
      ASSERT_EQ(travel % 2, 0);
      auto resolve = [travel](int32_t p) { return p == -1 ? travel : p == -2 ? travel / 2 : p; };
      ASSERT_EQ(room.SetTimeScale(resolve(c.position), true), 0);
      EXPECT_NEAR(room.SecondsPerPixel(), c.secondsPerPixel, 1e-6);
      EXPECT_EQ(TimeRoomDriveProgram::Image(room, "scale indicator arrow")->Location().left,
                resolve(c.clampedTo));
      // Frame drags follow the new scale.
      EXPECT_NEAR(room.FramesPerPixel(), room.SecondsPerPixel() * clock.framesPerSecond, 1e-6);
    });
  }
}

// The room opens at its starting scale with the indicator's arrow where that scale lies, so that
// the first drag moves the scale from what is shown, in the direction of the drag.
TEST(TimeRoomScale, TheIndicatorOpensWhereTheStartingScaleLies) {
  TimeRoomDriveProgram program;
  program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
    const int32_t travel = IndicatorTravel(room);
    const int32_t left = TimeRoomDriveProgram::Image(room, "scale indicator arrow")->Location().left;
    const double shown = room.SecondsPerPixel();
    // Solving 0.002 + 0.2 * e^4 = 0.01 gives e^4 = 0.04 and e of about 0.447, so the arrow opens a
    // little left of the middle.
    EXPECT_NEAR(shown, 0.01, 1e-6);
    // The arrow's pixel and the next one bracket the scale shown.
    EXPECT_LE(RulerSecondsPerPixelAt(left, travel), shown + 1e-6);
    // The arrow stands at a whole pixel at or below the exact place, so the next pixel must
    // already lie above the scale shown.
    EXPECT_GT(RulerSecondsPerPixelAt(left + 1, travel), shown);
    // One pixel right shows more time per pixel, one pixel left less.
    ASSERT_EQ(room.SetTimeScale(left + 1, false), 0);
    EXPECT_GT(room.SecondsPerPixel(), shown);
    ASSERT_EQ(room.SetTimeScale(left - 1, false), 0);
    EXPECT_LT(room.SecondsPerPixel(), shown);
  });
}

// The drags start from position 80: 30 to the right gives 110, and 100 to the left would give -20
// and stops at 0. With Option the result is 15 whatever the distance.
TEST(TimeRoomScale, DraggingTheIndicatorRescalesAndOptionClickGoesBackToFifteen) {
  const struct {
    const char* what;
    uint32_t keys;
    int32_t dx;
    int32_t arrowLeft;
  } cases[] = {
      {"a drag 30 pixels right", 0, 30, 80 + 30},
      {"a drag 100 pixels left stops at the end", 0, -100, 0},
      {"Option-click", kModOption, 0, 15},
      {"Option with a drag still gives 15", kModOption, 60, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    // The starting values make a callback that never ran fail the checks. The travel starts at 1
    // because the expected scale divides by it.
    int32_t left = -1, travel = 1;
    float secondsPerPixel = 0.0f;
    bool pointerHidden = true;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
      travel = IndicatorTravel(room);
      // Start away from 15 so that the Option-click shows.
      room.SetTimeScale(80, true);
      program.Drag(room, "scale indicator", c.dx, 0, c.keys, [&](CConsole& console) {
        left = TimeRoomDriveProgram::Image(room, "scale indicator arrow")->Location().left;
        secondsPerPixel = room.SecondsPerPixel();
        pointerHidden = console.PointerHidden();
      });
    });
    EXPECT_EQ(left, c.arrowLeft);
    EXPECT_NEAR(secondsPerPixel, RulerSecondsPerPixelAt(c.arrowLeft, travel), 1e-6);
    // The pointer must be visible again once the drag is over.
    EXPECT_FALSE(pointerHidden);
  }
}

// At the opening scale of 0.01 s per pixel a drag of 300 pixels means 3 s, more than the whole
// duration of 2 s, so those cases must end at a limit. By frames a pixel is 0.15 frames at 15 fps:
// 21 pixels make 3.15, taken as 3 frames, and move 0.6 s to 0.8 s.
TEST(TimeRoomScale, ArrowDragsStopAtTheirLimits) {
  enum Arrow { kCurrent, kStart, kEnd };
  // The names are indexed by the enum above and must stay in its order.
  const char* names[] = {"timescale selection arrow", "timescale arrow left", "timescale arrow right"};
  const struct {
    const char* what;
    Arrow arrow;
    uint32_t keys;            // Shift drags by seconds (frames are the default)
    double time, start, end;  // before the drag, seconds; the duration is 2 s at 15 fps
    int32_t dx;
    double wantTime, wantStart, wantEnd;
    uint32_t wantStartFrame, wantEndFrame;
  } cases[] = {
      {"the range end stops at the duration", kEnd, kModShift, 1.5, 0.0, 1.0, 300, 1.5, 0.0, 2.0, 0, 30},
      {"by frames the range end stops at the duration frame", kEnd, 0, 1.5, 0.0, 1.0, 300, 1.5, 0.0, 2.0, 0,
       30},
      {"the range start stops at the range end", kStart, kModShift, 1.5, 0.4, 1.0, 300, 1.5, 1.0, 1.0, 15,
       15},
      {"the range end stops at the range start", kEnd, kModShift, 0.2, 1.0, 1.6, -300, 0.2, 1.0, 1.0, 15, 15},
      {"by frames the range end stays at the start frame", kEnd, 0, 0.2, 1.0, 1.6, -300, 0.2, 1.0, 1.0, 15,
       15},
      {"by frames the range start stops at frame 0", kStart, 0, 1.5, 0.6, 1.0, -300, 1.5, 0.0, 1.0, 0, 15},
      {"by frames the current time stops at frame 0", kCurrent, 0, 0.6, 0.0, 2.0, -300, 0.0, 0.0, 2.0, 0, 30},
      {"by seconds the current time stops at 0", kCurrent, kModShift, 0.6, 0.0, 2.0, -300, 0.0, 0.0, 2.0, 0,
       30},
      {"by seconds the current time moves 0.2 s for 20 pixels", kCurrent, kModShift, 0.6, 0.0, 2.0, 20, 0.8,
       0.0, 2.0, 0, 30},
      {"by frames 21 pixels are 3 frames", kCurrent, 0, 0.6, 0.0, 2.0, 21, 0.8, 0.0, 2.0, 0, 30},
      {"Option on the range end puts it at the duration", kEnd, kModOption, 0.2, 0.4, 1.0, 0, 0.2, 0.4, 2.0,
       6, 30},
      {"Option on the range start puts it at 0", kStart, kModOption, 1.5, 0.4, 1.0, 0, 1.5, 0.0, 1.0, 0, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    double time = -1, start = -1, end = -1;
    uint32_t startFrame = 99, endFrame = 99;
    int32_t scroll = -1;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
      clock.SetDuration(2.0, false);
      clock.SetClockTime(c.time, false);
      // The clock keeps the range both in seconds and in frames, and drags work in either unit, so
      // the two are set to match: 0.4 s is frame 6.
      clock.rangeStartSeconds = c.start;
      clock.rangeStartFrame = uint32_t(c.start * 15);
      clock.rangeEndSeconds = c.end;
      clock.rangeEndFrame = uint32_t(c.end * 15);
      // The range was written straight into the clock, so the arrows have to be put in their
      // places before the drag takes hold of one.
      room.PlaceTimescaleArrows(true, CTimeRoom::kFollowNone, true);
      program.Drag(room, names[c.arrow], c.dx, 0, c.keys, [&](CConsole&) {
        time = clock.clockTime;
        start = clock.rangeStartSeconds;
        end = clock.rangeEndSeconds;
        startFrame = clock.rangeStartFrame;
        endFrame = clock.rangeEndFrame;
        scroll = room.ScrollX();
      });
    });
    EXPECT_NEAR(time, c.wantTime, 1e-6);
    EXPECT_NEAR(start, c.wantStart, 1e-6);
    EXPECT_NEAR(end, c.wantEnd, 1e-6);
    EXPECT_EQ(startFrame, c.wantStartFrame);
    EXPECT_EQ(endFrame, c.wantEndFrame);
    // Dragging 300 pixels to the left must not scroll the ruler to before time 0. The starting
    // value of -1 also fails here if the callback never ran.
    EXPECT_GE(scroll, 0);
  }
}

// Dragging the range end may not leave that arrow's time in the read-out. After any of these three
// the text has to be the current time again.
TEST(TimeRoomScale, AfterAnArrowIsLetGoTheReadOutShowsTheCurrentTime) {
  const struct {
    const char* what;
    const char* arrow;
    int32_t dx;
  } cases[] = {
      {"a click on the current-time arrow", "timescale selection arrow", 0},
      {"a drag of the current-time arrow", "timescale selection arrow", 12},
      {"a drag of the range end", "timescale arrow right", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    std::string shown, want;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
      clock.SetDuration(4.0, false);
      clock.SetClockTime(0.4, false);
      clock.rangeEndSeconds = 2.0;
      room.PlaceTimescaleArrows(true, CTimeRoom::kFollowNone, true);
      CElement* e = nullptr;
      room.FindByName("smpte", &e);
      auto* smpte = dynamic_cast<CTxElement*>(e);
      ASSERT_NE(smpte, nullptr);
      // A text the clock does not produce shows whether the read-out was written at all.
      smpte->SetTxString("--");
      // The text element's pointer is captured by copy, because it is a local of the surrounding
      // lambda and the callback must not depend on that local still existing. Both strings are
      // taken at the same moment, so they can be compared later.
      program.Drag(room, c.arrow, c.dx, 0, 0, [&, smpte](CConsole&) {
        shown = smpte->TxString();
        want = clock.FormatCurrentTime();
      });
    });
    EXPECT_EQ(shown, want);
    EXPECT_NE(shown, "--");
  }
}

// At 15 fps the duration of 2 s ends at frame 30. The scene has no keys, so a jump to the next key
// lands at the end and a jump to the previous one at 0. The cases differ mainly in whether the
// frame lies inside the range of 9 to 18, where drawer 6 works and outside which it leaves clock
// and playing untouched.
TEST(TimeRoomTransport, DrawerButtonsMoveTheClockWithinTheirRules) {
  const struct {
    const char* what;
    const char* button;
    uint32_t keys;
    int32_t playMode;
    uint32_t frame;  // the range is frames 9 to 18 (0.6 s to 1.2 s), the duration 2 s
    bool playingBefore;
    uint32_t wantFrame;
    bool wantPlaying;
  } cases[] = {
      {"drawer 2 goes to the range start", "drawer 2", 0, 0, 14, true, 9, false},
      {"drawer 7 goes to the duration", "drawer 7", 0, 0, 14, true, 30, false},
      {"drawer 6 outside the range does nothing", "drawer 6", 0, 0, 24, true, 24, true},
      {"drawer 6 with Option outside the range does nothing", "drawer 6", kModOption, 0, 5, true, 5, true},
      {"drawer 6 inside the range: no key after, so the end", "drawer 6", 0, 0, 14, true, 30, false},
      {"drawer 6 with Option steps one frame", "drawer 6", kModOption, 0, 14, false, 15, false},
      {"drawer 3 outside the range: no key before, so 0", "drawer 3", 0, 0, 24, true, 0, false},
      {"drawer 3 with Option outside the range steps back", "drawer 3", kModOption, 0, 24, false, 23, false},
      {"drawer 5 at the range end playing once rewinds", "drawer 5", 0, CTimeContext::kPlayOnce, 18, false, 9,
       true},
      {"drawer 5 inside the range steps on", "drawer 5", 0, CTimeContext::kPlayOnce, 12, false, 13, true},
      {"drawer 5 outside the range starts at its start", "drawer 5", 0, CTimeContext::kPlayRepeat, 25, false,
       9, true},
      {"drawer 4 only stops", "drawer 4", 0, 0, 14, true, 14, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    uint32_t frame = 99;
    bool playing = false;
    int32_t result = -1;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
      clock.SetDuration(2.0, false);
      clock.SetRangeStart(9);
      clock.SetRangeEnd(18);
      clock.playMode = c.playMode;
      clock.SetFrame(c.frame);
      room.SetPlaying(c.playingBefore);
      // The message sent below carries no modifiers, so Option reaches the button's code by way of
      // the console, as a key that went down just before.
      if (c.keys & kModOption)
        program.appl.Console().Post([] {
          CEvent e;
          e.kind = CEvent::kKeyDown;
          e.key = kVkMenu;
          e.modifiers = kModOption;
          return e;
        }());
      result = TimeRoomProgram::Send(room, c.button);
      frame = clock.currentFrame;
      playing = room.Playing();
    });
    // The room answers 26 even where the button does nothing, so the frame and the playing state
    // are what tells the cases apart.
    EXPECT_EQ(result, 26);
    EXPECT_EQ(frame, c.wantFrame);
    EXPECT_EQ(playing, c.wantPlaying);
  }
}

// The first step comes at once and the next ones after every ten ticks of holding. In 35 ticks
// there are steps at 0, 10, 20 and 30, so frame 15 becomes 19. In 25 ticks there are three, back
// to 12.
TEST(TimeRoomTransport, HeldStepsRepeatEveryTenTicks) {
  const struct {
    const char* what;
    const char* button;
    uint32_t holdTicks;
    uint32_t wantFrame;  // from frame 15
  } cases[] = {
      {"forward held 5 ticks: one step", "drawer 6", 5, 16},
      {"forward held 35 ticks: at once and after 10, 20 and 30", "drawer 6", 35, 19},
      {"back held 25 ticks", "drawer 3", 25, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    uint32_t frame = 0;
    program.RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          clock.SetRangeStart(0);
          // Frame 60 is the end of the 4 s at 15 fps. The range covers the whole duration, so no
          // step from frame 15 comes near a limit.
          clock.SetRangeEnd(60);
          clock.SetFrame(15);
          // The button goes down now (on an empty spot of the desktop) and comes up after the hold.
          CConsole& console = program.appl.Console();
          // Option goes down before the button, and both events carry its modifier, so the console
          // knows both as held when the button's code asks.
          for (CEvent::Kind kind : {CEvent::kKeyDown, CEvent::kButtonDown}) {
            CEvent e;
            e.kind = kind;
            e.key = kind == CEvent::kKeyDown ? kVkMenu : 0;
            e.button = kind == CEvent::kButtonDown ? 1 : 0;
            e.modifiers = kModOption;
            e.where = {2, 760};
            console.Post(e);
          }
          // The release has to be scripted before the message is sent, because Send returns after
          // the hold with all the steps done, as the frame read right behind it shows.
          program.Script().Wait(c.holdTicks).Release();
          EXPECT_EQ(TimeRoomProgram::Send(room, c.button), 26);
          frame = clock.currentFrame;
        },
        800);
    EXPECT_EQ(frame, c.wantFrame);
  }
}

// The same through the buttons themselves, held down with the pointer in the window.
TEST(TimeRoomTransport, HoldingADrawerButtonRepeatsUntilItsRelease) {
  const struct {
    const char* what;
    const char* button;
    uint32_t holdTicks;
    uint32_t wantFrame;  // from frame 15
  } cases[] = {
      {"forward held 35 ticks", "drawer 6", 35, 19},
      {"back held 25 ticks", "drawer 3", 25, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    uint32_t frame = 0;
    program.RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          clock.SetRangeStart(0);
          clock.SetRangeEnd(60);
          clock.SetFrame(15);
          // Option is held from before the press, as without it the buttons go to keys instead of
          // stepping. The frame is read five ticks after the release, so a repeat that went on too
          // long has a chance to show.
          CScriptDriver s = program.Script();
          TimeRoomDriveProgram::HoldKeys(s, kModOption);
          s.PressAt(room, c.button).Wait(c.holdTicks).Release().Wait(5).Then([&frame, &clock](CConsole&) {
            frame = clock.currentFrame;
          });
        },
        1200);
    EXPECT_EQ(frame, c.wantFrame);
  }
}

// At 0.01 s per pixel the current time of 0.2 s lies 20 pixels in, so the arrow's left edge is 20
// minus the scroll. A scroll of 50 puts it at -30, where it is hidden, while a scroll of 20 puts
// it at 0, where it still shows.
TEST(TimeRoomScale, DraggingTheRulerScrollsTheTimeLineButNeverBeforeZero) {
  const struct {
    const char* what;
    int32_t scrollBefore, dx;
    int32_t scrollAfter;
    bool arrowShown;  // the current time is 0.2 s: 20 pixels in
  } cases[] = {
      {"left by 50 pixels", 0, -50, 50, false},
      {"right by 30 pixels from 50", 50, 30, 20, true},
      {"right past the start stops at 0", 50, 200, 0, true},
      {"left by 15 pixels keeps the arrow on the ruler", 0, -15, 15, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    int32_t scroll = -1, arrowLeft = -1000;
    // It starts as the opposite of what is wanted, so that a callback that never ran fails the
    // check.
    bool shown = !c.arrowShown;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
      clock.SetDuration(4.0, false);
      clock.SetClockTime(0.2, false);
      room.SetScrollX(c.scrollBefore);
      // The arrows are placed again so that they stand where the new scroll puts them before the
      // drag begins.
      room.PlaceTimescaleArrows(true, CTimeRoom::kFollowNone, true);
      CImElement* arrow = TimeRoomDriveProgram::Image(room, "timescale selection arrow");
      program.Drag(room, "timescale image", c.dx, 0, 0, [&, arrow](CConsole&) {
        scroll = room.ScrollX();
        shown = arrow->IsShown();
        arrowLeft = arrow->Location().left;
      });
    });
    EXPECT_EQ(scroll, c.scrollAfter);
    EXPECT_EQ(shown, c.arrowShown);
    EXPECT_EQ(arrowLeft, 20 - c.scrollAfter) << "the arrow keeps its time";
  }
}

TEST_F(TimeRoomDriveTest, FollowingTheCurrentTimeScrollsTheRulerAndDropsTheSelectedTimeDot) {
  RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext& clock) {
    clock.SetDuration(10.0, false);
    clock.rangeEndSeconds = 10.0;
    CImElement* arrow = Image(room, "timescale selection arrow");
    CImElement* line = Image(room, "scrubber line");
    const int32_t width = room.TimescaleBounds().right;
    // A selected time dot: stored, so that it shows its selected picture.
    Click(room, "time dot 3", 0, [&, arrow, line, width](CConsole&) {
      CImElement* dot = room.TimeDot(3);
      // The dot must be selected at this point, or its being unselected after the jump would prove
      // nothing.
      ASSERT_EQ(room.SelectedTimeDot(), dot);
      // 10 s lie 1000 pixels in: the ruler scrolls so that the arrow ends at its right end.
      EXPECT_EQ(Send(room, "drawer 7"), 26);
      const QRect r = arrow->Location();
      // The arrow's left edge is 1000 minus the scroll and has to be the ruler's width minus the
      // arrow's. On a ruler of 500 pixels with an arrow of 11 the scroll would be 511, with the
      // arrow from 489 to 500.
      EXPECT_EQ(r.right, width);
      EXPECT_EQ(room.ScrollX(), 1000 - (width - r.Width()));
      EXPECT_TRUE(arrow->IsShown());
      const QRect onCanvas = arrow->PhLocation();
      // The centres are compared in canvas coordinates, which hold for both elements whatever
      // their parents are.
      EXPECT_EQ(line->PhLocation().left + line->Location().Width() / 2, onCanvas.left + r.Width() / 2);
      EXPECT_EQ(room.SelectedTimeDot(), nullptr);
      // Picture 0 is the unselected look. Moving the time ends the selection but does not clear
      // the time stored in the dot.
      EXPECT_EQ(dot->Index(), 0);
      EXPECT_EQ(dot->ImOpacity(), 1.0) << "the dot stays set";
      // Back to the start: the ruler scrolls back to 0.
      EXPECT_EQ(Send(room, "drawer 2"), 26);
      EXPECT_EQ(room.ScrollX(), 0);
      EXPECT_EQ(arrow->Location().left, 0);
    });
  });
}

// The label step is a round number of seconds wide enough for the text. At 0.01 s per pixel 0.5 s
// takes 50 pixels, while 0.1 s would take 10 and the labels would run into each other.
TEST(TimeRoomScale, TheRulerLabelsRoundTimesFarEnoughApartAtEveryScale) {
  const struct {
    double secondsPerPixel;
    double label;        // seconds from one label to the next
    const char* second;  // the label after "0..."
  } cases[] = {
      {0.002, 0.1, "0.1"},                          // the scale indicator's left end
      {0.0025, 0.1, "0.1"},                         // where a label every 40 pixels repeated "0.1 0.2 0.2"
      {0.01, 0.5, "0.5"},                           // the scale the room opens with
      {0.0205, 1.0, "1.0"},  {0.19, 10.0, "10.0"},  // where labels went 0.0 7.6 15.2
      {0.202, 10.0, "10.0"},                        // the right end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondsPerPixel);
    const RulerSteps steps = RulerSteps::At(c.secondsPerPixel, CTimeRoom::kRulerLabelStep, 5);
    EXPECT_NEAR(steps.label, c.label, 1e-9);
    // The small allowance is for rounding: at 0.0025 s per pixel a step of 0.1 s is 40 pixels on
    // paper and may come out a hair less.
    EXPECT_GE(steps.label / c.secondsPerPixel, CTimeRoom::kRulerLabelStep - 1e-6) << "labels crowd";
    EXPECT_EQ(steps.Label(steps.label), c.second);
    // A multiple of the step can come out as -0.0, which would print with a minus sign.
    EXPECT_EQ(steps.Label(-0.0), steps.Label(0.0)) << "time 0 reached from below the ruler's start";
    // Two labels that both had the sign would still be equal, so the sign is looked for
    // separately.
    EXPECT_EQ(steps.Label(0.0).find('-'), std::string::npos);
    // Every label of a long ruler reads differently from the one before it.
    for (int32_t k = 1; k < 200; ++k)
      ASSERT_NE(steps.Label(k * steps.label), steps.Label((k - 1) * steps.label)) << "label " << k;
  }
}

TEST_F(TimeRoomDriveTest, TheRulersTicksAndLabelsStandAtTheirTimesAndFollowTheScroll) {
  RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
    CElement* ruler = nullptr;
    room.FindByName("timescale image", &ruler);
    ASSERT_NE(ruler, nullptr);
    const QRect box = ruler->PhLocation();
    // The tick of time 0 stands half an arrow's width into the ruler, so that the arrow's centre
    // points at its time while its left edge is at 0.
    const int32_t first = (Image(room, "timescale selection arrow")->Location().Width() >> 1);
    room.SetSecondsPerPixel(0.01f);  // labels every 0.5 s, 50 pixels; short ticks every 0.1 s
    // Draws the ruler at one scroll position into a picture of its own, as large as the room.
    // Drawing beyond the ruler's edges therefore shows up, and since the picture starts as all
    // zeros, any other value was drawn.
    auto draw = [&](int32_t scroll) {
      room.SetScrollX(scroll);
      CImage picture(room.Local().Width(), room.Local().Height());
      picture.SetIVs(0);
      EXPECT_EQ(CTimeRoom::DrawTimescale(ruler, picture, box), 0);
      return picture;
    };
    const CImage at0 = draw(0), at37 = draw(37);
    // The bottom row of the tick at time 0 gives the colour that marks a tick in all the checks
    // below. If it were 0, empty pixels would count as ticks.
    const uint32_t ink = at0.Pixel(box.left + first, box.bottom - 1);
    ASSERT_NE(ink, 0u) << "no tick at time 0";
    // Ticks: every 0.1 s two rows high, every 0.5 s (a label's) six; none between.
    for (int32_t k = 0; k < 12; ++k) {
      const int32_t x = box.left + first + 10 * k;
      for (int32_t row = 1; row <= 7; ++row) {
        // Rows are counted upwards from the ruler's bottom. Ticks 0, 5 and 10 carry labels and
        // fill rows 1 to 6, the others rows 1 and 2, and row 7 must be free above all of them.
        const bool want = row <= 2 || (row <= 6 && k % 5 == 0);
        EXPECT_EQ(at0.Pixel(x, box.bottom - row) == ink, want) << "tick " << k << " row " << row;
        // Ticks are 10 pixels apart, so 5 pixels further on is the middle of the gap.
        EXPECT_NE(at0.Pixel(x + 5, box.bottom - row), ink) << "between ticks " << k;
        // Scrolled by 37 pixels, the tick of each time stands 37 pixels further left.
        if (x - 37 >= box.left) {
          EXPECT_EQ(at37.Pixel(x - 37, box.bottom - row), at0.Pixel(x, box.bottom - row)) << "tick " << k;
        }
      }
    }
    // The label of 1.0 s starts just left of its tick, and moves with it.
    const int32_t label = box.left + first + 100 - (first - CTimeRoom::kRulerLabelLeft);
    // One second is 100 pixels at this scale. In the start worked out above, the half arrow width
    // cancels out, which leaves kRulerLabelLeft + 100 pixels from the ruler's left edge.
    int32_t labelInk = 0, same = 0;
    for (int32_t y = box.top; y < box.bottom - 6; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        labelInk += at0.Pixel(label + x, y) != 0;
        // Blank pixels count as equal too, so a label that moved correctly gives all 20 columns of
        // every row above the ticks.
        same += at37.Pixel(label - 37 + x, y) == at0.Pixel(label + x, y);
      }
    EXPECT_GT(labelInk, 10) << "no label at 1.0 s";
    EXPECT_EQ(same, 20 * (box.Height() - 6)) << "the label did not move with its tick";
    // No label is cut by either end of the ruler, and nothing is drawn outside it.
    for (const CImage* picture : {&at0, &at37})
      for (int32_t y = box.top; y < box.bottom - 6; ++y) {
        // A label reaching over an end would leave ink in the outermost column, so both columns
        // must be blank above the tick rows, at either scroll position.
        EXPECT_EQ(picture->Pixel(box.right - 1, y), 0u) << "a label cut at the right end";
        EXPECT_EQ(picture->Pixel(box.left, y), 0u) << "a label cut at the left end";
      }
    // These two pixels border the ruler, one left of its bottom row and one right below the tick
    // of time 0.
    EXPECT_EQ(at0.Pixel(box.left - 1, box.bottom - 1), 0u);
    EXPECT_EQ(at0.Pixel(box.left + first, box.bottom), 0u);
  });
}

}  // namespace
