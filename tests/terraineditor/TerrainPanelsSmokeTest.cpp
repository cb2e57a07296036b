// The terrain editor's filtering and pictures panels in the real program's window under a virtual
// X display, on a round hill: the curve of a preset with the filtered preview, then the two
// sources and their mix. The shots are saved to the screenshots folder and checked by pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

bool IsGreyPixel(uint32_t p) {
  const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r == g && g == b;
}

QRect CentreOf(const QRect& r, int32_t half) {
  const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  return QRect{cx - half, cy - half, cx + half, cy + half};
}

QRect CornerOf(const QRect& r, int32_t side) { return QRect{r.left, r.top, r.left + side, r.top + side}; }

TEST(TerrainEditorSmoke, TheFilteringAndPicturesPanels) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect curve{}, filtered{}, panel{}, src0{}, src1{}, mixed{};
  bool shown = false;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CTerrainEditor* editor = OpenTerrainEditorOnNewField(r, &FillSmokeHill);
    if (!editor) return;
    auto use = [editor](const char* name, const char* group) {
      CElementMessage m(CElementMessage::kUsed, name, nullptr, group, 0);
      return editor->HandleElementMessage(m);
    };
    auto place = [editor](const char* name) {
      CElement* e = nullptr;
      return editor->FindByName(name, &e) == 0 ? editor->LocalToQuorlDesktopRect(e->PhLocation()) : QRect{};
    };
    use("elev filtering tab", "elevation panel");
    // The rising "hills" curve.
    shown = use("filter 1", "filtering panel") == 0 && editor->Panel() == 1;
    curve = place("filter src image");
    filtered = place("filter dest image");
    panel = place("filtering panel");
    r.Shoot("terrain_filtering_panel");
    use("filter pictures tab", "filtering panel");
    shown = shown && editor->Panel() == 2;
    src0 = place("image src0");
    src1 = place("image src1");
    mixed = place("image dest");
    r.Shoot("terrain_pictures_panel");
    CElementMessage cancel(CElementMessage::kUsed, "cancel", nullptr, "time controls",
                           CElementMessage::kBroadcast);
    editor->HandleElementMessage(cancel);
  };
  ASSERT_EQ(RunEditorsSmoke<CTerrainEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 2u);
  for (const auto& [name, image] : run.shots) ASSERT_TRUE(WritePng(image, dir + "/" + name + ".png"));
  EXPECT_TRUE(shown);
  const CImage& filtering = run.shots[0].second;
  const CImage& pictures = run.shots[1].second;

  // The curve: grey above, black below (the grey map). A rising curve leaves the left columns
  // mostly grey and the right ones mostly black.
  ASSERT_EQ(curve.Width(), 128);
  auto isCurveGrey = [](uint32_t p) { return p == 0x7F7F7Fu; };
  auto isBlack = [](uint32_t p) { return p == 0u; };
  EXPECT_EQ(CountShotPixels(filtering, curve, isCurveGrey) + CountShotPixels(filtering, curve, isBlack),
            size_t(128 * 128));
  const QRect leftColumns{curve.left, curve.top, curve.left + 4, curve.bottom};
  const QRect rightColumns{curve.right - 4, curve.top, curve.right, curve.bottom};
  EXPECT_GT(CountShotPixels(filtering, leftColumns, isCurveGrey), 4u * 110u);
  EXPECT_GT(CountShotPixels(filtering, rightColumns, isBlack), 4u * 110u);
  // The filtered preview: the hill in grey, bright in the middle and dark at the corners.
  ASSERT_EQ(filtered.Width(), 128);
  EXPECT_GT(CountShotPixels(filtering, filtered, IsGreyPixel), size_t(128 * 128) * 9 / 10);
  EXPECT_GT(CountShotPixels(filtering, CentreOf(filtered, 6), [](uint32_t p) { return (p & 0xFF) > 200; }),
            100u);
  EXPECT_GT(CountShotPixels(filtering, CornerOf(filtered, 10), [](uint32_t p) { return (p & 0xFF) < 30; }),
            90u);
  // The panel's captions.
  EXPECT_GT(CountShotPixels(filtering, panel, IsDarkText), 300u);

  // Source 0 shows the hill, source 1 is white, and the preview mixes them half and half.
  ASSERT_GT(src0.Width(), 50);
  EXPECT_GT(CountShotPixels(pictures, CentreOf(src0, 5), [](uint32_t p) { return (p & 0xFF) > 200; }), 90u);
  EXPECT_GT(CountShotPixels(pictures, CornerOf(src0, 8), [](uint32_t p) { return (p & 0xFF) < 30; }), 60u);
  EXPECT_EQ(CountShotPixels(pictures, src1, [](uint32_t p) { return p == 0xFFFFFFu; }),
            size_t(src1.Width()) * size_t(src1.Height()));
  EXPECT_GT(CountShotPixels(pictures, CornerOf(mixed, 8),
                            [](uint32_t p) { return (p & 0xFF) >= 112 && (p & 0xFF) <= 144; }),
            60u);
  EXPECT_GT(CountShotPixels(pictures, CentreOf(mixed, 5), [](uint32_t p) { return (p & 0xFF) > 220; }), 90u);
}

}  // namespace
