#include "render/CBspTree.h"

#include "math/CRay.h"
#include "objects/C3dGroupType.h"
#include "render/CBspNode.h"
#include "render/CSlabRay.h"
#include "scene/C3dObject.h"

namespace {

// Hidden, left out of rendering, or drawn only through its boolean group.
constexpr uint32_t kNotInserted = uint32_t(C3dObject::kRenderHidden) |
                                  uint32_t(C3dGroupType::kRenderExcluded) |
                                  uint32_t(C3dGroupType::kRenderNotAccelerated);
// Each side of an entry's box grows by this share of its extent.
constexpr double kBoxMargin = 0.01;
// A root this flat on an axis is widened by kFlatWidening at both ends.
constexpr double kFlatExtent = 0.01;
constexpr double kFlatWidening = 0.25;
// The root's interval grows by this at both ends.
constexpr double kRootOverlap = 0.0001;

}  // namespace

CBspTree::CBspTree(uint32_t depthLimit, uint32_t leafLimit)
    : leafLimit_(leafLimit),
      depthLimit_(depthLimit),
      unbounded_(CDynParms(0, kEntryGrowth)),
      bounded_(CDynParms(0, kEntryGrowth)) {
  valid_ = unbounded_.IsValid() && bounded_.IsValid() && MakeRoot() ? 1 : 0;
}

CBspTree::~CBspTree() = default;

bool CBspTree::MakeRoot() {
  root_.reset();
  root_.reset(new CBspNode(*this, 0, 0));
  if (root_ && !root_->IsValid()) root_.reset();
  return root_ != nullptr;
}

bool CBspTree::Insert(C3dObject* object) {
  if (object->RenderFlags() & kNotInserted) return true;
  if (!root_) return false;
  C3dBox box = object->QueryWorldBounds();
  for (int i = 0; i < 3; ++i) {
    const double d = (box.max[i] - box.min[i]) * kBoxMargin;
    box.min[i] -= d;
    box.max[i] += d;
  }
  const CAccelEntry entry = CAccelEntry::Make(object, box);
  if (object->IsUnbounded()) return unbounded_.Append(&entry, 1);
  const uint32_t index = bounded_.Count();
  CDynArray<uint32_t>& refs = root_->References();
  if (!refs.Reserve(1) || !bounded_.Append(&entry, 1)) return false;
  if (refs.Count() == 0)
    root_->Box() = box;
  else
    root_->Box().Union(box);
  return refs.Append(&index, 1);
}

bool CBspTree::Clear() {
  const bool made = MakeRoot();
  valid_ = made ? 1 : 0;
  dirty_ |= 1;
  unbounded_.Release();
  bounded_.Release();
  unbounded_.SetGrowthStep(kEntryGrowth);
  bounded_.SetGrowthStep(kEntryGrowth);
  return made;
}

bool CBspTree::Reserve(uint32_t count) {
  bounded_.Remove(0, bounded_.Count());
  return bounded_.Reserve(count);
}

bool CBspTree::Build() {
  if (!IsValid() || !root_) return false;
  // From here on entries never move: the leaves refer to them.
  unbounded_.SetGrowthStep(0);
  bounded_.SetGrowthStep(0);
  C3dBox& box = root_->Box();
  for (int i = 0; i < 3; ++i) {
    const double e = box.max[i] - box.min[i];
    if (-kFlatExtent < e && e < kFlatExtent) {
      box.min[i] -= kFlatWidening;
      box.max[i] += kFlatWidening;
    }
  }
  const bool built = root_->Split();
  dirty_ &= ~1u;
  if (!built) Clear();
  return built;
}

void CBspTree::ReadyTraceIndices() {
  for (CDynArray<CAccelEntry>* entries : {&unbounded_, &bounded_})
    for (uint32_t i = 0; i < entries->Count(); ++i)
      (*entries)[i].traceIndex = (*entries)[i].object->TraceIndex();
  if (root_) root_->ReadyTraceIndices();
}

bool CBspTree::Trace(CRay& ray) {
  bool hit = false;
  const CAccelEntry* unbounded = unbounded_.Items();
  for (uint32_t i = 0, n = unbounded_.Count(); i < n; ++i)
    if (TestEntry(unbounded[i], ray)) hit = true;
  if (!root_ || bounded_.Count() == 0) return hit;
  double entry = 0.0, exit = 0.0;
  if (!root_->Box().IntersectRay(ray, entry, exit, 0)) return hit;
  // Evaluated first: the traversal must run even when a plane was hit.
  const CSlabRay slabs(ray);
  const bool treeHit = root_->Traverse(ray, slabs, entry - kRootOverlap, exit + kRootOverlap);
  return treeHit || hit;
}
