/*
 * Implements the group object, which holds members and can combine them as one boolean solid. For
 * a ray, AllHits gathers the members' crossings, sorts them into positive, negative and intersect
 * lists, resolves these and appends the surviving crossings to the group's own list; FirstHit
 * picks the nearest from that list, or tests the group's box when picking. Two boxes are cached: a
 * local one around the members, and a world one around those that can add to the boolean solid.
 * Changes to the transform or to a member must invalidate them.
 */
#include "objects/C3dGroupType.h"

#include <cmath>
#include <new>

#include "math/C3dMatrix.h"
#include "scene/CHitArray.h"
#include "objects/GroupOperations.h"
#include "objects/PrimitiveRays.h"
#include "ostrum/CContextBase.h"
#include "ostrum/CTStack.h"
#include "quorl/ByteOrder.h"
#include "quorl/CEvent.h"
#include "quorl/CSpoolMem.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "scene/CBooleanHits.h"
#include "scene/RealtimeDrawing.h"
#include "scene/CWireframeViewBase.h"

namespace {

// A ray whose direction component on an axis is no larger than this is treated as parallel to that
// pair of box faces, which avoids dividing by almost zero.
constexpr double kGroupBoxParallel = 1e-6;

// Each axis widened by 1 % of its extent on both sides.
void Widen(C3dBox& box) {
  for (int i = 0; i < 3; ++i) {
    // Taken before either side moves, so both grow by the same amount: 0 to 10 becomes -0.1 to
    // 10.1. A flat axis stays flat.
    const double extent = box.max[i] - box.min[i];
    box.min[i] -= 0.01 * extent;
    box.max[i] += 0.01 * extent;
  }
}

}  // namespace

C3dGroupType::C3dGroupType() = default;

C3dGroupType::~C3dGroupType() = default;

// Working lists for the boolean step. A ray that carries its own scratch uses the lists there;
// otherwise the group makes one set on first use and keeps it. Returns null when that set can't be
// made, which AllHits must check.
CBooleanHits* C3dGroupType::Crossings(const CRay& ray) {
  if (ray.scratch) return static_cast<CTraceScratch*>(ray.scratch)->Crossings();
  if (!ownCrossings_) {
    ownCrossings_.reset(new CBooleanHits(CBooleanHits::kGrowth));
    if (ownCrossings_ && !ownCrossings_->IsValid()) ownCrossings_.reset();
  }
  return ownCrossings_.get();
}

// Ensures that memo holds this class's Memo, keeping one that already fits and replacing null or
// another type. HitFromCrossings casts the memo without a check and relies on this. Returns false
// when memory runs out.
bool C3dGroupType::NewTraceMemo(std::unique_ptr<CTraceMemo>& memo) const {
  if (dynamic_cast<Memo*>(memo.get())) return true;
  memo.reset(new (std::nothrow) Memo);
  return memo != nullptr;
}

C3dObject* C3dGroupType::Create() {
  auto* group = new C3dGroupType;
  if (!group) return nullptr;
  if (!group->IsValid()) {
    delete group;
    return nullptr;
  }
  group->SetDefaults();
  return group;
}

// Calling it again keeps the existing list and its entries. A list that fails its validity check
// is dropped, so a later call can try again.
int32_t C3dGroupType::CreateOldMemberList() {
  if (oldMembers_) return kResultOK;
  oldMembers_.reset(new CDynArray<COldMemberEntry>(CDynParms(0, kOldMemberGrowth)));
  if (!oldMembers_ || !oldMembers_->IsValid()) {
    oldMembers_.reset();
    return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t C3dGroupType::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t result = C3dObject::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  SetRenderFlags(kRenderExcluded, false);
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The offset is compared first because the lengths are unsigned: an offset past the end would
  // make the subtraction wrap to a huge number and pass the size test.
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultBadFormat;
  offset += kOwnRecordSize;  // the part's own byte-order word: its value is not used
  InvalidateBounds();
  return kResultOK;
}

int32_t C3dGroupType::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t result = C3dObject::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  // The buffer isn't enlarged here; the caller must provide room for the base part and this one.
  // On failure the offset stays just after the base part.
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kOwnRecordSize, Endian::Little);
  out.U32(1);
  offset += kOwnRecordSize;
  return kResultOK;
}

void C3dGroupType::TransformChanged(int32_t serial, int32_t how) {
  InvalidateBounds();
  C3dObject::TransformChanged(serial, how);
}

void C3dGroupType::ChildChanged() {
  InvalidateBounds();
  SetFlags(kWorldBoxDirty, true);  // the world box is made from the members too
  C3dObject::ChildChanged();
}

int32_t C3dGroupType::SetRealtimeContext(void* context) {
  realtimeResource_ = 0;
  return C3dObject::SetRealtimeContext(context);
}

int32_t C3dGroupType::DropRealtimeGeometry() {
  realtimeResource_ = 0;
  return C3dObject::DropRealtimeGeometry();
}

// Nested groups add up their own members through the same virtual call; an empty group gives 0.
int32_t C3dGroupType::GetPolygonCount() const {
  int32_t count = 0;
  for (uint32_t i = 0; i < ChildCount(); ++i) count += Child(i)->GetPolygonCount();
  return count;
}

// Joins the boxes of the members that are not linked, each expressed in the group's space, then
// widens the result and caches it. With no such member the box is the single point at the origin.
void C3dGroupType::ComputeLocalBounds() const {
  auto* self = const_cast<C3dGroupType*>(this);  // the transform caches its products
  C3dBox box(C3dVector(0.0), C3dVector(0.0));
  const C3dMatrix group = self->Transform().OriginTimesLocal();
  C3dMatrix inverse;
  group.Inverse(inverse);
  // The first box replaces the starting one instead of being joined to it; otherwise the origin
  // would always be included, and a lone member from 4 to 6 would give 0 to 6.
  bool first = true;
  for (uint32_t i = 0; i < ChildCount(); ++i) {
    C3dObject* child = Child(i);
    if (child->RenderFlags() & kRenderLinked) continue;
    C3dMatrix step, placed;
    C3dMatrix::Multiply(child->Transform().OriginTimesLocal(), group, step);
    // Multiplying by the group's inverse cancels the group's own placement, so the call below
    // yields a box in group space although it is named for world bounds.
    C3dMatrix::Multiply(step, inverse, placed);
    C3dBox childBox;
    child->ComputeWorldBounds(childBox, placed);
    if (first) {
      box = childBox;
      first = false;
    } else {
      box.Union(childBox);
    }
  }
  if (Flags() & kShowOrigin) box.Extend(C3dVector(0.0));
  Widen(box);
  localBounds_ = box;
  localValid_ = true;
}

const C3dBox& C3dGroupType::GetLocalBounds() const {
  if (!localValid_) ComputeLocalBounds();
  return localBounds_;
}

void C3dGroupType::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  C3dBox::Transform(box, GetLocalBounds(), world);
}

// World box of the boolean solid. Negative members are left out because they can only take
// material away, so they never enlarge it. The members' boxes are already in world space and need
// no matrix here.
void C3dGroupType::ComputeBooleanBounds() {
  C3dBox box(C3dVector(0.0), C3dVector(0.0));
  bool first = true;
  for (uint32_t i = 0; i < ChildCount(); ++i) {
    C3dObject* child = Child(i);
    const uint32_t flags = child->RenderFlags();
    if ((flags & kRenderLinked) || !(flags & kRenderBoolMember) || (flags & kRenderBoolNegative)) continue;
    const C3dBox& childBox = child->QueryWorldBounds();
    if (first) {
      box = childBox;
      first = false;
    } else {
      box.Union(childBox);
    }
  }
  Widen(box);
  booleanBounds_ = box;
  booleanValid_ = true;
}

const C3dBox& C3dGroupType::QueryWorldBounds() {
  if (!booleanValid_) ComputeBooleanBounds();
  return booleanBounds_;
}

// A point is inside when at least one positive member holds it, no negative one does and, if the
// group has intersect members, at least one of those holds it too. Inside two positives and one
// negative therefore means outside.
bool C3dGroupType::IsInside(const C3dVector& point) {
  if (!(RenderFlags() & kRenderBooleanGroup)) return false;
  int positive = 0, negative = 0, intersect = 0;
  bool anyIntersect = false;
  for (uint32_t i = 0; i < ChildCount(); ++i) {
    C3dObject* child = Child(i);
    const uint32_t mode = child->RenderFlags() & kRenderBoolModes;
    // Noted before the containment test, so an intersect member that does not hold the point still
    // imposes its condition.
    if (mode & kRenderBoolIntersect) anyIntersect = true;
    if (!mode || !child->IsInside(point)) continue;
    if (mode & kRenderBoolPositive) ++positive;
    if (mode & kRenderBoolNegative) ++negative;
    if (mode & kRenderBoolIntersect) ++intersect;
  }
  return positive > 0 && negative == 0 && (!anyIntersect || intersect > 0);
}

// When picking, the group answers with its box, or not at all if the pick is meant to reach into
// groups. For other rays it answers only when it is traced as a solid.
bool C3dGroupType::FirstHit(CRay& ray) {
  if (ray.pick) {
    if (ray.pickIntoGroups) return false;
    return HitBox(ray);
  }
  if (!(RenderFlags() & kRenderTracedAsSolid)) return false;
  return HitFromCrossings(ray);
}

// Tests the ray against the planes of the six box faces and keeps the best accepted hit. Running
// through every face also finds the far one when the ray starts inside the box.
bool C3dGroupType::HitBox(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  const C3dBox& box = GetLocalBounds();
  const C3dVector& o = ray.objectOrigin;
  const C3dVector& d = ray.objectDirection;
  CLocalHit hit{};
  hit.t = CLocalHit::kNone;
  int bestAxis = -1;
  for (int k = 0; k < 3; ++k) {
    if (!(std::fabs(d[k]) > kGroupBoxParallel)) continue;
    // The two other axes in cyclic order, for example 2 and 0 for k = 1; the hit must lie within
    // the box on both, edges included.
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    for (double face : {box.min[k], box.max[k]}) {
      const double t = (face - o[k]) / d[k];
      const double pa = o[a] + t * d[a], pb = o[b] + t * d[b];
      if (pa < box.min[a] || pa > box.max[a] || pb < box.min[b] || pb > box.max[b]) continue;
      if (!AcceptsCandidate(t, ray.tMin, ray.tMax, hit.t)) continue;
      hit.t = t;
      bestAxis = k;
    }
  }
  if (bestAxis >= 0) {
    // The part number is the axis, 0 to 2, so opposite faces share one.
    hit.part = bestAxis;
    hit.point = C3dVector(o.x + hit.t * d.x, o.y + hit.t * d.y, o.z + hit.t * d.z);
    hit.normal = C3dVector(0.0);
    hit.normal[bestAxis] = 1.0;
    hit.u = hit.v = 0.0;
    hit.uDirection = hit.vDirection = C3dVector(0.0);
    hit.closing = false;
  }
  return WriteFirstHit(*this, ray, bestAxis >= 0, hit);
}

// Copies a crossing into the ray with the group as the object hit. The member goes into hitPart
// and the crossing's source into shadingObject, so shading can still use the surface that was
// really met.
void C3dGroupType::Report(CRay& ray, const CHitRecord& crossing) {
  ray.hitT = crossing.distance;
  ray.hitObject = this;
  ray.hitPart = crossing.object;
  ray.shadingObject = crossing.source;
  ray.hitPoint = crossing.worldPoint;
  ray.normal = crossing.worldNormal;
  ray.shadingNormal = crossing.worldShadingNormal;
  if (ray.wantsSurfaceParameters) {
    ray.u = crossing.u;
    ray.v = crossing.v;
    ray.uDirection = crossing.uDirection;
    ray.vDirection = crossing.vDirection;
  }
  ray.objectHitPoint = crossing.localPoint;
  ray.objectNormal = crossing.localNormal;
  ray.objectShadingNormal = crossing.localShadingNormal;
}

// Finds the nearest real crossing of the boolean solid, remembering results by ray serial so that
// repeated tests of one ray needn't resolve the members again. The memo holds either a crossing
// too far away for the current tMax or the fact that there is none.
bool C3dGroupType::HitFromCrossings(CRay& ray) {
  bool found = false;
  CObjectScratch& scratch = Scratch(ray);
  Memo& memo = scratch.memo ? static_cast<Memo&>(*scratch.memo) : ownMemo_;
  if (memo.cachedSerial == ray.serial) {
    found = memo.cachedCrossing.distance > ray.tMin && memo.cachedCrossing.distance < ray.tMax;
    if (found) Report(ray, memo.cachedCrossing);
  } else if (memo.noCrossingSerial != ray.serial) {
    // A ray's interval only narrows, so a ray that found no crossing never finds one later.
    CHitArray& hits = scratch.hits;
    hits.Clear();
    if (!(RenderFlags() & kRenderNotTraced)) AllHits(ray, true);
    const CHitRecord* first = nullptr;
    for (uint32_t i = 0; i < hits.Count() && !first; ++i) {
      const CHitRecord& h = hits[i];
      // Closing crossings that are not real surface are passed over. The search runs to limit
      // rather than tMax so that a farther crossing can be remembered, and the first match is
      // taken as the nearest, so the list must be in order of distance.
      if (h.realSurface && h.distance > ray.tMin && h.distance < ray.limit) first = &h;
    }
    if (!first) {
      memo.noCrossingSerial = ray.serial;
    } else if (first->distance <= ray.tMax) {
      Report(ray, *first);
      found = true;
    } else {
      // Beyond what is wanted now: kept for a later test of the same ray.
      memo.cachedCrossing = *first;
      // With tMax 5 and a crossing at 8, this call reports a miss and lowers limit to 8. If a
      // later test of the same ray has tMax 10, the branch at the top reports the crossing without
      // tracing again.
      memo.cachedSerial = ray.serial;
      ray.limit = first->distance;
    }
  }
  if (ray.stats) ++(found ? ray.stats->firstHitHits : ray.stats->firstHitMisses);
  return found;
}

// Works in two passes: the first collects each member's crossings, the second combines them by
// mode. Returns false when the group is not boolean or when a crossing may have been lost, not
// when the ray misses. Results are appended, so the caller must clear the group's list beforehand.
bool C3dGroupType::AllHits(CRay& ray, bool) {
  if (!(RenderFlags() & kRenderBooleanGroup)) return false;
  bool kept = true;
  bool positiveCrossed = false;
  for (uint32_t i = 0; i < ChildCount(); ++i) {
    C3dObject* child = Child(i);
    // Cleared before any member is skipped, because the second pass also reads the lists of
    // members that were not traced or whose box was missed; crossings of an earlier ray would
    // otherwise be mixed in.
    child->Hits(ray).Clear();
    const uint32_t flags = child->RenderFlags();
    if (!(flags & kRenderBoolMember) || (flags & kRenderNotTraced)) continue;
    if (!child->IsUnbounded() && !child->QueryWorldBounds().HitByRay(ray)) continue;
    if (!child->AllHits(ray, true)) kept = false;
    if ((flags & kRenderBoolPositive) && child->Hits(ray).Count() > 0) positiveCrossed = true;
  }
  // Without a crossed positive member there is nothing to cut or intersect, so the result is empty
  // and the working lists aren't needed.
  if (!positiveCrossed) return kept;

  CBooleanHits* crossings = Crossings(ray);
  if (!crossings) return false;
  CBooleanHits& scratch = *crossings;
  scratch.Reset();
  // Declared outside the loop because a member whose mode bits match no case takes the mode of the
  // one before it; if it comes first, it counts as positive.
  int32_t kind = CBooleanHits::kPositive;
  for (uint32_t i = 0; i < ChildCount(); ++i) {
    C3dObject* child = Child(i);
    const uint32_t flags = child->RenderFlags();
    if (!(flags & kRenderBoolMember)) continue;
    switch (flags & kRenderBoolModes) {
      case kRenderBoolPositive:
        kind = CBooleanHits::kPositive;
        break;
      case kRenderBoolNegative:
        kind = CBooleanHits::kNegative;
        break;
      case kRenderBoolIntersect:
        kind = CBooleanHits::kIntersect;
        break;
      default:
        break;  // the previous member's mode
    }
    // Done before the crossings are counted, so a member the ray misses is still known to exist,
    // in keeping with the intersect rule in IsInside.
    scratch.MarkPresent(kind);
    CHitArray& hits = child->Hits(ray);
    if (hits.Count() < 2) continue;  // a ray starting inside gives one crossing: no span
    CCrossingList& list = scratch.List(kind);
    int32_t index = 0;
    for (uint32_t h = 0; h < hits.Count(); ++h) {
      // Holds a pointer to the member's record, so the members' lists must stay unchanged until
      // the results have been read below. The index numbers the crossings of this member that were
      // stored.
      const CCrossing crossing{
          hits[h].distance, index, 0, &hits[h], uint8_t((flags & kRenderTransfer) ? 1 : 0), kind};
      if (InsertCrossing(list, crossing) == kResultOK) {
        ++index;
      } else {
        kept = false;
      }
    }
    // Runs after each member, so the next one of the same kind is inserted into a list that is
    // already merged.
    MergeCrossingSpans(list);
  }
  if (scratch.Resolve() != kResultOK) kept = false;
  // The resolved outcome is read back from the positive list.
  const CCrossingList& result = scratch.List(CBooleanHits::kPositive);
  for (uint32_t i = 0; i < result.Count(); ++i) {
    CHitRecord* record = result[i].hit;
    record->resolvedBy = record->source;
    if (!Hits(ray).Append(record, 1)) kept = false;
  }
  return kept;
}

namespace {

// The marks of a boolean group's box: from each corner three lines inward along the edges, each
// 15 % of the box's extent on its axis. Fills 24 segments.
void CornerMarks(const C3dBox& box, C3dVector from[24], C3dVector to[24]) {
  int n = 0;
  for (int corner = 0; corner < 8; ++corner) {
    C3dVector p, inward;
    for (int k = 0; k < 3; ++k) {
      // Bit k of the corner number selects the high side of axis k: corner 5, binary 101, is max
      // x, min y, max z. The inward step is negative there, so with x from 0 to 10 the marks run
      // from 0 to 1.5 and from 10 to 8.5.
      const bool high = (corner >> k) & 1;
      const double extent = box.max[k] - box.min[k];
      p[k] = high ? box.max[k] : box.min[k];
      inward[k] = (high ? -0.15 : 0.15) * extent;
    }
    for (int k = 0; k < 3; ++k, ++n) {
      // Both ends start at the corner and only coordinate k of the far end moves, giving a line
      // parallel to that axis.
      from[n] = to[n] = p;
      to[n][k] += inward[k];
    }
  }
}

}  // namespace

// Draws the box for every group and adds the corner marks only when a positive boolean member
// exists, so boolean solids can be told from plain groups.
bool C3dGroupType::DrawWireframe(CWireframeViewBase& view, int32_t, bool) {
  const C3dBox& box = GetLocalBounds();
  view.DrawBox(box);
  if (!HasPositiveBooleanMember(*this)) return true;
  C3dVector from[24], to[24];
  CornerMarks(box, from, to);
  for (int i = 0; i < 24; ++i) view.DrawLine(from[i], to[i], false);
  return true;
}

bool C3dGroupType::DrawRealtime(CRealtimeViewBase&) {
  auto* context = static_cast<CContextBase*>(RealtimeContext());
  if (!context) return false;
  ResetWireMaterial(*context);
  context->SetLineColor(RealtimeWireColor(*this));
  CTStack& model = context->ModelStack();
  // The matrix is loaded even if the push fails, so the result is kept and the pop at the end
  // happens only for a push that succeeded.
  const bool pushed = model.Push();
  model.Load(ToKernelMatrix(Transform().WorldMatrix()));
  const C3dBox& box = GetLocalBounds();
  // Corners are numbered as in CornerMarks, one bit per axis: corner 6 is min x, max y, max z.
  auto corner = [&](int c) {
    return ToKernelPosition(C3dVector((c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y,
                                      (c & 4) ? box.max.z : box.min.z));
  };
  // The twelve edges join the corners that differ in one coordinate.
  for (int c = 0; c < 8; ++c)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(c & bit)) context->DrawLine(corner(c), corner(c | bit));
  if (HasPositiveBooleanMember(*this)) {
    C3dVector from[24], to[24];
    CornerMarks(box, from, to);
    for (int i = 0; i < 24; ++i) context->DrawLine(ToKernelPosition(from[i]), ToKernelPosition(to[i]));
  }
  context->EndLines();
  if (pushed) model.Pop();
  return true;
}
