// The render report's time is the render's own: a render started by a click on Render reads what
// the same render started by its key reads, not the time the program then waits to see whether
// the click was the first of a double click.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "journeys/DialogSteps.h"
#include "journeys/JourneySteps.h"

namespace {

constexpr const char* kTimedReport = "report render time";
constexpr const char* kTimeLine = "report time text";
// Under a minute the line reads "00:ss.t".
constexpr int32_t kTenthsInAMinute = 600;

// The tenths of a second the report's time line shows: the one "00:ss.t" whose picture, drawn
// centred in the line's style over its face, is on the screen there; -1 when none is.
int32_t ShownTenths(const Journey& j, const CImage& screen) {
  const QRect line = j.Element(kTimedReport, kTimeLine);
  CFoStyle style = j.TextStyle(kTimedReport, kTimeLine);
  style.align = CFoStyle::kCentre;
  const CImage face = FacePicture(line, screen.Pixel(line.left, line.top));
  for (int32_t tenths = 0; tenths < kTenthsInAMinute; ++tenths) {
    char text[16];
    std::snprintf(text, sizeof text, "00:%02d.%d", int(tenths / 10), int(tenths % 10));
    if (ShowsPicture(screen, TextOver(face, style, text), line)) return tenths;
  }
  j.Keep("unread-time", screen, line);
  return -1;
}

// Waits for the report of the render just started, reads its time and closes it by Return.
int32_t ReportedTenths(Journey& j, const std::string& step) {
  if (!j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000)) {
    ADD_FAILURE() << step << ": the render did not end in its report";
    return -1;
  }
  if (!j.WaitUntilStill(j.Canvas(kTimedReport))) return -1;
  j.Shot(step);
  const int32_t tenths = ShownTenths(j, j.Screen());
  if (!CloseAndSeeGone(j, kTimedReport, Closing::kEnter, j.Screen())) return -1;
  return tenths;
}

}  // namespace

TEST(Journey, TheRenderReportTimesTheRenderAloneWhateverStartedIt) {
  Journey j("render_time");
  ASSERT_TRUE(j.StartAndEndSplash());
  // The plain scene renders in a few hundredths of a second: the wait for a second click (half a
  // second) would show plainly in the report.
  SettledView(j);
  j.Key("r", Journey::kCtrl);
  const int32_t byKey = ReportedTenths(j, "1-by-key");
  ASSERT_GE(byKey, 0) << "the report's time cannot be read";

  SettledView(j);
  j.Click("control palette", "clear & render button");
  const int32_t byClick = ReportedTenths(j, "2-by-click");
  ASSERT_GE(byClick, 0) << "the report's time cannot be read";
  // One tenth either way is the clock's: the same render may fall on either side of a tenth.
  EXPECT_LE(byClick, byKey + 1) << "a render started by a click took " << byClick << " tenths of a second"
                                << " where the same render by its key took " << byKey;
  EXPECT_EQ(j.Quit(), 0);
}
