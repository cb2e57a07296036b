#pragma once
// A node of the space-partition tree: a box halved at its midpoint along one axis. An inner node
// has two children; a leaf holds references to the tree's bounded entries (indices into the
// tree's frozen entry array, so that an object straddling a split is shared, never copied). A
// finished leaf also keeps copies of its entries side by side, which its ray loop reads.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "math/C3dBox.h"
#include "math/CDynArray.h"
#include "render/CRayAccelerator.h"

class CBspTree;
class CRay;
class CSlabRay;

class CBspNode {
 public:
  // Reference arrays grow by this many at a time.
  static constexpr uint32_t kReferenceGrowth = 5;

  // Nodes come from the object pool; new answers null when memory runs out.
  static void* operator new(size_t bytes) noexcept;
  static void operator delete(void* p) noexcept;

  // Counts itself into the tree's node count; deleting counts it out with its subtree.
  CBspNode(CBspTree& tree, uint32_t depth, uint8_t axis);
  ~CBspNode();
  CBspNode(const CBspNode&) = delete;
  CBspNode& operator=(const CBspNode&) = delete;

  bool IsValid() const { return valid_ != 0; }
  bool IsLeaf() const { return !left_; }
  uint8_t Axis() const { return axis_; }
  uint32_t Depth() const { return depth_; }
  CBspNode* Left() const { return left_.get(); }
  CBspNode* Right() const { return right_.get(); }
  C3dBox& Box() { return box_; }
  const C3dBox& Box() const { return box_; }
  CDynArray<uint32_t>& References() { return references_; }
  const CDynArray<uint32_t>& References() const { return references_; }
  // A finished leaf's entries in the order of its references; empty before the tree is built.
  const CDynArray<CAccelEntry>& LeafEntries() const { return leafEntries_; }

  // Subdivides this node and its children down to the tree's limits; false when a child cannot
  // be made or filled (the node then keeps no children).
  bool Split();
  // Copies the objects' trace indices into the leaves' own entries, down the subtree.
  void ReadyTraceIndices();
  // Tests the entries of the leaves that the ray crosses between tIn and tOut, near leaves
  // first; true when a hit was recorded.
  bool Traverse(CRay& ray, double tIn, double tOut);
  // The same with the ray made ready for the leaves' box tests once by the caller.
  bool Traverse(CRay& ray, const CSlabRay& slabs, double tIn, double tOut);

 private:
  void DeleteChildren();
  // Hands every reference to the child (or both) its entry's box lies in.
  bool Distribute(double mid);
  // Copies the referenced entries into the leaf's own array; false when it cannot grow.
  bool GatherLeafEntries();
  // Always part of Traverse, its one caller: the ray loop's end, not a call.
  [[gnu::always_inline]] inline bool TraceLeaf(CRay& ray, const CSlabRay& slabs, double tIn, double tOut);

  uint8_t valid_ = 0;
  C3dBox box_;
  uint8_t axis_;
  uint32_t depth_;
  std::unique_ptr<CBspNode> left_;
  std::unique_ptr<CBspNode> right_;
  CBspTree& tree_;
  CDynArray<uint32_t> references_;
  CDynArray<CAccelEntry> leafEntries_;
};
