// Reading objects into the attributes record: one object whole, further ones merged so that the
// fields on which they disagree become mixed.
#include <cmath>

#include "app/CharacterSets.h"
#include "docwindow/CEditedDocument.h"
#include "editors/ObjAttrsRecord.h"
#include "math/CMath.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dGroupType.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/SelectionHooks.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTransform.h"
#include "scene/ObjectPlacement.h"
#include "scene/animation/CAnimTrack.h"

namespace {

// Angles come out of the quaternions in radians and are shown in degrees, so pi/2 is recorded as
// 90.
constexpr double kAttrDegreesPerRadian = 180.0 / CMath::pir_;

// Taking a bool makes a masked flag count as on whatever its bit position. The mixed value never
// comes from here; only merging produces it.
int32_t TriState(bool on) { return on ? CObjAttrs::kOn : CObjAttrs::kOff; }

// Track repeat setting to record choice: 0 one, 3 repeat, 2 pendulum, 1 circular.
int32_t RepeatChoice(const C3dObject& object) {
  // Only the position track is asked. Without one the choice is reported as mixed, which the apply
  // step treats as unchanged.
  const CAnimTrack* track = object.Tracks().GetTrack(C3dObject::kParamPosition);
  if (!track) return CObjAttrs::kMixedChoice;
  switch (track->RepeatMode()) {
    case CAnimTrack::kRepeatOpen:
      return CObjAttrs::kRepeat;
    case CAnimTrack::kRepeatPendulum:
      return CObjAttrs::kRepeatPendulum;
    case CAnimTrack::kRepeatClosed:
      return CObjAttrs::kRepeatCircular;
    default:
      return CObjAttrs::kRepeatOne;
  }
}

// When several bits are set the first test wins: positive, then negative, then intersect. No bit
// at all means neutral.
int32_t BooleanModeOf(uint32_t renderFlags) {
  if (renderFlags & C3dObject::kRenderBoolPositive) return CObjAttrs::kPositive;
  if (renderFlags & C3dObject::kRenderBoolNegative) return CObjAttrs::kNegative;
  if (renderFlags & C3dObject::kRenderBoolIntersect) return CObjAttrs::kIntersect;
  return CObjAttrs::kNeutral;
}

// One object always agrees with itself, so every component starts as uniform; merging can only
// clear that mark.
void SetVector(CAttrVector& out, const C3dVector& v, double scale) {
  for (int k = 0; k < 3; ++k) {
    out.value[k] = v[k] * scale;
    out.uniform[k] = 1;
  }
}

// Components that differ from the merged vector no longer apply to every object.
void MarkDiffering(CAttrVector& merged, const CAttrVector& other) {
  // The merged values stay those of the first object, and a cleared mark is never set again, so
  // one disagreement is enough however many objects follow. With 5, 7 and 5 the second object
  // clears the mark and the third leaves it cleared.
  for (int k = 0; k < 3; ++k)
    if (std::fabs(merged.value[k] - other.value[k]) >= ObjAttrsRecord::kUnchangedBelow) merged.uniform[k] = 0;
}

// All three arguments must have the same type for T to be deduced, hence the casts at the calls.
template <typename T>
void MixOnDifference(T& field, T other, T mixed) {
  if (field != other) field = mixed;
}

}  // namespace

namespace ObjAttrsRecord {

// A null object leaves the record untouched and still returns success. The lock is only ever
// switched on here, never off, so its earlier state survives reading a plain object.
int32_t ReadAttributes(CObjAttrs& r, C3dObject* o, CEditedDocument* window, bool* originOffsetLock) {
  if (!o) return kResultOK;
  if (!o->Name()[0] && window) window->AssignDefaultName(o);
  // Fails the build if the record's name buffer and the element's name size ever drift apart,
  // since the conversion below is given no length.
  static_assert(sizeof r.name == C3dElement::kNameSize);
  // The conversion keeps the length, and both buffers hold a whole element name.
  MacToWindowsString(r.name, o->Name());
  r.nameValid = 1;
  // The vectors filled below are world ones, so the mode has to say so. After a switch to origin
  // coordinates RereadTransform replaces them.
  r.coordinateMode = CObjAttrs::kWorldCoordinates;

  const uint32_t f = o->Flags();
  const uint32_t rf = o->RenderFlags();
  r.booleanMode = BooleanModeOf(rf);
  r.hidden = TriState(rf & C3dObject::kRenderHidden);
  r.locked = TriState(f & C3dObject::kLocked);
  r.showAsBox = TriState(f & C3dObject::kShowAsBox);
  r.showOrigin = TriState(f & C3dObject::kShowOrigin);
  r.neverRendered = (rf & C3dGroupType::kRenderExcluded) ? 1 : 0;
  r.isGroup = o->IsGroup() ? 1 : 0;
  // The flag is stored inverted: a set bit means transfer is off.
  r.transfer = (rf & C3dGroupType::kRenderTransfer) ? CObjAttrs::kOff : CObjAttrs::kOn;
  r.parent = o->Parent();
  r.parentValid = 1;
  // The object stores what is not inherited while the record holds what is, so these four are
  // negated.
  r.propagateOffset = TriState(!(f & C3dObject::kNoInheritOffset));
  r.propagateRotation = TriState(!(f & C3dObject::kNoInheritRotation));
  r.propagateSize = TriState(!(f & C3dObject::kNoInheritSize));
  r.propagateDistance = TriState(!(f & C3dObject::kNoInheritDistance));
  r.constrainToPath = TriState(f & C3dObject::kOnPath);
  r.pathPosition = double(o->PathPosition());
  r.target = o->TrackTarget();
  r.targetValid = 1;
  // Z wins over Y, and X is also the answer when no axis flag is set.
  r.trackingAxis = (f & C3dObject::kTrackAxisZ) ? 2 : (f & C3dObject::kTrackAxisY) ? 1 : 0;
  r.negativeAxis = (f & C3dObject::kTrackNegativeAxis) ? 1 : 0;
  r.trajectory = (f & C3dObject::kTrajectoryAlways)         ? CObjAttrs::kTrajectoryAlways
                 : (f & C3dObject::kTrajectoryWhenSelected) ? CObjAttrs::kTrajectoryWhenSelected
                                                            : CObjAttrs::kTrajectoryHidden;
  r.alignment = (f & C3dObject::kAlignToTrajectory) ? CObjAttrs::kAlignToTrajectory : CObjAttrs::kAlignNone;
  r.repeatMode = RepeatChoice(*o);
  r.showHandles = TriState(!(f & C3dObject::kKeyHandlesDisabled));
  r.showTangents = TriState(f & C3dObject::kTrajectoryTangents);
  r.showAsRibbon = TriState(f & C3dObject::kTrajectoryRibbon);

  ReadWorldTransform(o, r.origin, r.offset, r.rotation, r.size);
  if (o->IsGroup() && originOffsetLock) *originOffsetLock = true;
  return kResultOK;
}

// ApplyToObject measures its before values through this same function and scales them back. A
// change in how anything is measured here therefore also changes which components count as edited
// there.
void ReadWorldTransform(C3dObject* o, CAttrVector& origin, CAttrVector& offset, CAttrVector& rotation,
                        CAttrVector& size) {
  CObjectTransform& transform = o->Transform();
  const C3dMatrix& world = transform.WorldMatrix();
  const C3dVector at = world.Translation();
  SetVector(offset, at, kInterfaceUnitsPerSceneUnit);
  // The pivot in the world: the origin matrix's translation lies in the pivot's own turned and
  // sized frame, so taking it from the world position only agrees for an unturned object.
  SetVector(origin, transform.LocalToWorld().Translation(), kInterfaceUnitsPerSceneUnit);

  // The translation is cleared so that the decomposition sees only the turning and sizing part.
  C3dMatrix linear = world;
  linear.m[3][0] = linear.m[3][1] = linear.m[3][2] = 0.0;
  CTransformParams parts;
  parts.Reset();
  DecomposeMatrix(linear, parts);
  C3dVector angles;
  C3dQuaternion::GetEuler(parts.orientation, angles);
  SetVector(rotation, angles, kAttrDegreesPerRadian);

  // The size comes from GetSize, not from the decomposed scale, because ResizeInWorld divides the
  // wanted size by that same measure.
  C3dVector extent;
  o->GetSize(extent);
  SetVector(size, extent, kInterfaceUnitsPerSceneUnit);
}

void ReadOriginTransform(C3dObject* o, CAttrVector&, CAttrVector& offset, CAttrVector& rotation,
                         CAttrVector& size) {
  // The object's own origin parameters may be stale: take them from the matrix without touching it.
  CTransformParams params;
  // Size here is the origin scale times the local extent. A scale of 1.5 on an extent of 2 gives 3
  // scene units, shown as 30.72; ApplyOriginTransform turns 30.72 back into 3 and divides by 2 to
  // reach 1.5.
  params.Reset();
  DecomposeMatrix(o->Transform().OriginMatrix(), params);
  SetVector(offset, params.position.Position(), kInterfaceUnitsPerSceneUnit);
  C3dVector angles;
  C3dQuaternion::GetEuler(params.orientation, angles);
  SetVector(rotation, angles, kAttrDegreesPerRadian);
  C3dVector extent;
  BoxExtent(o->GetLocalBounds(), extent);
  SetVector(size, C3dVector(params.scale.x * extent.x, params.scale.y * extent.y, params.scale.z * extent.z),
            kInterfaceUnitsPerSceneUnit);
}

// Expects the state to hold a first object already. Invalid and inactive objects are passed over
// and cannot make a field mixed.
void MergeAttributes(ObjAttrsState& state, C3dObject* o) {
  if (!o || !o->IsValid() || (o->Flags() & C3dObject::kInactive)) return;
  CObjAttrs other;
  // No window is passed, so an unnamed object stays unnamed. The lock is passed on, so a group
  // anywhere in the selection turns it on.
  ReadAttributes(other, o, nullptr, &state.originOffsetLock);
  CObjAttrs& r = state.record;
  // Several objects share no name, and clearing this keeps the apply step from giving them all the
  // same one.
  r.nameValid = 0;
  if (r.booleanMode != CObjAttrs::kMixedChoice)
    MixOnDifference(r.booleanMode, other.booleanMode, CObjAttrs::kMixedChoice);
  // A mixed field stays mixed, because no single object reports that value and the next comparison
  // differs again.
  for (int32_t CObjAttrs::*field :
       {&CObjAttrs::hidden, &CObjAttrs::locked, &CObjAttrs::showAsBox, &CObjAttrs::showOrigin,
        &CObjAttrs::constrainToPath, &CObjAttrs::propagateOffset, &CObjAttrs::propagateRotation,
        &CObjAttrs::propagateSize, &CObjAttrs::propagateDistance, &CObjAttrs::showHandles,
        &CObjAttrs::showTangents, &CObjAttrs::showAsRibbon})
    MixOnDifference(r.*field, other.*field, int32_t(CObjAttrs::kMixed));
  MixOnDifference(r.transfer, other.transfer, uint8_t(CObjAttrs::kMixed));
  // Zero serves as the mixed value, so these two stay 1 only when every merged object has them
  // set.
  MixOnDifference(r.neverRendered, other.neverRendered, uint8_t(0));
  MixOnDifference(r.isGroup, other.isGroup, uint8_t(0));

  // The comparison runs on the working vectors, not on the record's own; ReadSelection copies them
  // into the record once all objects are merged.
  MarkDiffering(state.origin, other.origin);
  MarkDiffering(state.offset, other.offset);
  MarkDiffering(state.rotation, other.rotation);
  MarkDiffering(state.size, other.size);

  // An object without a parent or target says nothing about the others'.
  if (other.parent && other.parent != r.parent) {
    r.parent = nullptr;
    r.parentValid = 0;
  }
  if (other.target && other.target != r.target) {
    r.target = nullptr;
    r.targetValid = 0;
  }
  // Axis and sign form one choice: X against negative X is already a disagreement.
  if (other.negativeAxis != r.negativeAxis || other.trackingAxis != r.trackingAxis)
    r.trackingAxis = CObjAttrs::kMixedChoice;
  MixOnDifference(r.trajectory, other.trajectory, CObjAttrs::kMixedChoice);
  MixOnDifference(r.alignment, other.alignment, CObjAttrs::kMixedChoice);
  MixOnDifference(r.repeatMode, other.repeatMode, CObjAttrs::kMixedChoice);
}

// SyncWithSelection asks this before it builds an undo action. Null entries and cameras do not
// count.
bool HasEditableSelection(CEditedDocument& window) {
  CDynArray<C3dObject*>& selected = window.Model().Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i)
    if (selected[i] && !IsCamera(selected[i])) return true;
  return false;
}

void RereadTransform(ObjAttrsState& state, CEditedDocument& window) {
  const bool inOrigin = state.record.coordinateMode == CObjAttrs::kOriginCoordinates;
  auto read = [inOrigin](C3dObject* o, CAttrVector& origin, CAttrVector& offset, CAttrVector& rotation,
                         CAttrVector& size) {
    if (inOrigin)
      ReadOriginTransform(o, origin, offset, rotation, size);
    else
      ReadWorldTransform(o, origin, offset, rotation, size);
  };
  CDynArray<C3dObject*>& selected = window.Model().Selection();
  bool first = true;
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* o = selected[i];
    if (!o || IsCamera(o)) continue;
    // The first object overwrites the working vectors and sets their uniform marks again, which
    // drops what an earlier merge had cleared.
    if (first) {
      read(o, state.origin, state.offset, state.rotation, state.size);
      first = false;
      continue;
    }
    CAttrVector origin, offset, rotation, size;
    read(o, origin, offset, rotation, size);
    MarkDiffering(state.offset, offset);
    MarkDiffering(state.rotation, rotation);
    MarkDiffering(state.size, size);
  }
  // With no object read, the working vectors are stale and must not reach the record.
  if (first) return;
  // The record's origin and the baseline are left alone. Applying tests these vectors against each
  // object's current values, not against the baseline.
  state.record.offset = state.offset;
  state.record.rotation = state.rotation;
  state.record.size = state.size;
}

int32_t ReadSelection(ObjAttrsState& state, CEditedDocument& window) {
  CDynArray<C3dObject*>& selected = window.Model().Selection();
  bool first = true;
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    C3dObject* o = selected[i];
    if (!o || IsCamera(o)) continue;
    if (first) {
      // The first object fills the whole record, and its vectors seed the working copies that the
      // later objects are compared with.
      ReadAttributes(state.record, o, &window, &state.originOffsetLock);
      state.origin = state.record.origin;
      state.offset = state.record.offset;
      state.rotation = state.record.rotation;
      state.size = state.record.size;
      first = false;
    } else {
      MergeAttributes(state, o);
    }
  }
  // The record and the baseline keep their previous contents, and the result is still success.
  if (first) return kResultOK;
  state.record.origin = state.origin;
  state.record.offset = state.offset;
  state.record.rotation = state.rotation;
  state.record.size = state.size;
  // Copied last, after merging, so that record and baseline agree in every field, mixed ones
  // included, until something is edited.
  state.baseline = state.record;
  return kResultOK;
}

}  // namespace ObjAttrsRecord
