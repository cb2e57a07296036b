/*
 * Undoes and redoes attribute edits by writing whole records back, not differences. AddObject has
 * to run before the edit changes the object; it fills saved_ and objects_ in step, so one index
 * serves both. The first Undo reads the present state into after_ before it writes saved_ back,
 * and Redo writes after_, so it has nothing to do until an Undo has captured it. Both directions
 * end in ApplyAttributes, which settles path and parent before flags and placement.
 */
#include "editing/CAttributesUndo.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "math/CMath.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "scene/CObjAttrs.h"

namespace {

constexpr double kSceneUnitsPerInterfaceUnit = 0.09765625;  // 1 / 10.24
constexpr double kRadiansPerDegree = CMath::pir_ * 0.005555555555555556;
// Scene units within which a pivot counts as where the record puts it.
constexpr double kPivotInPlaceBelow = 1e-10;

void SetBit(C3dObject* o, uint32_t bits, bool on) { o->SetFlags(bits, on); }

// The reader gives the name as the attributes dialog shows it; the undo gives back the name as
// the object stores it.
int32_t ReadRecord(CAttributesReader& reader, CObjAttrs& record, C3dObject* object) {
  if (const int32_t error = reader.ReadAttributes(record, object)) return error;
  if (object) std::snprintf(record.name, sizeof record.name, "%s", object->Name());
  return kResultOK;
}
void SetRenderBit(C3dObject* o, uint32_t bits, bool on) { o->SetRenderFlags(bits, on); }

// Record repeat choice to track repeat mode: 3 circular is the closed loop 1, 1 repeat the open 3.
int32_t TrackRepeatMode(int32_t choice) {
  switch (choice) {
    case 3:
      return CAnimTrack::kRepeatClosed;
    case 2:
      return CAnimTrack::kRepeatPendulum;
    case 1:
      return CAnimTrack::kRepeatOpen;
    default:
      return CAnimTrack::kRepeatNone;
  }
}

// Appends the record; false when memory runs out.
bool KeepAttributes(std::vector<std::unique_ptr<CObjAttrs>>& records, std::unique_ptr<CObjAttrs> record) {
  // When the vector cannot grow it keeps its former contents, and the record is freed with the
  // parameter that owns it.
  try {
    records.push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
// The record's offset is where the geometry's own origin lies and its origin where the pivot
// does, which may be apart: the whole object moves to the offset, then the pivot alone to the
// origin, the geometry and the children staying, as the attributes editor moves them.
int32_t PlaceGeometryAndPivot(const CObjAttrs& r, C3dObject* o, const CTimeContext* clock) {
  C3dVector pivot;
  // Worked for x: with the geometry at 2 and the pivot at 5, an offset of 40.96 is 4 scene units,
  // so the object moves by 2 and the pivot comes to 7. An origin of 61.44 is 6 units, so the pivot
  // alone then moves by -1.
  o->GetWorldPosition(pivot);
  const C3dVector at = o->Transform().WorldMatrix().Translation();
  C3dVector move;
  for (int k = 0; k < 3; ++k)
    if (r.offset.uniform[k]) move[k] = r.offset.value[k] * kSceneUnitsPerInterfaceUnit - at[k];
  pivot = pivot + move;
  o->SetWorldPosition(pivot);
  C3dVector pivotMove;
  bool pivotMoves = false;
  for (int k = 0; k < 3; ++k) {
    if (!r.origin.uniform[k]) continue;
    pivotMove[k] = r.origin.value[k] * kSceneUnitsPerInterfaceUnit - pivot[k];
    // A pivot already in place is not moved: moving it keys the placement.
    pivotMoves = pivotMoves || std::fabs(pivotMove[k]) >= kPivotInPlaceBelow;
  }
  if (!pivotMoves) return kResultOK;
  // Without a clock the pivot move is made at time 0.
  return o->MoveOrigin(pivotMove, clock ? clock->documentTime : 0.0);
}

}  // namespace

CAttributesUndo::CAttributesUndo(CAttributesReader* reader, const CTimeContext* clock, int32_t tag)
    : CUndoAction(tag), reader_(reader), clock_(clock), objects_(CDynParms(0, kGrowth)) {
  // Without a reader no record can be taken: the action is marked invalid, AddObject refuses
  // objects and Undo returns at once.
  if (!reader_) SetValid(false);
}

CAttributesUndo::~CAttributesUndo() = default;

int32_t CAttributesUndo::AddObject(C3dObject* object) {
  if (!reader_) return kResultNotHandled;
  auto record = std::unique_ptr<CObjAttrs>(new (std::nothrow) CObjAttrs);
  if (!record) return kResultOutOfMemory;
  if (const int32_t error = ReadRecord(*reader_, *record, object)) return error;
  if (!KeepAttributes(saved_, std::move(record))) return kResultOutOfMemory;
  if (!objects_.Append(&object, 1)) {
    // The record goes again when its object cannot be stored, as the two lists must keep the same
    // length for the shared index.
    saved_.pop_back();
    return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CAttributesUndo::Undo() {
  if (IsUndone() || !reader_) return kResultOK;
  if (!afterCaptured_) {
    // Every object's attributes as the edit left them, before any is changed back.
    for (uint32_t i = 0; i < saved_.size(); ++i) {
      auto record = std::unique_ptr<CObjAttrs>(new (std::nothrow) CObjAttrs);
      int32_t error = record ? ReadRecord(*reader_, *record, objects_[i]) : kResultOutOfMemory;
      if (!error && !KeepAttributes(after_, std::move(record))) error = kResultOutOfMemory;
      if (error) {
        // A partial capture is thrown away, so that a later Undo starts again with an empty list.
        // No object has been changed back at this point.
        after_.clear();
        return error;
      }
    }
    // The capture is made once; later rounds of undo and redo reuse the same records.
    afterCaptured_ = true;
  }
  for (uint32_t i = 0; i < saved_.size(); ++i)
    if (saved_[i] && objects_[i])
      if (const int32_t error = ApplyAttributes(*saved_[i], objects_[i], clock_)) return error;
  return kResultOK;
}

int32_t CAttributesUndo::Redo() {
  if (!IsUndone() || !afterCaptured_) return kResultOK;
  for (uint32_t i = 0; i < after_.size() && i < objects_.Count(); ++i)
    if (after_[i] && objects_[i])
      if (const int32_t error = ApplyAttributes(*after_[i], objects_[i], clock_)) return error;
  return kResultOK;
}

int32_t CAttributesUndo::ApplyAttributes(const CObjAttrs& r, C3dObject* o, const CTimeContext* clock) {
  // A missing or invalid object counts as success, so the loops in Undo and Redo go on to the next
  // one.
  if (!o || !o->IsValid()) return kResultOK;
  o->SetName(r.name);

  bool placedOnPath = false;
  auto* path = dynamic_cast<C3dPath*>(r.parent);
  if (path && path->IsValid()) {
    SetBit(o, C3dObject::kOnPath, r.constrainToPath == CObjAttrs::kOn);
    CObjectTransform& transform = o->Transform();
    if (r.constrainToPath == CObjAttrs::kOn) {
      float t = float(r.pathPosition);
      // An object held to the path loses its position track, and one released from it loses its
      // path parameter track below, so no keys remain for the placement it no longer uses.
      o->Tracks().DeleteTrack(C3dObject::kParamPosition);
      transform.UpdateParams();
      CSplinePoint point;
      if (const int32_t error = path->GetPositionAt(t, point)) return error;
      o->SetPathPosition(t);
      CTransformParams& params = transform.ObjectParams();
      params.position.SetPosition(point.Position());
      if (o->Flags() & C3dObject::kAlignToTrajectory) {
        C3dQuaternion frame;
        if (const int32_t error = path->GetFrameAt(t, frame, true)) return error;
        // The path's frame replaces the whole orientation, so the object's own spin count is
        // carried over first.
        frame.spins = params.orientation.spins;
        params.orientation = frame;
      }
      transform.UpdateMatrix();
      placedOnPath = true;
    } else {
      o->Tracks().DeleteTrack(C3dObject::kParamPathT);
      o->SetPathPosition(0.0f);
    }
    path->ClearHitPending();
  }

  if (r.parentValid) {
    // The old parent lets go even when the record names no parent: a valid parent field with a
    // null parent leaves the object without one.
    if (C3dObject* parent = o->Parent()) parent->DetachChild(o);
    if (r.parent && r.parent->IsValid())
      if (const int32_t error = r.parent->AttachChild(o)) return error;
  }
  if (r.targetValid) o->SetTrackTarget(r.target);
  // An inactive object has its name, path, parent and target restored, but none of the flags, the
  // repeat mode or the placement that follow.
  if (o->Flags() & C3dObject::kInactive) return kResultOK;

  C3dVector pivot, angles, size;
  // Read after the path and parent steps, so the pivot includes a position just taken from the
  // path, and the angles and sizes the record does not hold as uniform keep their present values.
  o->GetWorldPosition(pivot);
  o->GetWorldRotation(angles);
  o->GetSize(size);
  for (int k = 0; k < 3; ++k) {
    if (r.rotation.uniform[k]) (&angles.x)[k] = r.rotation.value[k] * kRadiansPerDegree;
    // A recorded size of 102.4 becomes 10 scene units.
    if (r.size.uniform[k]) (&size.x)[k] = r.size.value[k] * kSceneUnitsPerInterfaceUnit;
  }

  SetBit(o, C3dObject::kLocked, r.locked == CObjAttrs::kOn);
  SetRenderBit(o, C3dObject::kRenderLocked, r.locked == CObjAttrs::kOn);
  SetBit(o, C3dObject::kShowAsBox, r.showAsBox == CObjAttrs::kOn);
  SetRenderBit(o, C3dObject::kRenderHidden, r.hidden == CObjAttrs::kOn);
  SetBit(o, C3dObject::kShowOrigin, r.showOrigin == CObjAttrs::kOn);
  // One choice is spread over three bits. Each bit is written, set or cleared, so that the bit of
  // a former choice does not stay behind.
  SetRenderBit(o, C3dObject::kRenderBoolPositive, r.booleanMode == CObjAttrs::kPositive);
  SetRenderBit(o, C3dObject::kRenderBoolNegative, r.booleanMode == CObjAttrs::kNegative);
  SetRenderBit(o, C3dObject::kRenderBoolIntersect, r.booleanMode == CObjAttrs::kIntersect);
  // These four bits say the opposite of the record's fields: a bit is set when propagation is off,
  // and any other value clears it.
  SetBit(o, C3dObject::kNoInheritOffset, r.propagateOffset == CObjAttrs::kOff);
  SetBit(o, C3dObject::kNoInheritRotation, r.propagateRotation == CObjAttrs::kOff);
  SetBit(o, C3dObject::kNoInheritSize, r.propagateSize == CObjAttrs::kOff);
  SetBit(o, C3dObject::kNoInheritDistance, r.propagateDistance == CObjAttrs::kOff);
  SetBit(o, C3dObject::kTrackAxisX, r.trackingAxis == 0);
  SetBit(o, C3dObject::kTrackAxisY, r.trackingAxis == 1);
  SetBit(o, C3dObject::kTrackAxisZ, r.trackingAxis == 2);
  SetBit(o, C3dObject::kTrackNegativeAxis, r.negativeAxis != 0);
  SetBit(o, C3dObject::kTrajectoryAlways, r.trajectory == CObjAttrs::kTrajectoryAlways);
  SetBit(o, C3dObject::kTrajectoryWhenSelected, r.trajectory == CObjAttrs::kTrajectoryWhenSelected);
  SetBit(o, C3dObject::kTrajectoryRibbon, r.showAsRibbon == CObjAttrs::kOn);
  SetBit(o, C3dObject::kTrajectoryTangents, r.showTangents == CObjAttrs::kOn);
  SetBit(o, C3dObject::kAlignToTrajectory, r.alignment == CObjAttrs::kAlignToTrajectory);

  if (CAnimTrack* track = o->Tracks().GetTrack(C3dObject::kParamPosition)) {
    // A closing key, when one is made, comes one frame after the last key.
    const double frame = clock && clock->framesPerSecond >= 1.0 ? 1.0 / clock->framesPerSecond : 1.0;
    if (const int32_t error = track->SetRepeatMode(TrackRepeatMode(r.repeatMode), 0.0, frame)) return error;
  }

  // Rotation and size go in before the geometry and pivot are placed: PlaceGeometryAndPivot reads
  // both positions afresh and measures its moves from what this call leaves. An object just put on
  // its path skips that step, as the recorded offset and origin could move it off the path.
  o->SetTransform(angles, size, pivot);
  if (!placedOnPath)
    if (const int32_t error = PlaceGeometryAndPivot(r, o, clock)) return error;
  o->OnSelected();
  return kResultOK;
}
