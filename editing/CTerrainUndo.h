#pragma once
// Undo of a terrain editor's "ok": the terrain as it was before, held in a height field of its
// own. Undo and Redo exchange it with the terrain (heights, gradient and its shift, placement,
// box, clip heights, sides and key tracks), so the edit goes and comes back as one step: a height
// key the edit set goes with it, else the clock would bring the edited heights back.
#include <cstdint>
#include <memory>

#include "editing/CUndoAction.h"

class C3dHeightField;

class CTerrainUndo : public CUndoAction {
 public:
  // `other` holds the state (and tracks) the terrain goes back to on Undo, with `otherShift` as its
  // gradient shift; the action is not valid without both fields.
  CTerrainUndo(C3dHeightField* terrain, std::unique_ptr<C3dHeightField> other, int32_t otherShift);
  ~CTerrainUndo() override;

  int32_t Undo() override;
  int32_t Redo() override;

 private:
  int32_t Exchange();

  C3dHeightField* terrain_;
  std::unique_ptr<C3dHeightField> other_;
  int32_t otherShift_;
};
