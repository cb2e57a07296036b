/*
 * Walks the hierarchy depth first with a matrix stack owned by the caller. WalkRoots resets the
 * stack and starts at each parentless object; Visit pushes that object's matrix, calls
 * VisitObject, recurses into the children and pops.
 */
#include "scene/CTransformWalker.h"

#include "quorl/QuorlTypes.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

// A failed push goes unreported here; Visit later finds the stack empty and returns the error.
CTransformWalker::CTransformWalker(MatrixStack* stack) : stack_(stack) { Restart(); }

bool CTransformWalker::Restart() {
  if (!stack_) return false;
  stack_->Remove(0, stack_->Count());
  C3dMatrix identity;
  identity.SetIdentity();
  return stack_->Append(&identity, 1);
}

int32_t CTransformWalker::WalkRoots(const CObjectTable& objects) {
  if (!Restart()) return kResultOutOfMemory;
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    // Children are reached through their parents, so visiting them here would draw them twice,
    // without the parents' matrices.
    if (!object || object->Parent()) continue;
    const int32_t result = Visit(object);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

int32_t CTransformWalker::Visit(C3dObject* object) {
  if (!stack_ || stack_->Count() == 0) return kResultOutOfMemory;
  const C3dMatrix previous = (*stack_)[stack_->Count() - 1];
  C3dMatrix top;
  C3dMatrix::Multiply(object->Transform().OriginTimesLocal(), previous, top);
  if (!stack_->Append(&top, 1)) return kResultOutOfMemory;
  int32_t result = VisitObject(object, (*stack_)[stack_->Count() - 1]);
  if (result == kResultOK) {
    for (uint32_t i = 0; i < object->ChildCount(); ++i) {
      result = Visit(object->Child(i));
      if (result != kResultOK) break;
    }
  }
  if (stack_->Count() == 0) return kResultOutOfMemory;
  // Popped on errors too, so the next sibling again finds the parent's matrix on top.
  stack_->Remove(stack_->Count() - 1, 1);
  return result;
}
