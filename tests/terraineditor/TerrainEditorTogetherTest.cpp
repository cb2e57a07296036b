// The terrain editor's parts used one after another as a user does: what one part changes must
// reach the others, and "ok" must write back what the editor shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "TerrainEditorFixture.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CScriptDriver.h"

namespace {

constexpr const char* kTogetherStripGroup = "time controls";
constexpr const char* kTogetherElevationGroup = "elevation panel";

std::vector<uint32_t> TogetherGradient() {
  std::vector<uint32_t> colours(256);
  for (uint32_t i = 0; i < 256; ++i) colours[i] = (i << 16) | ((255 - i) << 8) | 0x20;
  return colours;
}

class TerrainEditorTogetherTest : public ::testing::Test, public TerrainEditorProgram {};

// Undoing an operation brings back the heights only: the terrain's colours and the range the
// user set after the operation stay, and "ok" writes them back.
TEST_F(TerrainEditorTogetherTest, UndoThenOkKeepsTheGradientAndTheShownRange) {
  struct Case {
    const char* name;
    bool byKey;  // Ctrl+Z, else "elev undo"
  };
  const Case cases[] = {{"elev undo", false}, {"Ctrl+Z", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerrainEditorProgram program;
    auto field = MakeTerrain(32, 21);
    const std::vector<uint32_t> gradient = TogetherGradient();
    ASSERT_EQ(field->SetGradient(gradient.data()), 0);
    field->SetGradShift(9);
    const std::vector<uint16_t> opened = Samples(*field);
    bool undone = false;
    int32_t ok = 0;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          ASSERT_EQ(program.Use("elev smoothing", kTogetherElevationGroup), 0);
          ASSERT_NE(Samples(*editor->LiveCopy()), opened);
          // The range as the brackets leave it after a drag.
          editor->SetClipRange(0.3, 0.6);
          editor->LiveCopy()->SetClip(0.3, 0.6);
          CScriptDriver s = program.Script();
          s.WaitMs(50);
          if (c.byKey)
            s.Key('Z', 0, kModControl);
          else
            s.Then([&program](CConsole&) { program.Use("elev undo", kTogetherElevationGroup); });
          s.WaitMs(40).Then([&, editor](CConsole&) {
            undone = Samples(*editor->LiveCopy()) == opened;
            ok = program.Use("ok", kTogetherStripGroup);
          });
        },
        400);
    EXPECT_TRUE(undone) << "the undo brings back the opened heights";
    EXPECT_EQ(ok, 26);
    EXPECT_EQ(Samples(*field), opened);
    EXPECT_EQ(GradientOf(*field), gradient) << "the terrain keeps its colours";
    EXPECT_EQ(field->GradShift(), 9);
    EXPECT_DOUBLE_EQ(field->ClipMin(), 0.3);
    EXPECT_DOUBLE_EQ(field->ClipMax(), 0.6);
  }
}

}  // namespace
