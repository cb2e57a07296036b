#pragma once
// Per-light scratch entries for each level of ray recursion. A node holds one entry per light of
// the render for the rays of its level (the shadow occluder cache: the object that last blocked a
// shadow ray towards that light); its left child serves the rays reflected from that level and
// its right child those transmitted through it. Children are made on first use and kept, so the
// tree grows to the deepest recursion reached and is reused pixel after pixel.
//
// An entry is pointer-sized: the renderer keeps an object pointer in it (null = empty).
#include <cstddef>
#include <cstdint>

#include "math/CDynArray.h"

using CRayTreeEntry = void*;

class CRayTreeNode {
 public:
  // Nodes come from the object pool; new answers null when memory runs out.
  static void* operator new(size_t bytes) noexcept;
  static void operator delete(void* p) noexcept;

  CRayTreeNode(int32_t depth, uint32_t objectCount);
  ~CRayTreeNode();
  CRayTreeNode(const CRayTreeNode&) = delete;
  CRayTreeNode& operator=(const CRayTreeNode&) = delete;

  // Deletes both subtrees and makes the entries exactly objectCount nulls, with no spare room.
  // False (and the node not valid) when memory runs out.
  bool Reset(int32_t depth, uint32_t objectCount);

  // Makes the child on first use (depth + 1, as many entries as this node). False when this node
  // is not valid or the child cannot be made whole; the recursion then stops at this level.
  bool LeftChild();
  bool RightChild();

  bool IsValid() const { return valid_; }
  int32_t Depth() const { return depth_; }
  CRayTreeNode* Left() const { return left_; }
  CRayTreeNode* Right() const { return right_; }
  uint32_t EntryCount() const { return entries_.Count(); }
  CRayTreeEntry* Entries() { return entries_.Items(); }
  CRayTreeEntry& Entry(uint32_t object) { return entries_[object]; }

 private:
  bool MakeChild(CRayTreeNode*& child);
  void DeleteChildren();

  bool valid_ = false;
  CRayTreeNode* left_ = nullptr;
  CRayTreeNode* right_ = nullptr;
  int32_t depth_ = 0;
  CDynArray<CRayTreeEntry> entries_;
};
