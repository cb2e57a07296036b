#pragma once
// Moves objects by the total drag (world space). A free object's local translation becomes its
// start translation plus the move taken into its parent's space; an object in camera mode (and a
// path-bound one with Ctrl held) has its origin moved by the latest step instead; an object
// picked on its trajectory ribbon carries its whole trajectory along; a path-bound object slides
// along its path by the slide amount.
#include "math/C3dVector.h"
#include "editing/CSelectionOp.h"

class C3dPath;

class CMoveOp : public CSelectionOp {
 public:
  // The pending-transform bits a move leaves for keying.
  static constexpr uint32_t kPendingPathPosition = 0x2;
  static constexpr uint32_t kPendingOrigin = 0x40;
  static constexpr int32_t kPositionParameter = 2;
  // Path positions per unit of slide amount.
  static constexpr double kSlideScale = 0.05;

  CMoveOp(const MatrixList* startMatrices, const CSelectionOpContext& context)
      : CSelectionOp(startMatrices, context) {}

  int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) override;

  C3dVector move{0.0, 0.0, 0.0};
  C3dVector step{0.0, 0.0, 0.0};
  double amount = 0.0;  // slide amount for path-bound objects

 protected:
  // The slide of a path-bound object along its parent path; 6 when the parent is no path.
  int32_t SlideOnPath(C3dObject* object);
  // Moves a path-bound object by `slide` path positions along `path`: its position, and its frame
  // when it aligns to the path, come from the path there; the step is kept for keying.
  static int32_t SlideAlongPath(C3dObject* object, C3dPath* path, float slide);
};
