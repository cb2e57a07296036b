// Ctrl+Z right after the material editor's Paste, Reset or Random button brings back the material
// the user had before the press, not whatever the undo copy held from an earlier edit (the
// defaults the editor was opened with).
#include <gtest/gtest.h>

#include "MaterialEditorFixture.h"
#include "materials/C3dBaseMaterial.h"
#include "quorl/CEvent.h"

namespace {

struct ButtonUndoCase {
  const char* button;
};

TEST(MaterialUndoAfterButtons, CtrlZAfterPasteResetOrRandomBringsBackTheMaterialBeforeThePress) {
  const ButtonUndoCase cases[] = {{"paste"}, {"reset"}, {"randomize"}};
  constexpr float kClipboardDiffuse = 0.9f;
  constexpr float kUsersDiffuse = 0.37f;
  for (const ButtonUndoCase& c : cases) {
    SCOPED_TRACE(c.button);
    MaterialEditorProgram program;
    float afterPress = -1.0f, afterUndo = -1.0f;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 4, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          // The clipboard holds another diffuse value than the user's, so a paste changes it.
          editor->Working().ValueChannel(0).value = kClipboardDiffuse;
          CElementMessage copy = MaterialEditorProgram::Press("copy");
          editor->HandleButtonMessage(copy);
          editor->Working().ValueChannel(0).value = kUsersDiffuse;
          CScriptDriver s = program.Script();
          s.Then([editor, &c, &afterPress](CConsole&) {
            CElementMessage press = MaterialEditorProgram::Press(c.button);
            editor->HandleButtonMessage(press);
            afterPress = editor->Working().ValueChannel(0).value;
          });
          s.Key('Z', 'z', kModControl).WaitMs(40);
          s.Then([editor, &afterUndo](CConsole&) { afterUndo = editor->Working().ValueChannel(0).value; });
        },
        600);
    EXPECT_NE(afterPress, kUsersDiffuse) << "the press left the material as it was";
    EXPECT_FLOAT_EQ(afterUndo, kUsersDiffuse) << "Ctrl+Z did not bring back the material before the press";
  }
}

// Paste before anything was copied has nothing to paste: the material stays as the user made it
// (it once became an all-black material with every value and the refraction at 0).
TEST(MaterialUndoAfterButtons, PasteBeforeAnyCopyLeavesTheMaterialAsItWas) {
  struct PasteWay {
    const char* name;
    bool key;
  };
  const PasteWay ways[] = {{"paste button", false}, {"Ctrl+V", true}};
  constexpr float kUsersDiffuse = 0.37f;
  for (const PasteWay& way : ways) {
    SCOPED_TRACE(way.name);
    MaterialEditorProgram program;
    float afterPaste = -1.0f;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 4, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          editor->Working().ValueChannel(0).value = kUsersDiffuse;
          CScriptDriver s = program.Script();
          if (way.key) {
            s.Key('V', 'v', kModControl).WaitMs(40);
          } else {
            s.Then([editor](CConsole&) {
              CElementMessage press = MaterialEditorProgram::Press("paste");
              editor->HandleButtonMessage(press);
            });
          }
          s.Then([editor, &afterPaste](CConsole&) { afterPaste = editor->Working().ValueChannel(0).value; });
        },
        600);
    EXPECT_FLOAT_EQ(afterPaste, kUsersDiffuse) << "a paste with nothing copied changed the material";
  }
}

}  // namespace
