/*
 * Manages a binary tree of recursion levels in which each node owns its entry array and both
 * subtrees. Construction and Reset share one path that sizes and clears the entries and sets
 * valid_; MakeChild extends only a valid node.
 */
#include "math/CRayTreeNode.h"

#include "quorl/CMemPool.h"

// Because this is noexcept, a null result makes the new expression skip the constructor and yield
// null, which MakeChild tests.
void* CRayTreeNode::operator new(size_t bytes) noexcept { return CMemPool::Objects()->Allocate(bytes); }

void CRayTreeNode::operator delete(void* p) noexcept { CMemPool::Objects()->Dispose(p); }

CRayTreeNode::CRayTreeNode(int32_t depth, uint32_t objectCount)
    : depth_(depth), entries_(CDynParms(0, 8), CMemPool::Objects()) {
  if (entries_.IsValid()) valid_ = Reset(depth, objectCount);
}

CRayTreeNode::~CRayTreeNode() { DeleteChildren(); }

void CRayTreeNode::DeleteChildren() {
  delete left_;
  delete right_;
  // Reset goes on using the node, so pointers left here would be deleted a second time.
  left_ = nullptr;
  right_ = nullptr;
}

bool CRayTreeNode::Reset(int32_t depth, uint32_t objectCount) {
  DeleteChildren();
  depth_ = depth;
  valid_ = false;
  if (entries_.Count() > objectCount) entries_.Remove(objectCount, entries_.Count() - objectCount);
  // A step of 1 grows the entries to exactly the count; 0 afterwards keeps them from ever growing.
  entries_.SetGrowthStep(1);
  // The trim above keeps Count() at most objectCount, so this unsigned difference cannot wrap.
  const bool grown = entries_.Append(nullptr, objectCount - entries_.Count());
  entries_.SetGrowthStep(0);
  if (!grown) return false;
  const CRayTreeEntry empty = nullptr;
  // Entries that were kept may still hold old pointers, so the whole range is cleared, not just
  // the appended part.
  entries_.Set(0, &empty, objectCount);
  valid_ = true;
  return true;
}

bool CRayTreeNode::MakeChild(CRayTreeNode*& child) {
  if (!valid_) return false;
  if (child) return true;
  child = new CRayTreeNode(depth_ + 1, entries_.Count());
  if (child && !child->IsValid()) {  // a child short of entries must never be handed out
    delete child;
    child = nullptr;
  }
  return child != nullptr;
}

bool CRayTreeNode::LeftChild() { return MakeChild(left_); }

bool CRayTreeNode::RightChild() { return MakeChild(right_); }
