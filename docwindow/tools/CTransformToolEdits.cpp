// The transform tool's edits of an open edit: each keeps one selection operation for the whole
// edit and applies it from the start matrices, so a step sets the edit's total.
#include <cmath>
#include <cstdio>
#include <new>

#include "docwindow/tools/CToolHost.h"
#include "docwindow/tools/CTransformTool.h"
#include "editing/CAlignOp.h"
#include "editing/CAxisMoveOp.h"
#include "editing/CAxisRotateOp.h"
#include "editing/CMatrixOp.h"
#include "editing/CResizeOp.h"
#include "editing/CSnapOp.h"
#include "math/CMath.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr double kDegreesPerRadian = 57.29578;
// Tested against the product of the stored and the new factor, so two small factors can reach it
// together: 1e-6 stored and 1e-5 given make 1e-11, and the new one is refused.
constexpr double kLeastFactorProduct = 1e-10;

// The selection operations know three spaces: world, object and the view camera's.
int32_t OperationSpace(int32_t space) { return space == 0 || space == 1 ? space : 2; }

}  // namespace

// Measures the angle in full turns and splits off the whole ones. A rest of up to half a turn
// hands on the whole count, a larger rest minus the count plus one: 1.25 turns give 1, 1.75 give
// -2 and 0.75 gives -1. The sign of the angle is dropped first, so both directions give the same
// count.
int32_t CTransformTool::TurnCount(float total) {
  const float u = std::fabs(total) / float(CMath::_2pi_);
  const float n = std::trunc(u);
  return u - n <= 0.5f ? int32_t(n) : -(int32_t(n) + 1);
}

// Both strings start with their text size, directly followed by the text. Space 1 with axis -3
// gives the title "16Rotate Object Z", and a total of 1.5708 then gives "10-90.00", because a
// negative axis code flips the sign of the shown degrees.
void CTransformTool::SendReadOut(int32_t space, int32_t axis, float total) {
  const char* name = space == 1 ? "Object" : space == 0 ? "World" : "Camera";
  const int32_t a = axis < 0 ? -axis : axis;
  const char* format = a == 3 ? "%dRotate %s Z" : a == 2 ? "%dRotate %s Y" : "%dRotate %s X";
  std::snprintf(readOutTitle_.data(), readOutTitle_.size(), format, kReadOutTextSize, name);
  const double degrees = double(total) * (axis > 0 ? kDegreesPerRadian : -kDegreesPerRadian);
  std::snprintf(readOutValue_.data(), readOutValue_.size(), "%d%2.2f", kReadOutValueSize, degrees);
  host_.ShowReadOut(readOutTitle_.data(), readOutValue_.data());
}

// The rotate operations leave cameras alone: a selected main camera turns by the step here.
void CTransformTool::TurnMainCamera(int32_t axis, float step) {
  C3dBaseCamera* main = host_.MainCamera();
  if (!main || !main->IsSelected()) return;
  const int32_t a = axis < 0 ? -axis : axis;
  // The camera has no start matrix to work from here: each call adds to its present bank, yaw or
  // pitch. That is why it takes the step, while the selection takes the total.
  if (a == 3) {
    main->SetBank(main->Bank() + double(step));
    main->ApplyBank();
  } else if (a == 2) {
    main->AddYaw(double(step));
  } else if (a == 1) {
    main->AddPitch(double(step));
  }
  main->UpdateOrientation();
}

// Keeps one operation in rotate_, whose dynamic type tells which kind of space it was made for.
// The angle is overwritten rather than summed, so a total of 0.2 followed by 0.5 leaves the
// selection turned by 0.5 from its start.
int32_t CTransformTool::RotateSelection(int32_t space, int32_t axis, float total, float step) {
  if (!EditIsWhole()) return kResultOutOfMemory;
  const int32_t turns = TurnCount(total);
  SendReadOut(space, axis, total);
  TurnMainCamera(axis, step);
  const int32_t a = axis < 0 ? -axis : axis;
  if (a < 1 || a > 3) return kResultNotHandled;
  if (space == 1) {
    // The cast gives null both when there is no operation yet and when the stored one came from
    // world or camera space; either way a new one replaces it. The axis goes in at construction,
    // later calls set just the angle and the spin count.
    auto* op = dynamic_cast<CAxisRotateOp*>(rotate_.get());
    if (!op) {
      auto made = std::unique_ptr<CAxisRotateOp>(new (std::nothrow) CAxisRotateOp(&startMatrices_, axis));
      if (!made) return kResultOutOfMemory;
      op = made.get();
      rotate_ = std::move(made);
    }
    op->angle = double(total);
    op->spinCount = turns;
  } else {
    C3dVector v(0.0);
    if (space == 0) {
      // The vector points against the axis code: +1 gives (-1, 0, 0) and -1 gives (1, 0, 0). The
      // camera branch below keeps the same convention by negating for positive codes. Without a
      // view camera the vector stays zero.
      const double sign = axis < 0 ? 1.0 : -1.0;
      v = C3dVector(a == 1 ? sign : 0.0, a == 2 ? sign : 0.0, a == 3 ? sign : 0.0);
    } else if (C3dBaseCamera* camera = host_.ViewCamera()) {
      if (a == 1) camera->GetAxisX(v);
      if (a == 2) camera->GetAxisY(v);
      if (a == 3) camera->GetAxisZ(v);
      if (axis > 0) v = -v;
    }
    C3dQuaternion q;
    q.SetAxisAngle(v, double(total));
    q.spins = float(turns);
    // A stored CAxisRotateOp belongs to object space and is replaced; a plain CMatrixOp is kept
    // and gets the new quaternion.
    if (!rotate_ || dynamic_cast<CAxisRotateOp*>(rotate_.get())) {
      rotate_.reset(new (std::nothrow) CMatrixOp(&startMatrices_));
      if (!rotate_) return kResultOutOfMemory;
    }
    rotate_->rotation = q;
  }
  rotate_->Apply(Selected());
  changed_ = true;
  return kResultOK;
}

// The amounts are increments: calls with 2, 3 and -1 leave a distance of 4, applied from the start
// matrices. Space and axis are read when the operation is made, so later calls of the same edit
// extend the move along the first call's axis.
int32_t CTransformTool::MoveSelectionAlongAxis(int32_t space, int32_t axis, float amount) {
  if (!EditIsWhole()) return kResultOutOfMemory;
  if (!move_) {
    move_.reset(new (std::nothrow) CAxisMoveOp(&startMatrices_, host_.OpContext(), host_.ViewCamera(), axis,
                                               OperationSpace(space)));
    if (!move_) return kResultOutOfMemory;
    move_->distance = amount;
  } else {
    move_->distance += amount;
  }
  move_->Apply(Selected());
  changed_ = true;
  return kResultOK;
}

int32_t CTransformTool::ResizeSelection(int32_t space, int32_t mode, const double factors[3]) {
  if (!EditIsWhole()) return kResultOutOfMemory;
  if (!resize_) {
    resize_.reset(new (std::nothrow) CResizeOp(&startMatrices_, host_.OpContext(), Selected(),
                                               OperationSpace(space), mode, host_.ViewCamera()));
    // An operation that exists but could not prepare itself is dropped, so that the next call
    // builds a new one instead of taking the branch for a stored one.
    if (!resize_ || !resize_->IsPrepared()) {
      resize_.reset();
      return kResultOutOfMemory;
    }
    for (int i = 0; i < 3; ++i) resize_->factors[i] = factors[i];
  } else {
    // A factor of (nearly) zero would flatten the selection: the stored one stays.
    for (int i = 0; i < 3; ++i)
      if (std::fabs(resize_->factors[i] * factors[i]) >= kLeastFactorProduct)
        resize_->factors[i] = factors[i];
  }
  resize_->Apply(Selected());
  changed_ = true;
  return kResultOK;
}

// The operation lives for this call alone, as an alignment has no running total to keep. The edit
// is marked changed before the operation runs, so a failure after some objects have moved still
// leaves it marked.
int32_t CTransformTool::AlignSelection(int32_t mode) {
  if (!EditIsWhole()) return kResultOutOfMemory;
  CAlignOp op(&startMatrices_, host_.OpContext(), mode);
  changed_ = true;
  return op.Apply(Selected());
}

int32_t CTransformTool::SnapSelection(int32_t mode) {
  if (!EditIsWhole()) return kResultOutOfMemory;
  CSnapOp op(&startMatrices_, host_.OpContext(), mode);
  changed_ = true;
  return op.Apply(Selected());
}

// The caller builds and owns the operation; this method lends it the selection and marks the edit
// changed whatever the result.
int32_t CTransformTool::ApplyOperation(CSelectionOp& operation) {
  changed_ = true;
  return operation.Apply(Selected());
}
