#pragma once
// The move of a drag in a view: the pointer's ray meets the drag plane (through the point reached
// so far, facing the view's camera), and the step is where it met it now less where it met it
// before; an axis lock turns the step into a move of the same length along one world axis. A
// path-bound object slides along its path by the pointer's horizontal travel instead (or, with
// Ctrl, has its origin moved by the raw step).
#include <cstdint>

#include "math/C3dVector.h"
#include "editing/CMoveOp.h"

class CPickRaySource;

class CDragTracker : public CMoveOp {
 public:
  enum AxisLock : int32_t { kFree = 0, kLockX = 1, kLockY = 2, kLockZ = 3 };
  // Path positions per pixel of horizontal travel.
  static constexpr double kPathPerPixel = 0.005;

  CDragTracker(const MatrixList* startMatrices, const CSelectionOpContext& context, CPickRaySource* view,
               const C3dVector& planeNormal, const C3dVector& startPoint, int32_t mouseX, int32_t mouseY);

  // A new pointer position: the step and the total move. A ray parallel to the plane meets it
  // nowhere and leaves the step as it was.
  void Track(int32_t mouseX, int32_t mouseY);
  // From the held keys: Ctrl and Alt x, Alt alone y, Ctrl alone z, neither free.
  void UpdateAxisLock();
  int32_t Apply(const ObjectList& list) override;
  // 6 for a path-bound object that has no path to slide on (it is freed from it).
  int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) override;

  // The drag plane turns to face a view camera that moved.
  void SetPlaneNormal(const C3dVector& normal) { normal_ = normal; }
  const C3dVector& PlaneNormal() const { return normal_; }
  const C3dVector& PlanePoint() const { return point_; }
  const C3dVector& RawStep() const { return rawStep_; }

  int32_t axisLock = kFree;

 private:
  C3dVector point_;
  C3dVector normal_;
  CPickRaySource* view_;
  int32_t previous_[2];
  int32_t current_[2];
  C3dVector rawStep_{0.0, 0.0, 0.0};
};
