#pragma once
// Snaps objects by their world box: one face or the centre of one axis to the 2-unit grid (modes
// 0-8: x min, centre, max; then y; then z), the whole centre to the grid (9), the box onto the
// plane y = 0 (10), or the centre to the world origin (11). The snap becomes a move.
#include "editing/CMoveOp.h"

class CSnapOp : public CMoveOp {
 public:
  static constexpr double kGrid = 2.0;
  static constexpr double kOnGrid = 0.0001;

  CSnapOp(const MatrixList* startMatrices, const CSelectionOpContext& context, int32_t snapMode)
      : CMoveOp(startMatrices, context), mode(snapMode) {}

  int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) override;

  // The shift that takes v to the nearest multiple of the grid (halves away from zero); false
  // when v lies within kOnGrid of it already.
  static bool GridShift(double v, double& shift);

  int32_t mode;
};
