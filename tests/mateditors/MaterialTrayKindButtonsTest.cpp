// A tray's kind buttons take real clicks whichever of them is lit: on a procedural tray the
// picture button gives the tray a picture texture, and back.
#include <gtest/gtest.h>

#include <vector>

#include "MaterialEditorFixture.h"
#include "app/ElementBinding.h"
#include "materials/C3dBaseTexture.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/C3dTexture.h"
#include "materials/C3dBaseMaterial.h"
#include "materials/CPictTexture.h"
#include "mateditors/pictures/CPictTexturesEditor.h"
#include "quorl/CImElement.h"

namespace {

TEST_F(MaterialEditorTest, ClicksOnTheUnlitKindButtonSwitchTheTraysKind) {
  std::vector<int32_t> kinds;  // of tray A's texture: at the start, after "Pict", after "Proc"
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 9, true);
        // A picture to choose from, there when the editor opens.
        C3dCImage* image = nullptr;
        ASSERT_EQ(C3dCImageList::Shared()->NewImage(image, 4, 4), 0);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dTexture* texture = C3dTexture::Create();
        MaterialEditorProgram::ShowInTrayA(*editor, C3dBaseMaterial::kDiffuseColor, texture);
        auto centre = [this, editor](const char* name) {
          CElement* e = FindSubElement(editor->Tray(0), name);
          const QRect r = e ? e->PhLocation() : QRect{};
          return Desktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        };
        auto kind = [editor]() {
          C3dBaseTexture* t = editor->TrayTexture(0);
          return t ? int32_t(t->GetKind()) : 0;
        };
        kinds.push_back(kind());
        CScriptDriver s = Script();
        s.PressAt(centre("tray pict sel")).WaitMs(20).Release().WaitMs(60);
        s.Then([&, kind](CConsole&) { kinds.push_back(kind()); });
        s.PressAt(centre("tray texture sel")).WaitMs(20).Release().WaitMs(60);
        s.Then([&, kind](CConsole&) { kinds.push_back(kind()); });
      },
      600);
  const std::vector<int32_t> expected = {int32_t(C3dBaseTexture::kProceduralKind),
                                         int32_t(C3dBaseTexture::kPictureKind),
                                         int32_t(C3dBaseTexture::kProceduralKind)};
  EXPECT_EQ(kinds, expected);
}

// With no picture in the document, "Pict" cannot choose one: the tray keeps its procedural
// texture with "Proc" lit, and Picture Textures opens so that one can be loaded; its "ok" then
// puts that picture into the tray, its "cancel" leaves the tray as it was.
struct PictWithoutPicturesCase {
  const char* button;
  bool pictureInTray;
};

TEST_F(MaterialEditorTest, PictWithNoPictureOpensPictureTexturesAndKeepsTheTrayUntilOk) {
  const PictWithoutPicturesCase cases[] = {{"ok", true}, {"cancel", false}};
  for (const PictWithoutPicturesCase& c : cases) {
    SCOPED_TRACE(c.button);
    MaterialEditorProgram program;
    bool opened = false, keptProcedural = false, procLit = false, pictUnlit = false, pictured = false;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 9, true);
          ASSERT_EQ(C3dCImageList::Shared()->Count(), 0);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          C3dTexture* texture = C3dTexture::Create();
          MaterialEditorProgram::ShowInTrayA(*editor, C3dBaseMaterial::kDiffuseColor, texture);
          auto opacity = [editor](int32_t entry) {
            auto* e = dynamic_cast<CImElement*>(editor->Tray(0)->Descendency()[size_t(entry)]);
            return e ? e->ImOpacity() : -1.0;
          };
          CElementMessage pict =
              MaterialEditorProgram::Press("tray pict sel", CMaterialEditor::kCanvasName, "0");
          ASSERT_EQ(editor->HandleButtonMessage(pict), kResultHandled);
          keptProcedural = editor->TrayTexture(0) == texture;
          procLit = opacity(8) == 1.0;
          pictUnlit = opacity(9) == 0.0;
          auto* pictures =
              dynamic_cast<CPictTexturesEditor*>(program.appl.Controller().Canvas(kWordPictTextures));
          ASSERT_NE(pictures, nullptr);
          opened = pictures->Visible();
          if (!opened) return;
          // The user loads a picture there.
          C3dCImage* image = nullptr;
          ASSERT_EQ(C3dCImageList::Shared()->NewImage(image, 4, 4), 0);
          ASSERT_EQ(pictures->ShowPictures(nullptr), 0);
          CScriptDriver s = program.Script();
          s.PressAt(*pictures, c.button).WaitMs(30).Release().WaitMs(150);
          s.Then([&, editor, image](CConsole&) {
            auto* now = dynamic_cast<CPictTexture*>(editor->TrayTexture(0));
            pictured = now && now->Image() == image;
          });
        },
        600);
    EXPECT_TRUE(keptProcedural) << "no picture to show: the tray keeps its texture";
    EXPECT_TRUE(procLit);
    EXPECT_TRUE(pictUnlit) << "the lit button names the kind the tray holds";
    EXPECT_TRUE(opened) << "Picture Textures opens to load a picture";
    EXPECT_EQ(pictured, c.pictureInTray);
  }
}

}  // namespace
