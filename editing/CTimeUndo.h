#pragma once
// Undo of a jump of the document time: the action keeps the other time and exchanges it with the
// document's, so Undo and Redo are the same exchange.
#include <cstdint>

#include "editing/CUndoAction.h"

class CDocumentModel;

class CTimeUndo : public CUndoAction {
 public:
  // Keeps the document's time now (0 without a document).
  explicit CTimeUndo(CDocumentModel* document, int32_t tag = 0);

  // Sets the document time to the kept one through the window, which evaluates the scene; an
  // error is returned and nothing is exchanged. 1 without a window to set it.
  int32_t Undo() override;
  int32_t Redo() override { return Undo(); }

  double OtherTime() const { return otherTime_; }

 private:
  CDocumentModel* document_;
  double otherTime_ = 0.0;
};
