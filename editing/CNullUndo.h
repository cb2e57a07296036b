#pragma once
// The action of an edit that cannot be undone: pushing it drops the previous action, so that no
// action names elements the edit destroyed.
#include "editing/CUndoAction.h"

class CNullUndo : public CUndoAction {
 public:
  explicit CNullUndo(int32_t tag = 0) : CUndoAction(tag) {}
  int32_t Undo() override { return 0; }
  int32_t Redo() override { return 0; }
};
