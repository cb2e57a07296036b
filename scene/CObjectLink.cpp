/*
 * Keeps the parent and child links between scene objects in step with their placements. Each node
 * points at its parent's node and holds an array of child nodes made on first need, and a link is
 * complete only when both sides agree. Adding, removing and taking over children also converts
 * their matrices between world space and the owner's pivot space, while attaching and clearing
 * change the links alone. A node owns its array but not the objects in it.
 */
#include "scene/CObjectLink.h"

#include "math/C3dMatrix.h"
#include "quorl/QuorlTypes.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"

CObjectLink::~CObjectLink() { Clear(); }

bool CObjectLink::EnsureChildren() {
  if (children_) return true;
  children_ = new CDynArray<CObjectLink*>(CDynParms(0, kChildGrowth));
  // An array without usable storage is dropped at once, so children_ stays null and a later call
  // can try again.
  if (!children_ || !children_->IsValid()) {
    delete children_;
    children_ = nullptr;
    return false;
  }
  return true;
}

int32_t CObjectLink::AddChild(C3dObject* child) {
  if (!child) return kResultNotHandled;
  for (const CObjectLink* node = this; node; node = node->parent_)
    if (node->owner_ == child) return kResultCycle;
  const int32_t result = AttachChild(child);
  if (result != kResultOK) return result;
  // The child's matrices are still in world space here: with unrotated pivots, an owner at x = 10
  // turns a child at x = 15 into a local x of 5.
  child->TransformBy(owner_->Transform().InverseLocalToWorld());
  return kResultOK;
}

void CObjectLink::ReleaseChildren() {
  while (ChildCount() > 0) RemoveChild(Child(0));
  delete children_;
  children_ = nullptr;
}

int32_t CObjectLink::CloneChildrenFrom(const CObjectLink& other) {
  ReleaseChildren();
  auto* table = dynamic_cast<CElementTable*>(owner_->OwningTable());
  for (uint32_t i = 0; i < other.ChildCount(); ++i) {
    C3dObject* clone = other.Child(i)->Clone(table, true, true, true);
    if (!clone || !clone->IsValid()) return kResultOutOfMemory;
    // Attached without a conversion, because the clone's matrices already count as relative to
    // this owner's pivot.
    const int32_t result = AttachChild(clone);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

int32_t CObjectLink::TakeChildrenFrom(CObjectLink& other) {
  if (children_) {
    const C3dMatrix toWorld = owner_->Transform().LocalToWorld();
    // Children already here are let go into world space first; index 0 is taken each time because
    // every removal shifts the rest down.
    while (children_->Count() > 0) {
      CObjectLink* node = (*children_)[0];
      node->parent_ = nullptr;
      node->owner_->TransformBy(toWorld);
      children_->Remove(0, 1);
    }
  } else if (!EnsureChildren()) {
    return kResultOutOfMemory;
  }
  if (other.ChildCount() == 0) return kResultOK;
  C3dMatrix m;
  // Old pivot space to world, then world to this pivot space: with unrotated owners at x = 10 and
  // x = 4, a child at local x = 3 (world 13) gets local x = 9.
  C3dMatrix::Multiply(other.owner_->Transform().LocalToWorld(), owner_->Transform().InverseLocalToWorld(), m);
  for (uint32_t i = 0; i < other.children_->Count(); ++i) {
    CObjectLink* node = (*other.children_)[i];
    node->parent_ = this;
    node->owner_->TransformBy(m);
    if (!children_->Append(&node, 1)) return kResultOutOfMemory;
  }
  delete other.children_;
  other.children_ = nullptr;
  return kResultOK;
}

int32_t CObjectLink::AttachChild(C3dObject* child) {
  if (!child) return kResultNotHandled;
  if (!EnsureChildren()) return kResultOutOfMemory;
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
    // Re-expressed in world space (its keys too) while the parent still places it.
    const C3dMatrix toWorld = owner_->Transform().LocalToWorld();
    node->parent_ = nullptr;
    child->TransformBy(toWorld);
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
  // The parent's array must lose this node too, since the destructor comes through here and would
  // otherwise leave a dangling pointer among the siblings.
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
