#pragma once
// Puts objects back to the placement of a new object (size 2, no rotation, snapped to the grid).
#include "editing/CSelectionOp.h"

class CResetOp : public CSelectionOp {
 public:
  explicit CResetOp(const MatrixList* startMatrices) : CSelectionOp(startMatrices) {}

  int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) override;
};
