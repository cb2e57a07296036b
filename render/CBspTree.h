#pragma once
// The space-partition tree: the scene's box halved at midpoints, axis by axis, until a node holds
// few enough objects or lies deep enough. Objects without finite bounds are kept aside and tested
// for every ray. Members drawn through their boolean group, hidden objects and objects left out
// of rendering are never inserted.
#include <cstdint>
#include <memory>

#include "math/CDynArray.h"
#include "render/CRayAccelerator.h"

class CBspNode;

class CBspTree : public CRayAccelerator {
 public:
  // The render job's limits.
  static constexpr uint32_t kJobDepthLimit = 5;
  static constexpr uint32_t kJobLeafLimit = 5;
  // No build grows a tree past this many nodes (a full tree of depth 20 fits): one that would is
  // refused and frees what it made, whatever limits it was given.
  static constexpr uint32_t kNodeBudget = 1u << 21;

  // The limits of a document's partition quality: 0 keeps the root the only leaf (nothing to
  // build, every object tested per ray), 1 and 2 split deeper. Another number is taken as 1.
  struct Limits {
    uint32_t depth, leaf;
  };
  static constexpr Limits LimitsOfQuality(int32_t quality) {
    constexpr Limits kByQuality[3] = {{0, 0}, {3, 8}, {5, 10}};
    return quality >= 0 && quality < 3 ? kByQuality[quality] : kByQuality[1];
  }

  // A node with no more references than leafLimit, or at depthLimit or deeper, stays a leaf.
  CBspTree(uint32_t depthLimit, uint32_t leafLimit);
  ~CBspTree() override;

  bool Insert(C3dObject* object) override;
  bool Clear() override;
  bool Build() override;
  bool Reserve(uint32_t count) override;
  bool Trace(CRay& ray) override;
  void ReadyTraceIndices() override;

  uint32_t DepthLimit() const { return depthLimit_; }
  uint32_t LeafLimit() const { return leafLimit_; }
  void SetLimits(uint32_t depthLimit, uint32_t leafLimit) {
    depthLimit_ = depthLimit;
    leafLimit_ = leafLimit;
  }
  // Bit 0: objects were inserted or cleared since the last Build. A refused Build leaves the tree
  // cleared (no entries, one empty root).
  uint32_t DirtyFlags() const { return dirty_; }
  uint32_t NodeCount() const { return nodeCount_; }
  const CBspNode* Root() const { return root_.get(); }
  uint32_t BoundedCount() const { return bounded_.Count(); }
  uint32_t UnboundedCount() const { return unbounded_.Count(); }
  const CAccelEntry& Bounded(uint32_t i) const { return bounded_[i]; }
  const CAccelEntry& Unbounded(uint32_t i) const { return unbounded_[i]; }
  // The bounded entries; frozen (never moved) from Build on.
  const CAccelEntry* BoundedEntries() const { return bounded_.Items(); }

 private:
  friend class CBspNode;

  // Deletes the root and makes an empty one; false (no root) when it cannot be made.
  bool MakeRoot();

  std::unique_ptr<CBspNode> root_;
  uint32_t nodeCount_ = 0;
  uint32_t leafLimit_;
  uint32_t depthLimit_;
  uint32_t dirty_ = 1;
  CDynArray<CAccelEntry> unbounded_;
  CDynArray<CAccelEntry> bounded_;
};
