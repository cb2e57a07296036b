#pragma once
// Gathers the box of the selected objects (cameras left out) for framing the selection in a view.
// One object alone keeps its own oriented box (its local box with its world matrix) unless a
// world-aligned box is asked for; from the second object on the box is world-aligned and its
// matrix the identity.
#include <cstdint>

#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "scene/CTransformWalker.h"

class CSelectionBoundsWalker : public CTransformWalker {
 public:
  CSelectionBoundsWalker(MatrixStack* stack, bool worldAligned);

  bool BoxSet() const { return boxSet_; }
  const C3dBox& Box() const { return box_; }
  const C3dMatrix& BoxMatrix() const { return matrix_; }
  int32_t Counted() const { return counted_; }

 protected:
  int32_t VisitObject(C3dObject* object, const C3dMatrix& accumulated) override;

 private:
  bool boxSet_ = false;
  C3dBox box_{C3dVector(0.0), C3dVector(0.0)};
  C3dMatrix matrix_;
  int32_t counted_ = 0;
  bool worldAligned_;
};
