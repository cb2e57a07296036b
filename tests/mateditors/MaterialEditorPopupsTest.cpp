// The material editor's popups driven as a user drives them, with the script answering the
// popup menus: a tray's mapping menu (the symmetric-tiles switch and the mapping kinds), the
// shading menus, the picture menu of a picture tray, and the Tab walk of the text edit popup
// through the transform panel's fields and the value sliders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MaterialEditorFixture.h"
#include "app/CMenuTable.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/widgets/CTextEditPopup.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/C3dTexture.h"
#include "materials/CPictTexture.h"
#include "mateditors/pictures/CPictTexturesEditor.h"
#include "quorl/CConsole.h"

namespace {

// Tray children by entry, as the canvas lays them out.
enum : int32_t { kTrayMappingText = 1, kTrayNameArrow = 7, kTrayMappingArrow = 10 };

// The desktop centre of entry `entry` of tray `tray`.
QPoint TrayEntryCentre(MaterialEditorProgram& program, int32_t tray, int32_t entry) {
  const QRect r = program.Editor()->Tray(tray)->Descendency()[size_t(entry)]->PhLocation();
  return program.Desktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

struct MappingMenuCase {
  const char* what;
  int32_t mode, flags;  // the texture's mapping before
  int32_t answer;       // the item chosen in the popup, 0 none
  int32_t newMode, newFlags;
  const char* text;  // the tray's mapping text afterwards
};

TEST_F(MaterialEditorTest, TheMappingMenuPopupSetsTheKindOrTogglesOnlyTheSwitch) {
  const MappingMenuCase cases[] = {
      {"switch on", 4, 0x6, 13, 4, 0x7, "Planar from Above"},
      {"switch off", 4, 0x7, 13, 4, 0x6, "Planar from Above"},
      {"another kind", 4, 0x7, 3, 2, 0x7, "Parametric"},
      {"dismissed", 4, 0x6, 0, 4, 0x6, "Planar from Above"},
  };
  for (const MappingMenuCase& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialEditorProgram program;
    int32_t mode = -1, flags = -1, keys = -1;
    std::string text = "?";
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CMaterialEditor* editor = program.OpenOnCube(w);
          ASSERT_NE(editor, nullptr);
          w.Model().Clock().autoKey = true;
          C3dTexture* texture = C3dTexture::Create();
          texture->SetMapping(c.mode, uint32_t(c.flags));
          MaterialEditorProgram::ShowInTrayA(*editor, C3dBaseMaterial::kDiffuse, texture);
          CScriptDriver s = program.Script();
          s.AnswerNext(c.answer).PressAt(TrayEntryCentre(program, 0, kTrayMappingArrow)).WaitMs(20);
          s.Release().WaitMs(60);
          s.Then([&, editor, texture](CConsole&) {
            mode = texture->MappingMode();
            flags = int32_t(texture->MappingFlags());
            keys = program.KeyCount(*texture);
            auto* shown = dynamic_cast<CTxElement*>(editor->Tray(0)->Descendency()[kTrayMappingText]);
            text = shown ? shown->ShownText() : "";
          });
        },
        400);
    EXPECT_EQ(mode, c.newMode);
    EXPECT_EQ(flags, c.newFlags);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(keys > 0, c.answer != 0) << "a choice keys the mapping with auto-key on";
  }
}

// What each mapping kind does to a hit, in the words the tray and its menu use for it.
struct MappingNameCase {
  int32_t mode;
  const char* name;
};

TEST_F(MaterialEditorTest, TheTrayAndItsMappingMenuNameEachKindByWhatItDoes) {
  const MappingNameCase cases[] = {
      {0, "Object Space"},       // the object's own box
      {1, "World Space"},        // the scene's coordinates
      {2, "Parametric"},         // the surface's u and v
      {3, "Parametric, Sized"},  // u and v stretched by the object's size
      {4, "Planar from Above"},  // world x and z
      {5, "Spherical"},          // round the object's middle
      {6, "Cylindrical"},        // round the object's upright axis
      {7, "Reflection"},         // by the surface's facing
      {8, "Scattered"},          // by noise of the object's point
      {9, "Projected from Above"},
      {10, "Projected from Front"},
  };
  MaterialEditorProgram program;
  program.RunWithWindow(
      [&](CDocWindow& w) {
        CMaterialEditor* editor = program.OpenOnCube(w);
        ASSERT_NE(editor, nullptr);
        std::unique_ptr<CMenuTable> menu;
        ASSERT_EQ(CMenuTable::Create(editor->Environment(), CMaterialEditor::kMappingMenu, menu), 0);
        ASSERT_NE(menu, nullptr);
        C3dTexture* texture = C3dTexture::Create();
        MaterialEditorProgram::ShowInTrayA(*editor, C3dBaseMaterial::kDiffuse, texture);
        for (const MappingNameCase& c : cases) {
          SCOPED_TRACE(c.mode);
          texture->SetMapping(c.mode, 0);
          editor->RefreshFromMaterial();
          ASSERT_EQ(editor->RefreshTray(0, false), 0);
          auto* shown = dynamic_cast<CTxElement*>(editor->Tray(0)->Descendency()[kTrayMappingText]);
          ASSERT_NE(shown, nullptr);
          EXPECT_EQ(shown->ShownText(), c.name) << "the tray's mapping text";
          ASSERT_GT(menu->Count(), c.mode);
          EXPECT_STREQ(menu->Item(c.mode).text, c.name) << "the menu item that sets this kind";
        }
      },
      400);
}

// A picture renamed with letters beyond ASCII (kept in the Mac set, as a rename stores them)
// gives the tray its name in the set the interface shows.
TEST_F(MaterialEditorTest, APictureTraysNameShowsLettersBeyondAscii) {
  MaterialEditorProgram program;
  std::string shown = "?";
  program.RunWithWindow(
      [&](CDocWindow& w) {
        CMaterialEditor* editor = program.OpenOnCube(w);
        ASSERT_NE(editor, nullptr);
        C3dCImage* image = nullptr;
        ASSERT_EQ(C3dCImageList::Shared()->NewImage(image, 4, 4), 0);
        image->SetName(WindowsToMac("W\xE4ld").c_str());
        CPictTexture* texture = nullptr;
        ASSERT_EQ(CPictTexture::CreateWithImage(texture, image), 0);
        MaterialEditorProgram::ShowInTrayA(*editor, C3dBaseMaterial::kDiffuse, texture);
        auto* name = dynamic_cast<CTxElement*>(editor->Tray(0)->Descendency()[0]);
        ASSERT_NE(name, nullptr);
        shown = name->ShownText();
      },
      400);
  EXPECT_EQ(shown, "W\xE4ld");
}

struct ShadingPopupCase {
  uint32_t before;  // the working material's flags
  int32_t answer;
  uint32_t after;
};

TEST_F(MaterialEditorTest, TheShadingPopupEditsTheFlagsOfTheMaterialsKind) {
  using M = C3dBaseMaterial;
  const ShadingPopupCase cases[] = {
      {M::kClear | M::kBumpFades, 3, M::kThick | M::kBumpFades},  // surface: a radio item
      {M::kNoShadowCast, 7, 0},                                   // surface: a toggle
      {M::kFlatVolume, 2, M::kGradientVolume},                    // volume: the 704 radio item
      {M::kFlatVolume | M::kSeeThrough, 5, M::kFlatVolume},       // volume: its see-through item
      {M::kGlow, 0, M::kGlow},                                    // dismissed
  };
  for (const ShadingPopupCase& c : cases) {
    SCOPED_TRACE(c.answer);
    MaterialEditorProgram program;
    uint32_t flags = 0;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CMaterialEditor* editor = program.OpenOnCube(w);
          ASSERT_NE(editor, nullptr);
          editor->Working().SetFlags(~0u, false);
          editor->Working().SetFlags(c.before, true);
          editor->RefreshFromMaterial();
          CScriptDriver s = program.Script();
          s.AnswerNext(c.answer).PressAt(program.At("shading mode")).WaitMs(20).Release().WaitMs(60);
          s.Then([&, editor](CConsole&) { flags = editor->Working().Flags(); });
        },
        400);
    EXPECT_EQ(flags, c.after) << std::hex << "0x" << c.before;
  }
}

TEST_F(MaterialEditorTest, AnotherPictureFromThePopupKeepsThePictureTraysMapping) {
  bool otherPicture = false, mappingKept = false;
  RunWithWindow(
      [&](CDocWindow& w) {
        CMaterialEditor* editor = OpenOnCube(w);
        ASSERT_NE(editor, nullptr);
        C3dCImageList* pictures = C3dCImageList::Shared();
        ASSERT_NE(pictures, nullptr);
        C3dCImage* first = nullptr;
        C3dCImage* second = nullptr;
        ASSERT_EQ(pictures->NewImage(first, 4, 4), 0);
        ASSERT_EQ(pictures->NewImage(second, 4, 4), 0);
        const int32_t secondItem = int32_t(pictures->Count());  // the menu lists the pictures in order
        CPictTexture* texture = nullptr;
        ASSERT_EQ(CPictTexture::CreateWithImage(texture, first), 0);
        texture->SetMapping(7, 1);
        texture->SetScale(C3dVector(0.5, 2.0, 3.0));
        texture->SetOffset(C3dVector(0.25, -1.0, 0.0));
        texture->SetRotation(C3dQuaternion(0.0, 0.6, 0.0, 0.8));
        editor->Working().Channel(C3dBaseMaterial::kSpecular).SetTexture(texture, 0);
        editor->Working().Channel(C3dBaseMaterial::kSpecular).driver = 0x40000000u;
        editor->RefreshFromMaterial();
        CScriptDriver s = Script();
        s.AnswerNext(secondItem).PressAt(TrayEntryCentre(*this, 2, kTrayNameArrow)).WaitMs(20);
        s.Release().WaitMs(60);
        s.Then([&, editor, second](CConsole&) {
          auto* now =
              dynamic_cast<CPictTexture*>(editor->Working().Channel(C3dBaseMaterial::kSpecular).slot[0]);
          otherPicture = now && now->Image() == second && editor->TrayTexture(2) == now;
          mappingKept = now && now->MappingMode() == 7 && now->MappingFlags() == 1u &&
                        now->Scale().y == 2.0 && now->Offset().y == -1.0 && now->Rotation().w == 0.8;
        });
      },
      400);
  EXPECT_TRUE(otherPicture) << "the chosen picture is the tray's texture";
  EXPECT_TRUE(mappingKept) << "mapping, scale, offset and rotation stay";
}

// The field the popup edits: a transform field by its name, a slider by its row's name.
std::string PopupField() {
  CElement* target = TextEditPopupTarget(CConsole::Console());
  CTextEditPopup* popup = CTextEditPopup::On(CConsole::Console());
  if (!target || !popup || !popup->Visible()) return "(closed)";
  if (target->Name() == "slider text" && target->Parent()) return target->Parent()->Name();
  return target->Name();
}

// Tab walks forward through the panel's fields and the sliders, Shift+Tab the same ring back.
TEST_F(MaterialEditorTest, TabWalksThePanelFieldsThenTheSlidersAndBackToThePanel) {
  const std::vector<std::string> forward = {
      "scale x",           "scale y",           "scale z",         "rotate x",    "rotate y",
      "rotate z",          "offset x",          "offset y",        "offset z",    "diffuse slider",
      "ambient slider",    "specular slider",   "metallic slider", "bump slider", "transparency slider",
      "reflection slider", "refraction slider", "scale x"};
  std::vector<std::string> backward(forward.rbegin(), forward.rend());
  struct Case {
    bool shift;
    bool chord;  // each Shift+Tab sent at once: Shift let go before the key is taken
    std::vector<std::string> expected;
  };
  const Case cases[] = {{false, false, forward}, {true, false, backward}, {true, true, backward}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chord ? "Shift+Tab as one chord" : c.shift ? "Shift+Tab" : "Tab");
    MaterialEditorProgram program;
    std::vector<std::string> walk;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CMaterialEditor* editor = program.OpenOnCube(w);
          ASSERT_NE(editor, nullptr);
          C3dTexture* texture = C3dTexture::Create();
          MaterialEditorProgram::ShowInTrayA(*editor, C3dBaseMaterial::kDiffuseColor, texture);
          CElementMessage open =
              MaterialEditorProgram::Press("tray edit button", CMaterialEditor::kCanvasName, "0");
          open.point1 = program.Desktop({20, 20});
          ASSERT_EQ(editor->HandleButtonMessage(open), kResultHandled);
          CElement* scaleX = FindSubElement(editor->TransformPanel(), "scale x");
          ASSERT_NE(scaleX, nullptr);
          const QRect r = scaleX->PhLocation();
          CScriptDriver s = program.Script();
          s.PressAt(program.Desktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2}))
              .WaitMs(20)
              .Release()
              .WaitMs(60);
          s.Then([&](CConsole&) { walk.push_back(PopupField()); });
          const bool held = c.shift && !c.chord;
          if (held) s.KeyDown(kVkShift, 0, kModShift).WaitMs(10);
          for (int32_t tab = 0; tab < 17; ++tab) {
            if (c.chord) {
              s.KeyDown(kVkShift, 0, kModShift).WaitMs(10);
              s.KeyDown(kVkTab, 0, kModShift).KeyUp(kVkTab, kModShift).KeyUp(kVkShift, 0).WaitMs(60);
            } else {
              s.Key(kVkTab, 0, c.shift ? uint32_t(kModShift) : 0u).WaitMs(60);
            }
            s.Then([&](CConsole&) { walk.push_back(PopupField()); });
          }
          if (held) s.KeyUp(kVkShift, 0).WaitMs(10);
        },
        2000);
    EXPECT_EQ(walk, c.expected);
  }
}

// "Deep" on a picture tray opens the picture textures editor; its "ok" gives the tray its
// current picture with the tray's mapping, its "cancel" leaves the tray as it was.
struct PictureEditorCase {
  const char* button;
  bool replaced;
};

TEST_F(MaterialEditorTest, ThePictureTexturesEditorsAnswerGoesIntoThePanelTrayOnlyOnOk) {
  const PictureEditorCase cases[] = {{"ok", true}, {"cancel", false}};
  for (const PictureEditorCase& c : cases) {
    SCOPED_TRACE(c.button);
    MaterialEditorProgram program;
    bool opened = false, stillOld = false, newPicture = false, mappingKept = false;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CMaterialEditor* editor = program.OpenOnCube(w);
          ASSERT_NE(editor, nullptr);
          C3dCImageList* pictures = C3dCImageList::Shared();
          ASSERT_NE(pictures, nullptr);
          C3dCImage* first = nullptr;
          ASSERT_EQ(pictures->NewImage(first, 4, 4), 0);
          CPictTexture* texture = nullptr;
          ASSERT_EQ(CPictTexture::CreateWithImage(texture, first), 0);
          texture->SetMapping(6, 1);
          texture->SetScale(C3dVector(0.5, 2.0, 3.0));
          editor->Working().Channel(C3dBaseMaterial::kAmbient).SetTexture(texture, 0);
          editor->Working().Channel(C3dBaseMaterial::kAmbient).driver = 0x80000000u;
          editor->RefreshFromMaterial();
          CElementMessage deep =
              MaterialEditorProgram::Press("tray deep edit", CMaterialEditor::kCanvasName, "3");
          ASSERT_EQ(editor->HandleButtonMessage(deep), kResultHandled);
          auto* pictureEditor =
              dynamic_cast<CPictTexturesEditor*>(program.appl.Controller().Canvas(kWordPictTextures));
          ASSERT_NE(pictureEditor, nullptr);
          opened = pictureEditor->Visible();
          C3dCImage* current = pictureEditor->GetCurrentPicture();
          CScriptDriver s = program.Script();
          s.PressAt(*pictureEditor, c.button).WaitMs(30).Release().WaitMs(150);
          s.Then([&, editor, texture, current](CConsole&) {
            auto* now =
                dynamic_cast<CPictTexture*>(editor->Working().Channel(C3dBaseMaterial::kAmbient).slot[0]);
            stillOld = now == texture;
            newPicture = now && now != texture && current && now->Image() == current;
            mappingKept =
                now && now->MappingMode() == 6 && now->MappingFlags() == 1u && now->Scale().z == 3.0;
          });
        },
        600);
    EXPECT_TRUE(opened);
    EXPECT_EQ(stillOld, !c.replaced);
    EXPECT_EQ(newPicture, c.replaced) << "a new texture of the editor's current picture";
    EXPECT_TRUE(mappingKept);
  }
}

// Drags in the transform panel with Shift held move the scale by 0.001 a pixel: on the scale
// control's centre (all three axes) and on a number field (a press with Shift drags it).
struct FineDragCase {
  const char* what;
  bool onControl;
  bool shift;
  double scale;  // scale y afterwards, from 1
  const char* shown;
};

TEST_F(MaterialEditorTest, ShiftDragsInThePanelMoveAThousandthAPixel) {
  const FineDragCase cases[] = {
      {"control with Shift", true, true, 1.01, "101"},
      {"field with Shift", false, true, 1.01, "101"},
      {"field without Shift opens the popup instead", false, false, 1.0, "100"},
  };
  for (const FineDragCase& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialEditorProgram program;
    double scaleY = -1;
    std::string shown = "?";
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CMaterialEditor* editor = program.OpenOnCube(w);
          ASSERT_NE(editor, nullptr);
          C3dTexture* texture = C3dTexture::Create();
          texture->SetScale(C3dVector(1.0, 1.0, 1.0));
          MaterialEditorProgram::ShowInTrayA(*editor, C3dBaseMaterial::kDiffuseColor, texture);
          CElementMessage open =
              MaterialEditorProgram::Press("tray edit button", CMaterialEditor::kCanvasName, "0");
          open.point1 = program.Desktop({20, 20});
          ASSERT_EQ(editor->HandleButtonMessage(open), kResultHandled);
          CElement* target =
              c.onControl ? editor->ScaleControl() : FindSubElement(editor->TransformPanel(), "scale y");
          ASSERT_NE(target, nullptr);
          const QRect r = target->PhLocation();
          const QPoint press = program.Desktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
          CScriptDriver s = program.Script();
          if (c.shift) s.KeyDown(kVkShift, 0, kModShift).WaitMs(20);
          s.PressAt(press).WaitMs(30);
          for (int32_t step = 0; step < 5; ++step) s.MoveBy(2, 0).WaitMs(20);
          s.Release().WaitMs(60);
          if (c.shift) s.KeyUp(kVkShift).WaitMs(20);
          s.Then([&, editor, texture](CConsole&) {
            scaleY = texture->Scale().y;
            auto* field = dynamic_cast<CTxElement*>(FindSubElement(editor->TransformPanel(), "scale y"));
            shown = field ? field->TxString() : "";
            if (CTextEditPopup* popup = CTextEditPopup::On(CConsole::Console()); popup && popup->Visible())
              popup->Close(false);
          });
        },
        600);
    EXPECT_NEAR(scaleY, c.scale, 1e-9);
    EXPECT_EQ(shown, c.shown);
  }
}

// A click on a slider's number opens the popup over it with the number shown: for the density,
// shown as 100 less the value, 0.3 opens with 70.
TEST_F(MaterialEditorTest, AClickOnTheDensityNumberOpensThePopupWithTheShownNumber) {
  std::string field, shown;
  float popupValue = -1;
  RunWithWindow(
      [&](CDocWindow& w) {
        CMaterialEditor* editor = OpenOnCube(w);
        ASSERT_NE(editor, nullptr);
        editor->Working().SetFlags(C3dBaseMaterial::kFlatVolume, true);
        editor->Working().ValueChannel(C3dBaseMaterial::kHtDensity - C3dBaseMaterial::kColorChannels).value =
            0.3f;
        editor->RefreshFromMaterial();
        CElement* number = editor->SliderRow(CMaterialEditor::kDensitySlider)->Descendency()[1];
        const QRect r = number->PhLocation();
        const QPoint at = Desktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        CScriptDriver s = Script();
        s.PressAt(at).WaitMs(20).Release().WaitMs(60);
        s.Then([&](CConsole&) {
          field = PopupField();
          CTextEditPopup* popup = CTextEditPopup::On(CConsole::Console());
          popupValue = popup ? popup->Value() : -1;
          shown = SliderText(CMaterialEditor::kDensitySlider);
          if (popup) popup->Close(false);
        });
      },
      400);
  EXPECT_EQ(shown, "70");
  EXPECT_EQ(field, "density slider");
  EXPECT_FLOAT_EQ(popupValue, 70.0f);
}

}  // namespace
