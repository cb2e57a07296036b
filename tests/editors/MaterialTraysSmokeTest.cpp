// The material editor in the real program's window under a virtual X display, on a material
// whose trays hold a procedural and a picture texture, with the texture transform panel open;
// saved to the screenshots folder and checked by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/material/CMaterialEditor.h"
#include "materials/C3dCImage.h"
#include "materials/C3dTexture.h"
#include "materials/CPictTexture.h"
#include "quorl/CImElement.h"
#include "support/ShotPixels.h"

namespace {

size_t TrayShotColours(const CImage& shot, const QRect& r) {
  std::vector<uint32_t> seen;
  CountShotPixels(shot, r, [&seen](uint32_t p) {
    if (seen.size() < 64 && std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
    return false;
  });
  return seen.size();
}

TEST(EditorsSmoke, TheMaterialEditorShowsItsTraysAndTransformPanel) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect editorAt{}, panelAt{}, colourThumbAt{}, pictureThumbAt{}, pictureValueAt{};
  bool visible = false, panelShown = false;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    if (ui.DoCommand(MakeFourCC("emat")) != kResultHandled) return;
    auto* editor = dynamic_cast<CMaterialEditor*>(ui.Canvas(kWordMaterialEditor));
    if (!editor) return;
    visible = editor->Visible();
    // Tray A: a procedural texture on the diffuse colour; tray B: a striped picture on the bump.
    C3dBaseMaterial& m = editor->Working();
    C3dTexture* procedural = C3dTexture::Create();
    CTxtData& d = procedural->TextureData();
    d.componentCount = 1;
    d.components[0].outputFlags = kTxtColor;
    d.components[0].noise.code = 2 + 4 * 5 + 256 * 4;
    d.components[0].noise.frequency[0] = d.components[0].noise.frequency[1] = 40.0f;
    d.components[0].colorMap = {2, 0, 0x00A03010u, 0x00E0C060u, 0x00305080u};
    procedural->SetName("Marbled");
    m.Channel(C3dBaseMaterial::kDiffuseColor).SetTexture(procedural, 0);
    m.Channel(C3dBaseMaterial::kDiffuseColor).driver = 0x10000000;
    auto* image = new C3dCImage;
    image->Create(16, 16);
    image->SetName("Stripes");
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x)
        image->SetPixel(x, y, (x / 4) % 2 ? 0x20C04020u : 0xE02060C0u);  // alpha 0x20 and 0xE0
    CPictTexture* picture = nullptr;
    if (CPictTexture::CreateWithImage(picture, image) != 0) return;
    m.Channel(C3dBaseMaterial::kBump).SetTexture(picture, 0);
    m.Channel(C3dBaseMaterial::kBump).driver = 0x20000000;
    m.UpdateTexturedFlag();
    m.BuildTextureCache();
    editor->RefreshTrays();
    for (int32_t pass = 0; pass < 64 && editor->RenderTrayThumbnails() != kResultHandled; ++pass) {}
    CElementMessage open(CElementMessage::kUsed, "tray edit button", "0", CMaterialEditor::kCanvasName, 0);
    // Away from the trays, over the top of the value sliders.
    open.point1 = editor->LocalToQuorlDesktop({editor->Location().Width() - 310, 10});
    editor->HandleButtonMessage(open);
    panelShown = editor->TransformPanelShown();
    auto desktop = [editor](const CElement* e) { return editor->LocalToQuorlDesktopRect(e->PhLocation()); };
    editorAt = editor->Location();
    panelAt = desktop(editor->TransformPanel());
    colourThumbAt = desktop(editor->Thumbnail(0, 0));
    pictureThumbAt = desktop(editor->Thumbnail(1, 0));
    pictureValueAt = desktop(editor->Thumbnail(1, 1));
    r.Shoot("editors_material_trays");
  };
  ASSERT_EQ(RunEditorsSmoke<CMatEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_TRUE(visible);
  ASSERT_TRUE(panelShown);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  ASSERT_TRUE(WritePng(shot, dir + "/editors_material_trays.png"));
  ASSERT_GE(editorAt.left, 0);
  ASSERT_LE(editorAt.right, shot.Width());
  ASSERT_LE(editorAt.bottom, shot.Height());
  // The panel's face where it lies, with its dark numbers.
  const size_t panelArea = size_t(panelAt.Width()) * size_t(panelAt.Height());
  EXPECT_GT(CountShotPixels(shot, panelAt, [](uint32_t p) { return p == 0xDCE0E6; }), panelArea / 4);
  EXPECT_GT(CountShotPixels(shot, panelAt, IsDarkText), 100u);
  // The picture tray's colour thumbnail shows the picture's two stripe colours.
  EXPECT_GT(CountShotPixels(shot, pictureThumbAt, [](uint32_t p) { return p == 0xC04020; }), 50u);
  EXPECT_GT(CountShotPixels(shot, pictureThumbAt, [](uint32_t p) { return p == 0x2060C0; }), 50u);
  // Its value thumbnail shows the inverted alpha: 0xDF and 0x1F greys.
  EXPECT_GT(CountShotPixels(shot, pictureValueAt, [](uint32_t p) { return p == 0xDFDFDF; }), 50u);
  EXPECT_GT(CountShotPixels(shot, pictureValueAt, [](uint32_t p) { return p == 0x1F1F1F; }), 50u);
  // A rendered procedural thumbnail is not a flat fill.
  EXPECT_GT(TrayShotColours(shot, colourThumbAt), 4u);
}

}  // namespace
