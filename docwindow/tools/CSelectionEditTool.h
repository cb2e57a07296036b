#pragma once
// A view tool that also edits the selection numerically in cycles: BeginEdit saves each selected
// object's start placement, any number of steps set the objects from those, and EndEdit records
// the whole cycle as one undo step (and keys it under auto-key). The window's keys drive the
// transform tool through this interface.
#include <cstdint>

#include "docwindow/tools/CViewTool.h"

class CSelectionOp;

class CSelectionEditTool : public CViewTool {
 public:
  using CViewTool::CViewTool;

  // 0 or 9.
  virtual int32_t BeginEdit() = 0;
  // The argument is not used; 0 or the first error of recording and keying.
  virtual int32_t EndEdit(int32_t unused) = 0;
  // Moves the selection along axis 0 x, 1 y, 2 z by the running sum of this edit's amounts.
  virtual int32_t MoveSelectionAlongAxis(CWireframeView& view, int32_t space, int32_t axis, float amount) = 0;
  // Resizes the selection about its box; mode 14 scales all three axes.
  virtual int32_t ResizeSelection(CWireframeView& view, int32_t space, int32_t mode,
                                  const double factors[3]) = 0;
  // Applies a caller's operation to the selection from the start placements.
  virtual int32_t ApplyOperation(CSelectionOp& operation, int32_t flag) = 0;
};
