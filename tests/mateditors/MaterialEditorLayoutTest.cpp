// The material editor's layout as a user reads it: in both the surface and the volume layout
// every value row of the grid stands level with the slider of its channel.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
