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
#include "timeroom/TrackRow.h"

namespace {

bool IsLightBackground(uint32_t p) {
  return (p & 0xFF) > 0xA0 && ((p >> 8) & 0xFF) > 0xA0 && (p >> 16) > 0xA0;
}

bool IsRulerRed(uint32_t p) {
  const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r >= 0x60 && r > g + 0x30 && r > b + 0x30;
}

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
  bool sphereListed = false;
  run.drive = [&](TimeRoomSmokeRun& r) {
    CDocWindow* w = r.peers->Window();
    C3dObject* sphere = nullptr;
    ASSERT_EQ(w->CreateObject(sphere, &C3dSphere::Create, true), 0);
    // Named and listed as the create palette leaves a new object.
    ASSERT_EQ(w->AssignDefaultName(sphere), 0);
    ASSERT_EQ(w->RebuildObjectLists(true), 0);
    CTimeContext& clock = w->Model().Clock();
    clock.SetDuration(4.0, false);
    bool changed = false;
    ASSERT_EQ(sphere->SetKey(0.0, changed, C3dObject::kParamPosition), 0);
    ASSERT_EQ(sphere->SetKey(2.0, changed, C3dObject::kParamPosition), 0);
    clock.SetTime(1.0);
    opened = r.appl->Controller().DoCommand(MakeFourCC("time"));
    CTimeRoom* t = r.peers->TimeRoom();
    ASSERT_NE(t, nullptr);
    for (const TrackRow& row : t->RootRows()) sphereListed = sphereListed || row.element == sphere;
    room = t->Location();
    ok = RoomRect(*t, "ok");
    preview = RoomRect(*t, "preview screen area");
    arrow = RoomRect(*t, "timescale selection arrow");
    r.Shoot("timeroom_open");
  };
  ASSERT_EQ(RunTimeRoomSmoke(run), 0);
  ASSERT_TRUE(run.done);
  EXPECT_EQ(opened, 26);
  EXPECT_TRUE(sphereListed) << "the keyed sphere has its row";
  ASSERT_EQ(run.shots.size(), 1u);
  for (const auto& [name, picture] : run.shots) ASSERT_TRUE(WritePng(picture, dir + "/" + name + ".png"));
  const CImage& shot = run.shots[0].second;
  // The room lies inside the window.
  ASSERT_FALSE(QIsEmpty(room));
  EXPECT_LE(room.right, shot.Width());
  EXPECT_LE(room.bottom, shot.Height());
  // "ok" shows its caption on its light plate.
  EXPECT_GT(CountShotPixels(shot, ok, IsDarkText), 20u);
  // The preview shows the scene's wire lines over the document view's light background.
  const size_t area = size_t((preview.right - preview.left) * (preview.bottom - preview.top));
  EXPECT_GT(CountShotPixels(shot, preview, IsLightBackground), area / 2);
  EXPECT_GT(CountShotPixels(shot, preview, IsDarkText), 50u);
  // The current-time arrow stands on the ruler at 1 s (100 pixels at 0.01 s per pixel), red at
  // its resting half opacity.
  EXPECT_GT(CountShotPixels(shot, arrow, IsRulerRed), 20u);
}

}  // namespace
