// The transport both time strips share, on a clock of its own: the scale and the span, the
// scrubber's place, the tick marks, the clock's range and the guides, the drags of the scrubber,
// the length and the range, frame steps and the memory dots.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "palettes/CTimeTransport.h"
#include "quorl/CImage.h"
#include "scene/animation/CTimeContext.h"

namespace {

// A 15 fps clock of `length` seconds at `time`, its range the whole length.
CTimeContext TransportClock(double length, double time) {
  CTimeContext clock;
  clock.SetFrameRate(15.0);
  clock.SetDuration(length, false);
  clock.SetClockTime(time, false);
  // The range is taken last because it covers the length set above, and its frame bounds are
  // counted at the clock's rate.
  CTimeTransport::ResetRange(clock);
  return clock;
}

// A transport over a line 400 pixels wide (at x 10 of its strip) at 0.01 s per pixel.
CTimeTransport TransportOnLine() {
  CTimeTransport transport;
  // The corners are left, top, right and bottom, so the line is 400 pixels wide and 12 high. With
  // the starting scale of 0.01 s per pixel it spans 4 s, and the numbers in the cases below rest
  // on that.
  transport.SetLine({10, 0, 410, 12});
  return transport;
}

TEST(TimeTransport, TheScaleStepsOncePerMoveWithinItsBoundsAndTheSpanFollows) {
  const struct {
    const char* what;
    // Only the sign of a move counts, not its size: each one changes the scale by 0.001. Thirty
    // moves left would go from 0.01 to below zero and are held at 0.0005; a thousand moves right
    // would reach 1.01 and are held at 0.9.
    std::vector<int32_t> moves;
    float secondsPerPixel;
  } cases[] = {
      {"a large move right is one step", {40}, 0.011f},
      {"a large move left is one step", {-40}, 0.009f},
      {"three small moves", {1, 1, 1}, 0.013f},
      {"never below 0.0005", std::vector<int32_t>(30, -1), 0.0005f},
      {"never above 0.9", std::vector<int32_t>(1000, 5), 0.9f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeTransport transport = TransportOnLine();
    for (int32_t dx : c.moves) transport.Zoom(dx);
    // The scale is a float built up by repeated steps, so it is compared with a tolerance.
    EXPECT_NEAR(transport.SecondsPerPixel(), c.secondsPerPixel, 1e-5);
    // The span has no value of its own to set: it is the scale times the line's width, so 0.011 s
    // per pixel gives 4.4 s.
    EXPECT_NEAR(transport.SpanLength(), double(transport.SecondsPerPixel()) * 400, 1e-6);
  }
  CTimeTransport transport = TransportOnLine();
  // Both the scale and the span's start are moved off their starting values first, otherwise the
  // restart would have nothing to undo.
  transport.Zoom(1);
  transport.SetSpanStart(3.0);
  transport.Restart();
  EXPECT_EQ(transport.SecondsPerPixel(), CTimeTransport::kStartSecondsPerPixel) << "a restart";
  EXPECT_EQ(transport.SpanStart(), 0.0);
}

TEST(TimeTransport, TheSpanScrollsJustFarEnoughAndNeverBeforeZero) {
  const struct {
    const char* what;
    double spanStart;
    double time;
    double after;
  } cases[] = {
      {"inside: unmoved", 1.0, 3.0, 1.0},
      {"past the end: the time at the span's end", 1.0, 9.0, 5.0},
      {"before the start: the time at the span's start", 4.0, 2.5, 2.5},
      {"before zero: held at zero", 4.0, -1.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeTransport transport = TransportOnLine();  // a span of 4 s
    transport.SetSpanStart(c.spanStart);
    // The span moves only as far as the time needs. From 1 s it shows 1 to 5 s, so 3 s leaves it
    // alone, while 9 s pulls its start to 9 - 4 = 5. A time before the start becomes the new
    // start, but not below zero.
    transport.KeepInView(c.time);
    EXPECT_NEAR(transport.SpanStart(), c.after, 1e-6);
  }
}

TEST(TimeTransport, AnElementPastTheLinesEndsStaysAtTheEndAndTheShiftIsKept) {
  // One transport serves the calls in this order on purpose: the shift left by one placing enters
  // the next, so moving a call changes the expected numbers after it.
  CTimeTransport transport = TransportOnLine();
  // 1 s is 100 pixels; a 10-pixel scrubber held at its middle, the line's container at x 0.
  EXPECT_EQ(transport.PlaceLeft(1.0, 10, 0.5, 0), 100);
  EXPECT_EQ(transport.ScrubberOffset(), 0);
  // 5 s would stand at 505: its middle stays on the line's right end, 405 - 410 is kept.
  EXPECT_EQ(transport.PlaceLeft(5.0, 10, 0.5, 0), 405);
  // Unheld, the left edge would be at 500 and the middle at 505; the line ends at 410, and the
  // difference of 95 is the shift.
  EXPECT_EQ(transport.ScrubberOffset(), 95);
  // The kept shift moves later places left by as much.
  EXPECT_EQ(transport.PlaceLeft(4.0, 10, 0.5, 0), 305);
  // Before the line's left end the middle stays on that end and the shift takes the difference.
  EXPECT_EQ(transport.PlaceLeft(0.0, 10, 0.5, 0), 5);
  // Without a shift the middle of 0 s would be at 5, and the line begins at 10, so the shift ends
  // as 5 - 10 = -5. It can take either sign.
  EXPECT_EQ(transport.ScrubberOffset(), -5);
  // The container's left moves the place.
  CTimeTransport fresh = TransportOnLine();
  // A new transport is used because the first one still carries its shift. The result is relative
  // to the container: 100 - 20 = 80.
  EXPECT_EQ(fresh.PlaceLeft(1.0, 10, 0.5, 20), 80);
}

TEST(TimeTransport, TicksStandAStepApartNeverCloserThanAPixel) {
  const struct {
    const char* what;
    int32_t step;       // the clock's step choice, 0 without a clock
    int32_t zoomMoves;  // scale steps of 0.001 s per pixel from 0.01
    double spanStart;
    // A span that starts at zero has its first tick one step in, not at column 0. From 0.3 s the
    // first whole second is 0.7 s away, which is column 70.
    int32_t firstTick;  // its column
    // In pixels: one frame is 1/15 s, and at 0.02 s per pixel that is 3.33 columns, so the gaps
    // come out as 3 or 4.
    int32_t spacing;
  } cases[] = {
      {"a quarter second at 0.01 s per pixel", 2, 0, 0.0, 25, 25},
      {"one second at 0.01 s per pixel", 4, 0, 0.0, 100, 100},
      {"one second from 0.3 s", 4, 0, 0.3, 70, 100},
      {"one frame at 0.02 s per pixel", 1, 10, 0.0, 3, 3},
      {"no clock: the step given", 0, 0, 0.0, 25, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeTransport transport = TransportOnLine();
    for (int32_t i = 0; i < c.zoomMoves; ++i) transport.Zoom(1);
    transport.SetSpanStart(c.spanStart);
    CTimeContext clock = TransportClock(10.0, 0.0);
    clock.stepChoice = c.step;
    // The picture is as wide as the line, so a column is a pixel of the line. Two rows are enough
    // to see that a tick fills its column.
    CImage image(400, 2);
    // The last argument is the step in seconds used when there is no clock. With a clock its step
    // choice wins: choice 4 gives ticks 100 pixels apart although 0.25 is passed here too.
    ASSERT_TRUE(transport.DrawTicks(&image, c.step ? &clock : nullptr, 0.25));
    std::vector<int32_t> ticks;
    for (int32_t x = 0; x < image.Width(); ++x) {
      EXPECT_EQ(image.Pixel(x, 0), image.Pixel(x, 1)) << "a tick is a whole column";
      if (image.Pixel(x, 0) == CTimeTransport::kTickMark)
        ticks.push_back(x);
      else
        EXPECT_EQ(image.Pixel(x, 0), CTimeTransport::kTickClear);
    }
    // This must stop the test when it fails, since the lines below index the list. Three ticks
    // also give at least two gaps to compare.
    ASSERT_GT(ticks.size(), 2u);
    EXPECT_NEAR(ticks[0], c.firstTick, 1);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] - ticks[i - 1], c.spacing, 1) << i;
  }
  CTimeTransport transport = TransportOnLine();
  EXPECT_FALSE(transport.DrawTicks(nullptr, nullptr, 0.25)) << "no picture";
  CImage empty;
  EXPECT_FALSE(transport.DrawTicks(&empty, nullptr, 0.25)) << "a picture without pixels";
}

TEST(TimeTransport, WithoutAWorkingRangeTheRangeIsTheLengthWithOneItIsCutToIt) {
  const struct {
    const char* what;
    bool working;
    double start, end;            // the range before, in a clock of 4 s
    double startAfter, endAfter;  // and after fitting
  } cases[] = {
      {"no working range: the whole length", false, 1.0, 2.0, 0.0, 4.0},
      {"a range inside the length stays", true, 1.0, 2.0, 1.0, 2.0},
      {"an end past the length is cut", true, 1.0, 6.0, 1.0, 4.0},
      {"a range wholly past the length shrinks to its end", true, 5.0, 6.0, 4.0, 4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeContext clock = TransportClock(4.0, 0.0);
    CTimeTransport::SetRangeBound(clock, false, c.start);
    CTimeTransport::SetRangeBound(clock, true, c.end);
    // This form is told whether a working range exists. The form with only a clock, used in the
    // next test, finds that out from what the transport saw before.
    CTimeTransport::FitRange(clock, c.working);
    EXPECT_EQ(clock.rangeStartSeconds, c.startAfter);
    EXPECT_EQ(clock.rangeEndSeconds, c.endAfter);
    // The bounds are kept both in seconds and in frames, and a fit must leave the two in
    // agreement: 2 s at 15 fps is frame 30.
    EXPECT_EQ(clock.rangeStartFrame, uint32_t(c.startAfter * 15));
    EXPECT_EQ(clock.rangeEndFrame, uint32_t(c.endAfter * 15));
    // A range is partial as soon as either bound differs from the whole length, so the empty range
    // from 4 to 4 s counts as partial too.
    EXPECT_EQ(CTimeTransport::RangeIsPartial(clock), c.startAfter != 0.0 || c.endAfter != 4.0);
  }
}

// The range is also set where the time line is not pressed (typed in a dialog, dragged in the
// time room, read with a document): the next fit keeps it, while a range that was the whole
// length goes on following the length.
TEST(TimeTransport, ARangeSetElsewhereIsKeptAndAWholeRangeFollowsTheLength) {
  auto range = [](CTimeContext& clock, double start, double end) {
    CTimeTransport::SetRangeBound(clock, false, start);
    CTimeTransport::SetRangeBound(clock, true, end);
  };
  const struct {
    const char* what;
    std::vector<std::function<void(CTimeContext&)>> steps;  // each followed by a fit
    double start, end;                                      // the range after the last fit
  } cases[] = {
      {"a range set elsewhere is kept", {[&](CTimeContext& c) { range(c, 1.0, 3.0); }}, 1.0, 3.0},
      {"a longer length: the whole range follows",
       {[](CTimeContext& c) { c.SetDuration(10.0, false); }},
       0.0,
       10.0},
      {"a shorter length: the whole range follows",
       {[](CTimeContext& c) { c.SetDuration(2.0, false); }},
       0.0,
       2.0},
      {"a range set elsewhere stays when the length grows",
       {[&](CTimeContext& c) { range(c, 1.0, 3.0); }, [](CTimeContext& c) { c.SetDuration(10.0, false); }},
       1.0,
       3.0},
      {"an empty range is no working range: the whole length",
       {[&](CTimeContext& c) { range(c, 0.0, 0.0); }},
       0.0,
       4.0},
      {"a range set back to the whole length follows it again",
       {[&](CTimeContext& c) { range(c, 1.0, 3.0); }, [&](CTimeContext& c) { range(c, 0.0, 4.0); },
        [](CTimeContext& c) { c.SetDuration(10.0, false); }},
       0.0,
       10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeTransport transport = TransportOnLine();
    CTimeContext clock = TransportClock(4.0, 0.0);
    // The first fit happens while the range is still the whole 4 s. The transport must have seen
    // that before a step changes the length, or 0 to 4 s in a clock of 10 s would look like a
    // range somebody chose.
    transport.FitRange(clock);
    for (const auto& step : c.steps) {
      step(clock);
      // Fitting after each step matters for the last case: one fit sees 1 to 3 s as a chosen
      // range, the next sees 0 to 4 s as whole again, and only then does the length grow to 10 s
      // and take the range with it.
      transport.FitRange(clock);
    }
    EXPECT_EQ(clock.rangeStartSeconds, c.start);
    EXPECT_EQ(clock.rangeEndSeconds, c.end);
    EXPECT_EQ(clock.rangeEndFrame, uint32_t(c.end * 15));
  }
}

TEST(TimeTransport, TheGuidesShowTheLengthTheRangeAndTheEndHandle) {
  // The handle is 8 pixels wide with its top at 2. Placing it changes only its horizontal
  // position, so its middle on 300 means a left edge of 296.
  const QRect cap{0, 2, 8, 10};
  const struct {
    const char* what;
    double length, rangeStart, rangeEnd, spanStart;
    bool hasLength, shown, capShown;
    // Places are counted from the line's left end, not the strip's, so 3 s is 300 and not 310.
    // They are cut to 0 through 400: scrolled by 1 s, a range from 0.5 s would begin at -50 and
    // begins at 0.
    int32_t recordedRight, workingLeft, workingRight, capMiddle;
  } cases[] = {
      {"no length: the handle at zero", 0.0, 0.0, 0.0, 0.0, false, false, false, 0, 0, 0, 0},
      {"3 s: bars to 300, the handle on their end", 3.0, 0.0, 3.0, 0.0, true, true, true, 300, 0, 300, 300},
      {"a range of 1 to 2 s", 3.0, 1.0, 2.0, 0.0, true, true, true, 300, 100, 200, 300},
      {"a length past the span: the handle hidden", 6.0, 0.0, 6.0, 0.0, true, true, false, 400, 0, 400, 400},
      {"scrolled by 1 s", 3.0, 0.5, 2.5, 1.0, true, true, true, 200, 0, 150, 200},
      {"a range past the span stays inside the line", 9.0, 6.0, 8.0, 0.0, true, true, false, 400, 400, 400,
       400},
      {"scrolled past the length: nothing shows", 3.0, 0.0, 3.0, 3.5, true, false, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeTransport transport = TransportOnLine();
    transport.SetSpanStart(c.spanStart);
    CTimeContext clock = TransportClock(c.length, 0.0);
    CTimeTransport::SetRangeBound(clock, false, c.rangeStart);
    CTimeTransport::SetRangeBound(clock, true, c.rangeEnd);
    const CTimeTransport::Guides g = transport.PlaceGuides(clock, cap);
    EXPECT_EQ(g.hasLength, c.hasLength);
    EXPECT_EQ(g.shown, c.shown);
    EXPECT_EQ(g.capShown, c.capShown);
    EXPECT_EQ(g.cap.Width(), cap.Width());
    EXPECT_EQ(g.cap.top, cap.top);
    // Without a length only the handle has a defined place, so the bars are not looked at.
    if (!c.hasLength) {
      EXPECT_EQ(g.cap.left + g.cap.Width() / 2, 0);
      continue;
    }
    EXPECT_EQ(g.recorded.left, 0);
    EXPECT_EQ(g.recorded.right, c.recordedRight);
    EXPECT_EQ(g.recorded.Height(), 12);
    // When the view is scrolled past the length, the recorded bar is empty but still checked
    // above; the working bar and the handle are not.
    if (!c.shown) continue;
    EXPECT_EQ(g.working.left, c.workingLeft);
    EXPECT_EQ(g.working.right, c.workingRight);
    EXPECT_EQ(g.cap.left + g.cap.Width() / 2, c.capMiddle);
  }
}

TEST(TimeTransport, ScrubbingMovesWholeFramesOrSmoothly) {
  const struct {
    const char* what;
    bool shift, ctrl;
    // A frame at 15 fps is 6.67 pixels wide here. Seven pixels are 1.05 frames and move one, six
    // are 0.9 and move none, and 14 to the left are 2.1 and move two back.
    std::vector<int32_t> moves;
    double time;  // from 1 s with a range of 0 to 2 s in a clock of 3 s
  } cases[] = {
      {"7 pixels at 15 fps make a frame", false, false, {7}, 1.0 + 1.0 / 15},
      {"6 pixels make none", false, false, {6}, 1.0},
      {"two 4-pixel moves add up to a frame", false, false, {4, 4}, 1.0 + 1.0 / 15},
      {"the rest is dropped after a frame", false, false, {7, 6}, 1.0 + 1.0 / 15},
      {"back by 14 pixels is two frames", false, false, {-14}, 1.0 - 2.0 / 15},
      {"frames stop at zero", false, false, {-500}, 0.0},
      {"Shift moves smoothly", true, false, {3}, 1.03},
      {"Shift stops at zero", true, false, {-500}, 0.0},
      {"Shift with Ctrl stays inside the range", true, true, {150}, 2.0},
      {"Shift alone passes the range", true, false, {150}, 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeTransport transport = TransportOnLine();
    CTimeContext clock = TransportClock(3.0, 1.0);
    // The range ends at 2 s and the clock at 3 s, so that stopping at the range can be told from
    // passing it: 150 pixels from 1 s lead to 2.5 s, and only Shift with Ctrl holds that at 2 s.
    CTimeTransport::SetRangeBound(clock, true, 2.0);
    for (int32_t dx : c.moves) transport.Scrub(clock, dx, c.shift, c.ctrl);
    EXPECT_NEAR(clock.clockTime, c.time, 1e-6);
  }
}

TEST(TimeTransport, DraggingTheLengthMovesByFramesOrSmoothlyAndStopsAtZero) {
  const struct {
    const char* what;
    bool shift, rescale;
    std::vector<int32_t> moves;
    std::vector<bool> moved;
    // Frames decide only when a drag takes effect, not where it lands: once a frame's worth has
    // gathered, all gathered pixels count, so 7 pixels give 2.07 s and not the next whole frame.
    double length;     // from 2 s at 15 fps and 0.01 s per pixel
    // Rescaling keeps the document time that the clock covers: 2 s stretched to 3 s gives a scale
    // of 2/3, and 3 times 2/3 is again 2.
    double timeScale;  // document seconds per clock second after
  } cases[] = {
      {"6 pixels are not yet a frame", false, false, {6}, {false}, 2.0, 1.0},
      {"7 pixels lengthen by 0.07 s", false, false, {7}, {true}, 2.07, 1.0},
      {"4 and 4 pixels: the second lengthens by 0.08 s", false, false, {4, 4}, {false, true}, 2.08, 1.0},
      {"Shift lengthens by every pixel", true, false, {3}, {true}, 2.03, 1.0},
      {"dragged far left it stops at 0", true, false, {-900}, {true}, 0.0, 1.0},
      {"without Shift too", false, false, {-300}, {true}, 0.0, 1.0},
      {"rescaling stretches the animation", false, true, {100}, {true}, 3.0, 2.0 / 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeTransport transport = TransportOnLine();
    CTimeContext clock = TransportClock(2.0, 0.0);
    double length = -1.0;
    for (size_t i = 0; i < c.moves.size(); ++i)
      EXPECT_EQ(transport.DragLength(clock, c.moves[i], c.shift, c.rescale, length), c.moved[i]) << i;
    // The length handed back is checked only if the last move took effect. The clock's own
    // duration is checked in either case, as it must stay at 2 s when nothing moved.
    if (c.moved.back()) {
      EXPECT_NEAR(length, c.length, 1e-6);
    }
    EXPECT_NEAR(clock.clockDuration, c.length, 1e-6);
    EXPECT_NEAR(clock.timeScale, c.timeScale, 1e-6);
    // Pixels that made no frame wait for the next move.
    int32_t waiting = 0;
    for (int32_t dx : c.moves) waiting += dx;
    // The condition covers both tests before the question mark: a drag that took effect, or one
    // with Shift, leaves nothing waiting.
    EXPECT_EQ(transport.DragAccumulator(), c.moved.back() || c.shift ? 0 : waiting);
  }
}

TEST(TimeTransport, APressOnTheLineMovesTheNearerEndOfTheRangeAndADragMovesIt) {
  const struct {
    const char* what;
    // Counted from the line's left end, so 250 is 2.5 s. The middle of the range is 2 s, at 200,
    // and decides which bound a press takes.
    int32_t x;  // on a line at 0.01 s per pixel, the range 1 to 3 s of a clock of 4 s
    bool toMiddle, shift;
    std::vector<int32_t> moves;
    bool end;
    double start, finish;  // the range after
  } cases[] = {
      {"past the middle: the end", 250, false, false, {}, true, 1.0, 2.5},
      {"before the middle: the start", 50, false, false, {}, false, 0.5, 3.0},
      {"just past the middle: the end", 201, false, false, {}, true, 1.0, 2.01},
      {"to the middle", 350, true, false, {}, true, 1.0, 2.0},
      {"the end (frame 37) dragged by 14 pixels: two frames on",
       250,
       false,
       false,
       {14},
       true,
       1.0,
       39.0 / 15},
      {"the end dragged smoothly", 250, false, true, {5}, true, 1.0, 2.55},
      {"the end never past the length", 250, false, true, {900}, true, 1.0, 4.0},
      {"the end never before the start", 250, false, true, {-900}, true, 1.0, 1.0},
      {"the start never before zero", 50, false, true, {-900}, false, 0.0, 3.0},
      {"the start never past the end", 50, false, true, {900}, false, 3.0, 3.0},
      {"by frames too: the start stops at zero", 50, false, false, {-900}, false, 0.0, 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeTransport transport = TransportOnLine();
    CTimeContext clock = TransportClock(4.0, 0.0);
    CTimeTransport::SetRangeBound(clock, false, 1.0);
    CTimeTransport::SetRangeBound(clock, true, 3.0);
    // The press answers which bound it took, true for the end, and the drags below must be given
    // the same answer. A drag by frames starts from the bound's whole frame: 2.5 s is frame 37.5,
    // cut to 37, and 14 pixels lead to frame 39.
    EXPECT_EQ(transport.PressRange(clock, c.x, c.toMiddle), c.end);
    EXPECT_TRUE(transport.WorkingRangeSet());
    for (int32_t dx : c.moves) transport.DragRangeBound(clock, c.end, dx, c.shift);
    EXPECT_NEAR(clock.rangeStartSeconds, c.start, 1e-6);
    EXPECT_NEAR(clock.rangeEndSeconds, c.finish, 1e-6);
    // Here the flag is worked out again from the clock's range alone; 1 to 4 s still counts as
    // set, because its start is not zero.
    transport.TakeWorkingRangeOf(clock);
    EXPECT_EQ(transport.WorkingRangeSet(), c.start != 0.0 || c.finish != 4.0);
  }
}

TEST(TimeTransport, FrameStepsStopAtZeroAndAtTheLength) {
  const struct {
    const char* what;
    double time;
    bool forward;
    uint32_t frame;  // after, in a clock of 2 s at 15 fps
  } cases[] = {
      {"on", 1.0, true, 16},
      {"back", 1.0, false, 14},
      {"not before zero", 0.0, false, 0},
      {"not past the length", 2.0, true, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeContext clock = TransportClock(2.0, c.time);
    // At 15 fps, 1 s is frame 15. The last frame that can be reached is the one at the length
    // itself, 30 for 2 s, not the one before it.
    CTimeTransport::StepFrame(clock, c.forward);
    EXPECT_EQ(clock.currentFrame, c.frame);
  }
}

TEST(TimeTransport, MemoryDotsStoreGoToAndClear) {
  const struct {
    const char* what;
    bool alt, set;
    CTimeTransport::DotAction action;
    bool moved;
    double memoryAfter, timeAfter;  // the clock at 1.5 s, a set memory at 0.5 s
  } cases[] = {
      {"an empty dot stores", false, false, CTimeTransport::kDotStore, false, 1.5, 1.5},
      {"Alt on an empty dot stores too", true, false, CTimeTransport::kDotStore, false, 1.5, 1.5},
      {"a set dot goes to its time", false, true, CTimeTransport::kDotGoTo, true, 0.5, 0.5},
      {"Alt on a set dot clears it", true, true, CTimeTransport::kDotClear, false,
       CTimeTransport::kNoMemoryTime, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTimeContext clock = TransportClock(3.0, 1.5);
    if (c.set) clock.memoryTimes[3] = 0.5;
    // The choice and the deed are separate: DotPress only picks an action from the key and the
    // dot's state, and UseMemory changes the clock. Its answer is true only when the clock's time
    // moved, so storing and clearing give false.
    const CTimeTransport::DotAction action = CTimeTransport::DotPress(c.alt, c.set);
    EXPECT_EQ(action, c.action);
    EXPECT_EQ(CTimeTransport::UseMemory(clock, 3, action), c.moved);
    EXPECT_EQ(clock.memoryTimes[3], c.memoryAfter);
    // The stored 0.5 s is frame 7.5 at this rate, and the clock returns to that exact time without
    // snapping to a frame.
    EXPECT_NEAR(clock.clockTime, c.timeAfter, 1e-6);
  }
  CTimeContext clock = TransportClock(3.0, 1.5);
  // These are the indices just outside the valid ones. Storing answers false for a good index as
  // well, so the loop below is what shows that no dot was written.
  for (int32_t index : {-1, CTimeTransport::kMemoryDots})
    EXPECT_FALSE(CTimeTransport::UseMemory(clock, index, CTimeTransport::kDotStore)) << index;
  for (double memory : clock.memoryTimes) EXPECT_EQ(memory, CTimeTransport::kNoMemoryTime);
}

}  // namespace
