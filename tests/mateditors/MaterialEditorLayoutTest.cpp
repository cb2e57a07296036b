// The material editor's layout as a user reads it: in both the surface and the volume layout
// every value row of the grid stands level with the slider of its channel, and the status line
// names the row or slider under the pointer, as the rows carry no captions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaterialEditorFixture.h"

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

}  // namespace
