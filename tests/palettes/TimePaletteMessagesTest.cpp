// The time palette's messages, presses, keys and saved state in the program on the headless
// backend: the memory dots, the ',' '.' and S keys, presses of the hidden half, the calls of the
// document window and the shell, and the preferences round trip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimePaletteFixture.h"
#include "docwindow/CDocWindow.h"
#include "files/CPrefsFile.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "render/sky/C3dBaseSky.h"

namespace {

TEST(TimePaletteMessages, MemoryDotsStoreGoClearAndStoreUnlit) {
  const struct {
    const char* what;
    double stored;  // the dot's time before the click; -1 unset
    bool alt;
    // A storedAfter of -1.0 means the dot is unset again. Opacity and lit are kept apart from it
    // because Alt on an empty dot stores 1.5 and yet leaves the dot dark.
    double storedAfter, clockAfter, opacity;
    bool lit;
  } cases[] = {
      {"a click on an empty dot stores the time and lights it", -1.0, false, 1.5, 1.5, 1.0, true},
      {"a click on a set dot goes to its time", 0.5, false, 0.5, 0.5, 1.0, true},
      {"Alt on a set dot clears it", 0.5, true, -1.0, 1.5, 0.0, false},
      {"Alt on an empty dot stores without lighting it", -1.0, true, 1.5, 1.5, 0.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    // The starting value -2.0 is none of the expected results, not even the -1.0 of an unset dot,
    // so a script that stops before its last step fails the checks below. For the same reason lit
    // starts as the opposite of what the case expects.
    double stored = -2.0, clockTime = -2.0, opacity = -2.0;
    bool lit = !c.lit;
    program.RunTime(
        [&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
          clock.SetDuration(4.0, false);
          clock.SetClockTime(1.5, false);
          // The times are counted from 0 and the element names from 1, so index 2 belongs to
          // "memory dot 3".
          clock.memoryTimes[2] = c.stored;
          // The clock and the dot's time were set behind the palette's back, so it is brought in
          // line with them before the press arrives.
          t.SyncWithDocument(false, true);
          CScriptDriver s = program.Script();
          // Alt goes down ahead of the press and comes up after the results are read, so the whole
          // click counts as an Alt click.
          if (c.alt) s.KeyDown(kVkMenu, 0, kModOption);
          s.WaitMs(20).PressAt(t, "memory dot 3").WaitMs(20).Release().WaitMs(40).Then([&](CConsole&) {
            CImElement* dot = TimePaletteProgram::Element(t, "memory dot 3");
            stored = clock.memoryTimes[2];
            clockTime = clock.clockTime;
            opacity = dot->ImOpacity();
            // Being lit is a state of the palette, which names one dot, and is checked beside that
            // dot's own opacity.
            lit = t.LitMemoryDot() == dot;
          });
          if (c.alt) s.KeyUp(kVkMenu);
        },
        300, true);
    EXPECT_EQ(stored, c.storedAfter);
    EXPECT_NEAR(clockTime, c.clockAfter, 1e-9);
    EXPECT_EQ(opacity, c.opacity);
    EXPECT_EQ(lit, c.lit);
  }
}

// Builds a key press as typing would give it: the key code is that of the capital letter while the
// character keeps its case. 's' (115) gives key 83 and character 115; ',' lies outside a to z and
// gives 44 for both.
CEvent Typed(uint32_t character, uint32_t modifiers = 0) {
  CEvent e;
  e.kind = CEvent::kKeyDown;
  e.key = int32_t(character >= 'a' && character <= 'z' ? character - 32 : character);
  e.character = character;
  e.modifiers = modifiers;
  return e;
}

// Hands single key events straight to the palette. The answer 26 means the key was used, even if
// nothing moved, and 0 that it was left to others. With 15 frames a second the 4 s duration ends
// at frame 60, and a quarter second is 3.75 frames: from frame 15 (1.0 s) the step reaches 1.25 s,
// which is 18.75 and counts as frame 18. From frame 2 a quarter second back would lie before 0, so
// it stops there.
TEST(TimePaletteMessages, TheKeysStepTheTimeAndFlipTheHalves) {
  const struct {
    const char* what;
    int32_t step;
    uint32_t fromFrame;
    CEvent key;
    int32_t answer;
    uint32_t frame;  // afterwards
    bool flipped;
  } cases[] = {
      {"',' at frame 0 changes nothing but is used", 1, 0, Typed(','), 26, 0, false},
      {"',' steps a frame back", 1, 10, Typed(','), 26, 9, false},
      {"'.' passes the duration", 1, 60, Typed('.'), 26, 61, false},
      {"'.' by a quarter second", 2, 15, Typed('.'), 26, 18, false},
      {"',' by a quarter second stops at 0", 2, 2, Typed(','), 26, 0, false},
      // Past the duration but not past 100 hours, which no time code shows: 5399999 is the last
      // frame at 15 frames a second.
      {"'.' stops at the last frame", 1, 5399999, Typed('.'), 26, 5399999, false},
      {"'.' by a quarter second stops at the last frame", 2, 5399998, Typed('.'), 26, 5399999, false},
      {"S flips", 1, 0, Typed('S'), 26, 0, true},
      {"s flips", 1, 0, Typed('s'), 26, 0, true},
      {"Ctrl-S does not", 1, 0, Typed('S', kModControl), 0, 0, false},
      {"Alt-S does not", 1, 0, Typed('S', kModOption), 0, 0, false},
      {"a key without a character is not used", 1, 0,
       [] {
         // The key code says S but no character is set. The expected answer 0 shows that a
         // matching key code is not enough to flip the halves.
         CEvent e;
         e.kind = CEvent::kKeyDown;
         e.key = 'S';
         return e;
       }(),
       0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    int32_t answer = -1;
    // No case ends at frame 999, so a run that never reaches the key press cannot pass.
    uint32_t frame = 999;
    bool flipped = false;
    program.RunTime([&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
      clock.SetDuration(4.0, false);
      clock.stepChoice = c.step;
      clock.SetFrame(c.fromFrame);
      // Setting the start frame may already have evaluated frames; the list is emptied so that
      // what it holds later comes from the key press.
      t.evaluatedFrames.clear();
      answer = t.HandleKeyDown(c.key);
      frame = clock.currentFrame;
      flipped = t.SelectionHalfShown();
      // Of the cases, this picks the ',' at frame 0: S also starts at frame 0 but flips, and the
      // refused keys answer 0. The key is used there, yet no frame may be evaluated again.
      if (c.answer == 26 && c.fromFrame == 0 && !flipped) {
        EXPECT_TRUE(t.evaluatedFrames.empty()) << "nothing at all happens";
      }
    });
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(frame, c.frame);
    EXPECT_EQ(flipped, c.flipped);
  }
}

// The clock starts at 2.0 s, away from both the line's start and the first dot's 3.0 s, so a press
// that gets through to either button shows as a changed time.
TEST(TimePaletteMessages, PressesOfTheHiddenHalfDoNothing) {
  const struct {
    const char* what;
    bool selectionHalf;
    const char* press;
    bool moved;
  } cases[] = {
      {"start on the time half", false, "start", true},
      {"start while the selection half shows", true, "start", false},
      {"rewind while the selection half shows", true, "auto key", false},
      {"a memory dot while the selection half shows", true, "memory dot 1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    double time = -1.0;
    program.RunTime([&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
      clock.SetDuration(4.0, false);
      clock.memoryTimes[0] = 3.0;
      clock.SetClockTime(2.0, false);
      if (c.selectionHalf) t.FlipHalves();
      // Confirms that the case really begins with the intended half showing; otherwise an unmoved
      // clock would prove nothing.
      EXPECT_TRUE(TimePaletteProgram::Element(t, "start")->Visible() != c.selectionHalf);
      TimePaletteProgram::Press(t, c.press, CTimeTransport::kDotGoTo);
      time = clock.clockTime;
    });
    EXPECT_EQ(time != 2.0, c.moved);
  }
}

// One run walks through the calls in order, and later steps lean on earlier ones: the clock set to
// 2.0 s here is the time at which the sky's key is looked for below.
TEST_F(TimePaletteProgramTest, TheWindowsAndTheShellsCallsReachThePalette) {
  RunTime([&](CountingTimePalette& t, CDocWindow& w, CTimeContext& clock) {
    clock.SetDuration(4.0, false);
    // The window sets the time and tells the palettes: the scrubber follows.
    ASSERT_EQ(w.SetTime(2.0), 0);
    const QRect line = t.Transport().LineRect();
    const QRect scrubber = Element(t, "scrubber")->Location();
    // At 0.01 s per pixel and with the span starting at 0, 2.0 s lies 200 pixels from the line's
    // left end.
    EXPECT_EQ((scrubber.left + scrubber.right) / 2 - line.left, 200);
    // A key added elsewhere (the sky's, with nothing selected) lights the key indicator.
    Element(t, "key")->SetImOpacity(0.0, false);
    // Creates the condition under which the sky's keys count for the indicator: with something
    // selected, the selection's keys would be looked at instead.
    w.Selection().Clear();
    KeyAt(w.Sky(), 2.0, 0);
    // The key was put on the track directly, and the indicator was set dark before that. The
    // opacity of 1.0 is therefore the work of this call.
    EXPECT_EQ(w.AddedKey(), 26);
    EXPECT_EQ(Element(t, "key")->ImOpacity(), 1.0);
    // Movie output: the progress line in place of both halves, with its text, and back.
    peers.ShowMovieProgress(true);
    peers.SetMovieStatus("Frame 3 of 10");
    CElement* container = nullptr;
    t.FindByName("palette container", &container);
    EXPECT_FALSE(container->IsShown());
    CElement* text = nullptr;
    t.FindByName("progress", &text);
    // The search gives back a plain element. The cast yields null for anything but a text element,
    // which the next check catches before the text is read.
    auto* progress = dynamic_cast<CTxElement*>(text);
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->Visible());
    EXPECT_EQ(progress->TxString(), "Frame 3 of 10");
    peers.ShowMovieProgress(false);
    EXPECT_TRUE(container->IsShown());
    EXPECT_FALSE(progress->Visible());
    EXPECT_TRUE(Element(t, "start")->Visible());
    // The shell's reset: the time half, auto-key on, the quarter-second step.
    t.FlipHalves();
    // Together with the flipped half and the step below, this puts all three settings at values
    // other than the ones the reset gives, so each expectation depends on the reset having run.
    clock.autoKey = false;
    clock.stepChoice = 5;
    EXPECT_EQ(appl.Controller().ResetPalettes(), 0);
    EXPECT_FALSE(t.SelectionHalfShown());
    EXPECT_TRUE(clock.autoKey);
    EXPECT_EQ(clock.stepChoice, 2);
  });
}

// Loading has two outcomes, chosen by the record's previous-state word: with 1 the palette takes
// the record's values, with 0 the record is overwritten with the palette's. Comparing both the
// palette and the record after the load tells which way the values went. Saving afterwards has to
// give the same result in both cases.
TEST(TimePaletteMessages, ThePreferencesRoundTrip) {
  const struct {
    const char* what;
    int32_t previousState;
    bool loaded;
  } cases[] = {
      {"with the previous state the record's values are taken", 1, true},
      {"without it the palette's are written", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    std::vector<int32_t> state, record, saved;
    program.RunTime([&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
      const std::string name = t.PrefsName();
      {
        // The inner block ends this object's life before the palette opens the record of the same
        // name.
        CPrefsFile prefs(name);
        prefs.Record() = CPrefsFile::Defaults();
        prefs.SetWord(CPrefsFile::kPreviousState, c.previousState);
        // The four values 1, 0, 1, 5 differ one by one from the 0, 1, 0, 3 the palette holds
        // before loading, so no field can match by chance.
        prefs.SetByte(CPrefsFile::kObjectSteppingMode, 1);
        prefs.SetByte(CPrefsFile::kAutoKey, 0);
        prefs.SetByte(CPrefsFile::kSelectionHalfShown, 1);
        prefs.SetWord(CPrefsFile::kTimeStepChoice, 5);
        ASSERT_TRUE(prefs.Write());
      }
      clock.autoKey = true;
      clock.stepChoice = 3;
      ASSERT_EQ(t.LoadOrSaveState(true), 0);
      // The flags turn into 0 or 1 in the list, which lets one comparison cover flags and step
      // together.
      state = {t.ObjectSteppingMode(), clock.autoKey, t.SelectionHalfShown(), clock.stepChoice};
      // A new object under the same name reads the record back as it was stored, not as the block
      // above left it in memory.
      CPrefsFile after(name);
      record = {after.Byte(CPrefsFile::kObjectSteppingMode), after.Byte(CPrefsFile::kAutoKey),
                after.Byte(CPrefsFile::kSelectionHalfShown), after.Word(CPrefsFile::kTimeStepChoice)};
      // Saving writes what the palette holds now.
      clock.stepChoice = 6;
      clock.autoKey = false;
      ASSERT_EQ(t.LoadOrSaveState(false), 0);
      CPrefsFile written(name);
      saved = {written.Byte(CPrefsFile::kAutoKey), written.Word(CPrefsFile::kTimeStepChoice)};
    });
    if (c.loaded) {
      EXPECT_EQ(state, (std::vector<int32_t>{1, 0, 1, 5}));
      EXPECT_EQ(record, (std::vector<int32_t>{1, 0, 1, 5}));
    } else {
      EXPECT_EQ(state, (std::vector<int32_t>{0, 1, 0, 3}));
      EXPECT_EQ(record, (std::vector<int32_t>{0, 1, 0, 3}));
    }
    // Both cases end alike, since saving does not depend on the previous-state word: auto-key 0
    // and step 6 are what the clock held at the last save.
    EXPECT_EQ(saved, (std::vector<int32_t>{0, 6}));
  }
}

// A stored flag counts only as 0 or 1, and a step only within its choices. The palette's flags are
// all 0 here, so a stored 2 or 255 taken as "true" would show up as 1 in the result.
TEST(TimePaletteMessages, StoredValuesOutsideTheirChoicesKeepThePalettesOwn) {
  const struct {
    const char* what;
    uint8_t stepping, autoKey, half;
    int32_t step;
  } kRecords[] = {
      {"just past", 2, 2, 2, CTimeContext::kStepChoices + 1},
      {"far outside", 255, 128, 77, INT32_MAX},
      {"negative step", 200, 3, 9, -1},
  };
  TimePaletteProgram program;
  std::vector<std::vector<int32_t>> states;
  program.RunTime([&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
    for (const auto& r : kRecords) {
      CPrefsFile prefs(t.PrefsName());
      prefs.Record() = CPrefsFile::Defaults();
      prefs.SetWord(CPrefsFile::kPreviousState, 1);
      prefs.SetByte(CPrefsFile::kObjectSteppingMode, r.stepping);
      prefs.SetByte(CPrefsFile::kAutoKey, r.autoKey);
      prefs.SetByte(CPrefsFile::kSelectionHalfShown, r.half);
      prefs.SetWord(CPrefsFile::kTimeStepChoice, r.step);
      ASSERT_TRUE(prefs.Write());
      // Set anew for each record, so that one record's outcome cannot hide or cause the next
      // one's.
      clock.autoKey = false;
      clock.stepChoice = 3;
      ASSERT_EQ(t.LoadOrSaveState(true), 0);
      states.push_back({t.ObjectSteppingMode(), clock.autoKey, t.SelectionHalfShown(), clock.stepChoice});
    }
  });
  // An ASSERT inside the lambda leaves the lambda alone and not the test, so a run cut short is
  // noticed here, before the records are matched by index.
  ASSERT_EQ(states.size(), std::size(kRecords));
  for (size_t i = 0; i < states.size(); ++i)
    EXPECT_EQ(states[i], (std::vector<int32_t>{0, 0, 0, 3}))
        << "stepping, auto-key, half, step: " << kRecords[i].what;
}

}  // namespace

namespace {

// The help arrives as a message whose element name carries the top line and whose class name
// carries the bottom one. Alt swaps the bottom line for the third text where an element has one;
// "play" has none and keeps its usual line.
TEST(TimePaletteMessages, HoverHelpFollowsThePointerWithAltsThirdLine) {
  const struct {
    const char* what;
    const char* element;
    bool alt;
    std::string top, bottom;
  } cases[] = {
      {"play", "play", false, "12Play", "10Play; on the picture shown: Make Movie"},
      {"delete key", "del key", false, "12Delete Key", "10Click: delete keys here; hold: choose"},
      {"delete key with Alt", "del key", true, "12Delete Key", "10Shift deletes whole tracks"},
      {"play with Alt has no third line", "play", true, "12Play", "10Play; on the picture shown: Make Movie"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    std::vector<std::string> lines;
    program.RunTime(
        [&](CountingTimePalette& t, CDocWindow&, CTimeContext&) {
          CScriptDriver s = program.Script();
          if (c.alt) s.KeyDown(kVkMenu, 0, kModOption);
          s.WaitMs(20).MoveTo(TimePaletteProgram::At(t, c.element)).WaitMs(200);
          if (c.alt) s.KeyUp(kVkMenu);
        },
        400, true);
    // Later messages overwrite earlier ones, so the last help with a top line remains. Messages
    // with an empty top line are passed over, and without any help the list stays empty and fails
    // the size check.
    for (const auto& m : program.recorder->messages)
      if (m.kind == CElementMessage::kHelpLine && m.elementName && m.elementName[0])
        lines = {m.elementName, m.className ? m.className : ""};
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.top);
    EXPECT_EQ(lines[1], c.bottom);
  }
}

TEST_F(TimePaletteProgramTest, TheTimeRoomButtonAsksForTheTimeRoomWhenReleasedInside) {
  RunTime(
      [&](CountingTimePalette& t, CDocWindow&, CTimeContext&) {
        const QPoint button = At(t, "time room button");
        // Released outside: nothing; released inside: the request goes out once.
        Script()
            .WaitMs(20)
            .PressAt(button)
            .WaitMs(20)
            .MoveTo({button.x, button.y + 200})
            .WaitMs(20)
            .Release();
        // The 200 ms wait is longer than the 60 ms the first script takes, so the second press
        // comes after the first release.
        Script().WaitMs(200).PressAt(button).WaitMs(40).Release();
      },
      500, true);
  // Both presses hit the button, but the first was released 200 pixels below it. A single message
  // therefore means that the place of the release decides.
  const auto sent = recorder->Named("time room button");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].GroupIs(CTimePalette::kCanvasName));
  EXPECT_TRUE(sent[0].IsBroadcast());
}

}  // namespace

namespace {

// Every case starts with auto-key on, and each choice of item 1 turns it over: once gives off,
// twice gives on again. Answer 0 closes the menu without a choice.
TEST(TimePaletteMessages, TheTimeOptionsMenuTogglesAutoKey) {
  const struct {
    const char* what;
    std::vector<int32_t> answers;  // the items chosen, one menu each
    bool autoKey;
  } cases[] = {
      {"auto key chosen once turns it off", {1}, false},
      {"chosen twice turns it back on", {1, 1}, true},
      {"nothing chosen leaves it", {0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    bool autoKey = !c.autoKey;
    double opacity = -1.0;
    program.RunTime([&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
      clock.autoKey = true;
      CScriptDriver s = program.Script();
      for (int32_t answer : c.answers) {
        // The answer has to be queued before the press, because the press opens the menu and does
        // not return until it is done.
        s.AnswerNext(answer);
        EXPECT_EQ(TimePaletteProgram::Press(t, "time options"), 26);
      }
      autoKey = clock.autoKey;
      opacity = TimePaletteProgram::Element(t, "time options")->ImOpacity();
    });
    EXPECT_EQ(autoKey, c.autoKey);
    EXPECT_EQ(opacity, 0.0) << "the button's look is put back";
  }
}

}  // namespace
