// "Deep" on a procedural tray: the deep texture editor opens over the material editor on the
// tray's texture; its "ok" hands the edit back into the channel's texture and the tray, its
// "cancel" leaves both as they were; either way the material editor is the modal one again and
// its own "ok" gives the selected object what the tray then holds.
#include <gtest/gtest.h>

#include <string>

#include "DeepTextureFixture.h"
#include "MaterialEditorFixture.h"
#include "app/ElementBinding.h"
#include "materials/C3dTexture.h"
#include "quorl/CTxElement.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"

namespace {

struct DeepRoundTripCase {
  const char* button;
  bool handedBack;
};

struct DeepRoundTripSeen {
  bool deepOpened = false;
  bool materialEditorModalAgain = false;
  int32_t channelComponents = -1;  // of the channel's texture after the deep editor closed
  std::string trayName;
  int32_t objectComponents = -1;  // of the object's diffuse texture after the material "ok"
};

TEST(MaterialDeepEditRoundTrip, TheDeepEditorsOkHandsBackAndItsCancelLeavesTheTray) {
  const DeepRoundTripCase cases[] = {{"ok", true}, {"cancel", false}};
  for (const DeepRoundTripCase& c : cases) {
    SCOPED_TRACE(c.button);
    MaterialEditorProgram program;
    DeepRoundTripSeen seen;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          C3dObject* cube = MaterialEditorProgram::AddTaggedCube(w, 7, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          C3dTexture* texture = C3dTexture::Create();
          FillKnownTexture(texture->TextureData(), 1, 3);
          texture->SetName("Rock");
          MaterialEditorProgram::ShowInTrayA(*editor, C3dBaseMaterial::kDiffuseColor, texture);
          CElementMessage deepEdit =
              MaterialEditorProgram::Press("tray deep edit", CMaterialEditor::kCanvasName, "0");
          ASSERT_EQ(editor->HandleButtonMessage(deepEdit), kResultHandled);
          auto* deep = dynamic_cast<CDeepTextureEditor*>(program.appl.Controller().Canvas(kWordDeepTexture));
          ASSERT_NE(deep, nullptr);
          seen.deepOpened = deep->Visible();
          // The user's edit in the deep editor: three components and another name.
          deep->Data().componentCount = 3;
          deep->Working().SetName("Rock 2");
          CScriptDriver s = program.Script();
          s.PressAt(*deep, c.button).WaitMs(30).Release().WaitMs(150);
          s.Then([&, editor](CConsole&) {
            seen.materialEditorModalAgain =
                editor->Visible() && editor->Level() == editor->Function().ModalLevel();
            auto* now = dynamic_cast<C3dTexture*>(editor->TrayTexture(0));
            seen.channelComponents = now ? now->TextureData().componentCount : -1;
            CElement* name = editor->Tray(0) ? FindSubElement(editor->Tray(0), "tray name") : nullptr;
            auto* text = dynamic_cast<CTxElement*>(name);
            seen.trayName = text ? text->TxString() : "?";
          });
          s.PressAt(*editor, "ok").WaitMs(30).Release().WaitMs(150);
          s.Then([&, cube](CConsole&) {
            C3dBaseMaterial* m = cube->Material();
            auto* t =
                m ? dynamic_cast<C3dTexture*>(m->Channel(C3dBaseMaterial::kDiffuseColor).slot[0]) : nullptr;
            seen.objectComponents = t ? t->TextureData().componentCount : -1;
          });
        },
        900);
    EXPECT_TRUE(seen.deepOpened);
    EXPECT_TRUE(seen.materialEditorModalAgain);
    EXPECT_EQ(seen.channelComponents, c.handedBack ? 3 : 1);
    EXPECT_EQ(seen.trayName, c.handedBack ? "Rock 2" : "Rock");
    EXPECT_EQ(seen.objectComponents, c.handedBack ? 3 : 1) << "the object takes what the tray holds";
  }
}

}  // namespace
