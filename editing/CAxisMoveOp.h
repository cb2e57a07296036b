#pragma once
// Moves objects by a distance along one axis (0 x, 1 y, 2 z) of the world (space 0), of each
// object itself (1) or of the view's camera (2).
#include "editing/CMoveOp.h"

class CAxisMoveOp : public CMoveOp {
 public:
  CAxisMoveOp(const MatrixList* startMatrices, const CSelectionOpContext& context, C3dObject* viewCamera,
              int32_t axisIndex, int32_t axisSpace)
      : CMoveOp(startMatrices, context), camera(viewCamera), axis(axisIndex), space(axisSpace) {}

  // 1 for a space or axis that does not exist (or space 2 without a camera).
  int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) override;

  C3dObject* camera;
  float distance = 0.0f;
  int32_t axis;
  int32_t space;
};
