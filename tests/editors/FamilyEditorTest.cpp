// The family dialog in the running program: its default names, the family given to a group and
// every member, the name's length, a picked colour, the drag choice from the family chiclet and
// a press without a selection.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "app/CElementMessage.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CFamilyTable.h"
#include "editors/CFamilyEditor.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dSphere.h"
#include "palettes/CColorPicker.h"
#include "quorl/CEvent.h"
#include "scene/C3dObject.h"

namespace {

// Puts objects into the document, selects one and works the family dialog through scripted presses
// on the window's family chiclet, then reads the family and wire colour back from the objects. A
// quick click leaves the dialog up until "ok", while a press held and dragged to a chiclet assigns
// on release. Names and colours live in CFamilyTable::Shared(), which outlasts each program, so
// tests that change it save the old values first and put them back. Pointers such as e and ball
// are captured by value, because scripted steps may run after the function that declared them has
// returned.
C3dObject* FamilyAdd(CDocWindow& w, C3dObject* o, const char* name) {
  EXPECT_EQ(w.Model().Elements().Add(o), 0);
  o->SetName(name);
  return o;
}

// The fixture is itself one program, enough for a test with a single run. The test with several
// cases makes its own EditorProgram for each, so that no document or dialog carries over.
class FamilyEditorTest : public EditorTest {
 protected:
  CFamilyEditor* Editor() { return Dialog<CFamilyEditor>(kWordFamilyEditor); }
};

TEST_F(FamilyEditorTest, WithoutTheNameListTheFamiliesKeepTheirDefaultNames) {
  std::vector<std::string> names;
  RunEditors([&](CDocWindow&) {
    // A table of its own keeps the shared one out of this test. It is declared before the editor,
    // so it is destroyed after it and the editor's reference stays good.
    CFamilyTable table;
    table.SetName(4, "Rocks");
    // The reset has to undo "Rocks": index 4 reads "Family 5" again, since indexes start at 0 and
    // the numbers in the names at 1.
    table.Reset();
    CFamilyEditor editor(appl.Controller().Function(), nullptr, table);
    for (int32_t i = 0; i < CFamilyTable::kCount; ++i) names.push_back(table.Name(i));
  });
  ASSERT_EQ(names.size(), 25u);
  EXPECT_EQ(names[0], "Default family");
  EXPECT_EQ(names[1], "Family 2");
  EXPECT_EQ(names[4], "Family 5");
  EXPECT_EQ(names[24], "Family 25");
}

// Opened from the family chiclet over a selected group: a chiclet chosen, its colour picked or
// its name typed, then "ok".
TEST_F(FamilyEditorTest, OkGivesTheChosenFamilyToTheSelectionAndItsMembers) {
  struct Case {
    const char* what;
    int32_t family;
    uint32_t picked;    // a colour picked for the family, 0 for none
    const char* typed;  // a name typed, or null
    std::string name;   // the family's name after
  };
  // The typed name has 40 characters and the kept one 31, so nine keys are refused. An empty name
  // in the other rows is never compared.
  const Case cases[] = {
      {"family 3", 3, 0, nullptr, ""},
      {"a colour for family 5", 5, 0x123456, nullptr, ""},
      {"a 40-character name", 6, 0, "abcdefghijabcdefghijabcdefghijabcdefghij",
       "abcdefghijabcdefghijabcdefghija"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorProgram program;
    std::vector<int32_t> families;
    std::vector<uint32_t> colors;
    uint32_t tableColor = 0, chicletColor = 0;
    std::string name, shown;
    int32_t beeps = -1;
    bool closed = false;
    // The old colour is also the expected one when a case picks none.
    const uint32_t oldColor = CFamilyTable::Shared().Color(c.family);
    const std::string oldName = CFamilyTable::Shared().Name(c.family);
    program.RunEditors(
        [&](CDocWindow& w) {
          C3dObject* group = FamilyAdd(w, C3dGroupType::Create(), "Group");
          C3dObject* inner = FamilyAdd(w, C3dGroupType::Create(), "Inner");
          C3dObject* a = FamilyAdd(w, C3dSphere::Create(), "A");
          C3dObject* b = FamilyAdd(w, C3dSphere::Create(), "B");
          // The tree is Group holding A and Inner, with Inner holding B. Only Group is selected,
          // so B gets the family only if the assignment goes down through nested groups.
          ASSERT_EQ(group->AttachChild(a), 0);
          ASSERT_EQ(group->AttachChild(inner), 0);
          ASSERT_EQ(inner->AttachChild(b), 0);
          w.RebuildObjectLists(false);
          w.Selection().Clear();
          ASSERT_EQ(w.Selection().Add(group, false), 0);
          w.Redraw(true);
          CFamilyEditor* e = program.Dialog<CFamilyEditor>(kWordFamilyEditor);
          ASSERT_NE(e, nullptr);
          CScriptDriver s = program.Script();
          // The dialog waits its delay before it looks at the button.
          s.WaitMs(100).PressAt(w, "family chiclet").Release().WaitMs(400);
          s.PressAt(*e, "family " + std::to_string(c.family)).Release().WaitMs(40);
          if (c.picked) {
            s.Then([e, &c](CConsole&) {
              CElement* picker = nullptr;
              ASSERT_EQ(e->FindByName("color picker", &picker), 0);
              // Hands the dialog the picker's message directly, with the colour in the first data
              // word, so no colour picker has to open.
              CElementMessage m(3, picker, 0);
              m.data[0] = intptr_t(c.picked);
              e->HandleElementMessage(m);
            });
          }
          if (c.typed) {
            s.Then([&, e](CConsole&) {
              // beeps first holds the count before typing and is turned into the difference once
              // the last key is in.
              beeps = program.headless->Beeps();
              CEditField* f = e->Fields().Field(0);
              ASSERT_NE(f, nullptr);
              f->Focus(true);
              // Selecting the old name makes the first key replace it; otherwise it would use up
              // part of the permitted length.
              f->SetSelection(0, CEditField::kSelectAll);
            });
            for (const char* k = c.typed; *k; ++k)
              s.WaitMs(5).Key(std::toupper(static_cast<unsigned char>(*k)), uint32_t(*k));
            s.WaitMs(20).Then([&, e](CConsole&) {
              beeps = program.headless->Beeps() - beeps;
              CEditField* f = e->Fields().Field(0);
              shown = f && f->GetText() ? f->GetText() : "";
            });
          }
          s.Then([&, e](CConsole&) {
             // Read before "ok" is pressed: a picked colour must reach the table and its chiclet
             // at once, while the objects take it only on "ok".
             tableColor = CFamilyTable::Shared().Color(c.family);
             chicletColor = uint32_t(e->Chiclet(c.family)->Value(1));
           })
              .PressAt(*e, "ok")
              .Release()
              .WaitMs(150)
              .Then([&, e, group, inner, a, b](CConsole&) {
                closed = !e->Visible();
                for (C3dObject* o : {group, inner, a, b}) {
                  families.push_back(o->NamingKind());
                  colors.push_back(o->WireColor());
                }
                name = CFamilyTable::Shared().Name(c.family);
              });
        },
        3000);
    ASSERT_EQ(program.runResult, 0);
    EXPECT_TRUE(closed);
    const uint32_t want = c.picked ? c.picked : oldColor;
    // All four objects must match, and a script that stopped early leaves the lists empty, which
    // fails here too.
    EXPECT_EQ(families, std::vector<int32_t>(4, c.family));
    EXPECT_EQ(colors, std::vector<uint32_t>(4, want));
    EXPECT_EQ(tableColor, want);
    EXPECT_EQ(chicletColor, want);
    if (c.typed) {
      EXPECT_EQ(shown, c.name);
      EXPECT_EQ(name, c.name);
      // Each key past the longest name is cut with a beep.
      EXPECT_GE(beeps, 1);
    }
    // The table is the process's: leave it as it was for the next case.
    CFamilyTable::Shared().SetColor(c.family, oldColor);
    CFamilyTable::Shared().SetName(c.family, oldName);
  }
}

// Alt and a press on the colour swatch bring the colour picker up over the dialog; a value typed
// there and its "ok" colour the chosen family, which the dialog's "ok" gives the selection.
TEST_F(FamilyEditorTest, TheColourPickerChosenWithAltColoursTheFamily) {
  constexpr int32_t kFamily = 7;
  const uint32_t oldColor = CFamilyTable::Shared().Color(kFamily);
  bool pickerUp = false, pickerDown = false;
  int32_t levelWithPicker = -1, levelAfterPicker = -1;
  uint32_t picked = 0, tableColor = 0, wire = 0;
  RunEditors(
      [&](CDocWindow& w) {
        C3dObject* ball = FamilyAdd(w, C3dSphere::Create(), "Ball");
        w.RebuildObjectLists(false);
        w.Selection().Clear();
        ASSERT_EQ(w.Selection().Add(ball, false), 0);
        w.Redraw(true);
        CFamilyEditor* e = Editor();
        ASSERT_NE(e, nullptr);
        CScriptDriver s = Script();
        s.WaitMs(100).PressAt(w, "family chiclet").Release().WaitMs(400);
        s.PressAt(*e, "family " + std::to_string(kFamily)).Release().WaitMs(40);
        // Alt stays down until after the release, so the press on the swatch is seen with the
        // modifier set.
        s.KeyDown(kVkMenu, 0, kModOption).PressAt(*e, "color picker").WaitMs(20).Release().KeyUp(kVkMenu, 0);
        s.WaitMs(60).Then([&](CConsole&) {
          CColorPicker* picker = CColorPicker::Current();
          pickerUp = picker && picker->Visible();
          levelWithPicker = Level();
        });
        // The first field has the keyboard: a value typed there changes the colour.
        s.Key('1', '1').WaitMs(20).Then([&](CConsole&) {
          if (CColorPicker* picker = CColorPicker::Current()) picked = picker->Color();
        });
        // Return must close only the topmost dialog. The family dialog, which lies beneath, has to
        // stay visible, and the modal level falls by exactly one.
        s.Key(kVkReturn, '\r').WaitMs(150).Then([&, e](CConsole&) {
          CColorPicker* picker = CColorPicker::Current();
          pickerDown = picker && !picker->Visible();
          levelAfterPicker = Level();
          // The family's colour is checked before the family dialog's own "ok", and the ball's
          // only after it.
          tableColor = CFamilyTable::Shared().Color(kFamily);
          EXPECT_TRUE(e->Visible()) << "the family dialog stays up";
        });
        s.PressAt(*e, "ok").Release().WaitMs(150).Then([&, ball](CConsole&) { wire = ball->WireColor(); });
      },
      3000);
  ASSERT_EQ(runResult, 0);
  EXPECT_TRUE(pickerUp);
  EXPECT_TRUE(pickerDown);
  EXPECT_EQ(levelAfterPicker, levelWithPicker - 1);
  // Without this, a picker that ignored the key would leave the old colour in place and the next
  // two comparisons would prove nothing.
  EXPECT_NE(picked, oldColor) << "the typed value changed the colour";
  EXPECT_EQ(tableColor, picked);
  EXPECT_EQ(wire, picked);
  CFamilyTable::Shared().SetColor(kFamily, oldColor);
}

TEST_F(FamilyEditorTest, APressDraggedToAChicletAssignsItAndCloses) {
  int32_t family = -1;
  bool opened = false, closed = false;
  RunEditors(
      [&](CDocWindow& w) {
        C3dObject* ball = FamilyAdd(w, C3dSphere::Create(), "Ball");
        w.RebuildObjectLists(false);
        w.Selection().Clear();
        ASSERT_EQ(w.Selection().Add(ball, false), 0);
        w.Redraw(true);
        CFamilyEditor* e = Editor();
        ASSERT_NE(e, nullptr);
        CScriptDriver s = Script();
        // There is no release here: the button is still down when the dialog comes up, which turns
        // the gesture into a drag.
        s.WaitMs(100).PressAt(w, "family chiclet").WaitMs(400).Then([&, e](CConsole&) {
          opened = e->Visible();
          CEvent move;
          move.kind = CEvent::kPointerMove;
          // The target is worked out inside the step, once the dialog is up, so the point matches
          // where the chiclet lies. The release that follows happens there, and nothing presses
          // "ok".
          move.where = PaletteProgram::At(*e, "family 7");
          appl.Console().Post(move);
        });
        s.WaitMs(60).Release().WaitMs(100).Then([&, e, ball](CConsole&) {
          closed = !e->Visible();
          family = ball->NamingKind();
        });
      },
      2000);
  ASSERT_EQ(runResult, 0);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closed);
  EXPECT_EQ(family, 7);
}

TEST_F(FamilyEditorTest, WithoutASelectionTheChicletMessageIsLeftToOthers) {
  int32_t answer = -1;
  bool visible = true;
  RunEditors([&](CDocWindow& w) {
    w.Selection().Clear();
    CFamilyEditor* e = Editor();
    ASSERT_NE(e, nullptr);
    // Made by hand as if the document window's chiclet had been used. Both results start at values
    // that fail, so a step that never ran cannot pass.
    CElementMessage m(CElementMessage::kUsed, "family chiclet", nullptr, "doc window", 0);
    answer = e->HandleElementMessage(m);
    visible = e->Visible();
  });
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(visible);
}

}  // namespace
