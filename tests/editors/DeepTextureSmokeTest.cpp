// The deep texture editor opens in the real program's window under a virtual X display with its
// noise, phase and filter panels shown, saved to the screenshots folder and checked by its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "app/CUIController.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/dte/CDeepTextureEditor.h"
#include "materials/C3dTexture.h"
#include "support/ShotPixels.h"

namespace {

// Distinct colours in an area: a rendered preview has many, a blank one a single grey.
size_t DistinctColours(const CImage& shot, const QRect& r) {
  std::vector<uint32_t> seen;
  CountShotPixels(shot, r, [&seen](uint32_t p) {
    if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
    return false;
  });
  return seen.size();
}

TEST(EditorsSmoke, TheDeepTextureEditorShowsItsPanels) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect editorAt{}, previewAt{}, noiseAt{}, phaseAt{}, filterAt{};
  bool visible = false;
  std::unique_ptr<C3dTexture> texture;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    auto* editor = dynamic_cast<CDeepTextureEditor*>(ui.Canvas(kWordDeepTexture));
    if (!editor) return;
    // A texture of three patterned components, as a material's channel would hand over.
    texture.reset(C3dTexture::Create());
    CTxtData& d = texture->TextureData();
    d.componentCount = 3;
    d.blendMode[0] = 2, d.blendMode[1] = 17;
    for (int32_t i = 0; i < 3; ++i) {
      CTxtComponent& c = d.components[i];
      c.outputFlags = kTxtColor;
      c.noise.code = 2 + 4 * (5 + 3 * i) + 256 * 4;
      c.noise.frequency[0] = c.noise.frequency[1] = c.noise.frequency[2] = 30.0f + 15.0f * float(i);
      c.colorMap = {2, 0, 0x00A03010u + 0x2000u * uint32_t(i), 0x00E0C060u, 0x00305080u};
    }
    editor->SetReplyName("mat comp");
    if (editor->EditTexture(texture.get(), false) != 0) return;
    visible = editor->Visible();
    editor->SelectNoiseComponent(0, true);
    editor->SelectPhaseComponent(0, true);
    editor->SelectFilterComponent(0, true);
    editor->FinishPreviewPasses();
    editor->FinishPreviewPasses();
    auto desktop = [editor](const CElement* e) { return editor->LocalToQuorlDesktopRect(e->PhLocation()); };
    editorAt = editor->Location();
    previewAt = desktop(editor->Preview(CDeepTextureEditor::kGlobalSlot));
    noiseAt = desktop(editor->PanelElement(CDeepTextureEditor::kNoisePanel));
    phaseAt = desktop(editor->PanelElement(CDeepTextureEditor::kPhasePanel));
    filterAt = desktop(editor->PanelElement(CDeepTextureEditor::kFilterPanel));
    r.Shoot("editors_deep_texture");
  };
  ASSERT_EQ(RunEditorsSmoke<CMatEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_TRUE(visible);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  ASSERT_TRUE(WritePng(shot, dir + "/editors_deep_texture.png"));
  ASSERT_GE(editorAt.left, 0);
  ASSERT_LE(editorAt.right, shot.Width());
  ASSERT_LE(editorAt.bottom, shot.Height());
  const size_t area = size_t(editorAt.Width()) * size_t(editorAt.Height());
  // The main panel's light rows and blue title band, and its dark labels.
  EXPECT_GT(CountShotPixels(shot, editorAt, [](uint32_t p) { return p == 0xF4F5F7; }), area / 4);
  EXPECT_GT(CountShotPixels(shot, editorAt, [](uint32_t p) { return p == 0x4C6A90; }), 5000u);
  EXPECT_GT(CountShotPixels(shot, editorAt, IsDarkText), 300u);
  // Each sub-panel shows its band and its face where it lies.
  for (const QRect& panel : {noiseAt, phaseAt, filterAt}) {
    const QRect band{panel.left + 2, panel.top + 2, panel.right - 2, panel.top + 18};
    EXPECT_GT(CountShotPixels(shot, band, [](uint32_t p) { return p == 0x4C6A90; }),
              size_t(band.Width()) * 8);
    EXPECT_GT(CountShotPixels(shot, panel, [](uint32_t p) { return p == 0xF4F5F7; }),
              size_t(panel.Width()) * size_t(panel.Height()) / 4);
  }
  EXPECT_GT(DistinctColours(shot, previewAt), 20u) << "the whole texture's preview is rendered";
}

}  // namespace
