#pragma once
// Turns objects about their own positions by the operation's rotation, from their start
// matrices. Cameras are left alone.
#include "math/C3dQuaternion.h"
#include "editing/CSelectionOp.h"

class CMatrixOp : public CSelectionOp {
 public:
  static constexpr uint32_t kPendingRotation = 0x8;

  explicit CMatrixOp(const MatrixList* startMatrices) : CSelectionOp(startMatrices) {
    rotation.SetIdentity();
  }

  int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) override;

  C3dQuaternion rotation;  // with its spin count
};
