#pragma once
// Gathers the world box of every object the walk reaches: each object's local box taken through
// its world matrix. Grouping uses it to find the centre of the objects it groups.
#include "math/C3dBox.h"
#include "scene/CTransformWalker.h"

class CBoundsWalker : public CTransformWalker {
 public:
  explicit CBoundsWalker(MatrixStack* stack) : CTransformWalker(stack) {}

  bool BoxSet() const { return boxSet_; }
  const C3dBox& Box() const { return box_; }

 protected:
  int32_t VisitObject(C3dObject* object, const C3dMatrix& accumulated) override;

 private:
  bool boxSet_ = false;
  C3dBox box_{C3dVector(0.0), C3dVector(0.0)};
};
