// The requests of the material editor's time controls strip, as a table: the key targets with
// the trays' textures, "key here?" seeing keys of the textures that drive channels, next and
// previous key without keys, and codes the editor does not serve; and the strip's tick step.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "MaterialEditorFixture.h"
#include "materials/C3dTexture.h"

namespace {

// What the working material holds before the request.
enum class StripScene {
  kPlain,                 // no textures, no keys
  kTraysAAndC,            // textures in trays A and C, no keys
  kKeyedTextureInTrayB,   // a texture in tray B keyed at 4 s; the material has no keys
  kKeyedTextureUndriven,  // the same texture in a slot of a channel without a driver word
};

void BuildStripScene(CMaterialEditor& editor, StripScene scene) {
  C3dBaseMaterial& m = editor.Working();
  auto put = [&m](int32_t channel, uint32_t driver, double keyAt) {
    C3dTexture* texture = C3dTexture::Create();
    if (keyAt >= 0) {
      bool changed = false;
      EXPECT_EQ(texture->SetKey(keyAt, changed, -1), 0);
    }
    m.Channel(channel).SetTexture(texture, 0);
    m.Channel(channel).driver = driver;
  };
  switch (scene) {
    case StripScene::kPlain:
      break;
    case StripScene::kTraysAAndC:
      put(C3dBaseMaterial::kDiffuseColor, 0x10000000u, -1);
      put(C3dBaseMaterial::kBump, 0x40000000u, -1);
      break;
    case StripScene::kKeyedTextureInTrayB:
      put(C3dBaseMaterial::kSpecular, 0x20000000u, 4.0);
      break;
    case StripScene::kKeyedTextureUndriven:
      put(C3dBaseMaterial::kSpecular, 0, 4.0);
      break;
  }
  editor.RefreshFromMaterial();
}

struct StripCase {
  const char* what;
  StripScene scene;
  double at;  // the document time of the request
  int32_t code;
  int32_t result;
  int32_t targets;  // -1: not looked at
  double timeAfter;
};

TEST_F(MaterialEditorTest, StripRequestsAsATable) {
  const StripCase cases[] = {
      {"targets: the material and two trays", StripScene::kTraysAAndC, 1.0, 2, 0, 3, 1.0},
      {"delete targets: the same list", StripScene::kTraysAAndC, 1.0, 3, 0, 3, 1.0},
      {"targets: the material alone", StripScene::kPlain, 1.0, 2, 0, 1, 1.0},
      {"key here: on a tray texture", StripScene::kKeyedTextureInTrayB, 4.0, 8, 26, -1, 4.0},
      {"key here: not at this time", StripScene::kKeyedTextureInTrayB, 3.0, 8, 0, -1, 3.0},
      {"key here: a texture of no driver", StripScene::kKeyedTextureUndriven, 4.0, 8, 0, -1, 4.0},
      {"next key: none, to the end", StripScene::kPlain, 3.0, 4, 0, -1, 10.0},
      {"previous key: none, to the start", StripScene::kPlain, 3.0, 5, 0, -1, 0.0},
      {"code 6 is not served", StripScene::kPlain, 3.0, 6, 0, -1, 3.0},
      {"code 9 is not served", StripScene::kPlain, 3.0, 9, 0, -1, 3.0},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialEditorProgram program;
    int32_t result = -1, targets = -1;
    double time = -1;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 1, true);
          CTimeContext& clock = w.Model().Clock();
          clock.SetDuration(10, false);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          BuildStripScene(*editor, c.scene);
          clock.SetTime(c.at);
          result = editor->HandleStripRequest(c.code);
          targets = int32_t(editor->TimeControls().Targets().size());
          time = clock.documentTime;
        },
        300);
    EXPECT_EQ(result, c.result);
    if (c.targets >= 0) {
      EXPECT_EQ(targets, c.targets);
    }
    EXPECT_DOUBLE_EQ(time, c.timeAfter);
  }
}

// The strip's time options in the open editor: "Tick Marks" (item 1) opens submenu 228, whose
// item is the step the clock's ticks are drawn at; the choice is kept for the next opening.
TEST_F(MaterialEditorTest, TheTickStepIsChosenInTheOptionsSubmenu) {
  const int32_t steps[] = {2, 5, 1};
  std::vector<int32_t> chosen;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 30, true);
        ASSERT_NE(OpenEditor(), nullptr);
        CScriptDriver s = Script();
        for (int32_t step : steps) {
          s.AnswerNext(1, step)
              .WaitMs(20)
              .PressAt(At("time options"))
              .Release()
              .WaitMs(60)
              .Then([&](CConsole&) { chosen.push_back(w.Model().Clock().stepChoice); });
        }
      },
      800);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(chosen, std::vector<int32_t>(std::begin(steps), std::end(steps)));
}

}  // namespace
