// Undo after the commands of the palettes and dialogs that change the document: an edit is made,
// then the command, then Undo. A command that changes the document without an undo of its own
// leaves nothing to take back (Undo greyed); it never leaves the older edit for Undo to take back
// in its place. Commands that are no edit (the director's working view, the selection) leave the
// older edit as the last one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "EditorFixture.h"
#include "editing/CNullUndo.h"
#include "editing/CUndoAction.h"
#include "editing/CUndoRing.h"
#include "editors/CPolyEditor.h"
#include "objects/C3dCube.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "palettes/CTimePalette.h"
#include "scene/animation/CTimeContext.h"

namespace {

// The edit made before the command, which counts its undos.
class UacEarlierEdit : public CUndoAction {
 public:
  explicit UacEarlierEdit(int32_t& undone) : undone_(undone) {}
  int32_t Undo() override { return ++undone_, 0; }
  int32_t Redo() override { return --undone_, 0; }

 private:
  int32_t& undone_;
};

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

struct UacCase {
  const char* name;
  // Makes what the command works on (before the older edit).
  std::function<void(EditorProgram&, CDocWindow&)> prepare;
  std::function<void(EditorProgram&, CDocWindow&)> command;
  // Whether the command changes the document (else the older edit stays the last).
  bool edits;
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

// The main camera as the view.
void UacViewMain(EditorProgram&, CDocWindow& w) {
  UacToDocument(w, "view control", CEditedDocument::kMainCamera);
}

TEST(UndoAfterCommands, ACommandWithoutAnUndoOfItsOwnLeavesNoOlderEditToTakeBack) {
  const UacCase cases[] = {
      {"poly editor: smooth, ok", [](EditorProgram&, CDocWindow& w) { UacAddMesh(w); },
       [](EditorProgram& p, CDocWindow& w) {
         UacInPolyEditor(p, w, {"smooth", "ok"});
       },
       true},
      {"poly editor: unsmooth, ok", [](EditorProgram&, CDocWindow& w) { UacAddMesh(w); },
       [](EditorProgram& p, CDocWindow& w) {
         UacInPolyEditor(p, w, {"unsmooth", "ok"});
       },
       true},
      {"poly editor: solid, ok", [](EditorProgram&, CDocWindow& w) { UacAddMesh(w); },
       [](EditorProgram& p, CDocWindow& w) {
         UacInPolyEditor(p, w, {"check solid", "ok"});
       },
       true},
      {"time palette: add key on the selection", [](EditorProgram&, CDocWindow& w) { UacAddCube(w); },
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->AddKeysQuick(); }, true},
      {"time palette: add key on the sky, the sun and the main camera", UacViewMain,
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->AddKeysQuick(); }, true},
      {"time palette: del key",
       [](EditorProgram& p, CDocWindow& w) {
         UacAddCube(w);
         UacTime(p)->AddKeysQuick();
       },
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->DeleteKeysQuick(false); }, true},
      {"time palette: del key with Shift (whole tracks)",
       [](EditorProgram& p, CDocWindow& w) {
         UacAddCube(w);
         UacTime(p)->AddKeysQuick();
       },
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->DeleteKeysQuick(true); }, true},
      {"time palette: del key with no key there", [](EditorProgram&, CDocWindow& w) { UacAddCube(w); },
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->DeleteKeysQuick(false); }, false},
      {"control palette: reset views", UacViewMain,
       [](EditorProgram&, CDocWindow& w) {
         UacToDocument(w, "view control", CEditedDocument::kStandardViews);
       },
       true},
      {"control palette: centre the main camera on the objects",
       [](EditorProgram& p, CDocWindow& w) {
         UacAddCube(w);
         UacViewMain(p, w);
       },
       [](EditorProgram&, CDocWindow& w) { UacToDocument(w, "camera options menu", MakeFourCC("cntr")); },
       true},
      {"control palette: the main camera at eye level", UacViewMain,
       [](EditorProgram&, CDocWindow& w) { UacToDocument(w, "camera options menu", MakeFourCC("eyel")); },
       true},
      {"control palette: a memory dot recalled into the main camera",
       [](EditorProgram& p, CDocWindow& w) {
         UacViewMain(p, w);
         UacToDocument(w, "view dot", 1, 0, 2);  // stored from the main camera
         UacToDocument(w, "camera options menu", MakeFourCC("eyel"));
       },
       [](EditorProgram&, CDocWindow& w) { UacToDocument(w, "view dot", 1, 1, 2); }, true},
      {"control palette: the director at eye level (a working view)",
       [](EditorProgram&, CDocWindow& w) {
         UacToDocument(w, "view control", CEditedDocument::kDirectorCamera);
       },
       [](EditorProgram&, CDocWindow& w) { UacToDocument(w, "camera options menu", MakeFourCC("eyel")); },
       false},
      {"time palette: solo mode (the selection shown alone)",
       [](EditorProgram&, CDocWindow& w) {
         UacAddCube(w);
         UacAddCube(w);
         w.Selection().Clear();
       },
       [](EditorProgram& p, CDocWindow&) { UacTime(p)->ToggleSoloMode(); }, false},
  };
  for (const UacCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorProgram p;
    int32_t earlierUndone = -1;
    bool offered = true, ran = false;
    p.RunEditors([&](CDocWindow& w) {
      w.Selection().Clear();
      c.prepare(p, w);
      earlierUndone = 0;
      ASSERT_EQ(w.PushUndo(std::make_unique<UacEarlierEdit>(earlierUndone)), 0);
      c.command(p, w);
      w.EditCommand(MakeFourCC("undo"));
      const CUndoAction* last = w.EditBuffer().Ring().LastAction();
      offered = last && !dynamic_cast<const CNullUndo*>(last);
      ran = true;
    });
    ASSERT_TRUE(ran);
    if (c.edits) {
      EXPECT_EQ(earlierUndone, 0) << "Undo after the command took back the older edit";
      EXPECT_FALSE(offered) << "Undo still offers an edit to take back";
    } else {
      EXPECT_EQ(earlierUndone, 1) << "the command is no edit: Undo takes back the last edit";
    }
  }
}

}  // namespace
