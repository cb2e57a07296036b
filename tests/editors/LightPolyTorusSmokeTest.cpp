// The light, polygon smoothing and torus dialogs open in the real program's window under a virtual X display,
// by the document window's edit of a selected cone light, and shows its rendered preview; the shot is saved
// to the screenshots folder and checked by its pixels.
#include <gtest/gtest.h>

#include <string>

#include "../quorl/PngWriter.h"
#include "EditorsSmokeStart.h"
#include "app/CUIController.h"
#include "editors/CLightEditor.h"
#include "editors/CPolyEditor.h"
#include "editors/CTorusEditor.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dTorusType.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "support/ShotPixels.h"

namespace {

// The drive callback only collects rectangles, a flag and the shot in captured variables, and the
// checks wait until RunEditorsSmoke has returned. An ASSERT inside the lambda would leave just the
// lambda, and the test would carry on.
TEST(EditorsSmoke, TheLightEditorOpensWithItsPreviewRendered) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect at{}, preview{};
  bool rendered = false;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    CDocWindow* w = r.peers->Window();
    // Every early return in this callback comes before Shoot, so a failed setup step shows up
    // below as a wrong shot count, not as puzzling pixel numbers.
    if (!w) return;
    auto* cone = dynamic_cast<C3dLight*>(C3dConeLight::Create());
    if (!cone || w->Model().Elements().Add(cone) != 0) return;
    cone->SetIntensity(10.0);
    cone->SetRenderFlags(C3dLight::kRenderIsLight | C3dLight::kRenderShapedLight, true);
    // Red well above blue, which is what the warm test on the preview looks for.
    cone->SetColor(CRGBColor(1.0f, 0.9f, 0.6f));
    w->RebuildObjectLists(true);
    // Clearing first leaves the cone as the whole selection, so the edit command acts on it alone.
    w->Selection().Clear();
    w->Selection().Add(cone, false);
    w->EditSelection();
    auto* editor = dynamic_cast<CLightEditor*>(ui.Canvas(kWordLightEditor));
    if (!editor || !editor->Visible()) return;
    // The preview is rendered in pieces, one per call. The limit of 200 keeps a preview that never
    // completes from hanging the run; rendered then stays false and the check below reports it.
    for (int i = 0; i < 200 && editor->PreviewPending(); ++i) editor->RenderPreview();
    rendered = !editor->PreviewPending();
    at = editor->Location();
    CElement* e = nullptr;
    // FindByName returns 0 when it finds the element. Its place is turned into desktop coordinates
    // because the shot is read in those.
    if (editor->FindByName("light preview", &e) == 0)
      preview = editor->LocalToQuorlDesktopRect(e->PhLocation());
    // The shot has to come before EndModal, while the dialog is still up.
    r.Shoot("editors_edit_light");
    editor->EndModal();
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  // Saved ahead of the pixel checks, so a failing one leaves a picture to look at.
  ASSERT_TRUE(WritePng(shot, dir + "/" + run.shots[0].first + ".png"));
  EXPECT_TRUE(rendered);
  ASSERT_GT(at.Width(), 300);
  ASSERT_LE(at.right, shot.Width());
  ASSERT_LE(at.bottom, shot.Height());
  const size_t area = size_t(at.Width()) * size_t(at.Height());
  // The light face under its blue band, with dark captions.
  EXPECT_GT(CountShotPixels(shot, at, [](uint32_t p) { return p == 0xF4F5F7; }), area / 4);
  // The band must fill the equivalent of more than 20 full rows: over 8000 pixels for a dialog 400
  // wide.
  EXPECT_GT(CountShotPixels(shot, at, [](uint32_t p) { return p == 0x4C6A90; }), size_t(at.Width()) * 20);
  EXPECT_GT(CountShotPixels(shot, at, IsDarkText), 300u);
  // The preview: the ground lit by the warm cone below it, dark around.
  ASSERT_GT(preview.Width(), 100);
  // Red above 40 drops the dark surroundings, and the lead of 10 over blue drops greys. 0xC8B478
  // (200, 180, 120) passes; the dialog face 0xF4F5F7 fails, as 244 is below 247 + 10. Adding to
  // blue avoids an unsigned subtraction that could wrap.
  auto warm = [](uint32_t p) {
    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 40 && r >= b + 10 && g >= b;
  };
  const size_t previewArea = size_t(preview.Width()) * size_t(preview.Height());
  EXPECT_GT(CountShotPixels(shot, preview, warm), previewArea / 50);
  // At least one pixel must not be warm, so a preview flooded with one warm colour fails.
  EXPECT_LT(CountShotPixels(shot, preview, warm), previewArea);
}

// The torus dialog opens by the window's edit of a selected torus and draws its wireframe.
TEST(EditorsSmoke, TheTorusEditorOpensWithItsWireframe) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect at{}, preview{};
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    CDocWindow* w = r.peers->Window();
    if (!w) return;
    auto* torus = dynamic_cast<C3dTorusType*>(C3dTorusType::Create());
    if (!torus || w->Model().Elements().Add(torus) != 0) return;
    torus->SetShape(1.0, 0.25);
    w->RebuildObjectLists(true);
    w->Selection().Clear();
    w->Selection().Add(torus, false);
    // The same call opened the light editor for a cone; the kind of the selected object decides
    // which dialog comes up.
    w->EditSelection();
    auto* editor = dynamic_cast<CTorusEditor*>(ui.Canvas(kWordTorusEditor));
    if (!editor || !editor->Visible()) return;
    // Drawn explicitly so that the wires are in the preview when the shot is taken.
    editor->DrawPreview();
    at = editor->Location();
    CElement* e = nullptr;
    if (editor->FindByName("torus", &e) == 0) preview = editor->LocalToQuorlDesktopRect(e->PhLocation());
    r.Shoot("editors_edit_tori");
    editor->EndModal();
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  ASSERT_TRUE(WritePng(shot, dir + "/" + run.shots[0].first + ".png"));
  ASSERT_GT(at.Width(), 200);
  ASSERT_LE(at.right, shot.Width());
  ASSERT_LE(at.bottom, shot.Height());
  const size_t area = size_t(at.Width()) * size_t(at.Height());
  EXPECT_GT(CountShotPixels(shot, at, [](uint32_t p) { return p == 0xF4F5F7; }), area / 4);
  EXPECT_GT(CountShotPixels(shot, at, IsDarkText), 200u);
  // The preview: grey ground with the selected torus's red wires.
  ASSERT_GT(preview.Width(), 100);
  const size_t previewArea = size_t(preview.Width()) * size_t(preview.Height());
  EXPECT_GT(CountShotPixels(shot, preview, [](uint32_t p) { return p == 0xCACACA; }), previewArea / 3);
  // Red must lead green by more than 25, which no grey does: the ground 0xCACACA gives 202 against
  // 227. A wire of 0xC04040 gives 192 against 89 and counts.
  auto red = [](uint32_t p) { return ((p >> 16) & 0xFF) > ((p >> 8) & 0xFF) + 25; };
  // A fixed count, not a share of the area, because thin wires cover little of it.
  EXPECT_GT(CountShotPixels(shot, preview, red), 100u);
}

// The polygon smoothing dialog opens by the window's edit of a selected mesh and counts its
// polygons.
TEST(EditorsSmoke, ThePolyEditorOpensWithItsStatus) {
  const std::string dir = EditorsSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  QRect at{}, slider{};
  std::string status;
  EditorsSmokeRun run;
  run.drive = [&](EditorsSmokeRun& r) {
    CUIController& ui = r.appl->Controller();
    CDocWindow* w = r.peers->Window();
    if (!w) return;
    auto* mesh = dynamic_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create());
    if (!mesh) return;
    // The two triangles share the edge from (1,0,0) to (0,1,0) and form a unit square, both wound
    // the same way. They are counted separately, hence the "2 polygons" expected below.
    mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0));
    mesh->AddTriangle(C3dVector(1, 0, 0), C3dVector(1, 1, 0), C3dVector(0, 1, 0));
    // Runs after the last triangle, so that the bounds take in both before the mesh joins the
    // document.
    mesh->ComputeBounds();
    if (w->Model().Elements().Add(mesh) != 0) return;
    w->RebuildObjectLists(true);
    w->Selection().Clear();
    w->Selection().Add(mesh, false);
    w->EditSelection();
    auto* editor = dynamic_cast<CPolyEditor*>(ui.Canvas(kWordPolyEditor));
    if (!editor || !editor->Visible()) return;
    // Copied into a string of the test, since it is compared only after the dialog has ended.
    status = editor->StatusShown();
    at = editor->Location();
    CElement* e = nullptr;
    if (editor->FindByName("slider", &e) == 0) slider = editor->LocalToQuorlDesktopRect(e->PhLocation());
    r.Shoot("editors_edit_poly");
    editor->EndModal();
  };
  ASSERT_EQ(RunEditorsSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 1u);
  const CImage& shot = run.shots[0].second;
  ASSERT_TRUE(WritePng(shot, dir + "/" + run.shots[0].first + ".png"));
  EXPECT_EQ(status, "2 polygons");
  ASSERT_GT(at.Width(), 200);
  ASSERT_LE(at.right, shot.Width());
  ASSERT_LE(at.bottom, shot.Height());
  const size_t area = size_t(at.Width()) * size_t(at.Height());
  EXPECT_GT(CountShotPixels(shot, at, [](uint32_t p) { return p == 0xF4F5F7; }), area / 4);
  EXPECT_GT(CountShotPixels(shot, at, IsDarkText), 200u);
  // The slider filled from the right for the 85-degree angle.
  const size_t sliderArea = size_t(slider.Width()) * size_t(slider.Height());
  // If the slider was not found, its rectangle is still empty and the area is 0; the strict
  // comparison then fails, so no separate width check is needed.
  EXPECT_GT(CountShotPixels(shot, slider, [](uint32_t p) { return p == CPolyEditor::kSliderColour; }),
            sliderArea / 3);
}

}  // namespace
