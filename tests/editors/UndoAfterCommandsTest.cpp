// Undo after the commands of the palettes and dialogs that change the document: an edit is made,
// then the command, then Undo. A command with an undo of its own is what Undo takes back; one
// that changes the document without an undo of its own leaves nothing to take back (Undo
// greyed); neither leaves the older edit for Undo to take back in its place. Commands that are no
// edit (the director's working view, the selection) leave the older edit as the last one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "EditorFixture.h"
#include "editing/CNullUndo.h"
#include "editing/CUndoAction.h"
#include "editing/CUndoRing.h"
#include "docwindow/CFamilyTable.h"
#include "editors/CFamilyEditor.h"
#include "editors/CPolyEditor.h"
#include "objects/C3dCube.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "palettes/CEditPalette.h"
#include "palettes/CTimePalette.h"
#include "quorl/CFileSp.h"
#include "quorl/CHeadlessBackend.h"
#include "scene/animation/CTimeContext.h"
#include "support/CountingUndo.h"

namespace {

// A selected two-triangle mesh, not solid.
C3dTriMeshType2* UacAddMesh(CDocWindow& w) {
  auto* mesh = dynamic_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create());
  if (!mesh) return nullptr;
  const C3dVector corners[] = {{0, 0, 0}, {1, 0.3, 0}, {1, 0, 1}, {0, 0.2, 1}};
  for (const C3dVector& v : corners) mesh->AddVertex(&v);
  mesh->AddFaceByIndices(0, 1, 2);
  mesh->AddFaceByIndices(0, 2, 3);
  mesh->ComputeBounds();
  if (w.Model().Elements().Add(mesh) != 0) return nullptr;
  w.RebuildObjectLists(true);
  w.Selection().Add(mesh, false);
  return mesh;
}

C3dObject* UacAddCube(CDocWindow& w) {
  C3dObject* cube = C3dCube::Create();
  if (!cube || w.Model().Elements().Add(cube) != 0) return nullptr;
  w.RebuildObjectLists(true);
  w.Selection().Add(cube, false);
  return cube;
}

// A message to the document window as the palettes send it.
void UacToDocument(CDocWindow& w, const char* name, intptr_t value, intptr_t second = 0, intptr_t third = 0) {
  CElementMessage m(CElementMessage::kUsed, name, nullptr, CEditedDocument::kCanvasName, 0);
  m.data[0] = value;
  m.data[1] = second;
  m.data[2] = third;
  w.HandleElementMessage(m);
}

void UacToPoly(CPolyEditor& e, const char* name) {
  CElementMessage m(CElementMessage::kUsed, name, nullptr, CPolyEditor::kCanvasName, 0);
  e.HandleElementMessage(m);
}

// What Undo finds after the command.
enum class UacAfter {
  kOwnStep,  // the command's own edit, which Undo takes back
  kNothing,  // nothing to take back: Undo greyed
  kOlder,    // the command is no edit: the older edit is the last one
};

struct UacCase {
  const char* name;
  // Makes what the command works on (before the older edit).
  std::function<void(EditorProgram&, CDocWindow&)> prepare;
  // The command at once, or (without one) as pointer steps of the script.
  std::function<void(EditorProgram&, CDocWindow&)> command;
  UacAfter after;
  std::function<void(EditorProgram&, CScriptDriver&)> steps = nullptr;
};

CTimePalette* UacTime(EditorProgram& p) {
  return dynamic_cast<CTimePalette*>(p.appl.Controller().Canvas(kWordTimePalette));
}

// The poly editor on the selected mesh, then `steps` in it.
void UacInPolyEditor(EditorProgram& p, CDocWindow& w, std::initializer_list<const char*> steps) {
  w.EditSelection();
  auto* e = dynamic_cast<CPolyEditor*>(p.appl.Controller().Canvas(kWordPolyEditor));
  ASSERT_TRUE(e && e->Visible()) << "no poly editor";
  for (const char* step : steps) UacToPoly(*e, step);
}

// The edit palette in front, as its tab brings it, with a selected cube to work on.
void UacEditPaletteOnACube(EditorProgram& p, CDocWindow& w) {
  CElementMessage front(CElementMessage::kUsed, "edit text", nullptr, "create palette",
                        CElementMessage::kBroadcast);
  p.appl.Controller().Function().Broadcast(front);
  UacAddCube(w);
}

// A press on the edit palette's control at `offset` (its centre by default), a drag sideways and
// the release, as script steps.
void UacDragOnEditPalette(EditorProgram& p, CScriptDriver& s, const char* control, QPoint offset = {-1, -1}) {
  auto* palette = dynamic_cast<CEditPalette*>(p.appl.Controller().Canvas(kWordEditPalette));
  ASSERT_TRUE(palette && palette->Visible()) << "no edit palette";
  const QPoint at = PaletteProgram::At(*palette, control, offset);
  s.WaitMs(20).MoveTo(at).PressAt(at).WaitMs(60).MoveBy(12, 0).WaitMs(20).MoveBy(9, 0).WaitMs(20).Release();
}

// The family editor opened from the family chiclet over the selection, as the document window
// asks for it; `chosen` (or none) pressed, then "ok".
void UacFamilyOk(EditorProgram& p, CScriptDriver& s, const char* chosen) {
  auto* e = p.Dialog<CFamilyEditor>(kWordFamilyEditor);
  ASSERT_NE(e, nullptr);
  s.Then([e](CConsole&) {
    CElementMessage m(CElementMessage::kUsed, "family chiclet", nullptr, CEditedDocument::kCanvasName, 0);
    e->HandleElementMessage(m);
    ASSERT_TRUE(e->Visible()) << "no family editor";
  });
  // The dialog waits a moment to see whether the press that opened it is held.
  s.WaitMs(300);
  if (chosen) s.WaitMs(20).PressAt(*e, chosen).Release();
  s.WaitMs(20).PressAt(*e, "ok").Release();
}

// The main camera as the view.
void UacViewMain(EditorProgram&, CDocWindow& w) {
  UacToDocument(w, "view control", CEditedDocument::kMainCamera);
}

// The document saved as `name` in `folder` (a cube in it), for the file commands to read back.
void UacSaveAs(EditorProgram& p, CDocWindow& w, const DocTempFolder& folder, const char* name) {
  UacAddCube(w);
  p.headless->QueuePath(folder.Path() + "/" + name);
  ASSERT_EQ(w.Save(true), 0);
}

// File > Open, Merge (with Alt: `option`) or Revert of the document saved by `UacSaveAs`.
void UacOpen(CDocWindow& w, const DocTempFolder& folder, bool merge, bool option) {
  const CFileSp spec(folder.Path() + "/saved.tn3");
  ASSERT_EQ(w.OpenDocument(merge, &spec, option), 0);
}

// A trusted plug-in folder with the test importer, and a script for it that makes one mesh.
std::string UacImportScript(const DocTempFolder& folder, CDocWindow& w) {
  const std::string dir = folder.Path() + "/plugins";
  std::filesystem::create_directories(dir);
  chmod(dir.c_str(), 0755);
  std::filesystem::copy_file(std::string(TARNVALE_TEST_PLUGINS) + "/importer.tno", dir + "/importer.tno",
                             std::filesystem::copy_options::overwrite_existing);
  chmod((dir + "/importer.tno").c_str(), 0755);
  w.SetPluginFolders({dir});
  const std::string script = folder.Path() + "/mesh.tmx";
  std::ofstream(script) << "clear\ncreate tmsh\ntri 0 0 0 1 0 0 0 1 0\nfinishmesh\nfinish\n";
  return script;
}

TEST(UndoAfterCommands, ACommandIsItsOwnUndoStepOrLeavesNoOlderEditToTakeBack) {
  DocTempFolder files;
  const auto saved = [&files](EditorProgram& p, CDocWindow& w) { UacSaveAs(p, w, files, "saved.tn3"); };
  const UacCase cases[] = {
      // The commands that replace the document or add a file's objects to it.
      {"file: open", saved, [&files](EditorProgram&, CDocWindow& w) { UacOpen(w, files, false, false); },
       UacAfter::kNothing},
      {"file: merge", saved, [&files](EditorProgram&, CDocWindow& w) { UacOpen(w, files, true, false); },
       UacAfter::kNothing},
      {"file: merge with Alt (the file's sky and sun)", saved,
       [&files](EditorProgram&, CDocWindow& w) { UacOpen(w, files, true, true); }, UacAfter::kNothing},
      {"file: revert", saved,
       [](EditorProgram&, CDocWindow& w) { ASSERT_EQ(w.Revert(CFileSp(w.FilePath())), 0); },
       UacAfter::kNothing},
      {"file: import objects", [](EditorProgram&, CDocWindow&) {},
       [&files](EditorProgram& p, CDocWindow& w) {
         p.headless->QueuePath(UacImportScript(files, w));
         ASSERT_EQ(w.ImportObjects(), 0);
       },
       UacAfter::kNothing},
      {"edit palette: a resize drag", UacEditPaletteOnACube, nullptr, UacAfter::kOwnStep,
       [](EditorProgram& p, CScriptDriver& s) {
         UacDragOnEditPalette(p, s, "resize", {35, 21});
       }},
      {"edit palette: a randomize drag", UacEditPaletteOnACube, nullptr, UacAfter::kOwnStep,
       [](EditorProgram& p, CScriptDriver& s) { UacDragOnEditPalette(p, s, "randomize control"); }},
      {"poly editor: smooth, ok", [](EditorProgram&, CDocWindow& w) { UacAddMesh(w); },
       [](EditorProgram& p, CDocWindow& w) {
         UacInPolyEditor(p, w, {"smooth", "ok"});
       },
       UacAfter::kNothing},
      {"poly editor: unsmooth, ok", [](EditorProgram&, CDocWindow& w) { UacAddMesh(w); },
       [](EditorProgram& p, CDocWindow& w) {
         UacInPolyEditor(p, w, {"unsmooth", "ok"});
       },
       UacAfter::kNothing},
      {"poly editor: solid, ok", [](EditorProgram&, CDocWindow& w) { UacAddMesh(w); },
       [](EditorProgram& p, CDocWindow& w) {
         UacInPolyEditor(p, w, {"check solid", "ok"});
       },
       UacAfter::kNothing},
      {"time palette: add key on the selection", [](EditorProgram&, CDocWindow& w) { UacAddCube(w); },
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->AddKeysQuick(); }, UacAfter::kNothing},
      {"time palette: add key on the sky, the sun and the main camera", UacViewMain,
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->AddKeysQuick(); }, UacAfter::kNothing},
      {"time palette: del key",
       [](EditorProgram& p, CDocWindow& w) {
         UacAddCube(w);
         UacTime(p)->AddKeysQuick();
       },
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->DeleteKeysQuick(false); }, UacAfter::kNothing},
      {"time palette: del key with Shift (whole tracks)",
       [](EditorProgram& p, CDocWindow& w) {
         UacAddCube(w);
         UacTime(p)->AddKeysQuick();
       },
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->DeleteKeysQuick(true); }, UacAfter::kNothing},
      {"time palette: del key with no key there", [](EditorProgram&, CDocWindow& w) { UacAddCube(w); },
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->DeleteKeysQuick(false); }, UacAfter::kOlder},
      {"control palette: reset views", UacViewMain,
       [](EditorProgram&, CDocWindow& w) {
         UacToDocument(w, "view control", CEditedDocument::kStandardViews);
       },
       UacAfter::kNothing},
      {"control palette: centre the main camera on the objects",
       [](EditorProgram& p, CDocWindow& w) {
         UacAddCube(w);
         UacViewMain(p, w);
       },
       [](EditorProgram&, CDocWindow& w) { UacToDocument(w, "camera options menu", MakeFourCC("cntr")); },
       UacAfter::kNothing},
      {"control palette: the main camera at eye level", UacViewMain,
       [](EditorProgram&, CDocWindow& w) { UacToDocument(w, "camera options menu", MakeFourCC("eyel")); },
       UacAfter::kNothing},
      {"control palette: a memory dot recalled into the main camera",
       [](EditorProgram& p, CDocWindow& w) {
         UacViewMain(p, w);
         UacToDocument(w, "view dot", 1, 0, 2);  // stored from the main camera
         UacToDocument(w, "camera options menu", MakeFourCC("eyel"));
       },
       [](EditorProgram&, CDocWindow& w) { UacToDocument(w, "view dot", 1, 1, 2); }, UacAfter::kNothing},
      {"control palette: the director at eye level (a working view)",
       [](EditorProgram&, CDocWindow& w) {
         UacToDocument(w, "view control", CEditedDocument::kDirectorCamera);
       },
       [](EditorProgram&, CDocWindow& w) { UacToDocument(w, "camera options menu", MakeFourCC("eyel")); },
       UacAfter::kOlder},
      {"family editor: another family, ok", [](EditorProgram&, CDocWindow& w) { UacAddCube(w); }, nullptr,
       UacAfter::kNothing, [](EditorProgram& p, CScriptDriver& s) { UacFamilyOk(p, s, "family 20"); }},
      {"family editor: ok on the family the selection has",
       [](EditorProgram&, CDocWindow& w) {
         if (C3dObject* cube = UacAddCube(w))
           cube->SetWireColor(CFamilyTable::Shared().Color(cube->NamingKind()));
       },
       nullptr, UacAfter::kOlder, [](EditorProgram& p, CScriptDriver& s) { UacFamilyOk(p, s, nullptr); }},
      {"time palette: solo mode (the selection shown alone)",
       [](EditorProgram&, CDocWindow& w) {
         UacAddCube(w);
         UacAddCube(w);
         w.Selection().Clear();
       },
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->ToggleSoloMode(); }, UacAfter::kOlder},
  };
  for (const UacCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorProgram p;
    int32_t earlierUndone = -1;
    const CUndoAction* last = nullptr;
    bool offered = false, ran = false, lastUndone = false;
    CountingUndo* earlier = nullptr;
    // Undo as a user can give it: once no dialog is up. The script's steps fire by the clock, and
    // on a loaded machine a dialog's OK may still be on its way when the step comes.
    std::function<void(CConsole&)> undo;
    p.RunEditors(
        [&](CDocWindow& w) {
          w.Selection().Clear();
          c.prepare(p, w);
          earlierUndone = 0;
          auto edit = std::make_unique<CountingUndo>(earlierUndone);
          earlier = edit.get();
          ASSERT_EQ(w.PushUndo(std::move(edit)), 0);
          CScriptDriver script = p.Script();
          if (c.command) c.command(p, w);
          if (c.steps) c.steps(p, script);
          undo = [&](CConsole&) {
            if (p.Level() > 0) {
              p.headless->Schedule(QuorlClock::Milliseconds() + 10, undo);
              return;
            }
            w.EditCommand(MakeFourCC("undo"));
            last = w.EditBuffer().Ring().LastAction();
            offered = last && !dynamic_cast<const CNullUndo*>(last);
            lastUndone = last && last->IsUndone();
            ran = true;
          };
          script.WaitMs(40).Then(undo);
        },
        800);
    ASSERT_TRUE(ran);
    switch (c.after) {
      case UacAfter::kOwnStep:
        EXPECT_EQ(earlierUndone, 0) << "Undo after the command took back the older edit";
        EXPECT_TRUE(offered && last != earlier && lastUndone) << "Undo did not take back the command's edit";
        break;
      case UacAfter::kNothing:
        EXPECT_EQ(earlierUndone, 0) << "Undo after the command took back the older edit";
        EXPECT_FALSE(offered) << "Undo still offers an edit to take back";
        break;
      case UacAfter::kOlder:
        EXPECT_EQ(earlierUndone, 1) << "the command is no edit: Undo takes back the last edit";
        break;
    }
  }
}

}  // namespace
