// With auto-key on, the release of a dragged transform field keys the texture the panel shows,
// also after "Deep" on another tray (which makes that tray the answers' tray) while the panel
// stays on its own.
#include <gtest/gtest.h>

#include "DeepTextureFixture.h"
#include "MaterialEditorFixture.h"
#include "materials/C3dTexture.h"
#include "math/C3dVector.h"
#include "materials/C3dBaseMaterial.h"

namespace {

struct PanelKeyCounts {
  int32_t shown = -1;  // keys of the texture the panel shows (tray B)
  int32_t other = -1;  // keys of the texture deep-edited meanwhile (tray A)
  bool panelOnB = false;
};

TEST(MaterialPanelKeys, AFieldsReleaseKeysThePanelsTextureAfterADeepEditOfAnotherTray) {
  MaterialEditorProgram program;
  PanelKeyCounts counts;
  program.RunWithWindow(
      [&](CDocWindow& w) {
        w.Model().Clock().autoKey = true;
        MaterialEditorProgram::AddTaggedCube(w, 3, true);
        CMaterialEditor* editor = program.OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dTexture* a = C3dTexture::Create();
        C3dTexture* b = C3dTexture::Create();
        editor->Working().Channel(C3dBaseMaterial::kDiffuseColor).SetTexture(a, 0);
        editor->Working().Channel(C3dBaseMaterial::kDiffuseColor).driver = 0x10000000u;
        editor->Working().Channel(C3dBaseMaterial::kBump).SetTexture(b, 0);
        editor->Working().Channel(C3dBaseMaterial::kBump).driver = 0x20000000u;
        editor->RefreshFromMaterial();
        CElementMessage open =
            MaterialEditorProgram::Press("tray edit button", CMaterialEditor::kCanvasName, "1");
        open.point1 = program.Desktop({20, 20});
        ASSERT_EQ(editor->HandleButtonMessage(open), kResultHandled);
        CElementMessage deepEdit =
            MaterialEditorProgram::Press("tray deep edit", CMaterialEditor::kCanvasName, "0");
        ASSERT_EQ(editor->HandleButtonMessage(deepEdit), kResultHandled);
        auto* deep = dynamic_cast<CDeepTextureEditor*>(program.appl.Controller().Canvas(kWordDeepTexture));
        ASSERT_NE(deep, nullptr);
        CScriptDriver s = program.Script();
        s.PressAt(*deep, "cancel").WaitMs(30).Release().WaitMs(150);
        s.Then([&, editor, a, b](CConsole&) {
          counts.panelOnB = editor->TransformPanelShown() && editor->ShownPanelTexture() == b;
          const int32_t aBefore = program.KeyCount(*a), bBefore = program.KeyCount(*b);
          // What a Shift drag of "scale x" leaves: B's scale changed, then the field's release.
          b->SetScale(C3dVector(2.0, 1.0, 1.0));
          CElementMessage release(CElementMessage::kDragEnd, "scale x", nullptr,
                                  CMaterialEditor::kPanelTextGroup, 0);
          editor->HandleElementMessage(release);
          counts.shown = program.KeyCount(*b) - bBefore;
          counts.other = program.KeyCount(*a) - aBefore;
        });
      },
      600);
  EXPECT_TRUE(counts.panelOnB) << "the panel stays on tray B";
  EXPECT_EQ(counts.shown, 1) << "the dragged scale of the shown texture is keyed";
  EXPECT_EQ(counts.other, 0) << "the other tray's texture gets no key";
}

}  // namespace
