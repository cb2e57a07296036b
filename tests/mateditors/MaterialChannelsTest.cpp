// The material editor's channel grids and value sliders: the driver a press on a cell gives (with
// and without Ctrl), new textures for empty trays, the slots a driver releases, the sliders'
// numbers, limits and popups, the bar drag, the surface/volume switch and the colour packing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaterialEditorFixture.h"
#include "app/widgets/CTextEditPopup.h"
#include "materials/C3dTexture.h"
#include "math/CMath.h"
#include "math/CRGBColor.h"
#include "quorl/CConsole.h"

namespace {

// Cells 1 to 4 give one driver bit each, from 0x10000000 up to 0x80000000, and cell 0 gives no
// driver. With Ctrl the cases expect 4 for cell 3, and 2 for cells 0, 1 and 4.
struct CellCase {
  int32_t row;
  int32_t cell;
  bool ctrl;
  uint32_t driver;
};

// The cases run in order in one editor, so they can build on each other: the second gives row 5 a
// driver and the last takes it away again with cell 0.
TEST_F(MaterialEditorTest, APressOnACellChoosesTheChannelDriver) {
  const CellCase cases[] = {
      {0, 1, false, 0x10000000u}, {5, 2, false, 0x20000000u}, {6, 3, false, 0x40000000u},
      {7, 4, false, 0x80000000u}, {1, 3, true, 4u},           {8, 0, true, 2u},
      {2, 1, true, 2u},           {9, 4, true, 2u},           {5, 0, false, 0u},
  };
  std::vector<uint32_t> drivers;
  std::vector<int32_t> shownFirst;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 1, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        CScriptDriver s = Script();
        for (const CellCase& c : cases) {
          if (c.ctrl) s.KeyDown(kMatVkCtrl, 0, kModControl).WaitMs(20);
          s.PressAt(CellCentre(c.row, c.cell)).WaitMs(20).Release().WaitMs(40);
          if (c.ctrl) s.KeyUp(kMatVkCtrl).WaitMs(20);
          // c and editor are copied into the step because both are locals that may be gone when it
          // runs. The driver and the shown cell are read in the same step, so entry i of both
          // vectors belongs to case i.
          s.Then([&, editor, c](CConsole&) {
            drivers.push_back(editor->Working().Channel(CMaterialEditor::RowChannel(c.row)).driver);
            shownFirst.push_back(editor->RowDriverCell(c.row));
          });
        }
      },
      1500);
  // This has to be an ASSERT: with fewer entries than cases some steps did not run, and the
  // comparison case by case would mean nothing.
  ASSERT_EQ(drivers.size(), std::size(cases));
  for (size_t i = 0; i < drivers.size(); ++i) {
    EXPECT_EQ(drivers[i], cases[i].driver) << "row " << cases[i].row << " cell " << cases[i].cell;
    // The three tray bits above the first add 1, 2 or 3, which gives cells 2, 3 and 4. Any other
    // driver, including the Ctrl drivers 2 and 4, is shown in cell 1, and no driver in cell 0.
    EXPECT_EQ(shownFirst[i], cases[i].driver == 0 ? 0
                                                  : 1 + (cases[i].driver == 0x20000000u) +
                                                        2 * (cases[i].driver == 0x40000000u) +
                                                        3 * (cases[i].driver == 0x80000000u));
  }
}

// Shows the driver on the row, then sets it, as a press on the grid does.
int32_t ChooseDriver(CMaterialEditor& editor, int32_t row, uint32_t driver) {
  // Rows below kColorRows belong to the colour grid and the rest to the value grid, each with its
  // own display call. Setting the driver is a separate step for both, and its result is 0 on
  // success.
  if (row < CMaterialEditor::kColorRows)
    editor.ShowColorRowDriver(row, driver, false);
  else
    editor.ShowValueRowDriver(row, driver, false);
  return editor.SetChannelDriver(row, driver);
}

// The tray keeps its texture as an integer in a user word, and an empty tray's 0 comes back as a
// null pointer. No use is added here, so a caller that needs the texture to outlive a change must
// call AddUse itself.
C3dBaseTexture* TrayHeld(CMaterialEditor& editor, int32_t tray) {
  return reinterpret_cast<C3dBaseTexture*>(editor.Tray(tray)->UserData(CMaterialEditor::kTrayTextureWord));
}

TEST_F(MaterialEditorTest, AnEmptyTrayGetsANewTextureAndIsShownAndLit) {
  bool hiddenBefore = false, shownAfter = false, sameTexture = false;
  double opacityBefore = -1, opacityAfter = -1;
  int32_t uses = -1;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 1, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        w.Model().Clock().autoKey = false;  // keys would hold uses of their own
        hiddenBefore = !editor->Tray(1)->IsShown();
        opacityBefore = editor->ScaleSlider(1)->ImOpacity();
        // Driver bit 0x20000000 belongs to tray 1, which is still empty. Choosing it must create
        // one texture and put that same object into both the tray and slot 0 of the channel.
        ASSERT_EQ(ChooseDriver(*editor, 6, 0x20000000u), 0);
        C3dBaseTexture* slot = editor->Working().GetChannelTexture(6, 0);
        sameTexture = slot && slot == TrayHeld(*editor, 1) && editor->TrayTexture(1) == slot;
        shownAfter = editor->Tray(1)->IsShown();
        opacityAfter = editor->ScaleSlider(1)->ImOpacity();
        editor->Working().DeleteTextureCache();  // the cache's own uses are not counted here
        uses = slot ? slot->UseCount() : -1;
      },
      300);
  EXPECT_TRUE(hiddenBefore);
  EXPECT_TRUE(shownAfter);
  EXPECT_TRUE(sameTexture) << "slot 0 of the channel holds the tray's new texture";
  EXPECT_DOUBLE_EQ(opacityBefore, CMaterialEditor::kScaleSliderDimOpacity);
  EXPECT_DOUBLE_EQ(opacityAfter, 1.0);
  EXPECT_EQ(uses, 2) << "the slot and the tray";
}

TEST_F(MaterialEditorTest, DriverTwoReleasesTheThirdSlotWithExactUseCounts) {
  std::vector<int32_t> usesWithThree, usesWithTwo;
  bool thirdEmpty = false, sharedTrays = false;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 1, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        w.Model().Clock().autoKey = false;  // keys would hold uses of their own
        // Driver 4 takes three textures, one from each of trays 0 to 2. The first call has to
        // create them, and the second finds the trays filled and shares what they hold.
        ASSERT_EQ(ChooseDriver(*editor, 5, 4u), 0);
        ASSERT_EQ(ChooseDriver(*editor, 6, 4u), 0);
        std::vector<C3dBaseTexture*> held;
        for (int32_t t = 0; t < 3; ++t) held.push_back(TrayHeld(*editor, t));
        sharedTrays = editor->Working().GetChannelTexture(6, 2) == held[2];
        editor->Working().DeleteTextureCache();  // the cache's own uses are not counted here
        for (C3dBaseTexture* t : held) usesWithThree.push_back(t ? t->UseCount() : -1);
        held[2]->AddUse();  // kept alive to be counted
        ASSERT_EQ(ChooseDriver(*editor, 6, 2u), 0);
        thirdEmpty = editor->Working().GetChannelTexture(6, 2) == nullptr;
        editor->Working().DeleteTextureCache();
        // A and B still have two slots and the tray. C has the slot of channel 5, the tray and the
        // test's own use, which is 3 again: a slot that was not released would show as 4, and one
        // released twice as 2.
        for (C3dBaseTexture* t : held) usesWithTwo.push_back(t->UseCount());
        held[2]->DropUse();
      },
      300);
  EXPECT_TRUE(sharedTrays) << "the second channel takes the trays' textures";
  EXPECT_EQ(usesWithThree, (std::vector<int32_t>{3, 3, 3})) << "two slots and the tray each";
  EXPECT_TRUE(thirdEmpty);
  EXPECT_EQ(usesWithTwo, (std::vector<int32_t>{3, 3, 3})) << "C lost one slot; the test holds one";
}

// typed and shown are in the slider's own units, value in the material's. For most sliders 100
// stands for 1.0, so -50 becomes -0.5 and 133 a refraction of 1.33. Density runs the other way: 70
// is stored as 0.3, that is 1 - 0.7.
struct SliderCase {
  const char* what;
  int32_t slider;
  float typed;         // the number typed into the popup
  std::string shown;   // what the slider row shows afterwards
  float value;         // the material's value afterwards
  int32_t barPicture;  // -1: not looked at
};

TEST_F(MaterialEditorTest, TypedSliderValuesAreScaledClampedAndShown) {
  const SliderCase cases[] = {
      {"diffuse 45", 0, 45, "45", 0.45f, 0},
      {"diffuse stops at 0", 0, -20, "0", 0.0f, 0},
      {"specular stops at 100", 2, 130, "100", 1.0f, 0},
      {"bump -50", 4, -50, "-50", -0.5f, 2},
      {"bump stops at -100", 4, -180, "-100", -1.0f, 2},
      {"bump 30", 4, 30, "30", 0.3f, 0},
      {"refraction 133", 7, 133, "133", 1.33f, -1},
      {"refraction 150", 7, 150, "150", 1.5f, -1},
      {"density shows 70 for 0.3", 8, 70, "70", 0.3f, -1},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialEditorProgram program;
    std::string shown;
    float value = -9, popupValue = -9;
    int32_t bar = -1;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 1, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          // The density row is only shown for a volume material. The flag alone does not change
          // the layout, so the refresh must follow it before the row is looked at.
          if (c.slider == CMaterialEditor::kDensitySlider) {
            editor->Working().SetFlags(C3dBaseMaterial::kFlatVolume, true);
            editor->RefreshFromMaterial();
          }
          CElement* row = editor->SliderRow(c.slider);
          ASSERT_TRUE(row->IsShown());
          ASSERT_EQ(editor->ShowSliderPopup(c.slider), 0);
          CTextEditPopup::On(CConsole::Console())->Close(false);  // opens over the row; dropped unsent
          // The popup hands the typed number over with the row's name as tag.
          ShowTextEditPopup(row->Descendency()[1], c.typed, row->Name().c_str(), editor);
          CTextEditPopup::On(CConsole::Console())->Close(true);
          shown = program.SliderText(c.slider);
          const C3dBaseMaterial& mat = editor->Working();
          // Refraction has its own getter, and density is value channel 7. The other sliders give
          // a channel number, and 5 is subtracted because value channels start at channel 5.
          value = c.slider == 7   ? mat.Refract()
                  : c.slider == 8 ? mat.ValueChannel(7).value
                                  : mat.ValueChannel(CMaterialEditor::SliderParameter(c.slider) - 5).value;
          popupValue = editor->SliderDisplayValue(c.slider);
          bar = dynamic_cast<CImElement*>(row->Descendency()[0])->Index();
          if (c.slider == 7) {
            const bool named = editor->RefractionText()->IsShown();
            EXPECT_EQ(named, c.typed == 133) << "only listed indices have a name";
            if (named) {
              EXPECT_EQ(editor->RefractionText()->TxIndex(), 1);
            }
          }
        },
        300);
    EXPECT_EQ(shown, c.shown);
    EXPECT_NEAR(value, c.value, 1e-5);
    // This checks the way back: the number computed from the stored value must match the text, so
    // a density of 0.3 has to give 70 and not 30.
    EXPECT_NEAR(popupValue, std::stof(c.shown), 1e-3) << "the popup opens with the number shown";
    if (c.barPicture >= 0) {
      EXPECT_EQ(bar, c.barPicture);
    }
  }
}

TEST_F(MaterialEditorTest, DraggingOnABarSetsTheValueFromTheRight) {
  float atLeftEdge = -1, afterRight = -1;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 1, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        CElement* bar = editor->SliderRow(1)->Descendency()[0];
        const QRect r = bar->PhLocation();
        const QPoint left = Desktop({r.left, (r.top + r.bottom) / 2});
        CScriptDriver s = Script();
        s.PressAt(left).WaitMs(30);
        // The value is read while the button is still down, so the press alone must set it, before
        // any movement.
        s.Then([&, editor](CConsole&) { atLeftEdge = editor->Working().ValueChannel(1).value; });
        s.MoveBy(40, 0).WaitMs(30).Release().WaitMs(40);
        s.Then([&, editor](CConsole&) { afterRight = editor->Working().ValueChannel(1).value; });
      },
      400);
  EXPECT_FLOAT_EQ(atLeftEdge, 1.0f) << "the bar's left edge is the full value";
  EXPECT_LT(afterRight, atLeftEdge) << "moving right lowers the value";
  EXPECT_GT(afterRight, 0.0f);
}

TEST_F(MaterialEditorTest, TheVolumeSwitchClearsTheChannelsTheOtherKindHasNot) {
  std::vector<float> surfaceValues;
  std::vector<uint32_t> surfaceDrivers;
  bool texturesGone = false, volumeLayout = false, densityCleared = false, surfaceLayout = false;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 1, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dBaseMaterial& m = editor->Working();
        for (int32_t channel : {8, 9, 10}) m.ValueChannel(channel - 5).value = 0.4f;
        // Row and channel numbers differ here: reflection is row 11 in the grid but channel 9 in
        // the material, which is why the checks below look at Channel(9).
        ASSERT_EQ(ChooseDriver(*editor, 11, 0x10000000u), 0);  // reflection from tray A
        // Both channels now hold the same texture. The switch must release only reflection's slot,
        // and diffuse has to keep the texture.
        ASSERT_EQ(ChooseDriver(*editor, 5, 0x10000000u), 0);   // diffuse shares it
        CScriptDriver s = Script();
        s.PressAt(At("standard mat")).WaitMs(20).Release().WaitMs(60);
        s.Then([&, editor](CConsole&) {
          C3dBaseMaterial& v = editor->Working();
          for (int32_t channel : {8, 9, 10}) {
            surfaceValues.push_back(v.ValueChannel(channel - 5).value);
            surfaceDrivers.push_back(v.Channel(channel).driver);
          }
          texturesGone = !v.Channel(9).HoldsTexture() && v.Channel(5).HoldsTexture();
          // The kind of material is held in the flag bits 0x700: 0x100 for a volume, 0 for a
          // surface. The layout is checked from both sides, for rows that must appear and for rows
          // that must go.
          volumeLayout = editor->VolumeMode() && (v.Flags() & 0x700) == 0x100 && editor->Row(12)->IsShown() &&
                         !editor->Row(10)->IsShown() && editor->SliderRow(8)->IsShown() &&
                         !editor->SliderRow(5)->IsShown() && editor->QualityGauge()->IsShown();
          // Density gets a value now so that the switch back to a surface has something to clear.
          v.ValueChannel(7).value = 0.6f;
        });
        s.PressAt(At("standard mat")).WaitMs(20).Release().WaitMs(60);
        s.Then([&, editor](CConsole&) {
          densityCleared = editor->Working().ValueChannel(7).value == 0.0f;
          surfaceLayout = !editor->VolumeMode() && (editor->Working().Flags() & 0x700) == 0 &&
                          !editor->Row(12)->IsShown() && editor->Row(10)->IsShown() &&
                          editor->SliderRow(5)->IsShown() && !editor->QualityGauge()->IsShown();
        });
      },
      500);
  EXPECT_EQ(surfaceValues, (std::vector<float>{0, 0, 0})) << "transparency, reflection, bump";
  EXPECT_EQ(surfaceDrivers, (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_TRUE(texturesGone) << "reflection's texture went, diffuse keeps its own";
  EXPECT_TRUE(volumeLayout);
  EXPECT_TRUE(densityCleared);
  EXPECT_TRUE(surfaceLayout);
}

TEST_F(MaterialEditorTest, RandomizeGivesEveryTrayDrivenRowTheTraysTexture) {
  int32_t result = -1, trayRows = 0, consistent = 0;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 1, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        // The whole generator state is reset before the seed is set, so numbers drawn by earlier
        // tests cannot change which rows get a tray.
        CMath::gs() = CRndSeed{};
        CMath::gs().value = 12345;
        result = editor->Randomize();
        for (int32_t row = 0; row < CMaterialEditor::kRowCount; ++row) {
          const CMatChannel& c = editor->Working().Channel(CMaterialEditor::RowChannel(row));
          if ((c.driver & CMatChannel::kTrayBits) == 0) continue;
          ++trayRows;
          // The loop turns the driver bit into a tray index, for example 0x40000000 into tray 2,
          // shown in cell 3. It stops at 3, the last tray, which needs no test of its own.
          int32_t tray = 0;
          while (tray < 3 && c.driver != (CMatChannel::kTrayA << tray)) ++tray;
          // The row shows the tray's cell, and its slot holds the texture the tray shows.
          if (c.slot[0] && c.slot[0] == TrayHeld(*editor, tray) && editor->Tray(tray)->IsShown() &&
              editor->RowDriverCell(row) == tray + 1)
            ++consistent;
        }
      },
      300);
  EXPECT_EQ(result, 26);
  // Without this check the comparison below would also pass when no row had a tray, as 0 equals 0.
  EXPECT_GT(trayRows, 0) << "the seed gives some rows a tray";
  EXPECT_EQ(consistent, trayRows);
}

struct PackCase {
  float r, g, b;
  uint32_t packed;
};

// Each component is multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so 0x7F. Red is
// the highest byte. Values above 1 are not limited but lose their upper bits: 1.5 gives 382, or
// 0x17E, of which 0x7E remains, darker than the 0xFF of a full component.
TEST(MaterialColourPacking, ComponentsAreTruncatedAndCutToEightBits) {
  const PackCase cases[] = {
      {0, 0, 0, 0x000000},           {1, 1, 1, 0xFFFFFF},    {0.5f, 0.25f, 0.75f, 0x7F3FBF},
      {0.999f, 0.004f, 0, 0xFE0100}, {1.5f, 0, 0, 0x7E0000}, {0.1f, 0.2f, 0.3f, 0x19334C},
  };
  for (const PackCase& c : cases)
    EXPECT_EQ(CRGBColor::Pack(CRGBColor(c.r, c.g, c.b)), c.packed) << c.r << " " << c.g << " " << c.b;
}

}  // namespace
