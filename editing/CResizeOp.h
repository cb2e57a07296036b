#pragma once
// Resizes objects by a handle of their box: handles 0-5 drag one face (x min, x max, y min, y max,
// z min, z max) about the opposite face's centre; 6-13 drag a corner (kind - 6 = x + 2z + 4y, 1 on
// the maximum side) and scale uniformly about the opposite corner; 14 scales uniformly about the
// box centre. The box and the axes are the world's (space 0), the object's own (1) or the view
// camera's (2). No side is made shorter than 0.01.
#include <cstdint>

#include "math/C3dVector.h"
#include "editing/CSelectionOp.h"

class CResizeOp : public CSelectionOp {
 public:
  struct Record {
    C3dVector anchor;
    C3dVector opposite;
    C3dVector axes[3];
    double minFactor[3];
    double minUniform;
  };

  static constexpr uint32_t kGrowth = 32;
  static constexpr double kShortestSide = 0.01;
  static constexpr uint32_t kPendingSize = 0x10;
  static constexpr int32_t kCentreHandle = 14;

  // One record per object of the list; the operation counts as prepared when every record could
  // be stored.
  CResizeOp(const MatrixList* startMatrices, const CSelectionOpContext& context, const ObjectList& list,
            int32_t space, int32_t handleKind, C3dObject* viewCamera);

  // 9 when not prepared or without a record for the object.
  int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) override;

  bool IsPrepared() const { return prepared_; }
  bool IsUniform() const { return uniform_; }
  const Record* RecordAt(uint32_t i) const { return i < records_.Count() ? &records_[i] : nullptr; }
  const double* ActiveAxes() const { return active_; }

  double factors[3] = {1.0, 1.0, 1.0};

 private:
  bool MakeRecord(C3dObject* object, int32_t space, int32_t handleKind, C3dObject* viewCamera);

  C3dVector anchor_{0.0, 0.0, 0.0};
  C3dVector axes_[3];
  bool prepared_ = false;
  bool uniform_ = false;
  double active_[3] = {0.0, 0.0, 0.0};
  CDynArray<Record> records_;
};
