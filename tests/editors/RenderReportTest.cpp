// The render report: its time text, counts and shortened numbers, the per-pixel rows, the
// abbreviations read from its resource file, and the report a finished render brings up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "editors/CRenderReportDialog.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"

namespace {

using ReportCanvas = CRenderReportDialog;

// Sets the four time fields directly, without Finish, so a row fixes the split into days, hours,
// minutes and seconds by itself.
CRenderStats ReportTimed(uint32_t days, uint32_t hours, uint32_t minutes, uint32_t seconds) {
  CRenderStats s;
  s.days = days, s.hours = hours, s.minutes = minutes, s.seconds = seconds;
  return s;
}

// Runs `steps` with the program's report set up.
void WithReportUp(DialogsProgram& run, const std::function<void(ReportCanvas&)>& steps) {
  // An ASSERT leaves only the function it stands in: a failed set-up skips the steps, but control
  // still comes back here and then to the test body. The tests therefore check how much was
  // gathered before they index it.
  run.RunDialogs([&] {
    auto* report = run.Canvas<ReportCanvas>(kWordRenderReport);
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->EnsureSetUp(), 0);
    steps(*report);
  });
  ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
}

// One report takes the rows in turn, so each SetStats has to replace the text before it: "12:34"
// comes after "1:00:05:00" and must show no leftover day or hour.
TEST(RenderReport, TheTimeTextShowsDaysAndHoursOnlyWhenThereAreSome) {
  struct Row {
    CRenderStats stats;
    const char* text;
  };
  // Under a minute the tenths of a second show too.
  const Row rows[] = {{ReportTimed(0, 0, 0, 5), "00:05.0"},    {ReportTimed(0, 0, 0, 59), "00:59.0"},
                      {ReportTimed(0, 1, 0, 0), "1:00:00"},    {ReportTimed(0, 1, 2, 3), "1:02:03"},
                      {ReportTimed(2, 4, 0, 9), "2:04:00:09"}, {ReportTimed(1, 0, 5, 0), "1:00:05:00"},
                      {ReportTimed(0, 0, 12, 34), "12:34"},    {ReportTimed(0, 23, 59, 59), "23:59:59"}};
  DialogsProgram run;
  std::vector<std::string> shown;
  CRenderStats finished;
  // Here the split is worked out from a count of seconds: 3600 gives 1 hour, 0 minutes, 0 seconds,
  // the same text as the third row.
  finished.Finish(3600);
  WithReportUp(run, [&](ReportCanvas& report) {
    for (const Row& r : rows) {
      ASSERT_EQ(report.SetStats("scene", &r.stats), 0);
      shown.push_back(report.Text(ReportCanvas::kTime)->TxString());
    }
    ASSERT_EQ(report.SetStats("scene", &finished), 0);
    shown.push_back(report.Text(ReportCanvas::kTime)->TxString());
    // Without stats the call answers 1 instead of 0. No text is gathered after it, so the last
    // entry of shown stays the one for 3600 seconds.
    EXPECT_EQ(report.SetStats("scene", nullptr), 1);
  });
  // Fatal, because the loop below indexes shown by row; the one extra entry is the finished
  // render's.
  ASSERT_EQ(shown.size(), std::size(rows) + 1);
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(shown[i], rows[i].text);
  EXPECT_EQ(shown.back(), "1:00:00") << "3600 seconds";
}

TEST(RenderReport, CountsInFullUpToAMillionThenShortenedAndNeverThroughLong) {
  struct Row {
    uint64_t count;
    const char* text;
  };
  // One million itself is still in full; 1000001 is the first to be shortened. The unit is picked
  // before rounding, so 999999999 is 999.999999 millions and reads "1000.00 mil", not "1.00 bil".
  // Cut to 32 bits, 2^32 and 2^32 + 5 would show as 0 and 5. The last row is the largest value a
  // uint64_t holds.
  const Row rows[] = {{0, "0"},
                      {999999, "999999"},
                      {1000000, "1000000"},
                      {1000001, "1.00 mil"},
                      {1500000, "1.50 mil"},
                      {999999999, "1000.00 mil"},
                      {1000000000, "1.00 bil"},
                      {uint64_t(1) << 32, "4.29 bil"},
                      {(uint64_t(1) << 32) + 5, "4.29 bil"},
                      {uint64_t(1) << 33, "8.59 bil"},
                      {2500000000000, "2.50 tri"},
                      {1000000000000000, "1.00 qua"},
                      {1000000000000000000, "1.00 qui"},
                      {18446744073709551615u, "18.45 qui"}};
  DialogsProgram run;
  std::vector<std::string> shown;
  std::vector<int32_t> aligned;
  WithReportUp(run, [&](ReportCanvas& report) {
    CTxElement* e = report.Text(ReportCanvas::kPrimaryTotal);
    for (const Row& r : rows) {
      // The same element is written for each row, and its alignment is read back each time, since
      // full and shortened numbers must both stand to the right.
      report.SetCount(e, r.count);
      shown.push_back(e->TxString());
      aligned.push_back(e->TxStyle().align);
    }
  });
  ASSERT_EQ(shown.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].count);
    EXPECT_EQ(shown[i], rows[i].text);
    EXPECT_EQ(aligned[i], CFoStyle::kRight);
  }
}

TEST(RenderReport, PerPixelRowsShareTheTotalsAndShowZeroWithoutPixels) {
  CRenderStats none;
  // Rays are primary plus shadow, 500 + 300 = 800, and intersects are hits plus misses, 100 + 300
  // = 400.
  none.primaryRays = 500, none.shadowRays = 300, none.firstHitHits = 100, none.firstHitMisses = 300;
  // Copied before the pixel counts are set, so the two reports differ in nothing but pixels.
  CRenderStats some = none;
  some.pixelsRendered = 200, some.pixelsAntialiased = 40;
  // The order here and in totals is the order of the expected lists further down; change them
  // together.
  const int32_t perPixel[] = {ReportCanvas::kPrimaryPerPixel, ReportCanvas::kShadowPerPixel,
                              ReportCanvas::kRaysPerPixel,    ReportCanvas::kHitsPerPixel,
                              ReportCanvas::kMissesPerPixel,  ReportCanvas::kIntersectsPerPixel};
  const int32_t totals[] = {ReportCanvas::kPrimaryTotal, ReportCanvas::kShadowTotal,
                            ReportCanvas::kRaysTotal,    ReportCanvas::kHitsTotal,
                            ReportCanvas::kMissesTotal,  ReportCanvas::kIntersectsTotal};
  DialogsProgram run;
  std::vector<std::string> withNone, withSome, totalTexts;
  std::string title, pixels, antialiased;
  WithReportUp(run, [&](ReportCanvas& report) {
    report.SetStats("Valley at dusk", &none);
    for (int32_t t : perPixel) withNone.push_back(report.Text(t)->TxString());
    report.SetStats("Valley at dusk", &some);
    for (int32_t t : perPixel) withSome.push_back(report.Text(t)->TxString());
    for (int32_t t : totals) totalTexts.push_back(report.Text(t)->TxString());
    title = report.Text(ReportCanvas::kTitle)->TxString();
    pixels = report.Text(ReportCanvas::kPixelsRendered)->TxString();
    antialiased = report.Text(ReportCanvas::kPixelsAntialiased)->TxString();
  });
  // With no pixels there is nothing to divide by, and each row must read 0.00 rather than an
  // infinity or a NaN.
  EXPECT_EQ(withNone, std::vector<std::string>(6, "0.00"));
  // Each total over the 200 rendered pixels: 500 / 200 = 2.50, 800 / 200 = 4.00. The 40
  // antialiased pixels do not join the divisor; with 240 the first would be 2.08.
  EXPECT_EQ(withSome, (std::vector<std::string>{"2.50", "1.50", "4.00", "0.50", "1.50", "2.00"}));
  EXPECT_EQ(totalTexts, (std::vector<std::string>{"500", "300", "800", "100", "300", "400"}));
  EXPECT_EQ(title, "Valley at dusk");
  EXPECT_EQ(pixels, "200");
  EXPECT_EQ(antialiased, "40");
}

TEST(RenderReport, TheAbbreviationsComeFromTheListAndABadEntryKeepsItsBuiltInFormat) {
  DialogsProgram run;
  std::vector<std::string> shown;
  run.RunDialogs([&] {
    // The program's own report file with another list: entry 1 asks for a text argument.
    std::ifstream in(std::string(TARNVALE_DATA_DIR) + "/reportrender.dat", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CResourceEnv env(bytes.data(), bytes.size(), CFile::kPermReadWrite);
    ASSERT_TRUE(env.IsValid());
    // Stored before the report is made and set up, so that the report finds this list. The last
    // entry is bad too: it asks for a second argument.
    ASSERT_EQ(CIxText::Store(&env, 1, ReportCanvas::kAbbreviationsList,
                             {"%.1f M", "%s B", "%.3f T", "%5.0f Q", "%.2f Qi %d"}),
              0);
    // A report of the test's own, since it needs this env. Declared after env, it is destroyed
    // first.
    auto report = std::make_unique<ReportCanvas>(run.appl.Controller().Function(), &env);
    ASSERT_EQ(report->EnsureSetUp(), 0);
    // The first value is below a million and gets two decimals with no abbreviation. 5e15 through
    // "%5.0f Q" is padded to "    5 Q", so a good entry's width and precision count. 3e9 and 6e18
    // meet the bad entries and fall back to "bil" and "qui".
    for (double n : {999999.994, 2.5e6, 3e9, 4e12, 5e15, 6e18}) shown.push_back(report->NumberText(n));
  });
  ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
  EXPECT_EQ(shown,
            (std::vector<std::string>{"999999.99", "2.5 M", "3.00 bil", "4.000 T", "    5 Q", "6.00 qui"}));
}

// The report has one answer: Return (its "ok") and Escape both close it.
TEST(RenderReport, AFinishedRenderBringsUpTheReportAndReturnOrEscapeClosesIt) {
  const struct {
    int32_t vk;
    uint32_t character;
  } keys[] = {{kVkReturn, 13}, {kVkEscape, 27}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.vk);
    DialogsProgram run;
    // Both start as the opposite of what is expected, so a step that never runs fails the test.
    bool upAfterRender = false, upAfterKey = true;
    int32_t levelUp = -1, levelAfter = -1;
    std::string title, pixels, windowTitle;
    run.RunDialogs(
        [&] {
          CDocWindow* w = run.peers.Window();
          CElementMessage render(CElementMessage::kUsed, "clear & render button", nullptr, "doc window",
                                 CElementMessage::kBroadcast);
          // The button's message goes straight to the window and the pass is run by hand, so the
          // report can be looked at right after it, with no waiting.
          w->HandleElementMessage(render);
          ASSERT_EQ(w->RenderPass(), 0);
          auto* report = run.Canvas<ReportCanvas>(kWordRenderReport);
          ASSERT_NE(report, nullptr);
          upAfterRender = report->Visible();
          levelUp = run.Level();
          title = report->Text(ReportCanvas::kTitle)->TxString();
          windowTitle = w->Title();
          pixels = report->Text(ReportCanvas::kPixelsRendered)->TxString();
          // The report pointer is captured by value because it is a local of this lambda, which
          // may have returned when the step runs; the results belong to the test body and outlive
          // it.
          run.Script()
              .Key(key.vk, key.character)
              .WaitMs(DialogsProgram::kSettleMs)
              .Then([&, report](CConsole&) {
                upAfterKey = report->Visible();
                levelAfter = run.Level();
              });
        },
        600);
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_TRUE(upAfterRender);
    EXPECT_EQ(levelUp, 1);
    EXPECT_FALSE(windowTitle.empty());
    EXPECT_EQ(title, windowTitle);
    // 480 * 360 is 172800, below a million, so it shows in plain digits.
    EXPECT_EQ(pixels, std::to_string(480 * 360));
    EXPECT_FALSE(upAfterKey) << "the report stayed";
    EXPECT_EQ(levelAfter, 0);
  }
}

// Render on the control palette: one click renders and the report follows; a double click asks
// for Document Setup, also when the render of its first click ended before the second click came
// (a quick scene), and the report does not stand in its way.
TEST(RenderReport, ADoubleClickOnRenderOpensDocumentSetupEvenWhenTheFirstClicksRenderEndedFirst) {
  const struct {
    const char* what;
    int32_t clicks;
    bool setup, report;
  } rows[] = {{"one click", 1, false, true}, {"a double click", 2, true, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    DialogsProgram run;
    bool setupUp = !r.setup, reportUp = !r.report;
    run.RunDialogs(
        [&] {
          auto* palette = run.Canvas<CHoCanvas>(kWordControlPalette);
          ASSERT_NE(palette, nullptr);
          CScriptDriver script = run.Script();
          // Each press is held 30 ms and the second follows 250 ms after the first release, so the
          // presses are about 280 ms apart.
          for (int32_t click = 0; click < r.clicks; ++click)
            // The first click's render (of the default scene) is done long before the second.
            script.WaitMs(click ? 250 : 20).PressAt(*palette, "render all button").WaitMs(30).Release();
          script.WaitMs(700).Then([&](CConsole&) {
            auto* setup = run.Canvas<CPaletteCanvas>(kWordDocSetup);
            auto* report = run.Canvas<ReportCanvas>(kWordRenderReport);
            // Either canvas may be missing if it was never opened; that counts as not up.
            setupUp = setup && setup->Visible();
            reportUp = report && report->Visible();
          });
        },
        1200);
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(setupUp, r.setup);
    EXPECT_EQ(reportUp, r.report);
  }
}

}  // namespace
