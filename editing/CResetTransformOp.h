#pragma once
// Puts every unlocked object of the list back to a new object's placement at once (a transform
// tool's handle pressed with Alt and Ctrl), each object announcing the change with a forced notice.
#include "editing/CSelectionOp.h"

class CResetTransformOp : public CSelectionOp {
 public:
  explicit CResetTransformOp(const MatrixList* startMatrices) : CSelectionOp(startMatrices) {}

  // Needs no start matrices (a handle press resets before its edit has saved any).
  int32_t Apply(const ObjectList& list) override;
  int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) override;
};
