// Links and tracking of the scene object base: attaching and detaching children so that they
// keep their world placement, adopting, cloning with links and tracking, the lock and selection
// rules along the hierarchy, and aiming at a target.
#include <cmath>

#include "scene/CSceneMaterial.h"
#include "math/C3dMatrix.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"

namespace {

// Changes where objects hang in the scene tree and which way tracking ones face, while link_ holds
// the child lists. Attaching and detaching first change the link and then send the child a notice
// under a fresh serial; AdoptIntoParent is built on both. The kRenderLinked bit set on attaching
// separates a linked child from a plain group member, and the group selection rule reads it.
// PointAt rewrites the local matrix and sends no notice itself.
C3dVector Unit(const C3dVector& v) {
  const double l = std::sqrt(v.LengthSq());
  return l > 0.0 ? v * (1.0 / l) : v;
}

}  // namespace

CDocumentModel* C3dObject::Document() const {
  const C3dObject* object = this;
  while (!object->OwningTable() && object->Parent()) object = object->Parent();
  // The qualified call is needed: a virtual one would enter this override again with the same
  // object and never end.
  return object->C3dElement::Document();
}

int32_t C3dObject::AttachChild(C3dObject* child) {
  const int32_t result = link_.AddChild(child);
  if (result != kResultOK) return result;
  child->SetRenderFlags(kRenderLinked, true);
  child->TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  return kResultOK;
}

int32_t C3dObject::DetachChild(C3dObject* child) {
  const int32_t result = link_.RemoveChild(child);
  child->TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  child->SetRenderFlags(kRenderLinked, false);
  ChildChanged();
  return result;
}

int32_t C3dObject::AdoptIntoParent(C3dObject* object) {
  if (C3dObject* parent = Parent()) {
    if (C3dObject* current = object->Parent()) current->DetachChild(object);
    // Attaching keeps the world placement, so the object is first moved by the parent's matrix and
    // the link takes that off again. An object at x = 3 with a parent at x = 10 goes to 13 and
    // ends with local x = 3.
    object->TransformBy(parent->transform_.LocalToWorld());
    const int32_t result = parent->AttachChild(object);
    if (result != kResultOK) return result;
    if (parent->IsGroup()) object->SetRenderFlags(kRenderLinked, false);  // a member, not a link
  }
  object->TransformChanged(TakeChangeSerial(), kNoticeForce);
  return kResultOK;
}

int32_t C3dObject::CopyLinksTo(C3dObject* clone) {
  const int32_t result = clone->link_.CloneChildrenFrom(link_);
  clone->TransformChanged(TakeChangeSerial(), kNoticeForce);
  return result;
}

bool C3dObject::IsInSelectedGroup() {
  if (IsGroup() && (flags_ & kSelected)) return true;
  C3dObject* parent = Parent();
  // A linked child is no member, so the climb ends there and a selected group above it does not
  // count.
  if (parent && parent->IsGroup() && !(renderFlags_ & kRenderLinked)) return parent->IsInSelectedGroup();
  return false;
}

bool C3dObject::HasSelectedAncestor() const {
  for (C3dObject* p = Parent(); p; p = p->Parent())
    if (p->flags_ & kSelected) return true;
  return false;
}

bool C3dObject::IsLocked(bool asGroup) const {
  // Ancestors are asked with asGroup true: a locked parent that is no group does not lock its
  // children, but a locked group further up still does.
  if ((flags_ & kLocked) && (!asGroup || IsGroup())) return true;
  C3dObject* parent = Parent();
  return parent ? parent->IsLocked(true) : false;
}

int32_t C3dObject::AimAtTarget() {
  if (trackTarget_) PointAt(trackTarget_->transform_.WorldMatrix().Translation(), false);
  return kResultOK;
}

void C3dObject::PointAt(const C3dVector& point, bool fromOriginOffset) {
  CTransformParams d;
  d.Reset();
  C3dMatrix r;
  if (!DecomposeMatrix(transform_.LocalMatrix(), d, &r)) return;
  C3dVector target = point;
  // The eye and the rows of r are in the parent's space, so the target has to be brought there
  // too.
  if (C3dObject* parent = Parent()) parent->transform_.InverseLocalToWorld().TransformPoint(point, target);
  const C3dVector eye =
      fromOriginOffset ? transform_.OriginTimesLocal().Translation() : transform_.LocalMatrix().Translation();
  C3dVector dir = target - eye;
  if (std::sqrt(dir.LengthSq()) < 0.0001) return;
  dir = Unit(dir);
  const double s = (flags_ & kTrackNegativeAxis) ? -1.0 : 1.0;
  C3dVector X, Y, Z;
  // With several axis bits set Z wins, then X, then Y; with none the old rotation stays.
  if (flags_ & kTrackAxisZ) {
    Z = dir * s;
    // X is level and at right angles to the direction: (0, 0, 1) gives X = (1, 0, 0) and Y = (0,
    // 1, 0). For a vertical direction this X would vanish, so another is built. The sign s flips
    // both Z and X, which leaves Y = Z x X as it was: aiming the negative axis does not turn the
    // object upside down.
    X = std::fabs(std::fabs(dir.y) - 1.0) >= 0.0001 ? C3dVector(dir.z, 0.0, -dir.x) * s
                                                    : C3dVector(-dir.y, dir.x, 0.0) * s;
    Y = Cross(Z, X);
    X = Unit(X);
    Y = Unit(Y);
  } else if (flags_ & kTrackAxisX) {
    X = dir * s;
    Z = std::fabs(std::fabs(dir.y) - 1.0) >= 0.0001 ? C3dVector(-dir.z, 0.0, dir.x) * s
                                                    : C3dVector(0.0, -dir.z, dir.y) * s;
    Y = Cross(Z, X);
    Z = Unit(Z);
    Y = Unit(Y);
  } else if (flags_ & kTrackAxisY) {
    Y = dir * s;
    // This X vanishes for a direction along z, so here z is tested instead of y.
    X = std::fabs(std::fabs(dir.z) - 1.0) >= 0.0001 ? C3dVector(dir.y, -dir.x, 0.0) * s
                                                    : C3dVector(dir.z, 0.0, -dir.x) * s;
    Z = Cross(X, Y);
    Z = Unit(Z);
    X = Unit(X);
  } else {
    X = C3dVector(r.m[0][0], r.m[0][1], r.m[0][2]);
    Y = C3dVector(r.m[1][0], r.m[1][1], r.m[1][2]);
    Z = C3dVector(r.m[2][0], r.m[2][1], r.m[2][2]);
  }
  const C3dVector rows[3] = {X, Y, Z};
  for (int i = 0; i < 3; ++i) {
    r.m[i][0] = rows[i].x;
    r.m[i][1] = rows[i].y;
    r.m[i][2] = rows[i].z;
  }
  transform_.Invalidate();
  C3dMatrix aimed;
  ComposeMatrix(d, aimed, &r);
  transform_.SetLocalMatrix(aimed);
}

int32_t C3dObject::CopyTrackTargetTo(C3dObject* clone) {
  return trackTarget_ ? clone->SetTrackTarget(trackTarget_) : kResultOK;
}

void C3dObject::RefreshTracking() {
  if (trackTarget_) TransformChanged(TakeChangeSerial(), kNoticeForce | kNoticeAim | kNoticeTrackers);
  for (uint32_t i = 0; i < ChildCount(); ++i) Child(i)->RefreshTracking();
}

// Clearing a tracker's target takes it off the list, so Tracker(0) is the next one each time until
// none is left.
void C3dObject::ReleaseReferences() {
  UnregisterHandleGroups();
  while (C3dObject* tracker = Tracker(0)) tracker->SetTrackTarget(nullptr);
}

C3dObject* C3dObject::Clone(CElementTable* table, bool links, bool tracking, bool tracks) {
  C3dObject* copy = GetCreator()();
  if (!copy) return nullptr;
  // The material must be there before CopyTo, which copies material contents only into one the
  // destination already has.
  if (!copy->IsGroup()) {
    CSceneMaterial* material = CSceneMaterial::Create();
    if (!material) {
      DeleteElement(copy);
      return nullptr;
    }
    copy->SetMaterial(material);
  }
  int32_t result = kResultOK;
  if (table) result = table->Add(copy, CElementTable::kEntryWord1, 0, 0);
  if (result == kResultOK) result = CopyTo(copy);
  if (result == kResultOK && links) result = CopyLinksTo(copy);
  if (result == kResultOK && tracking) result = CopyTrackTargetTo(copy);
  if (result == kResultOK && tracks) result = CopyTracksTo(copy);
  if (result != kResultOK) {
    DeleteElement(copy);
    return nullptr;
  }
  return copy;
}
