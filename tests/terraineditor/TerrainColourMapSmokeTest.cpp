// The terrain editor's strip picker open in the real program's window under a virtual X display:
// the 15 colour strips over the 3D preview with one framed in white, beside the colour strip and
// its range brackets. The shot is saved to the screenshots folder and checked by its pixels.
#include <gtest/gtest.h>

#include <string>

#include "../editors/EditorsSmokeStart.h"
#include "../quorl/PngWriter.h"
#include "TerrainSmokeOpen.h"
#include "quorl/CSpoolMem.h"
#include "scene/animation/CSharedSpool.h"
#include "support/ShotPixels.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/CTerrainEditorProgramPeers.h"

namespace {

uint32_t Rgb(const CImage& shot, int32_t x, int32_t y) { return shot.Pixel(x, y) & 0xFFFFFFu; }

TEST(TerrainEditorSmoke, StripPickerShowsTheColourMapsWithOneFramed) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect strips{}, brackets{}, icon{};
  bool opened = false, levelHiddenWhileOpen = false, panelShown = false;
  int32_t framed = -1;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CTerrainEditor* editor = OpenTerrainEditorOnNewField(r, &FillSmokeRamp);
    if (!editor) return;
    opened = true;
    CElement* e = nullptr;
    if (editor->FindByName("gradients", &e) == 0) strips = editor->LocalToQuorlDesktopRect(e->PhLocation());
    if (editor->FindByName("bracket area", &e) == 0)
      brackets = editor->LocalToQuorlDesktopRect(e->PhLocation());
    if (editor->FindByName("color map icon", &e) == 0)
      icon = editor->LocalToQuorlDesktopRect(e->PhLocation());
    if (!editor->BeginStripPicker()) return;
    editor->StepStripPicker(-5 * 18);  // from the grey strip five to the left
    framed = editor->PickerStrip();
    if (editor->FindByName("level control", &e) == 0) levelHiddenWhileOpen = !e->IsShown();
    if (editor->FindByName("gradients panel", &e) == 0) panelShown = e->IsShown();
    r.Shoot("terrain_colour_map_picker");
    editor->EndStripPicker();
    CElementMessage cancel(CElementMessage::kUsed, "cancel", nullptr, "time controls",
                           CElementMessage::kBroadcast);
    editor->HandleElementMessage(cancel);
  };
  ASSERT_EQ(RunEditorsSmoke<CTerrainEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  ASSERT_TRUE(WritePng(shot, dir + "/" + run.shots[0].first + ".png"));
  ASSERT_TRUE(opened);
  EXPECT_TRUE(panelShown);
  EXPECT_TRUE(levelHiddenWhileOpen);
  ASSERT_EQ(framed, 9);
  ASSERT_EQ(strips.Width(), 264);
  ASSERT_EQ(strips.Height(), 258);
  ASSERT_LE(strips.right, shot.Width());
  ASSERT_LE(strips.bottom, shot.Height());
  // The framed strip: white on its outer two columns each side, top to bottom.
  const int32_t left = strips.left + 18 * framed;
  for (int32_t dx : {0, 1, 10, 11})
    for (int32_t y = strips.top; y < strips.bottom; y += 16)
      ASSERT_EQ(Rgb(shot, left + dx, y), 0xFFFFFFu) << "frame column " << dx << " row " << y - strips.top;
  // The others carry their colours: no white frame, and most strips are not grey.
  EXPECT_NE(Rgb(shot, strips.left + 18 * 8, strips.top + 128), 0xFFFFFFu);
  size_t coloured = 0;
  for (int32_t m = 0; m < 15; ++m) {
    const uint32_t c = Rgb(shot, strips.left + 18 * m + 4, strips.top + 128);
    if (!((c >> 16) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 8) & 0xFF))) ++coloured;
  }
  EXPECT_GE(coloured, 12u);
  // The grey strip runs from white at the top to black at the bottom; the gaps are mid grey.
  const int32_t grey = strips.left + 18 * 14 + 4;
  EXPECT_EQ(Rgb(shot, grey, strips.top + 1), 0xFFFFFFu);
  EXPECT_EQ(Rgb(shot, grey, strips.top + 256), 0x000000u);
  EXPECT_EQ(Rgb(shot, strips.left + 14, strips.top + 100), 0x7F7F7Fu);
  // The colour strip beside the 2D preview shows the grey map, bright at the top; the brackets
  // are drawn right of it.
  ASSERT_GT(brackets.Width(), 20);
  EXPECT_GT(Rgb(shot, brackets.left + 6, brackets.top + 2) & 0xFF, 0xF0u);
  EXPECT_LT(Rgb(shot, brackets.left + 6, brackets.top + 250) & 0xFF, 0x10u);
  const QRect bracketsRight{brackets.left + 15, brackets.top, brackets.right, brackets.bottom};
  EXPECT_GT(CountShotPixels(shot, bracketsRight, [](uint32_t p) { return (p & 0xFFFFFFu) == 0x26303Cu; }),
            30u);
  EXPECT_GT(icon.Width(), 20);
}

}  // namespace
