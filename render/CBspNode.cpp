#include "render/CBspNode.h"

#include <limits>
#include <utility>

#include "math/CRay.h"
#include "quorl/CMemPool.h"
#include "render/CBspTree.h"
#include "render/CSlabRay.h"
#include "render/TracerObjectState.h"
#include "scene/C3dObject.h"

namespace {

// A node this thin along its axis is never split.
constexpr double kMinSplitExtent = 0.001;
// Overlap of the two halves of an interval split at a plane, so that a hit on the plane is seen.
constexpr double kSplitOverlap = 0.0001;

}  // namespace

void* CBspNode::operator new(size_t bytes) noexcept { return CMemPool::Objects()->Allocate(bytes); }

void CBspNode::operator delete(void* p) noexcept { CMemPool::Objects()->Dispose(p); }

CBspNode::CBspNode(CBspTree& tree, uint32_t depth, uint8_t axis)
    : axis_(axis),
      depth_(depth),
      tree_(tree),
      references_(CDynParms(0, kReferenceGrowth)),
      leafEntries_(CDynParms(0, 0)) {
  const double inf = std::numeric_limits<double>::infinity();
  box_ = C3dBox(C3dVector(inf), C3dVector(-inf));  // empty: no ray meets it
  valid_ = references_.IsValid() && leafEntries_.IsValid() ? 1 : 0;
  ++tree_.nodeCount_;
}

CBspNode::~CBspNode() {
  DeleteChildren();
  --tree_.nodeCount_;
}

void CBspNode::DeleteChildren() {
  left_.reset();
  right_.reset();
}

void CBspNode::ReadyTraceIndices() {
  if (left_) left_->ReadyTraceIndices();
  if (right_) right_->ReadyTraceIndices();
  CAccelEntry* entries = leafEntries_.Items();
  for (uint32_t i = 0; i < leafEntries_.Count(); ++i) entries[i].traceIndex = entries[i].object->TraceIndex();
}

bool CBspNode::Split() {
  const int a = axis_;
  const double extent = box_.max[a] - box_.min[a];
  if (extent <= kMinSplitExtent || references_.Count() <= tree_.leafLimit_ || depth_ >= tree_.depthLimit_) {
    references_.Compact();
    return GatherLeafEntries();
  }
  if (tree_.nodeCount_ > CBspTree::kNodeBudget - 2) return false;
  const uint8_t next = uint8_t((a + 1) % 3);
  left_.reset(new CBspNode(tree_, depth_ + 1, next));
  right_.reset(new CBspNode(tree_, depth_ + 1, next));
  if (!left_ || !right_ || !left_->IsValid() || !right_->IsValid()) {
    DeleteChildren();
    return false;
  }
  const double mid = box_.min[a] + (box_.max[a] - box_.min[a]) * 0.5;
  left_->box_ = box_;
  left_->box_.max[a] = mid;
  right_->box_ = box_;
  right_->box_.min[a] = mid;
  if (!Distribute(mid)) {
    DeleteChildren();
    return false;
  }
  references_.Release();
  if (!left_->Split() || !right_->Split()) {
    DeleteChildren();
    return false;
  }
  return true;
}

bool CBspNode::GatherLeafEntries() {
  leafEntries_.Release();
  const uint32_t n = references_.Count();
  if (!leafEntries_.Reserve(n)) return false;
  const CAccelEntry* entries = tree_.bounded_.Items();
  for (uint32_t i = 0; i < n; ++i)
    if (!leafEntries_.Append(&entries[references_[i]], 1)) return false;
  return true;
}

bool CBspNode::Distribute(double mid) {
  const int a = axis_;
  const CAccelEntry* entries = tree_.bounded_.Items();
  for (uint32_t i = 0; i < references_.Count(); ++i) {
    const uint32_t ref = references_[i];
    const CAccelEntry& e = entries[ref];
    // Groups go to the back of a leaf: their members are usually tested for themselves first.
    const bool group = e.object->IsGroup();
    for (CBspNode* child : {left_.get(), right_.get()}) {
      const bool wanted = child == left_.get() ? !(e.box.min[a] > mid) : !(e.box.max[a] < mid);
      if (!wanted) continue;
      CDynArray<uint32_t>& refs = child->references_;
      if (!(group ? refs.Append(&ref, 1) : refs.Insert(0, &ref, 1))) return false;
    }
  }
  return true;
}

bool CBspNode::Traverse(CRay& ray, double tIn, double tOut) {
  const CSlabRay slabs(ray);
  return Traverse(ray, slabs, tIn, tOut);
}

bool CBspNode::Traverse(CRay& ray, const CSlabRay& slabs, double tIn, double tOut) {
  CBspNode* node = this;
  while (node->left_) {
    const int a = node->axis_;
    const double split = node->left_->box_.max[a];
    const double o = ray.origin[a], d = ray.direction[a];
    CBspNode* nearChild = node->left_.get();
    CBspNode* farChild = node->right_.get();
    if (split < o) std::swap(nearChild, farChild);
    double t = (split - o) / d;
    // A ray lying in the split plane: the near side holds every object that touches the plane.
    if (t != t) t = std::numeric_limits<double>::infinity();
    if (t == 0.0) {
      node = d > 0.0 ? farChild : nearChild;
    } else if (t > tOut || t < 0.0) {
      if (tIn > ray.tMax || tOut < ray.tMin) return false;
      node = nearChild;
    } else if (t < tIn) {
      if (tIn > ray.tMax || tOut < ray.tMin) return false;
      node = farChild;
    } else {
      bool hit = false;
      if (tIn <= ray.tMax && t >= ray.tMin) hit = nearChild->Traverse(ray, slabs, tIn, t + kSplitOverlap);
      if (ray.tMax > t) return hit || farChild->Traverse(ray, slabs, t - kSplitOverlap, tOut);
      return hit;
    }
  }
  return node->TraceLeaf(ray, slabs, tIn, tOut);
}

bool CBspNode::TraceLeaf(CRay& ray, const CSlabRay& slabs, double tIn, double tOut) {
  const double keepMin = ray.tMin, keepMax = ray.tMax;
  if (tOut < ray.tMax) ray.tMax = tOut;
  if (tIn > ray.tMin) ray.tMin = tIn;
  const bool boxTest = tree_.BoxTest() != 0;
  const uint64_t serial = ray.serial;  // the mailbox writes below cannot change it
  const CRayMailboxes mailboxes(ray);
  bool hit = false;
  const auto test = [&](const CAccelEntry& e) {
    uint64_t& mailbox = mailboxes.At(e.traceIndex, *e.object);
    if (mailbox == serial) return;
    // The box test reaches from here to the nearest hit: a box it misses is missed by the rest of
    // the ray, in every leaf still to come.
    if (boxTest && !slabs.Hits(e.box, ray)) {
      mailbox = serial;
      return;
    }
    if (CRayAccelerator::TestEntryPastMailbox(e, ray)) hit = true;
  };
  const uint32_t n = references_.Count();
  if (leafEntries_.Count() == n) {
    // The built tree: the leaf's own copies, read one after the other.
    const CAccelEntry* entries = leafEntries_.Items();
    for (uint32_t i = 0; i < n; ++i) test(entries[i]);
  } else {
    const CAccelEntry* entries = tree_.bounded_.Items();
    const uint32_t* refs = references_.Items();
    for (uint32_t i = 0; i < n; ++i) test(entries[refs[i]]);
  }
  ray.tMin = keepMin;
  if (!hit) ray.tMax = keepMax;
  return hit;
}
