#pragma once
// Turns each object by an angle about one of its own axes: selector -1, -2, -3 the x, y, z axis,
// 1, 2, 3 the same axes reversed.
#include "math/C3dVector.h"
#include "editing/CMatrixOp.h"

class CAxisRotateOp : public CMatrixOp {
 public:
  CAxisRotateOp(const MatrixList* startMatrices, int32_t axisSelector)
      : CMatrixOp(startMatrices), selector(axisSelector) {}

  // 1 for a selector that names no axis.
  int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) override;

  double angle = 0.0;
  int32_t selector;
  int32_t spinCount = 0;
  C3dVector axis{0.0, 0.0, 0.0};
};
