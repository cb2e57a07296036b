// The crop frame in the real window under a virtual X display: a ramp fitted into the frame,
// black around it, with the frame's dotted border over the top view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../editors/EditorsSmokeStart.h"
#include "TerrainSmokeOpen.h"
#include "../quorl/PngWriter.h"
#include "app/CElementMessage.h"
#include "quorl/CSpoolMem.h"
#include "scene/animation/CSharedSpool.h"
#include "support/ShotPixels.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/CTerrainEditorProgramPeers.h"

namespace {

int32_t Blue(uint32_t p) { return int32_t(p & 0xFF); }

TEST(TerrainEditorSmoke, ARampFittedIntoTheCropFrame) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect top{};
  int32_t fitResult = -1;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CTerrainEditor* editor = OpenTerrainEditorOnNewField(r, &FillSmokeRamp);
    if (!editor) return;
    CElement* e = nullptr;
    if (editor->FindByName("2d preview", &e) == 0) top = editor->LocalToQuorlDesktopRect(e->PhLocation());
    auto use = [editor](const char* name) {
      CElementMessage m(CElementMessage::kUsed, name, nullptr, CTerrainEditor::kCanvasName, 0);
      return editor->HandleElementMessage(m);
    };
    use("on");
    if (editor->FindByName("crop item", &e) == 0) e->SetLocation(QRect{64, 64, 192, 192}, true);
    fitResult = use("fit");
    r.Shoot("terrain_editor_fit");
    CElementMessage cancel(CElementMessage::kUsed, "cancel", nullptr, "time controls",
                           CElementMessage::kBroadcast);
    editor->HandleElementMessage(cancel);
  };
  ASSERT_EQ(RunEditorsSmoke<CTerrainEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  ASSERT_TRUE(WritePng(shot, dir + "/" + run.shots[0].first + ".png"));
  EXPECT_EQ(fitResult, 26);
  ASSERT_EQ(top.Width(), 256);
  // Around the frame the fitted terrain is 0: black.
  const QRect above{top.left + 4, top.top + 4, top.left + 252, top.top + 56};
  EXPECT_EQ(CountShotPixels(shot, above, [](uint32_t p) { return Blue(p) < 16; }), size_t(248 * 52));
  // Inside, the ramp rises from left to right.
  const int32_t y = top.top + 128;
  EXPECT_GT(Blue(shot.Pixel(top.left + 182, y)), Blue(shot.Pixel(top.left + 74, y)) + 120);
  // The frame's top edge stands out from the ramp just below it at least every other pixel.
  int32_t marked = 0;
  for (int32_t x = top.left + 70; x < top.left + 186; ++x)
    if (std::abs(Blue(shot.Pixel(x, top.top + 64)) - Blue(shot.Pixel(x, top.top + 67))) > 60) ++marked;
  EXPECT_GE(marked, 40) << "the dotted border";
}

}  // namespace
