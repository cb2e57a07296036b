// The preset library's answers to the material editor. A texture preset chosen for a tray, the
// library opened by a Shift-press on the tray's name: its "ok" puts a copy of the chosen preset
// into the tray (in every channel slot that uses it) with the tray's mapping; its "cancel" leaves
// the tray alone; a plain press pops the texture presets up by category. A material preset chosen
// from "Presets": the editor shows what the library put into its working material.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaterialEditorFixture.h"
#include "mateditors/presets/CTexturePresetMenus.h"
#include "math/CRGBColor.h"
#include "materials/C3dTexture.h"
#include "mateditors/presets/PresetKind.h"

namespace {

// What tray A's element holds (its user-data word), as opposed to what a channel holds.
C3dBaseTexture* TrayAElementTexture(CMaterialEditor& editor) {
  // The word keeps the pointer as an integer, so a tray without a texture gives null here.
  return reinterpret_cast<C3dBaseTexture*>(editor.Tray(0)->UserData(CMaterialEditor::kTrayTextureWord));
}

// The two ways to leave the library, and whether the tray's texture must have been exchanged
// afterwards.
struct TrayPresetCase {
  const char* button;  // of the library
  bool replaced;
};

TEST_F(MaterialEditorTest, AShiftChosenTexturePresetGoesIntoTheTrayWithItsMapping) {
  const TrayPresetCase cases[] = {{"ok", true}, {"cancel", false}};
  for (const TrayPresetCase& c : cases) {
    SCOPED_TRACE(c.button);
    MaterialEditorProgram program;
    bool libraryOpened = false, forTextures = false, slotsHoldTray = false, pendingCleared = false;
    bool sameAsOld = false, closed = false, stillOld = false;
    int32_t tag = -1, mode = -1;
    double scaleZ = -1, offsetX = -1;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          // Seeded before the editor opens. The numbers 11 and 12 mark the two presets, and the
          // one in well 1, counted from 0, is 12.
          program.Seed(kPresetTexture, "Ground Textures.ttnt", {11, 12});
          MaterialEditorProgram::AddTaggedCube(w, 1, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          C3dBaseMaterial& m = editor->Working();
          C3dTexture* old = C3dTexture::Create();
          // The mapping mode, scale and offset are given values that can be recognised later. They
          // belong to the tray and must outlive the exchange of the texture, whichever button is
          // pressed.
          old->SetMapping(7, 0);
          old->SetScale(C3dVector(1.0, 2.0, 3.0));
          old->SetOffset(C3dVector(0.25, 0.0, 0.0));
          // Two channels share one texture and one driver word. The preset has to reach both
          // slots, or the channels of a single tray would show different textures.
          for (int32_t channel : {int32_t(C3dBaseMaterial::kDiffuseColor), int32_t(C3dBaseMaterial::kBump)}) {
            m.Channel(channel).SetTexture(old, 0);
            m.Channel(channel).driver = 0x10000000u;
          }
          editor->RefreshFromMaterial();
          const QRect name = editor->Tray(0)->Descendency()[0]->PhLocation();
          const QPoint at = program.Desktop({(name.left + name.right) / 2, (name.top + name.bottom) / 2});
          CScriptDriver s = program.Script();
          // Shift goes down before the press and up only after the release; without it the press
          // would pop up the category menus instead of opening the library.
          s.KeyDown(kVkShift, 0, kModShift).WaitMs(20);
          s.PressAt(at).WaitMs(20).Release().WaitMs(40);
          s.KeyUp(kVkShift).WaitMs(40);
          s.Then([&, editor, old](CConsole&) {
            CPresetLibrary* library = program.Library();
            libraryOpened =
                library && library->Visible() && library->Requester() == CMaterialEditor::kCanvasName;
            forTextures = library && library->Kind() == kPresetTexture;
            // Leaves before the library is used, as it may be null here; the flags then report the
            // failure.
            if (!libraryOpened) return;
            const QPoint well = program.WellCentre(*library, 1);
            // A second script is built inside the step because the well's place on the screen can
            // be asked for only once the library is open.
            CScriptDriver more = program.Script();
            more.MoveTo(well).PressAt(well).WaitMs(20).Release().WaitMs(40);
            more.PressAt(*library, c.button).WaitMs(30).Release().WaitMs(150);
            more.Then([&, editor, library, old](CConsole&) {
              closed = !library->Visible();
              C3dBaseTexture* now = editor->TrayTexture(0);
              auto* procedural = dynamic_cast<C3dTexture*>(now);
              // The tray's texture, the channel's slot and the tray element's own word must all be
              // the same pointer, in the "cancel" case too.
              sameAsOld = now == editor->Working().Channel(C3dBaseMaterial::kDiffuseColor).slot[0] &&
                          TrayAElementTexture(*editor) == now;
              // Compares addresses only. The old texture is not read, since it may have been
              // replaced by now.
              stillOld = now == old;
              tag = procedural ? int32_t(procedural->TextureData().colorMap.colorA) : -1;
              mode = now ? now->MappingMode() : -1;
              scaleZ = now ? now->Scale().z : -1;
              offsetX = now ? now->Offset().x : -1;
              slotsHoldTray = now && editor->Working().Channel(C3dBaseMaterial::kBump).slot[0] == now;
              // Zero means that no tray waits for a preset any more. Both buttons have to clear
              // it, or a later answer from the library could be taken for this request.
              pendingCleared = editor->TexturePresetPending() == 0;
            });
          });
        },
        1200);
    EXPECT_TRUE(libraryOpened) << "Shift on the tray's name opens the library for the editor";
    EXPECT_TRUE(forTextures);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(sameAsOld) << "the tray shows what the channel holds";
    EXPECT_TRUE(slotsHoldTray) << "both channels of the tray hold the same texture";
    EXPECT_EQ(stillOld, !c.replaced);
    if (c.replaced) {
      EXPECT_EQ(tag, 12) << "a copy of the chosen preset";
    }
    EXPECT_EQ(mode, 7) << "the tray's mapping stays";
    EXPECT_DOUBLE_EQ(scaleZ, 3.0);
    EXPECT_DOUBLE_EQ(offsetX, 0.25);
    EXPECT_TRUE(pendingCleared);
  }
}

// A press on a tray's name pops the texture presets up: a category's submenu lists its presets,
// and the one chosen there goes into the tray (the script answers in the submenu as a user's
// release there would).
TEST_F(MaterialEditorTest, ATexturePresetChosenInItsCategorysSubmenuGoesIntoTheTray) {
  int32_t rootItem = -1, subItem = -1, tag = -1;
  std::vector<std::string> shown;
  RunWithWindow(
      [&](CDocWindow& w) {
        Seed(kPresetTexture, "Ground Textures.ttnt", {11, 12, 13});
        AddTaggedCube(w, 1, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        // Tray A drives the diffuse colour with a texture of its own.
        C3dTexture* old = C3dTexture::Create();
        MaterialEditorProgram::ShowInTrayA(*editor, C3dBaseMaterial::kDiffuseColor, old);
        CPresetLibrary* library = Library();
        ASSERT_NE(library, nullptr);
        ASSERT_EQ(library->EnsureSetUp(), 0);
        CTexturePresetMenus* menus = library->TextureMenus();
        ASSERT_NE(menus, nullptr);
        // The menus are built up front so that the test can look up the item numbers the script
        // will need.
        ASSERT_EQ(menus->BuildTextureMenus(), 0);
        for (int32_t i = 0; i < menus->RootCount(); ++i)
          if (menus->RootText(i) == "Ground Textures") rootItem = i + 1;
        ASSERT_GT(rootItem, 0);
        shown = menus->SubmenuTexts(rootItem - 1);
        for (size_t j = 0; j < shown.size(); ++j)
          if (shown[j] == "preset 12") subItem = int32_t(j) + 1;
        ASSERT_GT(subItem, 0);
        const QRect name = editor->Tray(0)->Descendency()[0]->PhLocation();
        const QPoint at = Desktop({(name.left + name.right) / 2, (name.top + name.bottom) / 2});
        CScriptDriver s = Script();
        // The answer names the category's item id and the choice in its submenu. It is queued
        // before the press, because the press pops the menu up and the menu then needs its answer.
        s.AnswerNext(menus->RootMenu().ItemAt(rootItem - 1).id, subItem)
            .WaitMs(20)
            .PressAt(at)
            .WaitMs(20)
            .Release()
            .WaitMs(60)
            .Then([&, editor](CConsole&) {
              auto* procedural = dynamic_cast<C3dTexture*>(editor->TrayTexture(0));
              tag = procedural ? int32_t(procedural->TextureData().colorMap.colorA) : -1;
            });
      },
      1200);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(shown, (std::vector<std::string>{"preset 11", "preset 12", "preset 13"}));
  EXPECT_EQ(tag, 12);
}

struct MaterialPresetCase {
  const char* button;
  // With auto-key on, choosing a preset must give the same material as without it.
  bool autoKey;
  int32_t tag;  // of the working material afterwards
};

TEST_F(MaterialEditorTest, TheEditorShowsTheMaterialPresetTheLibraryGaveIt) {
  // A chosen preset leaves 12, the second seeded one; "cancel" leaves 1, the number the cube's
  // material was tagged with.
  const MaterialPresetCase cases[] = {{"ok", false, 12}, {"ok", true, 12}, {"cancel", false, 1}};
  for (const MaterialPresetCase& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.autoKey ? " auto-key" : ""));
    MaterialEditorProgram program;
    bool opened = false;
    int32_t tag = -1;
    // The two start unequal, so a run that never reaches the last step cannot pass the comparison
    // of the colours.
    uint32_t dot = 1, shouldShow = 0;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          program.Seed(kPresetMaterial, "Ground Materials.tmat", {11, 12});
          MaterialEditorProgram::AddTaggedCube(w, 1, true);
          w.Model().Clock().autoKey = c.autoKey;
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          CScriptDriver s = program.Script();
          s.PressAt(program.At("right arrow")).WaitMs(20).Release().WaitMs(60);
          s.Then([&, editor](CConsole&) {
            CPresetLibrary* library = program.Library();
            opened = library && library->Visible() && library->Kind() == kPresetMaterial;
            if (!opened) return;
            const QPoint well = program.WellCentre(*library, 1);
            CScriptDriver more = program.Script();
            more.MoveTo(well).PressAt(well).WaitMs(20).Release().WaitMs(40);
            more.PressAt(*library, c.button).WaitMs(30).Release().WaitMs(150);
            more.Then([&, editor](CConsole&) {
              const C3dBaseMaterial& m = editor->Working();
              tag = MaterialTag(&m);
              const float* v = m.ColorChannel(0).value;
              // The expected dot is worked out from the working material itself, so the check
              // holds for the preset and for the cancelled case alike.
              shouldShow = CRGBColor::Pack(CRGBColor(v[0], v[1], v[2]));
              auto* shown = dynamic_cast<CImElement*>(editor->Row(0)->Descendency()[0]);
              dot = shown ? uint32_t(shown->Value(1)) : 1;
            });
          });
        },
        1200);
    EXPECT_TRUE(opened) << "\"Presets\" opens the library for materials";
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(dot, shouldShow) << "the colour dot shows the working material's colour";
  }
}

}  // namespace
