// Writing the attributes record back into the selected objects: only fields that changed since
// the selection was read and are not mixed, with one undo action and, with auto-key on, keys.
#include <memory>
#include <cmath>
#include <cstring>
#include <new>

#include "app/CharacterSets.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CAttributesUndo.h"
#include "editors/ObjAttrsRecord.h"
#include "math/CMath.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dGroupType.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTransform.h"
#include "scene/ObjectPlacement.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {

constexpr double kAttrRadiansPerDegree = CMath::pir_ / 180.0;

bool Changed(int32_t value, int32_t baseline, int32_t mixed) { return value != mixed && value != baseline; }
bool TriChanged(int32_t value, int32_t baseline) { return Changed(value, baseline, CObjAttrs::kMixed); }
bool ChoiceChanged(int32_t value, int32_t baseline) {
  return Changed(value, baseline, CObjAttrs::kMixedChoice);
}

// Record repeat choice to track repeat setting: 1 repeat is the open 3, 3 circular the closed 1.
int32_t TrackRepeatMode(int32_t choice) {
  switch (choice) {
    case CObjAttrs::kRepeat:
      return CAnimTrack::kRepeatOpen;
    case CObjAttrs::kRepeatPendulum:
      return CAnimTrack::kRepeatPendulum;
    case CObjAttrs::kRepeatCircular:
      return CAnimTrack::kRepeatClosed;
    default:
      return CAnimTrack::kRepeatNone;
  }
}

bool IsSkippedCamera(const C3dObject* object) { return object->GetFamily() == C3dBaseCamera::kCameraFamily; }

// The record's components that apply and differ from the before value by at least the threshold
// replace it; true when any did.
bool TakeComponents(const CAttrVector& typed, double scale, CAttrVector& before) {
  bool changed = false;
  for (int k = 0; k < 3; ++k) {
    if (!typed.uniform[k]) continue;
    const double value = typed.value[k] * scale;
    if (std::fabs(value - before.value[k]) < ObjAttrsRecord::kUnchangedBelow) continue;
    before.value[k] = value;
    changed = true;
  }
  return changed;
}

C3dVector AsVector(const CAttrVector& v) { return C3dVector(v.value[0], v.value[1], v.value[2]); }

// The before values in scene units and radians, measured as the record was read, so that a
// component nobody typed moves nothing.
void ReadBeforeValues(ObjAttrsState& state, C3dObject* o) {
  ObjAttrsRecord::ReadWorldTransform(o, state.origin, state.offset, state.rotation, state.size);
  for (CAttrVector* v : {&state.origin, &state.offset, &state.size})
    for (double& value : v->value) value *= ObjAttrsRecord::kSceneUnitsPerInterfaceUnit;
  for (double& value : state.rotation.value) value *= kAttrRadiansPerDegree;
}

// Step on the path: the position and, when the object aligns to it, the frame. Returns true in
// `placed` when the object now sits on its path.
int32_t PlaceOnPath(const CObjAttrs& r, const CObjAttrs& base, C3dPath* path, C3dObject* o, bool autoKey,
                    double now, bool& keyMade, bool& placed) {
  if (TriChanged(r.constrainToPath, base.constrainToPath))
    o->SetFlags(C3dObject::kOnPath, r.constrainToPath == CObjAttrs::kOn);
  if (r.constrainToPath == CObjAttrs::kOff) {
    o->Tracks().DeleteTrack(C3dObject::kParamPathT);
    o->SetPathPosition(0.0f);
  } else if (r.pathPosition != base.pathPosition || r.parent != base.parent) {
    float t = float(r.pathPosition);
    o->SetPathPosition(t);
    o->Tracks().DeleteTrack(C3dObject::kParamPosition);
    if (autoKey) {
      bool changed = false;
      if (o->SetKey(now, changed, C3dObject::kParamPathT) == kResultOK) keyMade = true;
    }
    CObjectTransform& transform = o->Transform();
    transform.UpdateParams();
    CSplinePoint point;
    if (const int32_t error = path->GetPositionAt(t, point)) return error;
    CTransformParams& params = transform.ObjectParams();
    params.position.SetPosition(point.Position());
    if (o->Flags() & C3dObject::kAlignToTrajectory) {
      C3dQuaternion frame;
      if (const int32_t error = path->GetFrameAt(t, frame, true)) return error;
      frame.spins = params.orientation.spins;
      params.orientation = frame;
    }
    transform.UpdateMatrix();
    o->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
    placed = true;
  }
  if (r.parent != base.parent && r.constrainToPath != CObjAttrs::kOff) path->ClearHitPending();
  return kResultOK;
}

// The lock, when the record turns it to `state`: an object locked in the same apply as it is
// moved is locked only after the move, which a locked object refuses.
void ApplyLock(const CObjAttrs& r, const CObjAttrs& base, C3dObject* o, int32_t state) {
  if (!TriChanged(r.locked, base.locked) || r.locked != state) return;
  o->SetFlags(C3dObject::kLocked, state == CObjAttrs::kOn);
  o->SetRenderFlags(C3dObject::kRenderLocked, state == CObjAttrs::kOn);
}

void ApplyFlags(const CObjAttrs& r, const CObjAttrs& base, C3dObject* o) {
  ApplyLock(r, base, o, CObjAttrs::kOff);
  if (TriChanged(r.showAsBox, base.showAsBox))
    o->SetFlags(C3dObject::kShowAsBox, r.showAsBox == CObjAttrs::kOn);
  if (TriChanged(r.hidden, base.hidden))
    o->SetRenderFlags(C3dObject::kRenderHidden, r.hidden == CObjAttrs::kOn);
  if (!o->IsGroup() && TriChanged(r.showOrigin, base.showOrigin)) {
    o->SetFlags(C3dObject::kShowOrigin, r.showOrigin == CObjAttrs::kOn);
    o->OnSelected();
  }
  if (ChoiceChanged(r.booleanMode, base.booleanMode)) {
    o->SetRenderFlags(C3dObject::kRenderBoolPositive, r.booleanMode == CObjAttrs::kPositive);
    o->SetRenderFlags(C3dObject::kRenderBoolNegative, r.booleanMode == CObjAttrs::kNegative);
    o->SetRenderFlags(C3dObject::kRenderBoolIntersect, r.booleanMode == CObjAttrs::kIntersect);
  }
  if (TriChanged(r.transfer, base.transfer)) {
    // A mixed boolean mode leaves each object's own.
    const bool negative = r.booleanMode == CObjAttrs::kMixedChoice
                              ? (o->RenderFlags() & C3dObject::kRenderBoolNegative) != 0
                              : r.booleanMode == CObjAttrs::kNegative;
    o->SetRenderFlags(C3dGroupType::kRenderTransfer, r.transfer == CObjAttrs::kOff && negative);
  }
}

void ApplyDisplayFlags(const CObjAttrs& r, const CObjAttrs& base, C3dObject* o) {
  if (TriChanged(r.propagateOffset, base.propagateOffset))
    o->SetFlags(C3dObject::kNoInheritOffset, r.propagateOffset == CObjAttrs::kOff);
  if (TriChanged(r.propagateRotation, base.propagateRotation))
    o->SetFlags(C3dObject::kNoInheritRotation, r.propagateRotation == CObjAttrs::kOff);
  if (TriChanged(r.propagateSize, base.propagateSize))
    o->SetFlags(C3dObject::kNoInheritSize, r.propagateSize == CObjAttrs::kOff);
  if (TriChanged(r.propagateDistance, base.propagateDistance))
    o->SetFlags(C3dObject::kNoInheritDistance, r.propagateDistance == CObjAttrs::kOff);
  if (r.trackingAxis != CObjAttrs::kMixedChoice &&
      (r.trackingAxis != base.trackingAxis || r.negativeAxis != base.negativeAxis)) {
    o->SetFlags(C3dObject::kTrackAxisX, r.trackingAxis == 0);
    o->SetFlags(C3dObject::kTrackAxisY, r.trackingAxis == 1);
    o->SetFlags(C3dObject::kTrackAxisZ, r.trackingAxis == 2);
    o->SetFlags(C3dObject::kTrackNegativeAxis, r.negativeAxis != 0);
  }
  if (ChoiceChanged(r.trajectory, base.trajectory)) {
    o->SetFlags(C3dObject::kTrajectoryAlways, r.trajectory == CObjAttrs::kTrajectoryAlways);
    o->SetFlags(C3dObject::kTrajectoryWhenSelected, r.trajectory == CObjAttrs::kTrajectoryWhenSelected);
  }
  if (TriChanged(r.showHandles, base.showHandles))
    o->SetFlags(C3dObject::kKeyHandlesDisabled, r.showHandles == CObjAttrs::kOff);
  if (TriChanged(r.showTangents, base.showTangents))
    o->SetFlags(C3dObject::kTrajectoryTangents, r.showTangents == CObjAttrs::kOn);
  if (TriChanged(r.showAsRibbon, base.showAsRibbon))
    o->SetFlags(C3dObject::kTrajectoryRibbon, r.showAsRibbon == CObjAttrs::kOn);
  // The object model knows no twist or banking: those choices only stop aligning.
  if (ChoiceChanged(r.alignment, base.alignment))
    o->SetFlags(C3dObject::kAlignToTrajectory, r.alignment == CObjAttrs::kAlignToTrajectory);
}

int32_t ApplyRepeatMode(const CObjAttrs& r, const CObjAttrs& base, C3dObject* o, double framesPerSecond) {
  if (!ChoiceChanged(r.repeatMode, base.repeatMode)) return kResultOK;
  CAnimTrack* track = o->Tracks().GetTrack(C3dObject::kParamPosition);
  if (!track || track->KeyCount() < 2) return kResultOK;
  // A closing key, when one is made, comes one frame after the last key.
  const double frame = framesPerSecond >= 1.0 ? 1.0 / framesPerSecond : 1.0;
  return track->SetRepeatMode(TrackRepeatMode(r.repeatMode), 0.0, frame);
}

void RotateInWorld(C3dObject* o, const C3dVector& radians) {
  CObjectTransform& transform = o->Transform();
  transform.UpdateParams();
  transform.UpdateOriginParams();
  C3dQuaternion parent;
  parent.SetIdentity();
  if (C3dObject* p = o->Parent()) {
    CTransformParams parts;
    parts.Reset();
    C3dMatrix linear = p->Transform().LocalToWorld();
    linear.m[3][0] = linear.m[3][1] = linear.m[3][2] = 0.0;
    DecomposeMatrix(linear, parts);
    parent = parts.orientation;
  }
  // World orientation = origin x local x parent: local = inverse(origin) x wanted x inverse(parent).
  C3dQuaternion wanted, originInverse = transform.OriginParams().orientation, parentInverse = parent;
  C3dQuaternion::FromEuler(radians, wanted);
  originInverse.Invert();
  parentInverse.Invert();
  C3dQuaternion partial, local;
  partial.SetProduct(originInverse, wanted);
  local.SetProduct(partial, parentInverse);
  local.spins = transform.ObjectParams().orientation.spins;
  transform.ObjectParams().orientation = local;
  transform.UpdateMatrix();
}

void ResizeInWorld(C3dObject* o, const C3dVector& wanted) {
  C3dVector current;
  o->GetSize(current);
  const C3dBox& bounds = o->GetWorldBounds();
  const C3dVector centre = (bounds.min + bounds.max) * 0.5;
  C3dVector axes[3];
  o->GetAxisX(axes[0]);
  o->GetAxisY(axes[1]);
  o->GetAxisZ(axes[2]);
  CObjectTransform& transform = o->Transform();
  for (int k = 0; k < 3; ++k) {
    // No factor from a size of nothing, and never a flat object: a size too small to count is
    // refused too, since no later size could be reached from it.
    if (std::fabs(current[k]) < ObjAttrsRecord::kUnchangedBelow) continue;
    if (std::fabs(wanted[k]) < ObjAttrsRecord::kUnchangedBelow) continue;
    const double factor = wanted[k] / current[k];
    if (factor == 0.0 || !std::isfinite(factor)) continue;
    C3dMatrix scale;
    C3dMatrix::DirectionalScale(centre, axes[k], factor, scale);
    // The scale is a world one: local' = toWorld x scale x fromWorld x local, so that the pivot's
    // world placement (local x the parent part) becomes toWorld x scale.
    const C3dMatrix toWorld = transform.LocalToWorld();
    const C3dMatrix fromWorld = transform.InverseLocalToWorld();
    C3dMatrix a, b, local;
    C3dMatrix::Multiply(toWorld, scale, a);
    C3dMatrix::Multiply(a, fromWorld, b);
    C3dMatrix::Multiply(b, transform.LocalMatrix(), local);
    transform.SetLocalMatrix(local);
  }
}

// The offset moves the whole object; a changed origin then moves the pivot alone, keeping the
// geometry. Components the record leaves alone move nothing.
void MoveInWorld(C3dObject* o, const CAttrVector& originTyped, const CAttrVector& offsetTyped,
                 bool originChanged, double time) {
  CObjectTransform& transform = o->Transform();
  transform.Invalidate();
  const C3dVector at = transform.WorldMatrix().Translation();
  const C3dVector pivot = transform.LocalToWorld().Translation();
  C3dVector move, originMove;
  for (int k = 0; k < 3; ++k) {
    move[k] = offsetTyped.uniform[k] ? offsetTyped.value[k] - at[k] : 0.0;
    originMove[k] = originTyped.uniform[k] ? originTyped.value[k] - pivot[k] : 0.0;
  }
  o->Translate(move);
  // Origin and offset moved together (the lock) leave the pivot where the move took it.
  const C3dVector pivotMove = originMove - move;
  if (originChanged && (pivotMove.x != 0.0 || pivotMove.y != 0.0 || pivotMove.z != 0.0))
    o->MoveOrigin(pivotMove, time);
}

// The record in the object's origin transform; an empty component keeps the origin's own value.
void ApplyOriginTransform(const CObjAttrs& r, C3dObject* o) {
  CObjectTransform& transform = o->Transform();
  transform.UpdateOriginParams();
  CTransformParams& params = transform.OriginParams();
  C3dVector position = params.position.Position();
  C3dVector angles;
  C3dQuaternion::GetEuler(params.orientation, angles);
  C3dVector extent;
  BoxExtent(o->GetLocalBounds(), extent);
  for (int k = 0; k < 3; ++k) {
    if (r.offset.uniform[k]) position[k] = r.offset.value[k] * ObjAttrsRecord::kSceneUnitsPerInterfaceUnit;
    if (r.rotation.uniform[k]) angles[k] = r.rotation.value[k] * kAttrRadiansPerDegree;
    if (r.size.uniform[k])
      params.scale[k] =
          extent[k] != 0.0 ? r.size.value[k] * ObjAttrsRecord::kSceneUnitsPerInterfaceUnit / extent[k] : 1.0;
  }
  params.position.SetPosition(position);
  params.position.ClearSpline();
  C3dQuaternion::FromEuler(angles, params.orientation);
  transform.UpdateOriginMatrix();
  o->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
}

// Whether the origin-space record differs from the object's origin transform now.
bool OriginTransformDiffers(const CObjAttrs& r, C3dObject* o) {
  CAttrVector unused, offset, rotation, size;
  ObjAttrsRecord::ReadOriginTransform(o, unused, offset, rotation, size);
  for (int k = 0; k < 3; ++k) {
    const double threshold = ObjAttrsRecord::kUnchangedBelow * ObjAttrsRecord::kInterfaceUnitsPerSceneUnit;
    if (r.offset.uniform[k] && std::fabs(r.offset.value[k] - offset.value[k]) >= threshold) return true;
    if (r.rotation.uniform[k] && std::fabs(r.rotation.value[k] - rotation.value[k]) >= threshold) return true;
    if (r.size.uniform[k] && std::fabs(r.size.value[k] - size.value[k]) >= threshold) return true;
  }
  return false;
}

}  // namespace

namespace ObjAttrsRecord {

void SetShowAsBoxInGroup(const CObjAttrs& record, C3dObject* group) {
  if (!group || record.showAsBox == CObjAttrs::kMixed) return;
  // A group's members are its children.
  for (uint32_t i = 0; i < group->ChildCount(); ++i) {
    C3dObject* member = group->Child(i);
    if (!member) continue;
    if (member->IsGroup()) SetShowAsBoxInGroup(record, member);
    member->SetFlags(C3dObject::kShowAsBox, record.showAsBox == CObjAttrs::kOn);
  }
}

int32_t Relink(C3dObject* object, C3dObject* newParent) {
  if (!object) return kResultOK;
  // A parent that is the object or hangs below it would link the object to itself: refused while
  // the object still has the parent it had.
  for (const C3dObject* p = newParent; p; p = p->Parent())
    if (p == object) return kResultCycle;
  if (C3dObject* parent = object->Parent()) parent->DetachChild(object);
  if (newParent && newParent->IsValid()) return newParent->AttachChild(object);
  return kResultOK;
}

int32_t ApplyToObject(ObjAttrsState& state, CEditedDocument& window, C3dObject* o, bool& keyMade) {
  if (!o || !o->IsValid()) return kResultOK;
  const CObjAttrs& r = state.record;
  const CObjAttrs& base = state.baseline;
  CTimeContext& clock = window.Model().Clock();
  const bool autoKey = clock.autoKey;
  const double now = clock.documentTime;

  if (r.nameValid && std::strcmp(r.name, base.name) != 0) {
    char name[C3dElement::kNameSize];
    WindowsToMacString(name, r.name);
    o->SetName(name);
  }

  bool onPath = false;
  auto* path = dynamic_cast<C3dPath*>(r.parent);
  if (path && path->IsValid() && path->GetKind() == C3dPath::kKind)
    if (const int32_t error = PlaceOnPath(r, base, path, o, autoKey, now, keyMade, onPath)) return error;

  if (r.parentValid && r.parent != base.parent)
    if (const int32_t error = Relink(o, r.parent)) return error;
  if (r.targetValid && r.target != base.target) o->SetTrackTarget(r.target);
  if (o->Flags() & C3dObject::kInactive) return kResultOK;

  ReadBeforeValues(state, o);
  if (o->IsGroup() && r.showAsBox != CObjAttrs::kMixed) SetShowAsBoxInGroup(r, o);

  ApplyFlags(r, base, o);

  bool originChanged = false, offsetChanged = false, rotationChanged = false, sizeChanged = false;
  if (r.coordinateMode == CObjAttrs::kOriginCoordinates) {
    originChanged = OriginTransformDiffers(r, o);
  } else {
    if (!onPath) {
      originChanged = TakeComponents(r.origin, kSceneUnitsPerInterfaceUnit, state.origin);
      offsetChanged = TakeComponents(r.offset, kSceneUnitsPerInterfaceUnit, state.offset);
    }
    rotationChanged = TakeComponents(r.rotation, kAttrRadiansPerDegree, state.rotation);
    sizeChanged = TakeComponents(r.size, kSceneUnitsPerInterfaceUnit, state.size);
  }

  ApplyDisplayFlags(r, base, o);
  if (const int32_t error = ApplyRepeatMode(r, base, o, clock.framesPerSecond)) return error;

  if (r.coordinateMode == CObjAttrs::kOriginCoordinates) {
    if (originChanged) ApplyOriginTransform(r, o);
  } else {
    if (rotationChanged) RotateInWorld(o, AsVector(state.rotation));
    if (sizeChanged) ResizeInWorld(o, AsVector(state.size));
    if (originChanged || offsetChanged) {
      CAttrVector origin = state.origin, offset = state.offset;
      // Only what was taken moves: the components the record leaves alone stay.
      for (int k = 0; k < 3; ++k) {
        origin.uniform[k] = r.origin.uniform[k];
        offset.uniform[k] = r.offset.uniform[k];
      }
      MoveInWorld(o, origin, offset, originChanged, clock.documentTime);
    }
    o->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  }
  ApplyLock(r, base, o, CObjAttrs::kOn);

  if (autoKey) {
    const struct {
      bool changed;
      int32_t parameter;
    } keys[] = {{originChanged, C3dObject::kParamOrigin},
                {offsetChanged, C3dObject::kParamPosition},
                {rotationChanged, C3dObject::kParamOrient},
                {sizeChanged, C3dObject::kParamScale}};
    for (const auto& key : keys) {
      if (!key.changed) continue;
      bool changed = false;
      if (const int32_t error = o->SetKey(now, changed, key.parameter)) return error;
      keyMade = true;
    }
  }
  return kResultOK;
}

int32_t SyncWithSelection(ObjAttrsState& state, CEditedDocument& window, CAttributesReader& reader,
                          bool read) {
  if (read) return ReadSelection(state, window);
  // An empty action would only push the last real edit off the ring.
  if (!HasEditableSelection(window)) return kResultOK;
  CTimeContext& clock = window.Model().Clock();
  if (clock.autoKey) clock.ExtendDuration();
  auto action = std::unique_ptr<CAttributesUndo>(new (std::nothrow) CAttributesUndo(&reader, &clock));
  if (!action) return kResultOutOfMemory;
  int32_t firstError = kResultOK;
  bool keyMade = false;
  CDynArray<C3dObject*>& selected = window.Model().Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* o = selected[i];
    if (!o || IsSkippedCamera(o)) continue;
    // An object whose before state cannot be kept is not changed, so the undo covers every change.
    int32_t error = action->AddObject(o);
    if (!error) error = ApplyToObject(state, window, o, keyMade);
    if (error && !firstError) firstError = error;
  }
  if (keyMade) window.AddedKey();
  if (const int32_t error = window.PushUndo(std::move(action))) return error;
  window.Redraw(true);
  window.ObjInfoChanged(CEditedDocument::kChangeProperties);
  if (firstError)
    if (CAppl* appl = CAppl::Appl()) appl->Tell(firstError);
  return firstError;
}

}  // namespace ObjAttrsRecord
