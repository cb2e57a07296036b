#pragma once
// Scatters objects at random: each object draws, once in Prepare, a scale factor in
// [0.95, 1.05], a direction with components in [-0.5, 0.5] and an orientation. Every step then
// moves the object along its direction by a tenth of the step amount, multiplies its scale by
// its factor (divides for a negative step) and turns it towards its orientation by the
// accumulated amount. Draws come from the system's 15-bit generator, so a seeded run repeats.
#include <cstdint>

#include "math/C3dQuaternion.h"
#include "scene/CObjectTransform.h"
#include "editing/CSelectionOp.h"

class CRandomizeOp : public CSelectionOp {
 public:
  struct Record {
    CTransformParams params;  // from the start matrix
    double direction[3];
    C3dQuaternion orientation;
    double scale[3];
  };

  static constexpr uint32_t kGrowth = 32;

  explicit CRandomizeOp(const MatrixList* startMatrices);

  // Amount 1, nothing accumulated, one record per start matrix. 9 when a record cannot be stored.
  virtual int32_t Prepare();
  int32_t Apply(const ObjectList& list) override;
  // One object from its record (the running index); 9 without a record.
  int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) override;

  const Record* RecordAt(uint32_t i) const { return i < records_.Count() ? &records_[i] : nullptr; }

  bool rotateOff = false;
  bool scaleOff = false;
  bool verticalOff = false;
  double amount = 1.0;  // the current step
  bool upwardOnly = false;
  double accumulated = 0.0;

 private:
  CDynArray<Record> records_;
};
