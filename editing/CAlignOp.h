#pragma once
// Aligns the later objects of a list with the first one's world box: the minimum, centre or
// maximum of one axis (modes 0-2 x, 3-5 y, 6-8 z) or the whole centre (9). Each alignment is a
// move of that object.
#include "editing/CMoveOp.h"

class CAlignOp : public CMoveOp {
 public:
  CAlignOp(const MatrixList* startMatrices, const CSelectionOpContext& context, int32_t alignMode)
      : CMoveOp(startMatrices, context), mode(alignMode) {}

  int32_t Apply(const ObjectList& list) override;

  int32_t mode;
};
