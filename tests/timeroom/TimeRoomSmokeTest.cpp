// The time room in the real program's window under a virtual X display, opened through the
// menu's 'time' command on a scene with a keyed sphere. ctest's "timeroom_smoke_xvfb" gives it
// the display and the folder for the screenshots; anywhere else it is skipped.
#include <gtest/gtest.h>

#include <string>

#include "../quorl/PngWriter.h"
#include "TimeRoomSmokeStart.h"
#include "docwindow/CDocWindow.h"
#include "objects/C3dSphere.h"
#include "scene/animation/CTimeContext.h"
#include "support/ShotPixels.h"
#include "timeroom/CTimeRoom.h"

namespace {

QRect RoomRect(CTimeRoom& room, const char* name) {
  CElement* e = nullptr;
  room.FindByName(name, &e);
  return e ? room.LocalToQuorlDesktopRect(e->PhLocation()) : QRect{};
}

TEST(TimeRoomSmoke, OpensThroughTheMenu) {
  const std::string dir = TimeRoomSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  TimeRoomSmokeRun run;
  QRect room{}, ok{}, preview{}, arrow{};
  int32_t opened = -1;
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
    opened = r.appl->Controller().DoCommand(MakeFourCC("time"));
    CTimeRoom* t = r.peers->TimeRoom();
    ASSERT_NE(t, nullptr);
    room = t->Location();
    ok = RoomRect(*t, "ok");
    preview = RoomRect(*t, "preview screen area");
    arrow = RoomRect(*t, "timescale selection arrow");
    r.Shoot("timeroom_open");
  };
  ASSERT_EQ(RunTimeRoomSmoke(run), 0);
  ASSERT_TRUE(run.done);
  EXPECT_EQ(opened, 26);
  ASSERT_EQ(run.shots.size(), 1u);
  for (const auto& [name, picture] : run.shots) ASSERT_TRUE(WritePng(picture, dir + "/" + name + ".png"));
  const CImage& shot = run.shots[0].second;
  // The room lies inside the window.
  ASSERT_FALSE(QIsEmpty(room));
  EXPECT_LE(room.right, shot.Width());
  EXPECT_LE(room.bottom, shot.Height());
  // "ok" shows its caption on its light plate.
  EXPECT_GT(CountShotPixels(shot, ok, IsDarkText), 20u);
  // The preview shows the scene's wire lines over its dark screen, not a blank picture.
  const size_t dark = CountShotPixels(shot, preview, [](uint32_t p) { return (p & 0xFF) < 0x40; });
  EXPECT_GT(dark, size_t((preview.right - preview.left) * (preview.bottom - preview.top) / 2));
  // The current-time arrow stands on the ruler at 1 s (100 pixels at 0.01 s per pixel) in red.
  EXPECT_GT(CountShotPixels(shot, arrow, [](uint32_t p) { return p == 0xE04848; }), 20u);
}

}  // namespace
