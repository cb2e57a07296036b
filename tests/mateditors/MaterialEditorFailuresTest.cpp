// The material editor when something fails on the way: "ok" stopped by an object whose material
// cannot take the copy keeps what it changed before undoable, and a driver change whose tray
// cannot take the new texture (a tray missing one of its children, as a damaged canvas gives)
// leaves the channel, its row and the trays as they were, also under "randomize".
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "MaterialEditorFixture.h"
#include "editing/CMaterialDeepCopier.h"
#include "materials/C3dTexture.h"
#include "math/CMath.h"
#include "quorl/CRunLoop.h"

namespace {

// Copies as the program does, except into one chosen material, which refuses.
class RefusingCopier final : public CMaterialCopier {
 public:
  const C3dBaseMaterial* refused = nullptr;
  C3dBaseMaterial* NewMaterial() override { return CMaterialDeepCopier::Shared()->NewMaterial(); }
  int32_t CopyMaterial(C3dBaseMaterial& to, const C3dBaseMaterial& from) override {
    if (&to == refused) return kResultOutOfMemory;
    return CMaterialDeepCopier::Shared()->CopyMaterial(to, from);
  }
};

struct RefusedCase {
  int32_t refusedAt;                 // which of the three selected cubes refuses
  std::array<int32_t, 3> afterOk;    // the cubes' tags after "ok"
  std::array<int32_t, 3> afterUndo;  // and after one "undo"
};

TEST_F(MaterialEditorTest, AnObjectThatRefusesTheCopyStopsOkButWhatChangedBeforeStaysUndoable) {
  const RefusedCase cases[] = {
      {0, {41, 42, 43}, {41, 42, 43}},
      {1, {77, 42, 43}, {41, 42, 43}},
      {2, {77, 77, 43}, {41, 42, 43}},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.refusedAt);
    MaterialEditorProgram program;
    RefusingCopier copier;
    std::array<int32_t, 3> afterOk{}, afterUndo{};
    int32_t defaultTag = -1;
    bool undoWithEditor = false;
    std::vector<int32_t> told;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::Defaults(w)->ColorChannel(0).value[0] = 0.05f;
          std::vector<C3dObject*> cubes;
          for (int32_t tag : {41, 42, 43})
            cubes.push_back(MaterialEditorProgram::AddTaggedCube(w, tag, true));
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          copier.refused = cubes[size_t(c.refusedAt)]->Material();
          editor->SetMaterialCopier(&copier);
          editor->Working().ColorChannel(0).value[0] = 0.77f;
          CScriptDriver s = program.Script();
          s.PressAt(*editor, "ok").WaitMs(20).Release().WaitMs(150);
          s.Then([&, editor, cubes](CConsole&) {
            for (size_t i = 0; i < 3; ++i) afterOk[i] = MaterialTag(cubes[i]->Material());
            defaultTag = MaterialTag(MaterialEditorProgram::Defaults(w));
            undoWithEditor = editor->PendingUndo() != nullptr;
            if (CRunLoop* loop = CRunLoop::Loop()) told = loop->Told();
            program.appl.Controller().DoCommand(MakeFourCC("undo"));
            for (size_t i = 0; i < 3; ++i) afterUndo[i] = MaterialTag(cubes[i]->Material());
            editor->SetMaterialCopier(nullptr);
          });
        },
        600);
    EXPECT_EQ(afterOk, c.afterOk) << "the objects after the refusing one are left alone";
    EXPECT_EQ(afterUndo, c.afterUndo) << "one undo step holds the objects changed before";
    EXPECT_EQ(defaultTag, 5) << "a failed ok leaves the default material";
    // A failed copy may have touched the refusing object as well: its state is in the step too.
    EXPECT_FALSE(undoWithEditor) << "the step went to the document";
    EXPECT_EQ(told.size(), 1u) << "the failed ok is told to the user";
  }
}

// ---- Driver changes whose tray cannot take the new texture ----------------------------------

// Takes the last child out of a tray: showing a texture in it then fails.
std::unique_ptr<CElement> DamageTray(CMaterialEditor& editor, int32_t tray) {
  CElement* element = editor.Tray(tray);
  return element->RemoveDescendent(element->Descendency().back());
}

C3dBaseTexture* TrayWordOf(CMaterialEditor& editor, int32_t tray) {
  return reinterpret_cast<C3dBaseTexture*>(editor.Tray(tray)->UserData(CMaterialEditor::kTrayTextureWord));
}

void ShowAndSetDriver(CMaterialEditor& editor, int32_t row, uint32_t driver, int32_t* result) {
  if (row < CMaterialEditor::kColorRows)
    editor.ShowColorRowDriver(row, driver, false);
  else
    editor.ShowValueRowDriver(row, driver, false);
  const int32_t r = editor.SetChannelDriver(row, driver);
  if (result) *result = r;
}

struct DriverFailCase {
  const char* what;
  int32_t row;
  uint32_t before;  // the driver the row has first (its trays filled as a press fills them)
  uint32_t asked;   // the driver that needs the damaged tray B
};

TEST_F(MaterialEditorTest, ADriverWhoseTrayCannotTakeTheTextureLeavesTheChannelAsItWas) {
  const DriverFailCase cases[] = {
      {"plain to tray B", 5, 0, 0x20000000u},
      {"tray A to tray B", 0, 0x10000000u, 0x20000000u},
      {"tray A to A and B", 7, 0x10000000u, 2u},
      {"tray D to A, B and C", 2, 0x80000000u, 4u},
  };
  for (const DriverFailCase& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialEditorProgram program;
    int32_t result = -1, shownCell = -1, expectedCell = -2;
    uint32_t driver = 1;
    bool sameSlots = false, traysKept = false, trayBHidden = false, usesKept = false;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 1, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          w.Model().Clock().autoKey = false;  // keys would hold uses of their own
          if (c.before) ShowAndSetDriver(*editor, c.row, c.before, nullptr);
          expectedCell = editor->RowDriverCell(c.row);
          const int32_t channel = CMaterialEditor::RowChannel(c.row);
          const CMatChannel before = editor->Working().Channel(channel);  // holds a use of each
          std::vector<int32_t> uses;
          for (C3dBaseTexture* t : before.slot) uses.push_back(t ? t->UseCount() : 0);
          std::array<C3dBaseTexture*, 4> trays{};
          for (int32_t t = 0; t < 4; ++t) trays[size_t(t)] = TrayWordOf(*editor, t);
          std::unique_ptr<CElement> taken = DamageTray(*editor, 1);
          ShowAndSetDriver(*editor, c.row, c.asked, &result);
          const CMatChannel& after = editor->Working().Channel(channel);
          driver = after.driver;
          sameSlots = after.SameHead(before);
          shownCell = editor->RowDriverCell(c.row);
          traysKept = true;
          for (int32_t t = 0; t < 4; ++t) traysKept = traysKept && TrayWordOf(*editor, t) == trays[size_t(t)];
          trayBHidden = !editor->Tray(1)->IsShown();
          usesKept = true;
          for (size_t k = 0; k < 3; ++k)
            if (before.slot[k]) usesKept = usesKept && before.slot[k]->UseCount() == uses[k];
          editor->Tray(1)->AddDescendent(taken.release());
        },
        300);
    EXPECT_EQ(result, kResultOutOfMemory);
    EXPECT_EQ(driver, c.before) << "the driver word is put back";
    EXPECT_TRUE(sameSlots) << "the slots are put back";
    EXPECT_TRUE(usesKept) << "the textures put back have the uses they had";
    EXPECT_EQ(shownCell, expectedCell) << "the row shows the driver it has";
    EXPECT_TRUE(traysKept) << "no half-made texture stays in a tray";
    EXPECT_TRUE(trayBHidden);
  }
}

// Every row starts driven by tray B, which holds one texture; tray B cannot show a new one. Rows
// that "randomize" draws for tray B keep that texture; the others take what they drew.
TEST_F(MaterialEditorTest, RandomizeLeavesARowWhoseTrayFailsAsItWas) {
  struct Outcome {
    int32_t result = -1;
    int32_t rowsOnB = 0;         // rows with the tray B driver afterwards
    int32_t rowsOnBNew = 0;      // ... whose slot holds something other than the first texture
    int32_t rowsShowingOwn = 0;  // rows whose cells show their channel's driver
  };
  // The same seed with the tray whole and with the tray damaged.
  Outcome whole, damaged;
  for (bool damage : {false, true}) {
    MaterialEditorProgram program;
    Outcome& out = damage ? damaged : whole;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 1, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          w.Model().Clock().autoKey = false;
          C3dTexture* first = C3dTexture::Create();
          first->AddUse();  // the test's own hold
          for (int32_t row = 0; row < CMaterialEditor::kRowCount; ++row) {
            CMatChannel& channel = editor->Working().Channel(CMaterialEditor::RowChannel(row));
            channel.SetTexture(first, 0);
            channel.driver = 0x20000000u;
          }
          editor->RefreshFromMaterial();
          ASSERT_EQ(TrayWordOf(*editor, 1), first);
          std::unique_ptr<CElement> taken;
          if (damage) taken = DamageTray(*editor, 1);
          CMath::gs() = CRndSeed{11, 5, 3};
          out.result = editor->Randomize();
          for (int32_t row = 0; row < CMaterialEditor::kRowCount; ++row) {
            const CMatChannel& channel = editor->Working().Channel(CMaterialEditor::RowChannel(row));
            if (channel.driver == 0x20000000u) {
              ++out.rowsOnB;
              out.rowsOnBNew += channel.slot[0] != first;
            }
            int32_t firstCell = 0, lastCell = 0;
            CMaterialEditor::DriverCells(channel.driver, firstCell, lastCell);
            out.rowsShowingOwn += editor->RowDriverCell(row) == firstCell;
          }
          if (taken) editor->Tray(1)->AddDescendent(taken.release());
          first->DropUse();
        },
        300);
  }
  EXPECT_EQ(whole.result, 26);
  EXPECT_GT(whole.rowsOnBNew, 0) << "the seed draws tray B for some row";
  EXPECT_EQ(damaged.result, 26);
  EXPECT_GT(damaged.rowsOnB, 0);
  EXPECT_EQ(damaged.rowsOnBNew, 0) << "a row drawn for the failing tray keeps its texture";
  EXPECT_EQ(damaged.rowsShowingOwn, CMaterialEditor::kRowCount);
}

}  // namespace
