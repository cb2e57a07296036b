#pragma once
// An interactive edit of every object of a list at once. The caller records each object's local
// matrix when the drag starts (its start matrix, same order as the list); every step applies the
// operation's current amount afresh from the start matrices, so the result depends only on the
// total drag.
#include <cstdint>

#include "editing/CSelectionOpContext.h"
#include "math/C3dMatrix.h"
#include "scene/CObjectVisitor.h"

class CSelectionOp : public CObjectVisitor {
 public:
  using MatrixList = CDynArray<C3dMatrix>;

  explicit CSelectionOp(const MatrixList* startMatrices, const CSelectionOpContext& context = {})
      : startMatrices_(startMatrices), context_(context) {}

  // Each unlocked object from its start matrix, its change announced after it; the first error
  // is returned. 9 when there is no start matrix for an object.
  virtual int32_t Apply(const ObjectList& list);
  virtual bool IsSelectionOp() const { return true; }
  virtual int32_t ApplyToObject(C3dObject* object, const C3dMatrix& start) = 0;
  // A visit applies the operation from the start matrix at the running index.
  int32_t Visit(C3dObject* object) override;

  const MatrixList* StartMatrices() const { return startMatrices_; }
  const CSelectionOpContext& Context() const { return context_; }

 protected:
  const C3dMatrix* StartMatrix(uint32_t i) const;
  // The held state of Ctrl and Alt, and auto-key, from the operation's context.
  bool CtrlHeld() const;
  bool AltHeld() const;
  bool AutoKey() const;
  // A key of the parameter at the document time (nothing without a clock).
  int32_t KeyParameter(C3dObject* object, int32_t parameter) const;
  static void AnnounceChange(C3dObject* object, int32_t how);

 private:
  const MatrixList* startMatrices_;
  CSelectionOpContext context_;
};
