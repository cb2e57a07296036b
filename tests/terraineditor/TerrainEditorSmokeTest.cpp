// The terrain editor opens in the real program's window under a virtual X display, by the
// document window's edit of a selected 256 x 256 terrain; the shot is saved to the screenshots
// folder and checked by its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../editors/EditorsSmokeStart.h"
#include "TerrainSmokeOpen.h"
#include "../quorl/PngWriter.h"
#include "app/CUIController.h"
#include "quorl/CSpoolMem.h"
#include "scene/animation/CSharedSpool.h"
#include "support/ShotPixels.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/CTerrainEditorProgramPeers.h"

namespace {

TEST(TerrainEditorSmoke, TheEditorOpensOnATerrainWithItsTopView) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect at{}, top{};
  bool opened = false;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CTerrainEditor* editor = OpenTerrainEditorOnNewField(r, &FillSmokeHill);
    if (!editor) return;
    opened = editor->LiveCopy() && editor->LiveCopy()->Side() == 256;
    at = editor->Location();
    CElement* e = nullptr;
    if (editor->FindByName("2d preview", &e) == 0) top = editor->LocalToQuorlDesktopRect(e->PhLocation());
    r.Shoot("terrain_editor");
    CElementMessage cancel(CElementMessage::kUsed, "cancel", nullptr, "time controls",
                           CElementMessage::kBroadcast);
    editor->HandleElementMessage(cancel);
  };
  ASSERT_EQ(RunEditorsSmoke<CTerrainEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  ASSERT_TRUE(WritePng(shot, dir + "/" + run.shots[0].first + ".png"));
  EXPECT_TRUE(opened);
  ASSERT_GT(at.Width(), 700);
  ASSERT_LE(at.right, shot.Width());
  ASSERT_LE(at.bottom, shot.Height());
  // Captions on the light buttons and panels.
  EXPECT_GT(CountShotPixels(shot, at, IsDarkText), 1000u);
  // The top view shows the hill in grey levels: bright in the middle, dark at the corners.
  ASSERT_EQ(top.Width(), 256);
  auto grey = [](uint32_t p) {
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r == g && g == b;
  };
  const size_t area = size_t(top.Width()) * size_t(top.Height());
  EXPECT_GT(CountShotPixels(shot, top, grey), area * 9 / 10);
  const QRect middle{top.left + 118, top.top + 118, top.left + 138, top.top + 138};
  EXPECT_GT(CountShotPixels(shot, middle, [](uint32_t p) { return (p & 0xFF) > 200; }), 300u);
  const QRect corner{top.left, top.top, top.left + 20, top.top + 20};
  EXPECT_GT(CountShotPixels(shot, corner, [](uint32_t p) { return (p & 0xFF) < 8; }), 300u);
}

}  // namespace
