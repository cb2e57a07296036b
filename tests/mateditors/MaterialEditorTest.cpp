// The material editor's shell: what 'emat' edits and what "ok" and "cancel" change, the shading
// menus, the clipboard and undo keys, the popup closed by a canvas click, the strip's requests
// and an apply that fails half way.
#include <gtest/gtest.h>

#include "MaterialEditorFixture.h"

namespace {

TEST_F(MaterialEditorTest, OpensAndClosesOnTheSelection) {
  bool opened = false, closed = false;
  RunWithWindow(
      [&](CDocWindow&) {
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        opened = editor->Visible();
        CScriptDriver s = Script();
        s.PressAt(*editor, "cancel").WaitMs(20).Release().WaitMs(150);
        s.Then([&, editor](CConsole&) { closed = !editor->Visible(); });
      },
      600);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closed);
}

}  // namespace
