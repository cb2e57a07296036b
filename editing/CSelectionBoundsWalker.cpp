/*
 * Merges the world boxes of the selected objects as the walk visits them. The box has meaning only
 * together with its matrix, which is not the identity while a single oriented object is held.
 */
#include "editing/CSelectionBoundsWalker.h"

#include <cmath>

#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/SelectionHooks.h"

namespace {
C3dBox WorldBox(C3dObject* object) {
  // The inverted infinite box is the empty start for a union: the first point merged replaces both
  // ends.
  C3dBox box(C3dVector(INFINITY), C3dVector(-INFINITY));
  object->ComputeWorldBounds(box, object->Transform().WorldMatrix());
  return box;
}
}  // namespace

CSelectionBoundsWalker::CSelectionBoundsWalker(MatrixStack* stack, bool worldAligned)
    : CTransformWalker(stack), worldAligned_(worldAligned) {
  matrix_.SetIdentity();
}

int32_t CSelectionBoundsWalker::VisitObject(C3dObject* object, const C3dMatrix&) {
  if (!(object->Flags() & C3dObject::kSelected) || IsCamera(object)) return kResultOK;
  ++counted_;
  if (!boxSet_) {
    boxSet_ = true;
    if (worldAligned_) {
      box_ = WorldBox(object);
      matrix_.SetIdentity();
    } else {
      box_ = object->GetLocalBounds();
      matrix_ = object->Transform().WorldMatrix();
    }
    return kResultOK;
  }
  C3dBox kept;
  // The kept box may still be in the first object's coordinates, so it goes to world space before
  // the union.
  C3dBox::Transform(kept, box_, matrix_);
  kept.Union(WorldBox(object));
  box_ = kept;
  matrix_.SetIdentity();
  return kResultOK;
}
