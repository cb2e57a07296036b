#pragma once
// The program with the edit palette in front, its messages recorded: the palette's own messages
// as it handles them (and its answers), the bus's through the palette fixture's recorder. Cubes
// are placed and selected in the document for the palette to work on.
#include <functional>
#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "editing/CUndoRing.h"
#include "objects/C3dCube.h"
#include "palettes/CEditPalette.h"

// The palette as the program builds it, keeping what reaches its message handler.
class RecordingEditPalette : public CEditPalette {
 public:
  using CEditPalette::CEditPalette;
  struct Handled {
    std::string name, cls, group;
    int32_t answer;
  };
  int32_t HandleElementMessage(CElementMessage& m) override {
    const int32_t answer = CEditPalette::HandleElementMessage(m);
    handled.push_back({m.elementName ? m.elementName : "", m.className ? m.className : "",
                       m.groupName ? m.groupName : "", answer});
    return answer;
  }
  std::vector<Handled> handled;
};

class EditPaletteProgram : public PaletteProgram {
 public:
  EditPaletteProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      CUIController* controller = &c;
      c.SetCanvasFactory(kWordEditPalette, [controller](CUICommandFunction& f, CResourceEnv* env) {
        auto palette = NewCanvas<RecordingEditPalette>(f, env);
        if (palette) palette->SetDocWindow(dynamic_cast<CDocWindow*>(controller->DocWindow()));
        return std::unique_ptr<CPaletteCanvas>(std::move(palette));
      });
      peers.Wire();
    });
  }

  RecordingEditPalette* Edit() {
    return dynamic_cast<RecordingEditPalette*>(appl.Controller().Canvas(kWordEditPalette));
  }
  // Runs the steps with the edit palette brought to the front as its tab does.
  void RunEdit(const std::function<void(RecordingEditPalette&, CDocWindow&)>& steps, uint32_t ms = 300) {
    RunPalette(
        [this, steps](CControlPalette&, CDocWindow& w) {
          RecordingEditPalette* p = Edit();
          ASSERT_NE(p, nullptr) << "no edit palette";
          ASSERT_TRUE(p->IsSetUp());
          CElementMessage front(CElementMessage::kUsed, "edit text", nullptr, "create palette",
                                CElementMessage::kBroadcast);
          appl.Controller().Function().Broadcast(front);
          ASSERT_TRUE(p->Visible());
          w.Selection().Clear();
          recorder->messages.clear();
          p->handled.clear();
          steps(*p, w);
        },
        ms);
  }
  // A cube of the size at the place, added to the selection (after those selected before).
  static C3dObject* AddCube(CDocWindow& w, const C3dVector& at, const C3dVector& size) {
    C3dObject* cube = C3dCube::Create();
    if (!cube || w.Model().Elements().Add(cube) != 0) return nullptr;
    cube->SetWorldPosition(at);
    cube->SetSize(size);
    w.RebuildObjectLists(true);
    w.Selection().Add(cube, false);
    return cube;
  }
  // Whether an undo action was pushed since `before` was the last (the ring may hold only one:
  // that one undo takes a drag back whole shows it is the drag's only action).
  static const CUndoAction* Last(CDocWindow& w) { return w.EditBuffer().Ring().LastAction(); }
  static uint32_t Pushed(CDocWindow& w, const CUndoAction* before) { return Last(w) != before ? 1u : 0u; }
};
