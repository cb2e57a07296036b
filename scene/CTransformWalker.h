#pragma once
// A visitor of the object hierarchy that carries the accumulated matrix down the links: each
// object is visited with origin x local of itself and of every ancestor, ignoring the inheritance
// flags. The editing views, the real-time view and grouping draw or gather objects in it.
#include <cstdint>

#include "math/C3dMatrix.h"
#include "math/CDynArray.h"

class C3dObject;
class CObjectTable;

class CTransformWalker {
 public:
  using MatrixStack = CDynArray<C3dMatrix>;

  // Empties the caller's stack and pushes one identity matrix.
  explicit CTransformWalker(MatrixStack* stack);
  virtual ~CTransformWalker() = default;
  CTransformWalker(const CTransformWalker&) = delete;
  CTransformWalker& operator=(const CTransformWalker&) = delete;

  // Visits every object of the table that has no parent, in table order; the first nonzero
  // result ends the walk. 9 when the stack cannot take its first matrix.
  int32_t WalkRoots(const CObjectTable& objects);
  // Visits the object and, unless VisitObject answers nonzero, its children; the object's matrix
  // is popped again on every path. 9 when the stack cannot grow or is found empty.
  int32_t Visit(C3dObject* object);

 protected:
  // The object with its accumulated matrix; nonzero skips its children and is passed up.
  virtual int32_t VisitObject(C3dObject* object, const C3dMatrix& accumulated) = 0;
  MatrixStack* Stack() const { return stack_; }

 private:
  bool Restart();
  MatrixStack* stack_;
};
