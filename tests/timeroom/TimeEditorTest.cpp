// The time editor driven through the program on the headless backend: opened by the menu's
// 'aset', keys typed into its fields on the virtual clock, OK and Cancel applied to the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TimeRoomFixture.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "palettes/CTimeTransport.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CEditControl.h"
#include "quorl/CScriptDriver.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/timecontrols/CTimeEditor.h"

namespace {

class TimeEditorTest : public ::testing::Test, public TimeRoomProgram {
 public:
  // Sets the clock with `prepare`, opens the editor through 'aset', then runs `steps`.
  void WithEditor(const std::function<void(CTimeContext&)>& prepare,
                  const std::function<void(CTimeEditor&, CTimeContext&)>& steps, uint32_t ms = 600) {
    RunRoom(
        [&](CDocWindow& w) {
          CTimeContext& clock = w.Model().Clock();
          prepare(clock);
          opened = appl.Controller().DoCommand(MakeFourCC("aset"));
          CTimeEditor* editor = peers.TimeEditor();
          ASSERT_NE(editor, nullptr);
          ASSERT_TRUE(editor->Visible());
          steps(*editor, clock);
        },
        ms);
  }
  // Focuses a field with all its text selected, as a click on it does.
  static void FocusField(CTimeEditor& e, int32_t index) {
    DefocusTextEdits(e.Root());
    e.FieldAt(index)->Focus(true);
    e.FieldAt(index)->SetSelection(0, CEditField::kSelectAll);
  }
  // Keys for a text: each character typed as the keyboard gives it.
  static void Type(CScriptDriver& s, const std::string& text) {
    for (char c : text) s.Key(c >= '0' && c <= '9' ? int32_t(c) : int32_t(0xBD), uint32_t(c)).WaitMs(15);
  }
  static std::string Text(CTimeEditor& e, int32_t index) { return e.FieldAt(index)->GetText(); }
  // The one focused field, -1 for none.
  static int32_t Focused(CTimeEditor& e) {
    for (int32_t i = 0; i < CTimeEditor::kFieldCount; ++i)
      if (FieldHasFocus(e.FieldAt(i))) return i;
    return -1;
  }
  std::vector<std::string> Told(const char* group) const {
    std::vector<std::string> out;
    for (const auto& m : recorder->messages)
      if (m.GroupIs(group)) out.emplace_back(m.elementName ? m.elementName : "");
    return out;
  }

  int32_t opened = -1;
};

TEST_F(TimeEditorTest, TypedValuesStayAsTypedAndAreHeldToTheirFieldsBoundsWhenLeft) {
  struct Case {
    const char* what;
    int32_t field;
    std::string typed;
    std::string shown;  // once the field is left by Tab
    bool beeps;
  };
  const Case cases[] = {
      {"a frame above the rate", CTimeEditor::kCurFrame, "20", "15", true},
      {"a frame equal to the rate", CTimeEditor::kCurFrame, "15", "15", false},
      {"59 minutes", CTimeEditor::kCurMinute, "59", "59", false},
      {"60 seconds", CTimeEditor::kCurSecond, "60", "59", true},
      {"a negative minute", CTimeEditor::kCurMinute, "-1", "00", true},
      // A sign alone is no number: not taken, and shown as it was once left.
      {"a minus sign alone as the minute", CTimeEditor::kCurMinute, "-", "00", true},
      {"a rate of 0", CTimeEditor::kFps, "0", "1", true},
      {"a rate of 1000", CTimeEditor::kFps, "1000", "999", true},
      // On its way "1e3" is beyond the rates; it must not be rewritten for "08" to replace.
      {"a rate of 1e308", CTimeEditor::kFps, "1e308", "999", true},
      // A sign alone is no number: the rate is not taken, the field shows it again.
      {"a rate of a lone minus", CTimeEditor::kFps, "-", "999", true},
      {"100 hours of duration", CTimeEditor::kDurHour, "100", "99", true},
      // The frame number the hours show at 999 frames a second is one the field takes; the last
      // is that of 99:59:59 and its last frame, 998 (its 999th would be 100 hours).
      {"the frame number of 99 hours", CTimeEditor::kDurNumber, "356043600", "356043600", false},
      {"a frame number past the last", CTimeEditor::kDurNumber, "999999999", "359639999", true},
  };
  std::vector<std::string> typed(std::size(cases)), shown(std::size(cases));
  std::vector<int32_t> beeps(std::size(cases), -1), beepsTyping(std::size(cases), -1);
  double rate = 0.0;
  WithEditor([](CTimeContext& clock) { clock.SetFrameRate(15.0); },
             [&](CTimeEditor& e, CTimeContext& clock) {
               CScriptDriver s = Script();
               for (size_t i = 0; i < std::size(cases); ++i) {
                 const Case& c = cases[i];
                 auto before = std::make_shared<int32_t>(0);
                 s.WaitMs(30).Then([&e, c, before, this](CConsole&) {
                   FocusField(e, c.field);
                   *before = headless->Beeps();
                 });
                 Type(s, c.typed);
                 s.WaitMs(30).Then([&e, &typed, &beepsTyping, i, c, before, this](CConsole&) {
                   typed[i] = Text(e, c.field);
                   beepsTyping[i] = headless->Beeps() - *before;
                 });
                 s.Key(kVkTab, '\t').WaitMs(30).Then([&e, &shown, &beeps, i, c, before, this](CConsole&) {
                   shown[i] = Text(e, c.field);
                   beeps[i] = headless->Beeps() - *before;
                 });
               }
               // OK takes the last rate held.
               s.Key(kVkReturn, '\r').WaitMs(150).Then([&](CConsole&) { rate = clock.framesPerSecond; });
             },
             2500);
  EXPECT_EQ(opened, 26);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(typed[i], cases[i].typed) << "the value on its way was changed";
    EXPECT_EQ(beepsTyping[i], 0) << "a beep while typing";
    EXPECT_EQ(shown[i], cases[i].shown);
    EXPECT_EQ(beeps[i] > 0, cases[i].beeps) << beeps[i] << " beeps";
  }
  EXPECT_EQ(rate, 999.0);
}

TEST_F(TimeEditorTest, ValuesDriveTheirRecordsAndTheOtherFields) {
  struct Seen {
    CTimeEditor::TimeRecord current, start, duration;
    double rate = 0;
    std::string curFrame, durFrame, curNumber;
  };
  Seen lowered, ranged, emptied, stepped;
  WithEditor(
      [](CTimeContext& clock) {
        clock.SetFrameRate(30.0);
        clock.SetDuration(2.0 + 3.0 / 30.0, false);
        clock.SetClockTime(1.0 + 25.0 / 30.0, false);
      },
      [&](CTimeEditor& e, CTimeContext&) {
        auto keep = [&e](Seen& into) {
          into = {e.Current(),
                  e.RangeStart(),
                  e.Duration(),
                  e.FrameRate(),
                  Text(e, CTimeEditor::kCurFrame),
                  Text(e, CTimeEditor::kDurFrame),
                  Text(e, CTimeEditor::kCurNumber)};
        };
        CScriptDriver s = Script();
        // The rate stepped down from 30 to 10 by Shift+Down: the times keep their length, counted
        // in the new rate's frames.
        s.WaitMs(30).Then([&e](CConsole&) { FocusField(e, CTimeEditor::kFps); });
        s.Key(kVkDown, 0, kModShift).WaitMs(20).Key(kVkDown, 0, kModShift).WaitMs(30);
        s.Then([&, keep](CConsole&) {
          keep(lowered);
          // A frame number typed with the upper row on the range start moves only the range start.
          e.SetTextMode(CTimeEditor::kModeRangeStart, true);
          FocusField(e, CTimeEditor::kCurNumber);
        });
        Type(s, "25");
        s.WaitMs(30).Then([&, keep](CConsole&) {
          keep(ranged);
          e.SetTextMode(CTimeEditor::kModeCurrent, true);
          FocusField(e, CTimeEditor::kCurSecond);
        });
        // An emptied field counts 0.
        s.WaitMs(20).Key(kVkBack, 8).WaitMs(30).Then([&, keep](CConsole&) {
          keep(emptied);
          FocusField(e, CTimeEditor::kCurFrame);
        });
        // Alt steps by a tenth: the whole frame is taken, the field keeps what the step showed.
        s.WaitMs(20).Key(kVkDown, 0, kModOption).WaitMs(30).Then([&, keep](CConsole&) { keep(stepped); });
      },
      800);
  EXPECT_DOUBLE_EQ(lowered.rate, 10.0);
  EXPECT_EQ(lowered.current.frames, 8) << "1 s and 25 frames at 30 fps: 1.83 s";
  EXPECT_EQ(lowered.curFrame, "08");
  EXPECT_EQ(lowered.current.number, 18);
  EXPECT_EQ(lowered.duration.frames, 1) << "2 s and 3 frames at 30 fps: 2.1 s";
  EXPECT_EQ(lowered.durFrame, "01");
  EXPECT_EQ(lowered.duration.number, 21);

  EXPECT_EQ(ranged.start.number, 25);
  EXPECT_EQ(ranged.start.seconds, 2);
  EXPECT_EQ(ranged.start.frames, 5);
  EXPECT_EQ(ranged.current.seconds, lowered.current.seconds);
  EXPECT_EQ(ranged.current.frames, lowered.current.frames);
  EXPECT_EQ(ranged.current.number, lowered.current.number);

  EXPECT_EQ(emptied.current.seconds, 0);
  EXPECT_EQ(emptied.current.minutes, 0);

  EXPECT_EQ(stepped.current.frames, 7);
  EXPECT_EQ(stepped.curFrame, "7.90");
}

TEST_F(TimeEditorTest, OkWithNothingChangedSetsNothingButTheFlagsAndTellsTheThreeListeners) {
  double documentTime = 0, scale = 0, clockTime = 0;
  uint32_t durationFrames = 0, currentFrame = 0;
  int32_t displayMode = -1, playMode = -1;
  bool rescale = true, shown = true;
  WithEditor(
      [](CTimeContext& clock) {
        clock.SetFrameRate(15.0);
        clock.SetDuration(4.0, false);
        clock.SetClockTime(2.0, false);
        clock.rescaleOnDuration = false;
        clock.displayMode = CTimeContext::kShowMinutes;
        clock.playMode = CTimeContext::kPlayPendulum;
        // Marks no setter leaves alone: each one recomputes some of them.
        clock.documentTime = 123.0;
        clock.durationFrames = 7777;
        clock.currentFrame = 5555;
      },
      [&](CTimeEditor& e, CTimeContext& clock) {
        recorder->messages.clear();
        Script().WaitMs(30).Key(kVkReturn, '\r').WaitMs(150).Then([&](CConsole&) {
          documentTime = clock.documentTime, scale = clock.timeScale, clockTime = clock.clockTime;
          durationFrames = clock.durationFrames, currentFrame = clock.currentFrame;
          displayMode = clock.displayMode, playMode = clock.playMode, rescale = clock.rescaleOnDuration;
          shown = e.Visible();
        });
      });
  EXPECT_FALSE(shown);
  EXPECT_EQ(documentTime, 123.0);
  EXPECT_EQ(durationFrames, 7777u);
  EXPECT_EQ(currentFrame, 5555u);
  EXPECT_EQ(clockTime, 2.0);
  EXPECT_EQ(scale, 1.0);
  // Minutes and seconds are not a display the dialog offers: it writes frame numbers back.
  EXPECT_EQ(displayMode, CTimeContext::kShowFrame);
  EXPECT_EQ(playMode, CTimeContext::kPlayPendulum);
  EXPECT_FALSE(rescale);
  // Broadcast in this order, after the dialog's own "ok".
  EXPECT_EQ(Told(CTimeEditor::kCanvasName),
            (std::vector<std::string>{"ok", "time palette", "time room", "time controls"}));
}

// The hours, minutes, seconds and frames make frame numbers far past 99999 (99 hours at 15 frames
// a second are frame 5346000): the frame number field takes every one they make, typed or shown,
// and holds a larger one at that of 99:59:59 and its last frame, 14. The times' fields hold a time
// there too: 99:59:59 and a frame equal to the rate would be 100 hours, past what Hours shows.
TEST_F(TimeEditorTest, TheFrameNumberTakesEveryFrameTheTimesMake) {
  struct Step {
    const char* what;
    int32_t field;
    std::string typed;
    std::string number;  // Frame # once the field is left
    std::string time;    // hours:minutes:seconds:frames shown then
    bool beeps;
  };
  const Step steps[] = {
      {"99 hours", CTimeEditor::kCurHour, "99", "5346000", "99:00:00:00", false},
      {"the frame number of 99 hours", CTimeEditor::kCurNumber, "5346000", "5346000", "99:00:00:00", false},
      {"a frame number past the last", CTimeEditor::kCurNumber, "9999999", "5399999", "99:59:59:14", true},
      {"100 hours as a frame number", CTimeEditor::kCurNumber, "5400000", "5399999", "99:59:59:14", true},
      {"a frame equal to the rate at 99:59:59", CTimeEditor::kCurFrame, "15", "5399999", "99:59:59:14", true},
      {"the frame before", CTimeEditor::kCurFrame, "13", "5399998", "99:59:59:13", false},
  };
  std::vector<std::string> numbers(std::size(steps)), times(std::size(steps));
  std::vector<int32_t> beeps(std::size(steps), -1);
  double clockTime = -1;
  // A length, so that the scene shown at 99 hours sums its wind only over that length.
  WithEditor(
      [](CTimeContext& clock) {
        clock.SetFrameRate(15.0);
        clock.SetDuration(4.0, false);
      },
      [&](CTimeEditor& e, CTimeContext& clock) {
        CScriptDriver s = Script();
        auto before = std::make_shared<int32_t>(0);
        for (size_t i = 0; i < std::size(steps); ++i) {
          const Step& c = steps[i];
          s.WaitMs(30).Then([&e, c, before, this](CConsole&) {
            FocusField(e, c.field);
            *before = headless->Beeps();
          });
          Type(s, c.typed);
          s.Key(kVkTab, '\t').WaitMs(30).Then([&e, &numbers, &times, &beeps, i, before, this](CConsole&) {
            numbers[i] = Text(e, CTimeEditor::kCurNumber);
            times[i] = Text(e, CTimeEditor::kCurHour) + ":" + Text(e, CTimeEditor::kCurMinute) + ":" +
                       Text(e, CTimeEditor::kCurSecond) + ":" + Text(e, CTimeEditor::kCurFrame);
            beeps[i] = headless->Beeps() - *before;
          });
        }
        // The last frame held is the time OK gives the clock.
        s.Then([&e](CConsole&) { FocusField(e, CTimeEditor::kCurNumber); });
        Type(s, "99999999");
        s.Key(kVkReturn, '\r').WaitMs(150).Then([&](CConsole&) { clockTime = clock.clockTime; });
      },
      2000);
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    EXPECT_EQ(numbers[i], steps[i].number);
    EXPECT_EQ(times[i], steps[i].time);
    EXPECT_EQ(beeps[i] > 0, steps[i].beeps) << beeps[i] << " beeps";
  }
  EXPECT_DOUBLE_EQ(clockTime, 5399999.0 / 15.0);
}

// A frame rate that is no number (the field emptied, a sign alone) is not taken, not even by OK
// at once: the rate stays what it was, and the field says so with a beep.
TEST_F(TimeEditorTest, ARateThatIsNoNumberIsNotTaken) {
  const struct {
    const char* what;
    bool backspace;
    std::string typed;
  } cases[] = {{"emptied", true, ""}, {"a lone minus", false, "-"}, {"a minus and a point", false, "-."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double rate = 0;
    int32_t beeps = -1;
    bool shown = true;
    WithEditor([](CTimeContext& clock) { clock.SetFrameRate(15.0); },
               [&](CTimeEditor& e, CTimeContext& clock) {
                 CScriptDriver s = Script();
                 auto before = std::make_shared<int32_t>(0);
                 s.WaitMs(30).Then([&e, before, this](CConsole&) {
                   FocusField(e, CTimeEditor::kFps);
                   *before = headless->Beeps();
                 });
                 if (c.backspace) s.WaitMs(20).Key(kVkBack, 8);
                 Type(s, c.typed);
                 s.WaitMs(30).Key(kVkReturn, '\r').WaitMs(150).Then([&, before](CConsole&) {
                   rate = clock.framesPerSecond;
                   beeps = headless->Beeps() - *before;
                   shown = e.Visible();
                 });
               });
    EXPECT_FALSE(shown);
    EXPECT_EQ(rate, 15.0);
    EXPECT_GT(beeps, 0);
  }
}

TEST(TimeEditorDuration, ALongerDurationScalesOrCropsByTheCheck) {
  struct Case {
    const char* what;
    const char* check;
    double timeScale;
    double documentTime;  // at the clock time the dialog showed, 1 s
  };
  const Case cases[] = {
      // 4 s of animation over 8 s: the keys stay at their document times, reached at twice the
      // clock time.
      {"scale", "check scale", 0.5, 0.5},
      {"crop", "check crop", 1.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double scale = 0, clockTime = 0, documentTime = 0, duration = 0, documentDuration = 0;
    bool rescale = false;
    TimeRoomProgram program;
    program.RunRoom(
        [&](CDocWindow& w) {
          CTimeContext& clock = w.Model().Clock();
          clock.SetFrameRate(15.0);
          clock.SetDuration(4.0, false);
          clock.SetClockTime(1.0, false);
          ASSERT_EQ(program.appl.Controller().DoCommand(MakeFourCC("aset")), 26);
          CTimeEditor* e = program.peers.TimeEditor();
          ASSERT_NE(e, nullptr);
          CScriptDriver s = program.Script();
          s.WaitMs(10).PressAt(*e, c.check).WaitMs(10).Release().WaitMs(30);
          s.Then([e](CConsole&) { TimeEditorTest::FocusField(*e, CTimeEditor::kDurSecond); });
          TimeEditorTest::Type(s, "8");
          CTimeContext* k = &clock;
          s.WaitMs(30).PressAt(*e, "ok").WaitMs(10).Release().WaitMs(100).Then([&, k](CConsole&) {
            scale = k->timeScale, clockTime = k->clockTime, documentTime = k->documentTime;
            duration = k->clockDuration, documentDuration = k->documentDuration;
            rescale = k->rescaleOnDuration;
          });
        },
        600);
    EXPECT_EQ(duration, 8.0);
    EXPECT_EQ(documentDuration, 4.0);
    EXPECT_DOUBLE_EQ(scale, c.timeScale);
    EXPECT_DOUBLE_EQ(clockTime, 1.0);
    EXPECT_DOUBLE_EQ(documentTime, c.documentTime);
    EXPECT_EQ(rescale, c.timeScale != 1.0);
  }
}

TEST_F(TimeEditorTest, CancelDiscardsWhatWasTyped) {
  double duration = 0;
  std::string reopened;
  WithEditor(
      [](CTimeContext& clock) {
        clock.SetFrameRate(15.0);
        clock.SetDuration(4.0, false);
      },
      [&](CTimeEditor& e, CTimeContext& clock) {
        CScriptDriver s = Script();
        s.WaitMs(30).Then([&e](CConsole&) { FocusField(e, CTimeEditor::kDurSecond); });
        Type(s, "9");
        s.WaitMs(30).Key(kVkEscape, 27).WaitMs(150).Then([&](CConsole&) {
          duration = clock.clockDuration;
          appl.Controller().DoCommand(MakeFourCC("aset"));
          reopened = Text(e, CTimeEditor::kDurSecond);
        });
      });
  EXPECT_EQ(duration, 4.0);
  EXPECT_EQ(reopened, "04");
}

// The working range typed in the dialog is the one play and movies use, whatever the palettes
// told of the clock afterwards; a range typed backwards is taken in order.
TEST_F(TimeEditorTest, ARangeTypedInTheDialogIsKeptInOrder) {
  const struct {
    const char* what;
    const char *start, *end;  // seconds typed for each end
    double startAfter, endAfter;
  } cases[] = {
      {"two to four", "2", "4", 2.0, 4.0},
      {"backwards: eight to three", "8", "3", 3.0, 8.0},
  };
  std::vector<double> starts(std::size(cases), -1), ends(std::size(cases), -1);
  WithEditor(
      [](CTimeContext& clock) {
        clock.SetFrameRate(15.0);
        clock.SetDuration(10.0, false);
        CTimeTransport::ResetRange(clock);
      },
      [&](CTimeEditor& e, CTimeContext& clock) {
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          s.WaitMs(30).Then([&, i](CConsole&) {
            CTimeTransport::ResetRange(clock);
            if (i > 0) appl.Controller().DoCommand(MakeFourCC("aset"));
            e.SetTextMode(CTimeEditor::kModeRangeStart, true);
            FocusField(e, CTimeEditor::kCurSecond);
          });
          Type(s, cases[i].start);
          s.WaitMs(30).Then([&e](CConsole&) {
            e.SetTextMode(CTimeEditor::kModeRangeEnd, true);
            FocusField(e, CTimeEditor::kCurSecond);
          });
          Type(s, cases[i].end);
          s.WaitMs(30).Key(kVkReturn, '\r').WaitMs(150).Then([&, i](CConsole&) {
            starts[i] = clock.rangeStartSeconds;
            ends[i] = clock.rangeEndSeconds;
          });
        }
      },
      1500);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(starts[i], cases[i].startAfter);
    EXPECT_EQ(ends[i], cases[i].endAfter);
  }
}

// The clock the frame-rate cases start from: 15 frames a second, 10 s long, at 2 s.
void AtTwoSecondsOfTenAtFifteen(CTimeContext& clock) {
  clock.SetFrameRate(15.0);
  clock.SetDuration(10.0, false);
  clock.SetClockTime(2.0, false);
}

// The frame rate is the one field that takes a fraction: its point is typed into it and none of
// its digits reach another field.
TEST_F(TimeEditorTest, AFrameRateKeepsItsFractionAndTheTimeStays) {
  const struct {
    const char* what;
    const char* typed;
    int32_t pointKey;  // the key that types the point
    double rate;
  } cases[] = {
      {"a whole rate", "24", 0xBE, 24.0},
      {"a typed point", "2.5", 0xBE, 2.5},
      {"the keypad's point", "29.97", 0x6E, 29.97},
  };
  std::vector<double> rates(std::size(cases), -1), times(std::size(cases), -1);
  WithEditor(
      AtTwoSecondsOfTenAtFifteen,
      [&](CTimeEditor& e, CTimeContext& clock) {
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          s.WaitMs(30).Then([&, i](CConsole&) {
            if (i > 0) appl.Controller().DoCommand(MakeFourCC("aset"));
            FocusField(e, CTimeEditor::kFps);
          });
          for (const char* c = cases[i].typed; *c; ++c)
            s.Key(*c == '.' ? cases[i].pointKey : int32_t(*c), uint32_t(*c)).WaitMs(15);
          s.WaitMs(30).Key(kVkReturn, '\r').WaitMs(150).Then([&, i](CConsole&) {
            rates[i] = clock.framesPerSecond;
            times[i] = clock.clockTime;
          });
        }
      },
      1500);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_NEAR(rates[i], cases[i].rate, 1e-9);
    EXPECT_NEAR(times[i], 2.0, 1e-9) << "the current time as it was";
  }
}

// A new frame rate counts the current time in its own frames: a frame step then goes one frame
// of the new rate on from the time shown, not from the frame the old rate had there.
TEST_F(TimeEditorTest, ANewFrameRateCountsTheCurrentFrameAtItsRate) {
  const struct {
    const char* rate;
    uint32_t frame;  // at 2 s
    double stepped;  // the time one frame step later
  } cases[] = {
      {"1", 2, 3.0},
      {"30", 60, 2.0 + 1.0 / 30.0},
  };
  std::vector<uint32_t> frames(std::size(cases), 0);
  std::vector<double> stepped(std::size(cases), -1);
  WithEditor(
      AtTwoSecondsOfTenAtFifteen,
      [&](CTimeEditor& e, CTimeContext& clock) {
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          s.WaitMs(30).Then([&, i](CConsole&) {
            clock.SetFrameRate(15.0);
            clock.SetClockTime(2.0, false);
            if (i > 0) appl.Controller().DoCommand(MakeFourCC("aset"));
            FocusField(e, CTimeEditor::kFps);
          });
          Type(s, cases[i].rate);
          s.WaitMs(30).Key(kVkReturn, '\r').WaitMs(150).Then([&, i](CConsole&) {
            frames[i] = clock.currentFrame;
            CTimeTransport::StepFrame(clock, true);
            stepped[i] = clock.clockTime;
          });
        }
      },
      1200);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].rate);
    EXPECT_EQ(frames[i], cases[i].frame);
    EXPECT_NEAR(stepped[i], cases[i].stepped, 1e-9);
  }
}

// A rate typed key by key passes through the rates of its first digits ("24" through 2): the
// times the dialog holds keep their length and show it in the frames of each new rate, so the
// animation is as long after OK as before, and so are the current time and the working range.
TEST_F(TimeEditorTest, ARateTypedKeyByKeyKeepsTheLengthOfEveryTime) {
  // The clock: 15 fps, 20 s 12 f long (20.8 s), at 3 s 12 f (3.8 s), range 2 s 05 f to the end.
  constexpr double kDuration = 20.8, kTime = 3.8, kStart = 2.0 + 5.0 / 15.0;
  const struct {
    const char* typed;
    std::string durSecond, durFrame, curFrame;
    int32_t durNumber, curNumber;
  } cases[] = {
      {"24", "20", "19", "19", 499, 91},   // through 2 fps
      {"30", "20", "24", "24", 624, 114},  // through 3 fps
      {"5", "20", "04", "04", 104, 19},    // a lower rate
  };
  struct Seen {
    std::string durSecond, durFrame, curFrame;
    int32_t durNumber = -1, curNumber = -1;
    double duration = -1, time = -1, start = -1, end = -1;
  };
  std::vector<Seen> seen(std::size(cases));
  WithEditor([](CTimeContext&) {},
             [&](CTimeEditor& e, CTimeContext& clock) {
               CScriptDriver s = Script();
               for (size_t i = 0; i < std::size(cases); ++i) {
                 s.WaitMs(30).Then([&](CConsole&) {
                   clock.SetFrameRate(15.0);
                   clock.SetDuration(kDuration, false);
                   clock.SetClockTime(kTime, false);
                   CTimeTransport::ResetRange(clock);
                   CTimeTransport::SetRangeBound(clock, false, kStart);
                   appl.Controller().DoCommand(MakeFourCC("aset"));
                   FocusField(e, CTimeEditor::kFps);
                 });
                 Type(s, cases[i].typed);
                 s.WaitMs(30).Then([&, i](CConsole&) {
                   seen[i].durSecond = Text(e, CTimeEditor::kDurSecond);
                   seen[i].durFrame = Text(e, CTimeEditor::kDurFrame);
                   seen[i].curFrame = Text(e, CTimeEditor::kCurFrame);
                   seen[i].durNumber = e.Duration().number;
                   seen[i].curNumber = e.Current().number;
                 });
                 s.Key(kVkTab, '\t').WaitMs(30).Key(kVkReturn, '\r').WaitMs(150).Then([&, i](CConsole&) {
                   seen[i].duration = clock.clockDuration;
                   seen[i].time = clock.clockTime;
                   seen[i].start = clock.rangeStartSeconds;
                   seen[i].end = clock.rangeEndSeconds;
                 });
               }
             },
             2000);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].typed);
    EXPECT_EQ(seen[i].durSecond, cases[i].durSecond);
    EXPECT_EQ(seen[i].durFrame, cases[i].durFrame) << "the duration's frames at the new rate";
    EXPECT_EQ(seen[i].curFrame, cases[i].curFrame) << "the current time's frames at the new rate";
    EXPECT_EQ(seen[i].durNumber, cases[i].durNumber);
    EXPECT_EQ(seen[i].curNumber, cases[i].curNumber);
    EXPECT_NEAR(seen[i].duration, kDuration, 1e-9) << "the animation as long as before";
    EXPECT_NEAR(seen[i].time, kTime, 1e-9);
    EXPECT_NEAR(seen[i].start, kStart, 1e-9);
    EXPECT_NEAR(seen[i].end, kDuration, 1e-9);
  }
}

TEST_F(TimeEditorTest, DeleteEditsTheFieldWhileAPointMovesOn) {
  struct Case {
    const char* what;
    int32_t key;
    uint32_t character;
    int32_t focused;     // the field with the focus afterwards
    std::string minute;  // what the minute field then shows
    bool shift = false;  // typed with Shift, let go before the editor takes the key
  };
  const Case cases[] = {
      {"Delete", kVkDelete, 0, CTimeEditor::kCurMinute, ""},
      {"a typed point", 0xBE, '.', CTimeEditor::kCurSecond, "12"},
      {"the keypad's point", 0x6E, '.', CTimeEditor::kCurSecond, "12"},
      {"Tab", kVkTab, '\t', CTimeEditor::kCurSecond, "12"},
      {"Shift+Tab goes back", kVkTab, '\t', CTimeEditor::kCurHour, "12", true},
  };
  std::vector<int32_t> focused(std::size(cases), -2);
  std::vector<std::string> minute(std::size(cases));
  WithEditor([](CTimeContext& clock) { clock.SetDuration(3600.0, false); },
             [&](CTimeEditor& e, CTimeContext&) {
               CScriptDriver s = Script();
               for (size_t i = 0; i < std::size(cases); ++i) {
                 s.WaitMs(30).Then([&e](CConsole&) { FocusField(e, CTimeEditor::kCurMinute); });
                 Type(s, "12");
                 s.WaitMs(20).Then([&e](CConsole&) {
                   e.FieldAt(CTimeEditor::kCurMinute)->SetSelection(0, CEditField::kSelectAll);
                 });
                 const uint32_t mods = cases[i].shift ? uint32_t(kModShift) : 0u;
                 if (mods) s.WaitMs(20).KeyDown(kVkShift, 0, mods);
                 // The key and the modifier's release arrive together.
                 s.WaitMs(20).KeyDown(cases[i].key, cases[i].character, mods).KeyUp(cases[i].key, mods);
                 if (mods) s.KeyUp(kVkShift, 0);
                 s.WaitMs(30).Then([&, i](CConsole&) {
                   focused[i] = Focused(e);
                   minute[i] = Text(e, CTimeEditor::kCurMinute);
                 });
               }
             },
             1000);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(focused[i], cases[i].focused);
    EXPECT_EQ(minute[i], cases[i].minute);
  }
}

}  // namespace

namespace {

TEST(TimeEditorRequests, AnEditTimeRequestFromAnotherCanvasOpensTheDialog) {
  struct Case {
    const char* what;
    const char* group;
    bool opens;
  };
  const Case cases[] = {
      {"the time palette's scrubber", "time palette", true},
      {"the time room's drawer", "drawer 1", true},
      {"the strip's options", "time controls", true},
      {"the dialog's own group", CTimeEditor::kCanvasName, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    int32_t result = -1;
    bool shown = !c.opens;
    int32_t focused = -1;
    program.RunRoom([&](CDocWindow& w) {
      w.Model().Clock().SetClockTime(0.0, false);
      CElementMessage request(CElementMessage::kUsed, "edit time", nullptr, c.group,
                              CElementMessage::kBroadcast);
      result = program.appl.Controller().Function().Broadcast(request);
      CTimeEditor* e = program.peers.TimeEditor();
      ASSERT_NE(e, nullptr);
      shown = e->Visible();
      focused = FieldHasFocus(e->FieldAt(CTimeEditor::kCurHour)) ? 1 : 0;
      if (shown) e->EndModal();
    });
    EXPECT_EQ(shown, c.opens);
    if (c.opens) {
      EXPECT_EQ(result, 26);
      EXPECT_EQ(focused, 1) << "the first field takes the keys";
    }
  }
}

}  // namespace

namespace {

TEST_F(TimeEditorTest, ThePointerOverTheFocusedFieldMakesItTheActiveOne) {
  struct Case {
    const char* what;
    int32_t field;
    bool inside;
    int32_t result;
    int32_t active;  // the active field afterwards, -1 for none
  };
  // In turn, with "text cur minute" focused.
  const Case cases[] = {
      {"over the focused field", CTimeEditor::kCurMinute, true, 26, CTimeEditor::kCurMinute},
      {"over a field without the focus", CTimeEditor::kFps, true, 0, CTimeEditor::kCurMinute},
      {"off the focused field", CTimeEditor::kCurMinute, false, 0, -1},
      {"off it again", CTimeEditor::kCurMinute, false, 0, -1},
  };
  std::vector<int32_t> results, active;
  WithEditor([](CTimeContext&) {},
             [&](CTimeEditor& e, CTimeContext&) {
               FocusField(e, CTimeEditor::kCurMinute);
               for (const Case& c : cases) {
                 CElement* element = e.FieldElement(c.field);
                 const QRect r = element->PhLocation();
                 const QPoint where = c.inside ? QPoint{r.left + 2, r.top + 2} : QPoint{r.left - 30, r.top};
                 CElement* out = nullptr;
                 results.push_back(CTimeEditor::TimeFieldPointerProc(element, &out, where, CEvent{}));
                 int32_t now = -1;
                 for (int32_t i = 0; i < CTimeEditor::kFieldCount; ++i)
                   if (e.ActiveTextElement() && e.ActiveTextElement() == e.FieldElement(i)) now = i;
                 active.push_back(now);
               }
             });
  ASSERT_EQ(results.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(results[i], cases[i].result);
    EXPECT_EQ(active[i], cases[i].active);
  }
}

}  // namespace

// The dialog's title names it as the menu item that opens it does (the item's caption less its
// ellipsis), so that a user who chose the item sees the dialog asked for.
TEST(TimeEditorWords, TheTitleNamesTheDialogAsItsMenuItemDoes) {
  CCanvasResources menus, dialog;
  ASSERT_EQ(menus.Load(std::string(TARNVALE_DATA_DIR) + "/menus.dat"), 0);
  ASSERT_EQ(dialog.Load(std::string(TARNVALE_DATA_DIR) + "/edittime.dat"), 0);
  std::string caption;
  for (const auto& [number, menu] : menus.Menus())
    for (const CMenuItemRes& item : menu.items)
      if (item.command == MakeFourCC("aset")) caption = item.caption;
  ASSERT_FALSE(caption.empty()) << "no menu item opens the dialog";
  const CCanvasRes* canvas = dialog.Canvas(CTimeEditor::kCanvasName);
  ASSERT_NE(canvas, nullptr);
  std::string title;
  for (const CElementRes& e : canvas->elements)
    if (e.name == "edit time title") title = e.text;
  ASSERT_FALSE(title.empty()) << "the dialog has no title";
  EXPECT_EQ(caption.rfind(title, 0), 0u) << "menu \"" << caption << "\", title \"" << title << "\"";
  EXPECT_LE(caption.size() - std::min(caption.size(), title.size()), 3u) << "menu \"" << caption << "\"";
}
