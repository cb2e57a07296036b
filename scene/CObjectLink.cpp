#include "scene/CObjectLink.h"

#include "math/C3dMatrix.h"
#include "quorl/QuorlTypes.h"
#include "scene/C3dObject.h"

CObjectLink::~CObjectLink() { Clear(); }

int32_t CObjectLink::AttachChild(C3dObject* child) {
  if (!child) return kResultNotHandled;
  if (!children_) {
    children_ = new CDynArray<CObjectLink*>(CDynParms(0, kChildGrowth));
    if (!children_ || !children_->IsValid()) {
      delete children_;
      children_ = nullptr;
      return kResultOutOfMemory;
    }
  }
  CObjectLink* node = &child->Link();
  if (!children_->Append(&node, 1)) return kResultOutOfMemory;
  node->parent_ = this;
  return kResultOK;
}

int32_t CObjectLink::RemoveChild(C3dObject* child) {
  if (!child || !children_) return kResultOK;
  CObjectLink* node = &child->Link();
  for (uint32_t i = 0; i < children_->Count(); ++i) {
    if ((*children_)[i] != node) continue;
    // Re-expressed in world space while the parent still places it.
    C3dMatrix world;
    C3dMatrix::Multiply(child->Transform().LocalMatrix(), owner_->Transform().LocalToWorld(), world);
    node->parent_ = nullptr;
    child->Transform().SetLocalMatrix(world);
    child->Transform().UpdateParams();
    children_->Remove(i, 1);
    return kResultOK;
  }
  return kResultOK;
}

void CObjectLink::Clear() {
  if (children_) {
    for (uint32_t i = 0; i < children_->Count(); ++i) (*children_)[i]->parent_ = nullptr;
    delete children_;
    children_ = nullptr;
  }
  if (parent_ && parent_->children_) {
    CDynArray<CObjectLink*>& siblings = *parent_->children_;
    for (uint32_t i = 0; i < siblings.Count(); ++i)
      if (siblings[i] == this) {
        siblings.Remove(i, 1);
        break;
      }
  }
  parent_ = nullptr;
}
