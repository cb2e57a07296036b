#pragma once
// The link node that every scene object embeds: its parent's node and its children's nodes in
// order. The node knows nothing of tracking; the object keeps that.
#include <cstdint>

#include "math/CDynArray.h"

class C3dObject;

class CObjectLink {
 public:
  static constexpr uint32_t kChildGrowth = 32;

  // The result of a link that would make a cycle.

  explicit CObjectLink(C3dObject* owner) : owner_(owner) {}
  ~CObjectLink();
  CObjectLink(const CObjectLink&) = delete;
  CObjectLink& operator=(const CObjectLink&) = delete;

  C3dObject* Owner() const { return owner_; }
  CObjectLink* ParentNode() const { return parent_; }
  C3dObject* Parent() const { return parent_ ? parent_->owner_ : nullptr; }
  uint32_t ChildCount() const { return children_ ? children_->Count() : 0; }
  // The children of a node that may be missing, or whose array was never made usable.
  static uint32_t CountChildren(const CObjectLink* node) {
    return node && node->children_ && node->children_->IsValid() ? node->children_->Count() : 0;
  }
  C3dObject* Child(uint32_t i) const { return i < ChildCount() ? (*children_)[i]->owner_ : nullptr; }

  // Links the child and re-expresses it in this owner's pivot space, so that it keeps its world
  // placement. 23 when the child is the owner or one of its ancestors; 9 when the array cannot
  // grow. The child must have no parent (callers detach first).
  int32_t AddChild(C3dObject* child);
  // Every child as RemoveChild, then the array goes.
  void ReleaseChildren();
  // Releases the children, then attaches a clone (links, tracking and tracks, in the owner's
  // table) of each child of the other node. 9 when a clone cannot be made.
  int32_t CloneChildrenFrom(const CObjectLink& other);
  // Object conversion: takes over the other node's children in place, keeping their world
  // placement.
  int32_t TakeChildrenFrom(CObjectLink& other);
  // Appends the child and becomes its parent without touching its matrices (the child is stored
  // in this owner's pivot space already). 9 when the children array cannot be made or grown.
  int32_t AttachChild(C3dObject* child);
  // The child loses its parent and is re-expressed in world space, keeping its world placement.
  // 0 also when it is not a child.
  int32_t RemoveChild(C3dObject* child);
  // Lets go of every child without touching its matrices, then of the children array.
  void Clear();

 private:
  bool EnsureChildren();

  C3dObject* owner_;
  CObjectLink* parent_ = nullptr;
  CDynArray<CObjectLink*>* children_ = nullptr;
};
