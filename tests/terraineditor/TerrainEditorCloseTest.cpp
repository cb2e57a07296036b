// The terrain editor closed as a user closes it: its own "ok" and "cancel" buttons (whose
// messages come in the group the strip gives them), and the document's undo after "ok".
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TerrainEditorFixture.h"
#include "docwindow/CDocWindow.h"
#include "app/ElementBinding.h"
#include "quorl/CConsole.h"
#include "quorl/CElement.h"
#include "quorl/CEvent.h"
#include "quorl/CScriptDriver.h"
#include "quorl/QuorlTypes.h"

namespace {

// A press on one of the editor's own elements, sent as the element sends it.
int32_t Press(CTerrainEditor& editor, const char* name) {
  CElement* element = editor.Root() ? FindSubElement(editor.Root(), name) : nullptr;
  EXPECT_NE(element, nullptr) << name;
  if (!element) return 0;
  CElementMessage m(CElementMessage::kUsed, element, 0);
  return editor.HandleElementMessage(m);
}

}  // namespace

TEST_F(TerrainEditorTest, ItsOwnOkAndCancelButtonsCloseIt) {
  struct Case {
    const char* button;
    bool kept;
  };
  for (const Case& c : {Case{"ok", true}, Case{"cancel", false}}) {
    SCOPED_TRACE(c.button);
    auto field = MakeTerrain(32, 3);
    const std::vector<uint16_t> before = Samples(*field);
    std::vector<uint16_t> edited;
    TerrainEditorProgram program;
    program.RunWithWindow([&](CDocWindow&) {
      CTerrainEditor* editor = program.OpenOn(*field);
      ASSERT_NE(editor, nullptr);
      const int32_t level = program.Level();
      FillTerrain(*editor->LiveCopy(), 4242);
      edited = Samples(*editor->LiveCopy());
      EXPECT_EQ(Press(*editor, c.button), 26);
      EXPECT_FALSE(editor->Visible());
      EXPECT_EQ(editor->LiveCopy(), nullptr);
      EXPECT_EQ(program.Level(), level - 1) << "the modal level stayed up";
    });
    EXPECT_EQ(Samples(*field), c.kept ? edited : before);
  }
}

// "ok" is one step of the document's undo: undo gives the heights back, a second undo (redo)
// the edit again; an edit after an undo is kept as the first was.
TEST_F(TerrainEditorTest, OkIsOneUndoStepOfTheDocument) {
  auto field = MakeTerrain(32, 3);
  const std::vector<uint16_t> before = Samples(*field);
  field->SetGradShift(5);
  std::vector<uint16_t> first, second;
  RunWithWindow([&](CDocWindow& w) {
    // With auto-key on the edit also keys the heights: undo takes the key back with them.
    w.Model().Clock().autoKey = true;
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    FillTerrain(*editor->LiveCopy(), 4242);
    ASSERT_EQ(editor->AutoKey(C3dHeightField::kParamHeightMap), 0);
    first = Samples(*editor->LiveCopy());
    ASSERT_EQ(Use("ok", "time controls"), 26);
    ASSERT_EQ(Samples(*field), first);
    EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    EXPECT_EQ(Samples(*field), before) << "undo";
    EXPECT_EQ(field->GradShift(), 5);
    EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    EXPECT_EQ(Samples(*field), first) << "redo";
    EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    ASSERT_EQ(Samples(*field), before) << "undo again";

    editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Samples(*editor->LiveCopy()), before) << "the editor opens on the heights undo gave back";
    CEvent invert;
    invert.kind = CEvent::kKeyDown;
    invert.key = 'I';
    invert.modifiers = kModControl;
    ASSERT_EQ(editor->HandleKeyDown(invert), 0);
    second = Samples(*editor->LiveCopy());
    ASSERT_NE(second, before);
    ASSERT_EQ(Use("ok", "time controls"), 26);
    EXPECT_EQ(Samples(*field), second) << "an edit after an undo";
    EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    EXPECT_EQ(Samples(*field), before) << "its undo";
  });
}

// Escape pressed while a drag holds the button belongs to the drag: after the release the editor
// stays open with what the drag did, whether the drag painted the 2D map or ran an elevation
// button.
TEST_F(TerrainEditorTest, EscapeDuringADragLeavesTheEditorOpen) {
  struct Case {
    const char* element;
    QPoint offset;  // from the element's middle, where the drag goes
  };
  const Case cases[] = {{"2d preview", {40, 30}}, {"elev fractal", {60, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    auto field = MakeTerrain(32, 3);
    const std::vector<uint16_t> before = Samples(*field);
    TerrainEditorProgram program;
    auto visibleAfter = std::make_shared<bool>(false);
    auto changed = std::make_shared<bool>(false);
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          CElement* element = nullptr;
          ASSERT_EQ(editor->FindByName(c.element, &element), 0);
          const QRect r = element->PhLocation();
          const QPoint middle = editor->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
          CScriptDriver s = program.Script();
          s.WaitMs(150).MoveTo(middle).WaitMs(40).PressAt(middle);
          s.WaitMs(40).MoveTo({middle.x + c.offset.x / 2, middle.y + c.offset.y / 2});
          s.WaitMs(40).Key(kVkEscape);
          s.WaitMs(40).MoveTo({middle.x + c.offset.x, middle.y + c.offset.y});
          s.WaitMs(40).Release().WaitMs(150).Then([=](CConsole&) {
            *visibleAfter = editor->Visible();
            *changed = editor->LiveCopy() && Samples(*editor->LiveCopy()) != before;
          });
        },
        900);
    EXPECT_TRUE(*visibleAfter) << "Escape during the drag closed the editor";
    EXPECT_TRUE(*changed) << "the drag's edit is there";
    EXPECT_EQ(Samples(*field), before) << "nothing reached the terrain without OK";
  }
}
