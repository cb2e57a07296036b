// The time room's ruler in the real program's window under a virtual X display: opened through
// the menu's 'time' on a scene with a keyed sphere, then the scale indicator moved to its far end
// as a drag moves it. ctest's "timeroom_smoke_xvfb" gives it the display and the folder for the
// screenshots; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <string>

#include "../quorl/PngWriter.h"
#include "TimeRoomSmokeStart.h"
#include "docwindow/CDocWindow.h"
#include "objects/C3dSphere.h"
#include "quorl/CImElement.h"
#include "scene/animation/CTimeContext.h"
#include "support/ShotPixels.h"
#include "timeroom/CTimeRoom.h"

namespace {

bool IsScaleShotRed(uint32_t p) {
  const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r >= 0x60 && r > g + 0x30 && r > b + 0x30;
}

bool IsScaleShotLabel(uint32_t p) {
  return (p & 0xFF) > 0xB0 && ((p >> 8) & 0xFF) > 0xB0 && (p >> 16) > 0xB0;
}

QRect ScaleShotRect(CTimeRoom& room, const char* name) {
  CElement* e = nullptr;
  room.FindByName(name, &e);
  return e ? room.LocalToQuorlDesktopRect(e->PhLocation()) : QRect{};
}

TEST(TimeRoomSmoke, TheRulerAfterAScaleDrag) {
  const std::string dir = TimeRoomSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  TimeRoomSmokeRun run;
  QRect arrowBefore{}, arrowAfter{}, indicatorArrow{}, indicator{}, ruler{}, scrubber{};
  float secondsPerPixel = 0.0f;
  run.drive = [&](TimeRoomSmokeRun& r) {
    CDocWindow* w = r.peers->Window();
    C3dObject* sphere = nullptr;
    ASSERT_EQ(w->CreateObject(sphere, &C3dSphere::Create, true), 0);
    CTimeContext& clock = w->Model().Clock();
    clock.SetDuration(4.0, false);
    bool changed = false;
    sphere->SetKey(0.0, changed, 0);
    sphere->SetKey(2.0, changed, 0);
    clock.SetTime(1.0);
    ASSERT_EQ(r.appl->Controller().DoCommand(MakeFourCC("time")), 26);
    CTimeRoom* room = r.peers->TimeRoom();
    ASSERT_NE(room, nullptr);
    arrowBefore = ScaleShotRect(*room, "timescale selection arrow");
    // The drag's step: the indicator's arrow at the far right, the coarsest scale.
    const int32_t travel = ScaleShotRect(*room, "scale indicator").right -
                           ScaleShotRect(*room, "scale indicator").left -
                           (ScaleShotRect(*room, "scale indicator arrow").right -
                            ScaleShotRect(*room, "scale indicator arrow").left);
    ASSERT_EQ(room->SetTimeScale(travel, true), 0);
    room->UpdateIfVisible();
    secondsPerPixel = room->SecondsPerPixel();
    arrowAfter = ScaleShotRect(*room, "timescale selection arrow");
    indicatorArrow = ScaleShotRect(*room, "scale indicator arrow");
    indicator = ScaleShotRect(*room, "scale indicator");
    ruler = ScaleShotRect(*room, "timescale image");
    scrubber = ScaleShotRect(*room, "scrubber line");
    r.Shoot("timeroom_scale_drag");
  };
  ASSERT_EQ(RunTimeRoomSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  ASSERT_TRUE(WritePng(run.shots[0].second, dir + "/" + run.shots[0].first + ".png"));
  const CImage& shot = run.shots[0].second;
  EXPECT_NEAR(secondsPerPixel, 0.202f, 1e-6);
  // At 0.202 s per pixel 1 s lies 5 pixels from the ruler's start instead of 100.
  EXPECT_EQ(arrowBefore.left - ruler.left, 100);
  EXPECT_EQ(arrowAfter.left - ruler.left, 5);
  EXPECT_GT(CountShotPixels(shot, arrowAfter, IsScaleShotRed), 20u);
  EXPECT_EQ(CountShotPixels(shot, arrowBefore, IsScaleShotRed), 0u) << "the arrow left its old place";
  // The scrubber line follows the arrow's centre down the time line.
  EXPECT_EQ(scrubber.left, arrowAfter.left + (arrowAfter.right - arrowAfter.left) / 2);
  EXPECT_GT(CountShotPixels(shot, {scrubber.left, scrubber.top + 20, scrubber.right, scrubber.bottom - 20},
                            IsScaleShotRed),
            size_t(scrubber.bottom - scrubber.top - 60));
  // The indicator's arrow sits at the right end of the indicator.
  EXPECT_EQ(indicatorArrow.right, indicator.right);
  // The ruler still carries its labels across its width.
  const QRect labels{ruler.left, ruler.top, ruler.right, ruler.bottom - 6};
  EXPECT_GT(CountShotPixels(shot, labels, IsScaleShotLabel), 100u);
}

}  // namespace
