/*
 * Checks the window that shows how far a long operation has come and lets the user cancel it.
 * Begin names the work, Report passes a text with a count and a total, and End hides the window
 * and gives back its modal level. Report decides by the clock whether to draw and whether to look
 * at the event queue, so the tests move time by hand between reports and post events straight into
 * the console. A result of 24 means the user has cancelled, and 0 means carry on. The last tests
 * run the whole application to check who creates and deletes the window.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "ShellFixture.h"
#include "StubCanvas.h"
#include "app/widgets/CIOProgressCanvas.h"
#include "app/widgets/CIOProgress.h"
#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"

namespace {

CEvent Event(int32_t kind, QPoint where = {}, int32_t key = 0) {
  CEvent e;
  e.kind = kind;
  e.where = where;
  e.button = 1;
  e.key = key;
  return e;
}

// The progress window of a headless application that has not started: its data from the
// program's own resource file, and a stand-in palette beside it.
class IOProgress : public ShellTest {
 protected:
  // The resource file is opened in the constructor and declared before progress, so it is still
  // there when progress is destroyed.
  IOProgress() : env(CFileSp(TARNVALE_DATA_DIR "/application.dat"), CFile::kPermRead) {}
  void SetUp() override {
    ASSERT_TRUE(env.IsOpen());
    ASSERT_EQ(progress.Create(bus(), &env), 0);
    window = progress.Window();
    ASSERT_NE(window, nullptr);
    // Placed in the desktop's top left corner, so that points such as {10, 10} hit this canvas and
    // not the progress window.
    other = new StubCanvas(bus(), nullptr, "other", {0, 0, 120, 80});
    other->Show();
    progress.Begin("Importing ", "Mesh Files");
  }
  void TearDown() override {
    progress.End();
    progress.Destroy();
    delete other;
  }
  CUICommandFunction& bus() { return appl.Controller().Function(); }
  CConsole& console() { return appl.Console(); }
  // A desktop point inside an element of the window.
  QPoint On(const char* name) {
    CElement* e = nullptr;
    // An unknown name is noted as a failure but does not stop the test; the empty rectangle then
    // gives the window's own corner.
    EXPECT_EQ(window->FindByName(name, &e), 0);
    const QRect r = e ? e->PhLocation() : QRect{};
    return window->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // Moves time on by `ticks` without running anything.
  static void Ticks(uint32_t ticks) { QuorlClock::Advance(ticks * 50 / 3 + 1); }

  CResourceEnv env;
  CIOProgress progress;
  CIOProgressCanvas* window = nullptr;
  StubCanvas* other = nullptr;
};

TEST_F(IOProgress, TheFirstReportBringsTheWindowUpModally) {
  EXPECT_FALSE(window->Visible()) << "nothing shows before a report";
  EXPECT_EQ(window->Description(), "Importing Mesh Files");
  // Without this step the report could fall into the same tick as Begin, and at most one display
  // is made per tick.
  Ticks(1);
  EXPECT_EQ(progress.Report("Reading", 1, 4), 0);
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(bus().ModalLevel(), 1);
  EXPECT_EQ(window->Level(), 1);
  EXPECT_EQ(window->Status(), "Reading");
  EXPECT_EQ(window->Percent(), 25);
  progress.End();
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(bus().ModalLevel(), 0);
  progress.End();
  EXPECT_EQ(bus().ModalLevel(), 0) << "a second end changes nothing";
}

TEST_F(IOProgress, AnUnchangedCountNeitherRedrawsNorPumps) {
  Ticks(1);
  ASSERT_EQ(progress.Report("first", 0, 10), 0);
  // Forty ticks are 667 ms, more than the half second between looks at the queue, so time alone
  // can't be what holds back the drawing or the pumping below.
  Ticks(40);
  ASSERT_EQ(progress.Report("five", 5, 10), 0);
  ASSERT_EQ(window->Status(), "five");
  const int32_t frames = headless->Frames();
  Ticks(40);
  console().Post(Event(CEvent::kKeyDown, {}, 'A'));
  // The text differs but the count is still 5, which shows that the count alone decides.
  EXPECT_EQ(progress.Report("again", 5, 10), 0);
  EXPECT_EQ(window->Status(), "five") << "not redrawn";
  EXPECT_EQ(headless->Frames(), frames);
  EXPECT_EQ(console().QueuedEvents(), 1u) << "not pumped";
}

TEST_F(IOProgress, TheLastValueIsDrawnWithinTheSameTickAndOthersWait) {
  // Polling would otherwise move the clock, and the reports that follow must share one tick.
  headless->SetMsPerPoll(0);  // time stands still
  Ticks(1);
  ASSERT_EQ(progress.Report("start", 0, 10), 0);
  EXPECT_EQ(progress.Report("three", 3, 10), 0);
  EXPECT_EQ(window->Percent(), 0) << "at most one display a tick";
  EXPECT_EQ(window->Status(), "start");
  EXPECT_EQ(progress.Report("done", 10, 10), 0);
  EXPECT_EQ(window->Percent(), 100) << "the last value is always drawn";
  EXPECT_EQ(window->Status(), "done");
  Ticks(1);
  EXPECT_EQ(progress.Report("zero", 0, 10), 0);
  EXPECT_EQ(window->Percent(), 0) << "so is a return to zero";
}

TEST_F(IOProgress, TheQueueIsPumpedEveryHalfSecondAndEscapeCancels) {
  Ticks(1);
  ASSERT_EQ(progress.Report("a", 1, 100), 0);
  Ticks(1);
  ASSERT_EQ(progress.Report("b", 2, 100), 0);  // pumps, and starts the half second
  console().Post(Event(CEvent::kKeyDown, {}, kVkEscape));
  // Ten ticks are 167 ms, short of the 500 needed since the last look, so Escape stays in the
  // queue.
  Ticks(10);
  EXPECT_EQ(progress.Report("c", 3, 100), 0) << "too soon to look at the queue";
  EXPECT_EQ(console().QueuedEvents(), 1u);
  // Another 417 ms bring the total to 584, so this report reads the key and answers with the
  // cancel result.
  Ticks(25);
  EXPECT_EQ(progress.Report("d", 4, 100), 24);
  EXPECT_EQ(console().QueuedEvents(), 0u);
  // Before the window shows, every report looks at the queue.
  progress.End();
  progress.Begin("Again ");
  console().Post(Event(CEvent::kKeyDown, {}, kVkEscape));
  EXPECT_EQ(progress.Report("x", 0, 5), 24);
}

TEST_F(IOProgress, InputElsewhereIsDiscardedAndOnlyItsOwnCancelEndsTheWork) {
  Ticks(1);
  ASSERT_EQ(progress.Report("a", 1, 100), 0);
  ASSERT_EQ(console().CanvasAt({10, 10}), other);
  console().Post(Event(CEvent::kButtonDown, {10, 10}));
  console().Post(Event(CEvent::kButtonUp, {10, 10}));
  console().Post(Event(CEvent::kKeyDown, {}, 'A'));
  // This press is inside the progress window but not on its cancel element, so it must be used up
  // without ending the work.
  console().Post(Event(CEvent::kButtonDown, On("ioprogress status string")));
  console().Post(Event(CEvent::kButtonUp, On("ioprogress status string")));
  EXPECT_EQ(progress.Pump(), 0);
  EXPECT_EQ(other->clicks, 0) << "a press on another canvas is discarded";
  EXPECT_TRUE(window->Visible()) << "a press beside cancel goes on";
  EXPECT_EQ(console().QueuedEvents(), 0u);

  // Pressed on cancel, released far away: still cancelled.
  console().Post(Event(CEvent::kButtonDown, On("ioprogress cancel")));
  console().Post(Event(CEvent::kPointerMove, {5, 5}));
  // The release falls on the other canvas. The press alone has settled who gets it, so leaving the
  // element before letting go does not take the cancel back.
  console().Post(Event(CEvent::kButtonUp, {5, 5}));
  EXPECT_EQ(progress.Pump(), 24);
  EXPECT_FALSE(window->Visible());
  // Hiding the window and leaving the modal level are separate steps here: a cancel does the
  // first, and End does the second, so End is still needed after a cancel.
  EXPECT_EQ(bus().ModalLevel(), 1) << "the operation's end gives the level up";
  progress.End();
  EXPECT_EQ(bus().ModalLevel(), 0);
}

TEST_F(IOProgress, TheBarShowsTheSliderAsFarAsThePercentage) {
  Ticks(1);
  ASSERT_EQ(progress.Report("half", 50, 100), 0);
  console().Update();
  CElement* bar = nullptr;
  ASSERT_EQ(window->FindByName("ioprogress status bar", &bar), 0);
  const QRect r = bar->PhLocation();
  // The slider picture is not scaled: at 50 % its left half is shown, so column w - 1 is the last
  // one drawn and w the first one left alone.
  const int32_t w = window->Slider().Width() * 50 / 100;
  auto screen = [&](int32_t x) {
    // Row 5 is compared on the screen and in the picture. The mask at the comparisons drops the
    // top byte, so only the colour counts.
    return console().ReadPixel(window->LocalToQuorlDesktop({r.left + x, r.top + 5}));
  };
  EXPECT_EQ(screen(0) & 0xFFFFFF, window->Slider().Pixel(0, 5) & 0xFFFFFF);
  EXPECT_EQ(screen(w - 1) & 0xFFFFFF, window->Slider().Pixel(w - 1, 5) & 0xFFFFFF);
  EXPECT_NE(screen(w) & 0xFFFFFF, window->Slider().Pixel(w, 5) & 0xFFFFFF) << "no further";
  Ticks(1);
  ASSERT_EQ(progress.Report("less", 20, 100), 0);
  console().Update();
  const int32_t fifth = window->Slider().Width() * 20 / 100;
  EXPECT_EQ(screen(fifth - 1) & 0xFFFFFF, window->Slider().Pixel(fifth - 1, 5) & 0xFFFFFF);
  // Column w - 1 was covered at 50 %, so this fails if the bar is drawn shorter without clearing
  // what it covered before.
  EXPECT_NE(screen(w - 1) & 0xFFFFFF, window->Slider().Pixel(w - 1, 5) & 0xFFFFFF) << "a shorter bar";
  Ticks(1);
  ASSERT_EQ(progress.Report("none", 0, 100), 0);
  console().Update();
  EXPECT_NE(screen(0) & 0xFFFFFF, window->Slider().Pixel(0, 5) & 0xFFFFFF) << "0 % draws nothing";
}

TEST_F(IOProgress, AMessageFromAnotherCanvasBringsTheWindowUp) {
  CElementMessage m(CElementMessage::kUsed, "ioprogress", nullptr, "other", CElementMessage::kBroadcast);
  EXPECT_EQ(bus().Broadcast(m), kResultHandled);
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(bus().ModalLevel(), 1);
  // The message raised the window without any report, so the test gives back the modal level
  // itself.
  window->EndModal();
}

// The quotient is rounded down (1 of 3 gives 33) and held to 100. The last two rows need
// arithmetic wider than 32 bits: UINT32_MAX times 100 would wrap, and 3000000000 does not fit a
// signed 32-bit count.
TEST(ProgressPercent, ClampedAndZeroWithoutATotal) {
  struct Case {
    uint32_t done;
    int32_t total;
    int32_t percent;
  } cases[] = {{0, 10, 0}, {1, 3, 33}, {10, 10, 100},         {15, 10, 100},
               {5, 0, 0},  {5, -3, 0}, {UINT32_MAX, 10, 100}, {3000000000u, INT32_MAX, 100}};
  for (const Case& c : cases)
    EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

using IOProgressLife = ShellTest;

// A file without the picture makes Create fail with 13 and leave no window behind. Begin, Report
// and End must still be callable then, because the work goes on without a display.
TEST_F(IOProgressLife, WithoutItsSliderPictureThereIsNoWindow) {
  CResourceEnv splash(CFileSp(TARNVALE_DATA_DIR "/splashscreen.dat"), CFile::kPermRead);
  ASSERT_TRUE(splash.IsOpen());
  CIOProgress progress;
  EXPECT_EQ(progress.Create(appl.Controller().Function(), &splash), 13);
  EXPECT_EQ(progress.Window(), nullptr);
  EXPECT_EQ(appl.Controller().Function().MemberCount(), 0) << "the deleted window left the bus";
  progress.Begin("Nothing ");
  EXPECT_EQ(progress.Report("x", 1, 2), 0) << "no window never stops the work";
  progress.End();
}

TEST_F(IOProgressLife, StartUpCreatesTheWindowAndShutDownDeletesIt) {
  // Taken inside the script while the application runs. After the run the window is gone, so this
  // pointer may be compared with null but not followed.
  CIOProgressCanvas* during = nullptr;
  bool joined = false;
  script.Wait(60).PressAt({500, 400}).Release().WaitMs(200).Then([&](CConsole&) {
    during = appl.IOProgress().Window();
    joined = during && appl.Controller().Function().FindMember(static_cast<CPaletteCanvas*>(during)) >= 0;
  });
  RunFor(2000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_NE(during, nullptr);
  EXPECT_TRUE(joined) << "a member of the message bus";
  EXPECT_EQ(appl.IOProgress().Window(), nullptr);
}

// The plug-in host's progress slot carries no context: it reports to the running application's
// progress, whose window comes up with the report's percentage.
TEST_F(IOProgressLife, ThePluginSlotReportsToTheApplicationsProgress) {
  // The starting values of -1 and false can't pass the checks below, so a script step that never
  // ran shows up as a failure.
  int32_t answer = -1, percent = -1;
  bool shown = false;
  script.Wait(60).PressAt({500, 400}).Release().WaitMs(200).Then([&](CConsole&) {
    CIOProgress& progress = appl.IOProgress();
    progress.Begin("Slot ");
    answer = CMainAppl::PluginProgressSlot("half", 5, 10);
    shown = progress.Window() && progress.Window()->Visible();
    percent = progress.Window() ? progress.Window()->Percent() : -1;
    progress.End();
  });
  RunFor(2000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(percent, 50);
}

}  // namespace
