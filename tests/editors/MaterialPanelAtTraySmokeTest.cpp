// The material editor in the real program's window under a virtual X display, its texture
// transform panel opened by the edit button of the rightmost tray, as a user opens it: the panel
// lies wholly inside the editor with its "ok" shown. Saved to the screenshots folder and checked
// by its pixels.
#include <gtest/gtest.h>

#include <string>

#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/material/CMaterialEditor.h"
#include "materials/C3dTexture.h"
#include "support/ShotPixels.h"

namespace {

TEST(EditorsSmoke, TheTransformPanelOpensInsideTheEditorFromTheLastTray) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect editorAt{}, panelAt{}, okAt{}, trayButtonAt{}, litKindAt{}, otherKindAt{};
  bool panelShown = false;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    if (ui.DoCommand(MakeFourCC("emat")) != kResultHandled) return;
    auto* editor = dynamic_cast<CMaterialEditor*>(ui.Canvas(kWordMaterialEditor));
    if (!editor) return;
    // Tray D drives the bump.
    C3dTexture* texture = C3dTexture::Create();
    texture->SetName("Ridges");
    editor->Working().Channel(C3dBaseMaterial::kBump).SetTexture(texture, 0);
    editor->Working().Channel(C3dBaseMaterial::kBump).driver = 0x80000000u;
    editor->RefreshFromMaterial();
    CElement* button = FindSubElement(editor->Tray(3), "tray edit button");
    CElement* procedural = FindSubElement(editor->Tray(3), "tray texture sel");
    CElement* picture = FindSubElement(editor->Tray(3), "tray pict sel");
    if (!button || !procedural || !picture) return;
    litKindAt = editor->LocalToQuorlDesktopRect(procedural->PhLocation());
    otherKindAt = editor->LocalToQuorlDesktopRect(picture->PhLocation());
    r.Shoot("editors_material_tray_kinds");
    const QRect b = button->PhLocation();
    CElementMessage open(CElementMessage::kUsed, "tray edit button", "3", CMaterialEditor::kCanvasName, 0);
    open.point1 = editor->LocalToQuorlDesktop({(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    editor->HandleButtonMessage(open);
    panelShown = editor->TransformPanelShown();
    editorAt = editor->Location();
    panelAt = editor->LocalToQuorlDesktopRect(editor->TransformPanel()->PhLocation());
    if (CElement* ok = FindSubElement(editor->TransformPanel(), "ok"))
      okAt = editor->LocalToQuorlDesktopRect(ok->PhLocation());
    if (CElement* tray = FindSubElement(editor->TransformPanel(), "tray button d"))
      trayButtonAt = editor->LocalToQuorlDesktopRect(tray->PhLocation());
    r.Shoot("editors_material_panel_at_tray");
  };
  ASSERT_EQ(RunEditorsSmoke<CMatEditorProgramPeers>(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_TRUE(panelShown);
  ASSERT_EQ(run.shots.size(), 2u);
  const CImage& kinds = run.shots[0].second;
  const CImage& shot = run.shots[1].second;
  ASSERT_TRUE(WritePng(kinds, dir + "/editors_material_tray_kinds.png"));
  ASSERT_TRUE(WritePng(shot, dir + "/editors_material_panel_at_tray.png"));
  // Both kind buttons of the tray show: the procedural one lit, with its white caption; the
  // picture one that switches the tray to a picture, with its dark caption.
  EXPECT_GT(CountShotPixels(kinds, litKindAt, [](uint32_t p) { return (p & 0xFFFFFF) == 0xFFFFFF; }), 5u);
  EXPECT_GT(CountShotPixels(kinds, otherKindAt, IsDarkText), 5u) << "the picture button is not drawn";
  EXPECT_GE(panelAt.left, editorAt.left);
  EXPECT_GE(panelAt.top, editorAt.top);
  EXPECT_LE(panelAt.right, editorAt.right);
  EXPECT_LE(panelAt.bottom, editorAt.bottom);
  // The panel's face and its dark numbers where it lies; its "ok" drawn with its caption.
  const size_t panelArea = size_t(panelAt.Width()) * size_t(panelAt.Height());
  EXPECT_GT(CountShotPixels(shot, panelAt, [](uint32_t p) { return p == 0xDCE0E6; }), panelArea / 4);
  EXPECT_GT(CountShotPixels(shot, panelAt, IsDarkText), 100u);
  ASSERT_FALSE(QIsEmpty(okAt));
  EXPECT_GT(CountShotPixels(shot, okAt, [](uint32_t p) { return p != 0xDCE0E6; }), size_t(okAt.Width()));
  // The panel's button of its tray names the tray.
  ASSERT_FALSE(QIsEmpty(trayButtonAt));
  EXPECT_GT(CountShotPixels(shot, trayButtonAt, IsDarkText), 5u) << "the tray button has no letter";
}

}  // namespace
