#pragma once
// The action of an edit that cannot be undone: pushing it drops the previous action, so that no
// action names elements the edit destroyed.
#include "editing/CUndoAction.h"
#include "quorl/QuorlResults.h"

class CNullUndo : public CUndoAction {
 public:
  explicit CNullUndo(int32_t tag = 0) : CUndoAction(tag) {}
  int32_t Undo() override { return kResultOK; }
  int32_t Redo() override { return kResultOK; }
};
