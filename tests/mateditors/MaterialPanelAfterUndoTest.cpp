// The transform panel stays open over changes that replace the working material's textures
// (Ctrl+Z, Ctrl+V, "paste", "reset", "randomize"): afterwards it shows a texture that is still
// alive, the tray's own, never the one the change let go.
#include <gtest/gtest.h>

#include <string>

#include "MaterialEditorFixture.h"
#include "app/ElementBinding.h"
#include "materials/C3dTexture.h"
#include "math/C3dVector.h"
#include "quorl/CEvent.h"
#include "materials/C3dBaseMaterial.h"

namespace {

enum class PanelChange { kUndoKey, kPasteKey, kPasteButton, kResetButton, kRandomButton };

struct PanelChangeCase {
  const char* what;
  PanelChange change;
};

TEST(MaterialPanelAfterChange, ThePanelShowsTheTraysLiveTextureAfterTheMaterialIsReplaced) {
  const PanelChangeCase cases[] = {{"Ctrl+Z", PanelChange::kUndoKey},
                                   {"Ctrl+V", PanelChange::kPasteKey},
                                   {"paste", PanelChange::kPasteButton},
                                   {"reset", PanelChange::kResetButton},
                                   {"randomize", PanelChange::kRandomButton}};
  for (const PanelChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialEditorProgram program;
    bool panelShown = false, panelOnTrayTexture = false;
    std::string scaleShown;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 4, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          // The undo copy and the clipboard hold tray A with a texture of scale 3.
          C3dTexture* kept = C3dTexture::Create();
          kept->SetScale(C3dVector(3.0, 3.0, 3.0));
          editor->Working().Channel(C3dBaseMaterial::kDiffuseColor).SetTexture(kept, 0);
          editor->Working().Channel(C3dBaseMaterial::kDiffuseColor).driver = 0x10000000u;
          editor->TakeUndoCopy();
          CElementMessage copy = MaterialEditorProgram::Press("copy");
          editor->HandleButtonMessage(copy);
          // The user's tray A texture now has scale 1; the panel is open on it.
          C3dTexture* edited = C3dTexture::Create();
          edited->SetScale(C3dVector(1.0, 1.0, 1.0));
          editor->Working().Channel(C3dBaseMaterial::kDiffuseColor).SetTexture(edited, 0);
          editor->RefreshFromMaterial();
          CElementMessage open =
              MaterialEditorProgram::Press("tray edit button", CMaterialEditor::kCanvasName, "0");
          open.point1 = program.Desktop({20, 20});
          ASSERT_EQ(editor->HandleButtonMessage(open), kResultHandled);
          ASSERT_EQ(editor->ShownPanelTexture(), edited);
          CScriptDriver s = program.Script();
          if (c.change == PanelChange::kUndoKey || c.change == PanelChange::kPasteKey) {
            const bool undo = c.change == PanelChange::kUndoKey;
            s.Key(undo ? 'Z' : 'V', undo ? 'z' : 'v', kModControl).WaitMs(40);
          } else {
            const char* button = c.change == PanelChange::kPasteButton   ? "paste"
                                 : c.change == PanelChange::kResetButton ? "reset"
                                                                         : "randomize";
            s.Then([editor, button](CConsole&) {
              CElementMessage press = MaterialEditorProgram::Press(button);
              editor->HandleButtonMessage(press);
            });
          }
          s.Then([&, editor](CConsole&) {
            panelShown = editor->TransformPanelShown();
            // Whatever the tray shows now (a texture a channel still uses, or the one the tray
            // kept), the panel shows that same texture.
            C3dBaseTexture* trayTexture = reinterpret_cast<C3dBaseTexture*>(
                editor->Tray(editor->PanelTray())->UserData(CMaterialEditor::kTrayTextureWord));
            panelOnTrayTexture = editor->ShownPanelTexture() == trayTexture;
            auto* field = dynamic_cast<CTxElement*>(FindSubElement(editor->TransformPanel(), "scale x"));
            scaleShown = field ? field->TxString() : "?";
          });
        },
        600);
    EXPECT_TRUE(panelShown);
    EXPECT_TRUE(panelOnTrayTexture) << "the panel points at a texture the tray no longer holds";
    if (c.change == PanelChange::kUndoKey || c.change == PanelChange::kPasteKey ||
        c.change == PanelChange::kPasteButton) {
      EXPECT_EQ(scaleShown, "300") << "the panel shows the restored texture's scale";
    }
  }
}

}  // namespace
