// The material editor's layout as a user reads it: in both the surface and the volume layout
// every value row of the grid stands level with the slider of its channel, and the status line
// names the row or slider under the pointer; rows and sliders carry their channels' names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MaterialEditorFixture.h"
#include "app/ElementBinding.h"

namespace {

TEST_F(MaterialEditorTest, EveryShownValueRowStandsLevelWithItsSlider) {
  for (const bool volume : {false, true}) {
    SCOPED_TRACE(volume ? "volume" : "surface");
    MaterialEditorProgram program;
    std::string misplaced;
    int32_t shownRows = 0;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 1, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          if (volume) editor->Working().SetFlags(C3dBaseMaterial::kFlatVolume, true);
          editor->RefreshFromMaterial();
          for (int32_t row = CMaterialEditor::kColorRows; row < CMaterialEditor::kRowCount; ++row) {
            if (!editor->Row(row)->IsShown()) continue;
            ++shownRows;
            CElement* slider = editor->SliderRow(CMaterialEditor::SliderOfRow(row));
            const QRect r = editor->Row(row)->PhLocation();
            const QRect s = slider->PhLocation();
            if (!slider->IsShown() || r.top != s.top || r.bottom != s.bottom)
              misplaced += "row " + std::to_string(row) + " at " + std::to_string(r.top) + ", " +
                           slider->Name() + " at " + std::to_string(s.top) + "; ";
          }
        },
        300);
    EXPECT_EQ(shownRows, volume ? 4 : 7);
    EXPECT_EQ(misplaced, "");
  }
}

struct RowHelpCase {
  bool slider;    // a slider row, else a grid row
  int32_t index;  // slider 0-11 or grid row 0-12
  const char* starts;
};

TEST_F(MaterialEditorTest, TheStatusLineNamesTheRowUnderThePointer) {
  const RowHelpCase cases[] = {
      {false, 0, "Diffuse colour: "},
      {false, 4, "Transparency colour: "},
      {false, 8, "Metallic: "},
      {false, 10, "Transparency: "},
      {true, 4, "Bump: "},
      {true, 7, "Refraction index: "},
  };
  std::vector<std::string> shown;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 1, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        CScriptDriver s = Script();
        for (const RowHelpCase& c : cases) {
          CElement* row = c.slider ? editor->SliderRow(c.index) : editor->Row(c.index);
          // Past the row's cells and bar, where only the row itself lies.
          const QRect r = row->PhLocation();
          s.MoveTo(Desktop({r.right - 3, (r.top + r.bottom) / 2})).WaitMs(200);
          s.Then([&, editor](CConsole&) { shown.push_back(editor->StatusText()->TxString()); });
        }
      },
      2000);
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < shown.size(); ++i)
    EXPECT_EQ(shown[i].rfind(cases[i].starts, 0), 0u) << shown[i] << " for " << cases[i].starts;
}

// Every slider and every colour row carries its channel's name beside it, in both layouts.
TEST_F(MaterialEditorTest, EverySliderAndColourRowCarriesItsChannelsName) {
  const char* const sliders[CMaterialEditor::kSliderCount] = {
      "Diffuse",    "Ambient",    "Specular", "Metallic", "Bump",      "Transparency",
      "Reflection", "Refraction", "Density",  "Edge",     "Sharpness", "Quality"};
  const char* const colours[CMaterialEditor::kColorRows] = {
      "Diffuse colour", "Ambient colour", "Specular colour", "Highlight colour", "Transparency colour"};
  std::string wrong;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 1, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        for (int32_t s = 0; s < CMaterialEditor::kSliderCount; ++s) {
          const auto& parts = editor->SliderRow(s)->Descendency();
          auto* name = parts.size() > size_t(CMaterialEditor::kSliderNameEntry)
                           ? dynamic_cast<CTxElement*>(parts[size_t(CMaterialEditor::kSliderNameEntry)])
                           : nullptr;
          const std::string shown = name ? name->ShownText() : "(none)";
          if (shown != sliders[s]) wrong += "slider " + std::to_string(s) + ": " + shown + "; ";
        }
        for (int32_t row = 0; row < CMaterialEditor::kColorRows; ++row) {
          const std::string element = "color name " + std::to_string(row);
          auto* name = dynamic_cast<CTxElement*>(FindSubElement(editor->Middle(), element));
          const std::string shown = name && name->IsShown() ? name->ShownText() : "(none)";
          if (shown != colours[row]) wrong += element + ": " + shown + "; ";
        }
      },
      300);
  EXPECT_EQ(wrong, "");
}

// Opening the editor renders the preview of the material: the preview element shows a picture of
// several colours without any click, pointer or further heartbeat.
TEST_F(MaterialEditorTest, ThePreviewShowsTheMaterialAsSoonAsTheEditorOpens) {
  size_t colours = 0;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 80, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        auto* image = dynamic_cast<CImElement*>(editor->PreviewElement());
        ASSERT_TRUE(image && image->Image());
        const CImage& shown = *image->Image();
        std::set<uint32_t> seen;
        for (int32_t y = 0; y < shown.Height(); y += 2)
          for (int32_t x = 0; x < shown.Width(); x += 2) seen.insert(shown.Pixel(x, y) & 0xFFFFFF);
        colours = seen.size();
      },
      50);
  EXPECT_GT(colours, 20u) << "the preview shows no rendered picture";
}

}  // namespace
