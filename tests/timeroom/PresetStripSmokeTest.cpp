// The velocity preset strip in the real program's window under a virtual X display: after two
// scrolls the shipped presets and the straight line show in their slots, the others are empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../quorl/PngWriter.h"
#include "TimeRoomSmokeStart.h"
#include "docwindow/CDocWindow.h"
#include "support/ShotPixels.h"
#include "timeroom/CTimeRoom.h"

namespace {

// A pixel of a preset's curve, antialiased: lighter than the pictures' dark background and the dark inside of
// an empty slot's frame.
bool IsLightCurvePixel(uint32_t p) {
  const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return std::max({r, g, b}) >= 0x48;
}

TEST(TimeRoomSmoke, ThePresetStripShowsItsPicturesAfterScrolling) {
  const std::string dir = TimeRoomSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  TimeRoomSmokeRun run;
  QRect slots[CTimeRoom::kPresetSlots] = {};
  int32_t first = -1;
  run.drive = [&](TimeRoomSmokeRun& r) {
    ASSERT_EQ(r.appl->Controller().DoCommand(MakeFourCC("time")), 26);
    CTimeRoom* t = r.peers->TimeRoom();
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(t->ScrollPresetStrip(CTimeRoom::kPresetPlain), 0);
    first = t->FirstPresetSlot();
    for (int32_t j = 0; j < CTimeRoom::kPresetSlots; ++j)
      slots[j] = t->LocalToQuorlDesktopRect(t->PresetSlot(j)->PhLocation());
    r.Shoot("timeroom_presets");
  };
  ASSERT_EQ(RunTimeRoomSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  for (const auto& [name, picture] : run.shots) ASSERT_TRUE(WritePng(picture, dir + "/" + name + ".png"));
  const CImage& shot = run.shots[0].second;
  EXPECT_EQ(first, 2);
  // Slots 0 and 1 show the shipped presets 2 and 3, slots 6 and 7 the line and preset 1; slots
  // 2 to 5 show indices 4 to 7, none of them in use.
  for (int32_t j = 0; j < CTimeRoom::kPresetSlots; ++j) {
    SCOPED_TRACE("slot " + std::to_string(j));
    const bool filled = j < 2 || j > 5;
    // Inside the empty slot's frame.
    const QRect inner{slots[j].left + 2, slots[j].top + 2, slots[j].right - 2, slots[j].bottom - 2};
    const size_t light = CountShotPixels(shot, inner, IsLightCurvePixel);
    if (filled)
      EXPECT_GT(light, 10u);
    else
      EXPECT_EQ(light, 0u);
  }
}

}  // namespace
