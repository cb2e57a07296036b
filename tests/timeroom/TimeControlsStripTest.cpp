// The time controls strip in a stub owner canvas, on the program's document clock: guides, ticks,
// scrolling, memory dots, the key indicator, targets, a hidden owner, and the time editor's
// requests and answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimeControlsFixture.h"
#include "quorl/CEvent.h"
#include "render/sky/C3dBaseSky.h"
#include "timeroom/timecontrols/CTimeEditor.h"

namespace {

// The name must belong to an image element on the owner canvas, because the tests use the returned
// pointer at once.
CImElement* StripImage(StripOwnerCanvas& o, const char* name) { return o.Named<CImElement>(name); }

// Runs a new program for each duration, sets the clock's fields, syncs the strip and reads back
// where the guides landed. Positions are the duration divided by the scale: 2 s at 0.01 s per
// pixel gives 200, while 10 s would give 1000 and is held to the line's end at 436.
TEST_F(TimeControlsTest, TheGuidesFollowTheDuration) {
  struct Case {
    const char* what;
    double duration;
    bool bars;          // recorded and working bars shown
    bool cap;           // the cap shown
    // For a duration past the line's end the value is -1 and goes unchecked, as the cap is not
    // shown there.
    int32_t capCentre;  // its centre on the time line
    // A negative value means the right edge is not checked for this case.
    int32_t recordedRight;
  };
  // 0.01 s per pixel over a 436-pixel time line.
  const Case cases[] = {
      {"no duration", 0.0, false, false, 0, -1},
      {"2 s", 2.0, true, true, 200, 200},
      {"beyond the line", 10.0, true, false, -1, 436},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each flag starts as the opposite of what is expected, and the positions start at -100, so a
    // run in which the body never executes fails instead of passing on leftover values.
    bool recorded = !c.bars, working = !c.bars, cap = !c.cap;
    int32_t capCentre = -100, recordedRight = -100;
    TimeControlsProgram program;
    program.RunStrip([&](StripOwnerCanvas& o, CTimeContext& clock) {
      clock.clockDuration = c.duration;
      // The duration is held both in seconds and in frames. Both are written directly here, so
      // they have to agree before the strip reads them; the cast drops any part of a frame.
      clock.durationFrames = uint32_t(c.duration * clock.framesPerSecond);
      o.strip.SyncWithDocument();
      recorded = StripImage(o, "guide recorded")->IsShown();
      working = StripImage(o, "guide working")->IsShown();
      CImElement* capElement = StripImage(o, "guide working cap right");
      cap = capElement->IsShown();
      const QRect r = capElement->Location();
      capCentre = r.left + r.Width() / 2;
      recordedRight = StripImage(o, "guide recorded")->Location().right;
    });
    EXPECT_EQ(recorded, c.bars);
    EXPECT_EQ(working, c.bars);
    // With no duration the cap's centre must still be 0 although the bars are hidden. Only the
    // case beyond the line skips this check.
    if (c.cap || c.duration == 0.0) {
      EXPECT_EQ(capCentre, c.capCentre);
    }
    if (c.recordedRight >= 0) {
      EXPECT_EQ(recordedRight, c.recordedRight);
    }
    // Whether the cap is shown is left unchecked for a zero duration; there only its position
    // matters.
    if (c.duration > 0.0) {
      EXPECT_EQ(cap, c.cap);
    }
  }
}

// Draws the ticks into the ticker picture and reads single pixels back. The spacing in pixels is
// the chosen step in seconds divided by seconds per pixel: 0.25 / 0.01 puts a tick at every 25th
// column.
TEST_F(TimeControlsTest, TicksAreSpacedByTheStepOverTheScale) {
  struct Case {
    const char* what;
    float secondsPerPixel;
    int32_t stepChoice;
    // Columns of the ticker picture, counted from its left edge. Column 0 is expected clear in
    // both cases, so the first tick stands one step in.
    std::vector<int32_t> ticked, clear;
  };
  // In the second case a frame lasts 1/15 s, which is about 0.07 of a pixel at 0.9 s per pixel.
  // Ticks cannot be closer than one column, so the sampled columns from 1 up to 435 are all
  // marked.
  const Case cases[] = {
      {"a quarter second at 0.01 s per pixel", 0.01f, 3 - 1, {25, 50, 75, 100}, {0, 1, 24, 26, 49, 51}},
      {"a frame at 15 fps and 0.9 s per pixel", 0.9f, 1, {1, 2, 3, 200, 435}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> ticked, clear;
    TimeControlsProgram program;
    program.RunStrip([&](StripOwnerCanvas& o, CTimeContext& clock) {
      clock.SetFrameRate(15.0);
      clock.stepChoice = c.stepChoice;
      o.strip.SetSecondsPerPixel(c.secondsPerPixel);
      // A failed ASSERT here leaves only the lambda, not the test. The failure is still recorded,
      // and the loops after the run then find empty vectors.
      ASSERT_EQ(o.strip.DrawTicks(true), 0);
      CImElement* ticker = StripImage(o, "guide ticker area");
      const CImage* picture = ticker->Pictures().Image(ticker->Index());
      ASSERT_NE(picture, nullptr);
      // Pixels are stored row by row, so column x of the last row is at lastRow * w + x.
      const int32_t w = picture->Width(), lastRow = picture->Height() - 1;
      for (int32_t x : c.ticked) ticked.push_back(picture->Pixels()[size_t(lastRow) * size_t(w) + size_t(x)]);
      for (int32_t x : c.clear) clear.push_back(picture->Pixels()[size_t(x)]);
    });
    for (uint32_t p : ticked) EXPECT_EQ(p, CTimeTransport::kTickMark);
    for (uint32_t p : clear) EXPECT_EQ(p, uint32_t(CTimeTransport::kTickClear));
  }
}

// Moves one clock through several times and checks where the visible span starts. A time past the
// right end becomes the new right end, a time before the left end becomes the new start, and a
// time already in view leaves the span alone.
TEST_F(TimeControlsTest, ATimeOutsideTheSpanScrollsItIntoView) {
  // The line shows 4.36 s; each step moves the clock and brings the strip up to date.
  struct Step {
    double time;
    double spanStart;
    bool atRightEnd;  // the scrubber's hot spot on the line's right end
  };
  // The order matters, since each step starts from the span the last one left. 6.0 - 4.36 gives
  // 1.64 and 20.0 - 4.36 gives 15.64; then 3.0 lies before 15.64, so the span starts at 3.0
  // itself.
  const Step steps[] = {{2.0, 0.0, false}, {6.0, 1.64, true}, {20.0, 15.64, true}, {3.0, 3.0, false}};
  std::vector<double> starts;
  std::vector<bool> atRight;
  RunStrip([&](StripOwnerCanvas& o, CTimeContext& clock) {
    // 30 s is longer than every time in the steps, so the end of the document does not get in the
    // way of the scrolling.
    clock.SetDuration(30.0, false);
    const QRect line = o.Named("guideline")->Location();
    for (const Step& s : steps) {
      clock.SetClockTime(s.time, false);
      o.strip.SyncWithDocument();
      starts.push_back(o.strip.Transport().SpanStart());
      const QRect scrubber = StripImage(o, "scrubber")->Location();
      // The hot spot is the middle of the scrubber's picture, so half its width is added before
      // comparing with the line's end.
      atRight.push_back(scrubber.left + scrubber.Width() / 2 == line.right);
    }
  });
  // Stops here if the body did not record every step, as the loop below indexes the vectors by
  // step.
  ASSERT_EQ(starts.size(), std::size(steps));
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].time);
    EXPECT_NEAR(starts[i], steps[i].spanStart, 1e-4);
    EXPECT_EQ(atRight[i], steps[i].atRightEnd);
  }
}

// Plays real presses and Alt keys against one dot, so each case depends on the memory the one
// before it left: stored at 1.5, recalled, cleared, stored again at 2.5. An unset memory reads -1.
TEST_F(TimeControlsTest, MemoryDotsStoreGoToAndClear) {
  // Presses on dot 3 in turn, each after the clock was put at `clockBefore`.
  struct Press {
    const char* what;
    double clockBefore;
    bool alt;
    double memoryAfter;
    double clockAfter;
    double opacityAfter;
  };
  const Press presses[] = {
      {"an unset dot stores the time", 1.5, false, 1.5, 1.5, 1.0},
      {"a set dot moves the clock there", 3.0, false, 1.5, 1.5, 1.0},
      {"Alt clears a set dot", 2.0, true, -1.0, 2.0, 0.0},
      {"Alt on an unset dot stores", 2.5, true, 2.5, 2.5, 1.0},
  };
  std::vector<double> memory, clockAt, opacity;
  std::vector<size_t> timeCalls;
  RunStrip(
      [&](StripOwnerCanvas& o, CTimeContext& clock) {
        clock.SetDuration(10.0, false);
        const QPoint dot = At("memory dot 3");
        CScriptDriver s = Script();
        for (const Press& p : presses) {
          // The press record is copied into the step. The callbacks are cleared after the clock is
          // set, so that only what the press itself causes is counted.
          s.WaitMs(10).Then([&clock, p, this](CConsole&) {
            clock.SetClockTime(p.clockBefore, false);
            callbacks.Clear();
          });
          // Alt is held as the keyboard holds it: from its key-down to its key-up.
          if (p.alt) s.KeyDown(kVkMenu, 0, kModOption).WaitMs(5);
          s.PressAt(dot);
          s.WaitMs(10).Release().WaitMs(5);
          if (p.alt) s.KeyUp(kVkMenu, 0);
          s.WaitMs(30).Then([&](CConsole&) {
            // Dot 3 uses index 2, as the memories count from zero.
            memory.push_back(clock.memoryTimes[2]);
            clockAt.push_back(clock.clockTime);
            opacity.push_back(StripImage(o, "memory dot 3")->ImOpacity());
            // The number of time callbacks since the clear just before the press, used below to
            // tell a move of the clock from a store or a clear.
            timeCalls.push_back(callbacks.times.size());
          });
        }
      },
      800);
  ASSERT_EQ(memory.size(), std::size(presses));
  for (size_t i = 0; i < std::size(presses); ++i) {
    SCOPED_TRACE(presses[i].what);
    EXPECT_DOUBLE_EQ(memory[i], presses[i].memoryAfter);
    EXPECT_DOUBLE_EQ(clockAt[i], presses[i].clockAfter);
    EXPECT_EQ(opacity[i], presses[i].opacityAfter);
  }
  // Only the move tells the owner of a new time.
  EXPECT_EQ(timeCalls[0], 0u);
  // Recalling takes the clock from 3.0 to 1.5 and must be reported exactly once.
  EXPECT_EQ(timeCalls[1], 1u);
  EXPECT_EQ(timeCalls[2], 0u);
}

// Sends messages straight to the strip while its owner is hidden. The strip's own controls must
// then do nothing, yet still return 0, while the time editor's OK must still bring the strip up to
// date.
TEST_F(TimeControlsTest, AHiddenOwnerHearsOnlyTheTimeEditor) {
  struct Case {
    const char* what;
    const char* name;
    const char* group;
    int32_t kind;
    bool synced;  // the strip brought itself up to date (the owner heard of the time)
  };
  const Case cases[] = {
      {"play", "play", CTimeControls::kGroup, CElementMessage::kUsed, false},
      {"a memory dot", "memory dot 1", CTimeControls::kGroup, CElementMessage::kUsed, false},
      {"a scrubber drag", "scrubber", CTimeControls::kGroup, CElementMessage::kDragBegin, false},
      {"the cap's drag", "guide working cap right", CTimeControls::kGuideGroup, CElementMessage::kDragBegin,
       false},
      {"the editor's OK", "time controls", CTimeEditor::kCanvasName, CElementMessage::kUsed, true},
  };
  std::vector<int32_t> results;
  std::vector<size_t> events, times;
  std::vector<double> memory;
  std::vector<bool> scrubberShown;
  RunStrip([&](StripOwnerCanvas& o, CTimeContext& clock) {
    clock.SetDuration(4.0, false);
    clock.SetClockTime(1.0, false);
    o.Hide();
    for (const Case& c : cases) {
      // Cleared before every message so the counts belong to that message alone.
      callbacks.Clear();
      results.push_back(Send(c.name, c.kind, c.group));
      events.push_back(callbacks.events.size());
      times.push_back(callbacks.times.size());
      // The clock stands at 1.0, so a memory dot that was wrongly obeyed would leave 1.0 here
      // instead of -1.
      memory.push_back(clock.memoryTimes[0]);
      scrubberShown.push_back(StripImage(o, "scrubber")->IsShown());
    }
  });
  ASSERT_EQ(results.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(results[i], 0);
    EXPECT_EQ(times[i], cases[i].synced ? 1u : 0u);
    EXPECT_EQ(events[i] > 0, cases[i].synced) << "only a sync asks for the key indicator";
    EXPECT_EQ(memory[i], -1.0);
    EXPECT_TRUE(scrubberShown[i]);
  }
}

// Sets the owner's answer to the key question, updates the indicator and reads its opacity. Of the
// answers tried, only 26 lights it; 0 and the error 9 both leave it dark, and force lights it even
// when the answer is 0.
TEST_F(TimeControlsTest, TheKeyIndicatorAsksTheOwner) {
  struct Case {
    const char* what;
    int32_t answer;
    bool force;
    double opacity;
  };
  // Lit and dark cases alternate around the middle pair, so an update that did nothing would leave
  // the wrong look from the case before.
  const Case cases[] = {
      {"a key there", 26, false, 1.0},
      {"no key", 0, false, 0.0},
      {"an error is no key", 9, false, 0.0},
      {"forced", 0, true, 1.0},
  };
  std::vector<double> opacity;
  RunStrip([&](StripOwnerCanvas& o, CTimeContext&) {
    for (const Case& c : cases) {
      callbacks.eventAnswers[CTimeControls::kEventAskKey] = c.answer;
      o.strip.UpdateKeyIndicator(c.force);
      opacity.push_back(StripImage(o, "key")->ImOpacity());
    }
  });
  ASSERT_EQ(opacity.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(opacity[i], cases[i].opacity);
  }
}

// Counts the strip's target list after each call. The same element may be added twice, a null
// element is not added, and the clear flag works even with null. Every call returns 0, whether or
// not something was added.
TEST_F(TimeControlsTest, TargetsAreKeptOnlyForLiveElements) {
  struct Case {
    const char* what;
    bool element;  // the sky, or null
    bool clear;
    size_t count;
  };
  // Applied in turn to one list.
  const Case cases[] = {
      {"the sky", true, false, 1},           {"again", true, false, 2},
      {"a null element", false, false, 2},   {"null with clear", false, true, 0},
      {"the sky with clear", true, true, 1},
  };
  std::vector<size_t> counts;
  std::vector<int32_t> results;
  RunStrip([&](StripOwnerCanvas& o, CTimeContext&) {
    C3dAnimElement* sky = peers.Window()->Sky();
    // On failure this leaves only the lambda, and the size check after the run then fails as well.
    ASSERT_NE(sky, nullptr);
    for (const Case& c : cases) {
      results.push_back(o.strip.AddTarget(c.element ? sky : nullptr, 0, 5, c.clear));
      counts.push_back(o.strip.Targets().size());
    }
    o.strip.ClearTargets();
    counts.push_back(o.strip.Targets().size());
  });
  // One more count than there are cases: the last is taken after ClearTargets.
  ASSERT_EQ(counts.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(results[i], 0);
    EXPECT_EQ(counts[i], cases[i].count);
  }
  EXPECT_EQ(counts.back(), 0u);
}

// Opens the editor through the options menu, moves the clock behind it, then accepts with Return.
// The clock goes from 2.0 to 3.0 while the editor is up, so the final reading shows whether OK put
// the editor's time back.
TEST_F(TimeControlsTest, TheOptionsMenuAsksForTheTimeEditorWhichResyncsTheStripOnOk) {
  bool editorUp = false, editorDown = true;
  size_t timesAfterOk = 0;
  std::string shown;
  double optionsOpacity = -1;
  RunStrip(
      [&](StripOwnerCanvas& o, CTimeContext& clock) {
        clock.SetFrameRate(15.0);
        clock.SetDuration(4.0, false);
        clock.SetClockTime(2.0, false);
        CScriptDriver s = Script();
        // Item 2 is the animation settings.
        s.AnswerNext(2);
        s.WaitMs(10).PressAt(At("time options")).Release().WaitMs(60).Then([&](CConsole&) {
          CTimeEditor* e = peers.TimeEditor();
          editorUp = e && e->Visible();
          optionsOpacity = StripImage(o, "time options")->ImOpacity();
          clock.SetClockTime(3.0, false);
          // Cleared after the clock is moved, so the count read later covers only what Return sets
          // off.
          callbacks.Clear();
          if (e) e->SetTextMode(CTimeEditor::kModeCurrent, false);
        });
        s.WaitMs(30).Key(kVkReturn, '\r').WaitMs(150).Then([&](CConsole&) {
          CTimeEditor* e = peers.TimeEditor();
          editorDown = e && !e->Visible();
          timesAfterOk = callbacks.times.size();
          // Read from the strip's own time text rather than from the clock, which proves that the
          // strip was redrawn from the new time.
          shown = o.Named<CTxElement>("smpte")->TxString();
        });
      },
      600);
  EXPECT_TRUE(editorUp);
  EXPECT_EQ(optionsOpacity, 0.0) << "the button's look is put back";
  EXPECT_TRUE(editorDown);
  EXPECT_EQ(timesAfterOk, 1u);
  // The editor showed 2 s when it opened, and OK set the clock back to it.
  EXPECT_EQ(shown, "00:00:02.00");
}

}  // namespace

namespace {

// Presses each button, moves to the release point and counts the messages its owner gets. A
// release 60 pixels below the centre is outside the button and must send none.
TEST_F(TimeControlsTest, ATransportButtonSendsItsClickOnlyWhenReleasedInside) {
  struct Case {
    const char* what;
    const char* button;
    int32_t awayY;  // where the release happens, below the button's centre (0: on it)
    size_t clicks;
    double opacity;  // the button's own look after the press, which a later redraw shows
  };
  const Case cases[] = {
      // Released inside, the half look is drawn once; the button itself is back at rest.
      {"start, released inside", "start", 0, 1, 0.0},
      {"start, released outside", "start", 60, 0, 0.0},
      // Stop puts its own look back once it has run (its picture 0, unlit).
      {"stop, released inside", "stop", 0, 1, 0.0},
  };
  std::vector<size_t> clicks;
  std::vector<double> opacity;
  RunStrip(
      [&](StripOwnerCanvas& o, CTimeContext&) {
        CScriptDriver s = Script();
        for (const Case& c : cases) {
          const QPoint at = At(c.button);
          // Drops the messages of earlier cases, so the count is for this press only.
          s.WaitMs(20).Then([&o](CConsole&) { o.messages.clear(); });
          s.PressAt(at).WaitMs(40).MoveTo({at.x, at.y + c.awayY}).WaitMs(20).Release().WaitMs(80);
          s.Then([&o, &clicks, &opacity, c](CConsole&) {
            size_t n = 0;
            // Hover and other messages may arrive too; only those with this button's name and the
            // used kind count as clicks.
            for (const auto& m : o.messages) n += m.NameIs(c.button) && m.kind == CElementMessage::kUsed;
            clicks.push_back(n);
            opacity.push_back(o.Named<CImElement>(c.button)->ImOpacity());
          });
        }
      },
      800);
  ASSERT_EQ(clicks.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(clicks[i], cases[i].clicks);
    EXPECT_EQ(opacity[i], cases[i].opacity);
  }
}

// Calls each element's pointer procedure directly with a point inside or outside it, then checks
// the answer, the strip's hovered button and the element's look. Inside answers 26 and outside
// answers 0.
TEST_F(TimeControlsTest, HoverLooksFollowThePointer) {
  struct Case {
    const char* what;
    const char* element;
    bool inside;
    int32_t result;
    bool hovered;    // the strip's hovered button afterwards
    int32_t image;   // the picture left for the next redraw
    double opacity;  // and its opacity
  };
  // The cases build on each other: a leave follows the enter of the same element. Stop is never
  // left, so entering the guide also checks that the hover passes from one element to the next.
  const Case cases[] = {
      {"entering add key", "add key", true, 26, true, 0, 0.0},
      {"leaving add key", "add key", false, 0, false, 0, 0.0},
      {"entering stop", "stop", true, 26, true, 1, 0.0},
      {"entering a guide", "guide working", true, 26, true, 0, 1.0},
      {"leaving the guide", "guide working", false, 0, false, 0, 1.0},
  };
  std::vector<int32_t> results, images;
  std::vector<bool> hovered;
  std::vector<double> opacities;
  RunStrip([&](StripOwnerCanvas& o, CTimeContext& clock) {
    clock.SetDuration(2.0, false);
    clock.rangeEndSeconds = 2.0;
    // The guides are hidden while there is no duration, so the strip is synced with 2 s before the
    // guide is hovered.
    o.strip.SyncWithDocument();
    for (const Case& c : cases) {
      CImElement* e = o.Named<CImElement>(c.element);
      const QRect r = e->PhLocation();
      // The centre counts as inside; 40 pixels left of the left edge counts as outside.
      const QPoint where =
          c.inside ? QPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2} : QPoint{r.left - 40, r.top};
      CElement* out = nullptr;
      results.push_back(e->PointerProc()(e, &out, where, CEvent{}));
      // True only if this very element is the hovered one, so another element left as hovered
      // would read false.
      hovered.push_back(o.strip.HoveredButton() == e);
      images.push_back(e->Index());
      opacities.push_back(e->ImOpacity());
    }
  });
  ASSERT_EQ(results.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(results[i], cases[i].result);
    EXPECT_EQ(hovered[i], cases[i].hovered);
    EXPECT_EQ(images[i], cases[i].image);
    EXPECT_EQ(opacities[i], cases[i].opacity);
  }
}

}  // namespace
