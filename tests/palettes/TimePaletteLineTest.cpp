// The time palette's time line in the program on the headless backend: tick spacing, the span
// that follows the clock, the scrubber held at the line's edge, the recorded-length and working
// range bars, and the key indicator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TimePaletteFixture.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/tools/CTransformTool.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CImElement.h"
#include "render/sky/C3dBaseSky.h"

namespace {

// The columns of the tick image that carry a tick.
std::vector<int32_t> TickColumns(CTimePalette& t) {
  std::vector<int32_t> columns;
  const CImage* image = TimePaletteProgram::Element(t, "ticker mark")->Image();
  for (int32_t x = 0; image && x < image->Width(); ++x)
    if (image->Pixel(x, 0) == 0x7FFFFFFFu) columns.push_back(x);
  return columns;
}

// Zooms by drag steps of the zoom handle until seconds per pixel reach `target`.
void ZoomTo(CTimePalette& t, float target) {
  for (int i = 0; i < 2000 && t.Transport().SecondsPerPixel() < target - 1e-6f; ++i)
    TimePaletteProgram::DragStep(t, "scale right", 1);
  for (int i = 0; i < 2000 && t.Transport().SecondsPerPixel() > target + 1e-6f; ++i)
    TimePaletteProgram::DragStep(t, "scale right", -1);
}

TEST(TimePaletteLine, TicksFollowTheStepAndTheScaleNeverCloserThanAPixel) {
  const struct {
    const char* what;
    float secondsPerPixel;
    int32_t step;
    int32_t spacing;
  } cases[] = {
      {"a quarter second at 0.01 s per pixel", 0.01f, 2, 25},
      {"one second at 0.01 s per pixel", 0.01f, 4, 100},
      {"one frame at 15 fps and 0.02 s per pixel", 0.02f, 1, 3},
      {"one frame at 15 fps and 0.9 s per pixel", 0.9f, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    std::vector<int32_t> columns;
    program.RunTime([&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
      ZoomTo(t, c.secondsPerPixel);
      EXPECT_NEAR(t.Transport().SecondsPerPixel(), c.secondsPerPixel, 1e-5);
      clock.stepChoice = c.step;
      ASSERT_EQ(t.DrawTicks(false), 0);
      columns = TickColumns(t);
    });
    ASSERT_GT(columns.size(), 2u);
    for (size_t i = 1; i < columns.size(); ++i) EXPECT_NEAR(columns[i] - columns[i - 1], c.spacing, 1) << i;
  }
}

TEST_F(TimePaletteProgramTest, TheSpanScrollsBothWaysAndTheScrubberStopsAtTheEdge) {
  RunTime([&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
    const double span = t.Transport().SpanLength();
    ASSERT_NEAR(span, 0.01 * t.Transport().LineRect().Width(), 1e-6);
    // Beyond the span: the time ends up at the span's right end.
    clock.SetClockTime(12.0, false);
    t.SyncWithDocument(false, true);
    EXPECT_NEAR(t.Transport().SpanStart(), 12.0 - span, 1e-9);
    // Before it: at its left end.
    clock.SetClockTime(5.0, false);
    t.SyncWithDocument(false, true);
    EXPECT_NEAR(t.Transport().SpanStart(), 5.0, 1e-9);
    // Back to the start: never below 0.
    clock.SetClockTime(0.0, false);
    t.SyncWithDocument(false, true);
    EXPECT_EQ(t.Transport().SpanStart(), 0.0);

    // Placed past the right edge, the scrubber's centre stays on the edge and the offset keeps the
    // difference.
    CImElement* scrubber = Element(t, "scrubber");
    const QRect line = t.Transport().LineRect();
    const int32_t beyond = 50;
    t.PlaceAtTime(scrubber, (line.right + beyond) * 0.01, 0.5, false);
    const QRect r = scrubber->Location();
    EXPECT_EQ(r.left + r.Width() / 2, line.right);
    EXPECT_EQ(t.Transport().ScrubberOffset(), beyond + r.Width() / 2);
  });
}

// The scrubber and the bars are two views of one time line: after the line scrolled and was
// zoomed, the scrubber at the recorded length's end still stands where the bar ends.
TEST(TimePaletteLine, AfterAZoomTheScrubberStaysOnItsTimeOnTheLine) {
  const struct {
    const char* what;
    int32_t zoomSteps;  // drag steps of the zoom handle, right to see more time
  } cases[] = {
      {"zoomed out by a few steps", 4},
      {"zoomed in by a few steps", -4},
      {"zoomed out far", 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    program.RunTime([&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
      CImElement* scrubber = TimePaletteProgram::Element(t, "scrubber");
      CImElement* recorded = TimePaletteProgram::Element(t, "guide recorded");
      ASSERT_TRUE(scrubber && recorded);
      // The scrubber's middle less the recorded bar's right end, both at `time`.
      auto gap = [&](double time) {
        clock.SetDuration(time, false);
        clock.SetClockTime(time, false);
        t.SyncWithDocument(false, true);
        const QRect s = scrubber->PhLocation();
        return (s.left + s.right) / 2 - recorded->PhLocation().right;
      };
      const int32_t unscrolled = gap(1.0);
      const double end = 1.5 * t.Transport().SpanLength();
      EXPECT_NEAR(gap(end), unscrolled, 1) << "scrolled to the end";
      ASSERT_GT(t.Transport().SpanStart(), 0.0);
      const int32_t step = c.zoomSteps > 0 ? 1 : -1;
      for (int32_t i = 0; i != c.zoomSteps; i += step) TimePaletteProgram::DragStep(t, "scale right", step);
      const QRect s = scrubber->PhLocation();
      EXPECT_NEAR((s.left + s.right) / 2 - recorded->PhLocation().right, unscrolled, 1)
          << "as the zoom left it";
      EXPECT_NEAR(gap(end), unscrolled, 1) << "at the end after the zoom";
      EXPECT_NEAR(gap(0.9 * end), unscrolled, 1) << "a little before the end";
    });
  }
}

TEST_F(TimePaletteProgramTest, TheRecordedLengthAndTheWorkingRangeBars) {
  RunTime(
      [&](CountingTimePalette& t, CDocWindow&, CTimeContext& clock) {
        CImElement* recorded = Element(t, "guide recorded");
        CImElement* working = Element(t, "guide working");
        CImElement* cap = Element(t, "guide working cap right");
        // Length 0: both bars hidden, the end handle centred on the line's left end.
        clock.SetDuration(0.0, false);
        t.UpdateGuides(false);
        EXPECT_FALSE(recorded->IsShown());
        EXPECT_FALSE(working->IsShown());
        EXPECT_EQ(cap->Location().left + cap->Location().Width() / 2, 0);
        // 3 s: the bars reach 300 pixels and the handle sits on their end.
        clock.SetDuration(3.0, false);
        t.UpdateGuides(false);
        EXPECT_TRUE(recorded->IsShown());
        EXPECT_EQ(recorded->Location().right, 300);
        EXPECT_EQ(working->Location().right, 300);
        EXPECT_EQ(cap->Location().left + cap->Location().Width() / 2, 300);
        EXPECT_TRUE(cap->IsShown());
        EXPECT_FALSE(t.Transport().WorkingRangeSet());
        // A click on the line at 2.5 s moves the range's nearer end there.
        const QRect line = t.LocalToQuorlDesktopRect(Element(t, "ticker mark")->PhLocation());
        Script()
            .WaitMs(20)
            .PressAt({line.left + 250, line.top + 3})
            .WaitMs(40)
            .Release()
            .WaitMs(40)
            .Then([&t, &clock, working](CConsole&) {
              EXPECT_TRUE(t.Transport().WorkingRangeSet());
              EXPECT_NEAR(clock.rangeEndSeconds, 2.5, 0.011);
              EXPECT_EQ(clock.rangeStartSeconds, 0.0);
              EXPECT_NEAR(working->Location().right, 250, 1);
              // A shorter length cuts the range; a longer one leaves it.
              clock.SetDuration(2.0, false);
              t.UpdateGuides(false);
              EXPECT_EQ(clock.rangeEndSeconds, 2.0);
              EXPECT_EQ(clock.rangeEndFrame, 30u);
              clock.SetDuration(5.0, false);
              t.UpdateGuides(false);
              EXPECT_EQ(clock.rangeEndSeconds, 2.0);
            });
      },
      400);
}

TEST(TimePaletteLine, TheKeyIndicatorLightsForWhatTheUserWorksOn) {
  enum Keyed { kMainCamera, kSky, kSun, kSphere };
  const struct {
    const char* what;
    Keyed keyed;
    int32_t parameter;
    bool mainCameraCurrent, sphereSelected, lit;
  } cases[] = {
      {"the main camera's key while it is the view", kMainCamera, 2, true, false, true},
      {"the main camera's key through another view", kMainCamera, 2, false, false, false},
      {"a selected object's parameter 5", kSphere, 5, false, true, true},
      {"a selected object's parameter 6 does not count", kSphere, 6, false, true, false},
      {"the sky without a selection", kSky, 0, false, false, true},
      {"the sky with a selection", kSky, 0, false, true, false},
      {"the sun without a selection", kSun, 8, false, false, true},
      {"an unselected object", kSphere, 2, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    double opacity = -1.0, elsewhere = -1.0;
    program.RunTime([&](CountingTimePalette& t, CDocWindow& w, CTimeContext& clock) {
      ASSERT_EQ(w.CreateSphere(), 0);
      uint32_t cursor = 0;
      C3dObject* sphere = w.Selection().Next(cursor);
      ASSERT_NE(sphere, nullptr);
      if (!c.sphereSelected) w.Selection().Clear();
      w.SetViewCamera(w.Camera(c.mainCameraCurrent ? CDocWindow::kMainCamera : CDocWindow::kDirectorCamera));
      C3dAnimElement* target = c.keyed == kMainCamera
                                   ? static_cast<C3dAnimElement*>(w.Camera(CDocWindow::kMainCamera))
                               : c.keyed == kSky ? static_cast<C3dAnimElement*>(w.Sky())
                               : c.keyed == kSun ? static_cast<C3dAnimElement*>(w.Sun())
                                                 : static_cast<C3dAnimElement*>(sphere);
      TimePaletteProgram::KeyAt(target, 2.0, c.parameter);
      clock.SetTime(2.0);
      t.UpdateKeyIndicator(false);
      opacity = TimePaletteProgram::Element(t, "key")->ImOpacity();
      // Half a second away there is no key.
      clock.SetTime(2.5);
      t.UpdateKeyIndicator(false);
      elsewhere = TimePaletteProgram::Element(t, "key")->ImOpacity();
    });
    EXPECT_EQ(opacity, c.lit ? 1.0 : 0.0);
    EXPECT_EQ(elsewhere, 0.0);
  }
}

// An edit tells the palette that a key may have been added; the indicator then shows whether the
// selection has a key at the time, not merely that something was edited (with auto-key off an
// edit keys nothing).
TEST(TimePaletteLine, TheKeyIndicatorAfterAnEditShowsWhetherAKeyIsThere) {
  const struct {
    const char* what;
    bool autoKey, keyedBefore, lit;
  } cases[] = {
      {"auto-key keys the moved object", true, false, true},
      {"without auto-key the move keys nothing", false, false, false},
      {"without auto-key a key already there still counts", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimePaletteProgram program;
    double opacity = -1.0;
    bool keyed = false;
    program.RunTime([&](CountingTimePalette& t, CDocWindow& w, CTimeContext& clock) {
      clock.SetDuration(4.0, false);
      ASSERT_EQ(w.CreateSphere(), 0);
      uint32_t cursor = 0;
      C3dObject* sphere = w.Selection().Next(cursor);
      ASSERT_NE(sphere, nullptr);
      clock.SetTime(2.0);
      if (c.keyedBefore) TimePaletteProgram::KeyAt(sphere, 2.0, 2);
      clock.autoKey = c.autoKey;
      t.UpdateKeyIndicator(false);
      CTransformTool* tool = w.TransformTool();
      ASSERT_NE(tool, nullptr);
      ASSERT_EQ(tool->BeginEdit(), 0);
      ASSERT_EQ(tool->MoveSelectionAlongAxis(0, 1, 1.0f), 0);
      ASSERT_EQ(tool->EndEdit(), 0);
      keyed = sphere->Tracks().HasKeyAt(2.0);
      opacity = TimePaletteProgram::Element(t, "key")->ImOpacity();
    });
    EXPECT_EQ(keyed, c.lit);
    EXPECT_EQ(opacity, c.lit ? 1.0 : 0.0);
  }
}

}  // namespace
