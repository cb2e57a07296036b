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
        editor->Working().Channel(C3dBaseMaterial::kDiffuseColor).SetTexture(texture, 0);
        editor->Working().Channel(C3dBaseMaterial::kDiffuseColor).driver = 0x10000000u;
        editor->RefreshFromMaterial();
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

}  // namespace
