// The time editor and the time controls strip in the real program's window under a virtual X
// display: the editor opened through the menu's 'aset', the strip in a stub owner canvas laid out
// as the terrain editor lays it out. ctest's "timeroom_smoke_xvfb" gives them the display and the
// folder for the screenshots; anywhere else they are skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../quorl/PngWriter.h"
#include "TimeControlsFixture.h"
#include "TimeRoomSmokeStart.h"
#include "docwindow/CDocWindow.h"
#include "scene/animation/CTimeContext.h"
#include "support/ShotPixels.h"
#include "timeroom/timecontrols/CTimeEditor.h"

namespace {

QRect EditorRect(CPaletteCanvas& c, const char* name) {
  CElement* e = nullptr;
  c.FindByName(name, &e);
  return e ? c.LocalToQuorlDesktopRect(e->PhLocation()) : QRect{};
}

bool IsTick(uint32_t p) { return p == 0x2E4868; }

TEST(TimeRoomSmoke, TheTimeEditorOpensThroughTheMenu) {
  const std::string dir = TimeRoomSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  TimeRoomSmokeRun run;
  QRect editor{}, ok{}, second{}, once{}, repeat{}, scale{}, mode{};
  int32_t opened = -1;
  run.drive = [&](TimeRoomSmokeRun& r) {
    CTimeContext& clock = r.peers->Window()->Model().Clock();
    clock.SetFrameRate(15.0);
    clock.SetDuration(12.0, false);
    clock.SetClockTime(7.0, false);
    clock.rescaleOnDuration = true;
    opened = r.appl->Controller().DoCommand(MakeFourCC("aset"));
    CTimeEditor* e = r.peers->TimeEditor();
    ASSERT_NE(e, nullptr);
    editor = e->Location();
    ok = EditorRect(*e, "ok");
    second = EditorRect(*e, "text cur second");
    once = EditorRect(*e, "check once");
    repeat = EditorRect(*e, "check repeat");
    scale = EditorRect(*e, "check scale");
    mode = EditorRect(*e, "text mode");
    r.Shoot("timeeditor_open");
  };
  ASSERT_EQ(RunTimeRoomSmoke(run), 0);
  ASSERT_TRUE(run.done);
  EXPECT_EQ(opened, 26);
  ASSERT_EQ(run.shots.size(), 1u);
  for (const auto& [name, picture] : run.shots) ASSERT_TRUE(WritePng(picture, dir + "/" + name + ".png"));
  const CImage& shot = run.shots[0].second;
  ASSERT_FALSE(QIsEmpty(editor));
  EXPECT_LE(editor.right, shot.Width());
  EXPECT_LE(editor.bottom, shot.Height());
  // "ok" shows its caption; the seconds field shows "07"; "text mode" names the current time.
  EXPECT_GT(CountShotPixels(shot, ok, [](uint32_t p) { return (p & 0xFF) > 0xE0 && (p >> 16) > 0xE0; }), 10u);
  EXPECT_GT(CountShotPixels(shot, second, IsDarkText), 10u);
  EXPECT_GT(CountShotPixels(shot, mode, [](uint32_t p) { return (p & 0xFF) > 0x50 && (p >> 16) < 0x50; }),
            10u);
  // The ticks: play once and scale are checked, repeat is not.
  EXPECT_GT(CountShotPixels(shot, once, IsTick), 20u);
  EXPECT_GT(CountShotPixels(shot, scale, IsTick), 20u);
  EXPECT_EQ(CountShotPixels(shot, repeat, IsTick), 0u);
}

TEST(TimeRoomSmoke, TheTimeControlsStripInAStubOwner) {
  const std::string dir = TimeRoomSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  TimeRoomSmokeRun run;
  QRect strip{}, scrubber{}, working{}, smpte{}, dot{};
  int32_t setUp = -1;
  std::unique_ptr<CResourceEnv> env;
  std::unique_ptr<StripOwnerCanvas> owner;
  run.drive = [&](TimeRoomSmokeRun& r) {
    CDocWindow* w = r.peers->Window();
    CTimeContext& clock = w->Model().Clock();
    clock.SetFrameRate(15.0);
    clock.SetDuration(3.0, false);
    clock.SetClockTime(1.0, false);
    clock.memoryTimes[1] = 2.0;
    const std::filesystem::path file = std::filesystem::path(TARNVALE_DATA_DIR) / "terraineditor.dat";
    env = std::make_unique<CResourceEnv>(CFileSp(file.string()), CFile::kPermRead);
    owner = std::make_unique<StripOwnerCanvas>(r.appl->Controller().Function(), env.get());
    owner->strip.SetClockSource([w] { return &w->Model().Clock(); });
    setUp = owner->EnsureSetUp();
    // Below the document window's view, clear of the palettes.
    owner->SetLocation({272, 660, 752, 748});
    owner->BringUpModal(false);
    strip = owner->Location();
    scrubber = EditorRect(*owner, "scrubber");
    working = EditorRect(*owner, "guide working");
    smpte = EditorRect(*owner, "smpte");
    dot = EditorRect(*owner, "memory dot 2");
    r.Shoot("timecontrols_strip");
    // The canvas goes while the program that shows it is still there.
    owner->EndModal();
    owner.reset();
  };
  ASSERT_EQ(RunTimeRoomSmoke(run), 0);
  ASSERT_TRUE(run.done);
  EXPECT_EQ(setUp, 0);
  ASSERT_EQ(run.shots.size(), 1u);
  for (const auto& [name, picture] : run.shots) ASSERT_TRUE(WritePng(picture, dir + "/" + name + ".png"));
  const CImage& shot = run.shots[0].second;
  ASSERT_FALSE(QIsEmpty(strip));
  // The scrubber stands at 1 s in red, the working range is drawn to 3 s, the time code shows.
  EXPECT_GT(CountShotPixels(shot, scrubber, [](uint32_t p) { return p == 0xE04848; }), 20u);
  EXPECT_EQ(working.right - working.left, 300);
  EXPECT_GT(CountShotPixels(shot, working, [](uint32_t p) { return p == 0x9FC2E8; }), 1000u);
  EXPECT_GT(CountShotPixels(shot, smpte, IsDarkText), 20u);
  // A set memory dot shows.
  EXPECT_GT(CountShotPixels(shot, dot, [](uint32_t p) { return p == 0x6A8DB8; }), 20u);
}

}  // namespace
