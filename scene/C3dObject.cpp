/*
 * Implements the scene object: its place in the parent and child tree, its material, its tracking
 * of other objects, its seven animated parameters and its stored form. A change of placement
 * travels through TransformChanged, which marks cached matrices and bounds as stale and passes one
 * serial on to children and, if asked, to trackers. Animation goes the other way: Evaluate lets
 * the tracks write into the bound parameters, rebuilds the matrices from them and then sends such
 * a notice. Loading runs ReadRecord before ReadElement, since the record leaves the ids that
 * ReadElement resolves in the read state.
 */
#include "scene/C3dObject.h"

#include <limits>

#include "scene/CSceneMaterial.h"
#include "quorl/ByteOrder.h"
#include "quorl/CMemBlock.h"
#include "quorl/CSpoolMem.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/CPointTrack.h"
#include "scene/animation/CQuatSlerp.h"
#include "scene/animation/ElementIds.h"
#include "scene/ObjectReadState.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "scene/animation/TrackEntries.h"

namespace {
// Shared by all objects. A new number for each change lets TransformChanged tell a new notice from
// one it has already handled.
int32_t gChangeSerial = 1;
constexpr uint32_t kTrackerGrowth = 32;
}  // namespace

int32_t C3dObject::TakeChangeSerial() { return gChangeSerial++; }

C3dObject::C3dObject() : transform_(this), link_(this) {
  flags_ = kNewObjectFlags;
  lastChangeSerial_ = TakeChangeSerial();
}

// Children are not deleted with the object: they are unlinked and live on. Links to the parent,
// the target and the trackers are undone from both sides, so that no other object keeps a pointer
// to this one.
C3dObject::~C3dObject() {
  DiscardReadState();
  SetMaterial(nullptr);
  if (C3dObject* parent = Parent()) {
    parent->link_.RemoveChild(this);
    parent->ChildChanged();
  }
  // The loop takes the first child again and again and relies on RemoveChild shortening the list.
  // The child is notified after it is unlinked, with a fresh serial so that the notice is not
  // ignored, because its world placement no longer includes this object.
  while (C3dObject* child = Child(0)) {
    link_.RemoveChild(child);
    child->TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
    child->SetRenderFlags(kRenderLinked, false);
    ChildChanged();
  }
  // The target keeps a pointer to this object in its tracker list, and SetTrackTarget(nullptr)
  // takes it out. The trackers are released the same way below: each one removes itself from the
  // list, which is what ends that loop.
  if (trackTarget_) SetTrackTarget(nullptr);
  while (C3dObject* tracker = Tracker(0)) tracker->SetTrackTarget(nullptr);
  trackers_.reset();
  link_.Clear();
}

bool C3dObject::IsValid() const { return C3dAnimElement::IsValid(); }

void C3dObject::DiscardReadState() { SetReadState(nullptr); }

void C3dObject::SetReadState(std::unique_ptr<ObjectReadState> state) { readState_ = std::move(state); }

// Replaces a state left from an earlier read; the old one is freed by the assignment.
int32_t C3dObject::CreateReadState() {
  std::unique_ptr<ObjectReadState> state(new ObjectReadState);
  if (!state) return kResultOutOfMemory;
  SetReadState(std::move(state));
  return kResultOK;
}

// List 0 is the material, which may be null; the index within the list is not looked at.
C3dAnimElement* C3dObject::GetSubElement(int32_t list, int32_t) const {
  return list == 0 ? material_ : nullptr;
}

// Changes only the given bits and returns the whole new word.
uint32_t C3dObject::SetFlags(uint32_t bits, bool on) {
  flags_ = on ? (flags_ | bits) : (flags_ & ~bits);
  return flags_;
}

uint32_t C3dObject::SetRenderFlags(uint32_t bits, bool on) {
  renderFlags_ = on ? (renderFlags_ | bits) : (renderFlags_ & ~bits);
  return renderFlags_;
}

// Each object acts once per serial, which also ends the walk if the links lead back to it. The
// bits in how choose the extra work: kNoticeAim turns the object to its target, kNoticeTrackers
// notifies those that track it. Children are reached in either case and get the same bits.
void C3dObject::TransformChanged(int32_t serial, int32_t how) {
  if (serial == lastChangeSerial_) return;
  // A notice is never dropped because the object is still marked changed since it was drawn:
  // its descendants' cached matrices, its group's bounds and its trackers' aim depend on every
  // placement, drawn or not.
  lastChangeSerial_ = serial;
  transform_.Invalidate();
  // The box is only marked here; GetWorldBounds computes it when it is next asked for.
  flags_ |= kWorldBoxDirty;
  renderFlags_ |= kRenderChangedSinceDrawn;
  if ((how & kNoticeAim) && trackTarget_) AimAtTarget();
  if (C3dObject* parent = Parent()) parent->ChildChanged();
  for (uint32_t i = 0; i < ChildCount(); ++i) Child(i)->TransformChanged(serial, how);
  if (how & kNoticeTrackers) {
    const CDocumentModel* document = Document();
    for (uint32_t i = 0; i < TrackerCount(); ++i) {
      C3dObject* tracker = Tracker(i);
      if (document && document->InteractiveDrag() && tracker == document->CurrentViewCamera())
        continue;  // aimed when the drag ends
      // A tracker has to aim again because its target moved, so kNoticeAim is added even if this
      // notice came without it. kNoticeTrackers is not handed on, only the force bit is kept.
      tracker->TransformChanged(serial, (how & kNoticeForce) | kNoticeAim);
    }
  }
}

// Does nothing at this level but pass the call up until an object has no parent.
void C3dObject::ChildChanged() {
  if (C3dObject* parent = Parent()) parent->ChildChanged();
}

// The old target is released first, whatever happens to the new one. Null, the object itself and a
// target that already tracks this object all end with no target and kResultOK: if A tracks B,
// asking B to track A leaves B without one. After a failed AddTracker the object also tracks
// nothing.
int32_t C3dObject::SetTrackTarget(C3dObject* target) {
  if (trackTarget_) {
    trackTarget_->RemoveTracker(this);
    trackTarget_ = nullptr;
  }
  if (!target || target == this) return kResultOK;
  if (target->trackTarget_ == this) return kResultOK;  // no mutual tracking
  const int32_t result = target->AddTracker(this);
  if (result == kResultOK) trackTarget_ = target;
  return result;
}

// The list is created with the first tracker. It is not searched for duplicates; SetTrackTarget
// leaves the old target before it joins the new one, so an object enters only once.
int32_t C3dObject::AddTracker(C3dObject* tracker) {
  if (!trackers_) {
    trackers_ = std::make_unique<CDynArray<C3dObject*>>(CDynParms(0, kTrackerGrowth));
    if (!trackers_->IsValid()) {
      trackers_.reset();
      return kResultOutOfMemory;
    }
  }
  return trackers_->Append(&tracker, 1) ? kResultOK : kResultOutOfMemory;
}

// Removing the last tracker frees the list too, so an object that nobody tracks carries none. A
// tracker that is not in the list changes nothing.
void C3dObject::RemoveTracker(C3dObject* tracker) {
  if (!trackers_) return;
  for (uint32_t i = 0; i < trackers_->Count(); ++i)
    if ((*trackers_)[i] == tracker) {
      trackers_->Remove(i, 1);
      break;
    }
  if (trackers_->Count() == 0) trackers_.reset();
}

// Passing null clears the context and marks the object as not ready.
int32_t C3dObject::SetRealtimeContext(void* context) {
  realtimeContext_ = context;
  realtimeReady_ = context != nullptr;
  return kResultOK;
}

// Clears the ready mark but keeps the context pointer.
int32_t C3dObject::DropRealtimeGeometry() {
  realtimeReady_ = false;
  return kResultOK;
}

// Takes a counted use of the new material and gives up the old one, deleting it when that was the
// last use. The test for the same pointer comes first, because dropping the last use would delete
// the very material about to be kept.
void C3dObject::SetMaterial(CSceneMaterial* material) {
  if (material == material_) return;
  if (material_ && material_->DropUse() <= 0) delete material_;
  material_ = material;
  if (material_) material_->AddUse();
}

// Recomputes the box only when it is marked dirty. The returned reference is to the member, so its
// contents change with the next recomputation.
const C3dBox& C3dObject::GetWorldBounds() {
  if (flags_ & kWorldBoxDirty) {
    const double inf = std::numeric_limits<double>::infinity();
    // The box starts inside out, with its minimum at plus infinity and its maximum at minus
    // infinity, so the first point added sets both: x = 3 gives 3 to 3. Starting from zeros would
    // wrongly pull the world origin into the bounds.
    worldBox_ = C3dBox(C3dVector(inf), C3dVector(-inf));
    ComputeWorldBounds(worldBox_, transform_.WorldMatrix());
    flags_ &= ~kWorldBoxDirty;
  }
  return worldBox_;
}

// ---- Parameters, record and element entry ----

namespace {

// Indexed by parameter number. These names are also the keys under which the tracks are stored, so
// changing one would make entries in existing scenes impossible to find.
constexpr const char* kObjectTrackNames[C3dObject::kObjectParamCount] = {
    "Obj_eUnused", "Obj_ePathT", "Obj_ePosition", "Obj_eOrient", "Obj_eScale", "Obj_eShear", "Obj_eOrigin"};

// Twelve doubles, 96 bytes, row by row; row 3 is the translation. WriteMatrix must keep the same
// order.
void ReadMatrix(CByteReader& in, C3dMatrix& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = in.F64();
}

void WriteMatrix(CByteWriter& out, const C3dMatrix& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) out.F64(m.m[r][c]);
}

}  // namespace

const char* C3dObject::ParamName(int32_t parameter) {
  return parameter >= 0 && parameter < kObjectParamCount ? kObjectTrackNames[parameter] : nullptr;
}

// Returns kResultOK without making a track in several cases, so callers test GetTrack afterwards.
// Parameters from 7 up are left to derived classes, and an existing track stays with its keys.
int32_t C3dObject::CreateTrack(int32_t parameter) {
  const int32_t sized = C3dAnimElement::CreateTrack(parameter);
  if (sized != kResultOK) return sized;
  if (parameter <= kParamUnused || parameter >= kObjectParamCount) return kResultOK;
  if (Tracks().GetTrack(parameter)) return kResultOK;
  const bool onPath = (flags_ & kOnPath) != 0;
  // An object on a path is placed by its path position and one off it by its position, so only one
  // of the two can get a new track.
  if ((parameter == kParamPathT && !onPath) || (parameter == kParamPosition && onPath)) return kResultOK;
  CTransformParams& object = transform_.ObjectParams();
  switch (parameter) {
    case kParamPathT:
      return Tracks().NewFloatTrack(parameter, &pathPosition_, CFloatLerp::Shared());
    case kParamOrient:
      return Tracks().NewOrientTrack(parameter, &object.orientation, CQuatSlerp::Shared());
    case kParamScale:
      return Tracks().NewVectorTrack(parameter, &object.scale, CDouble3Lerp::Shared());
    case kParamShear:
      return Tracks().NewVectorTrack(parameter, &object.shear, CDouble3Lerp::Shared());
    default:
      break;
  }
  // Position and origin are left at this point, and both use a spline track.
  auto* track = new CSplineTrack;
  if (!track) return kResultOutOfMemory;
  if (!track->IsValid()) {
    delete track;
    return kResultOutOfMemory;
  }
  // SetTrack is given no parameter number, so the track must carry it beforehand.
  track->SetParameter(parameter);
  track->BindLiveValue(parameter == kParamPosition ? &object.position : &transform_.OriginParams().position);
  const int32_t result = Tracks().SetTrack(track);
  // On success the track belongs to the track list; only a refused one is still ours to delete.
  if (result != kResultOK) delete track;
  return result;
}

// Points the tracks that exist at the fields of this object, the same ones CreateTrack binds. The
// table is indexed by parameter number; slot 0 is unused, and the loop starts after it.
void C3dObject::BindTracks() {
  CTransformParams& object = transform_.ObjectParams();
  void* live[kObjectParamCount] = {nullptr,
                                   &pathPosition_,
                                   &object.position,
                                   &object.orientation,
                                   &object.scale,
                                   &object.shear,
                                   &transform_.OriginParams().position};
  for (int32_t p = kParamPathT; p < kObjectParamCount; ++p)
    if (CAnimTrack* track = Tracks().GetTrack(p)) track->SetLiveValue(live[p]);
}

// Goes by the kind of the parent, not by the kOnPath flag: under a path the path position has a
// name and the position has none, elsewhere the reverse. Numbers outside 0 to 6 go to the base
// class.
int32_t C3dObject::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter < 0 || parameter >= kObjectParamCount) return C3dAnimElement::GetParamName(parameter, text);
  const C3dObject* parent = Parent();
  const bool parentIsPath = parent && parent->GetKind() == C3dPath::kKind;
  if (parameter == kParamUnused || (parameter == kParamPathT && !parentIsPath) ||
      (parameter == kParamPosition && parentIsPath))
    return kResultNotFound;
  return GetParamDescription(0, parameter, text);
}

// Keys are taken from the parameter fields the tracks are bound to, so these must match the
// matrices first. The origin is copied by hand from row 3 of its matrix: a row of (2, 0, 5) gives
// the origin point (2, 0, 5), with its spline data cleared.
void C3dObject::PrepareParamsForKeys() {
  transform_.UpdateParams();
  transform_.Invalidate();
  CSplinePoint& origin = transform_.OriginParams().position;
  const C3dMatrix& m = transform_.OriginMatrix();
  origin.SetPosition(C3dVector(m.m[3][0], m.m[3][1], m.m[3][2]));
  origin.ClearSpline();
}

// A parameter of -1 also needs the preparation, while numbers from 7 up belong to derived classes
// and do not use the transform fields.
int32_t C3dObject::SetKey(double time, bool& changed, int32_t parameter) {
  if (parameter == -1 || parameter < kObjectParamCount) PrepareParamsForKeys();
  const int32_t result = C3dAnimElement::SetKey(time, changed, parameter);
  // The position keys have handles of their own. Their refresh answers for the display only (1
  // for an object whose trajectory is not shown): the keys are recorded either way.
  if (result == kResultOK && parameter == kParamPosition) UpdateHandles();
  return result;
}

// Preparation is needed as soon as one end of the range lies below 7. The handles are refreshed
// only if the range contains the position: 1 to 3 does, 3 to 6 does not.
int32_t C3dObject::SetKeyRange(double time, bool& changed, int32_t first, int32_t last) {
  if (first < kObjectParamCount || last < kObjectParamCount) PrepareParamsForKeys();
  const int32_t result = C3dAnimElement::SetKeyRange(time, changed, first, last);
  if (result == kResultOK && first <= kParamPosition && last >= kParamPosition) UpdateHandles();
  return result;
}

// Does nothing unless a transform is pending. The mark is cleared at the start, so an error
// further on does not leave it set. The changed flag is only ever turned on here, which lets a
// caller collect it over several objects.
int32_t C3dObject::KeyPendingTransform(double time, bool& changed, bool updateHandles) {
  if (pendingTransform_ == 0) return kResultOK;
  pendingTransform_ = 0;
  PrepareParamsForKeys();
  // Every parameter that can have a track here is keyed; the ones that cannot (the unused one,
  // and the path position or the position by the path state) are passed over rather than ending
  // the walk before anything is recorded.
  for (int32_t p = kParamUnused; p < kObjectParamCount; ++p) {
    // A missing track is made on the spot. Off a path, with no tracks yet, this keys parameters 2
    // to 6 and skips 0 and 1; on a path it keys 1 and 3 to 6.
    if (!Tracks().GetTrack(p)) {
      const int32_t made = CreateTrack(p);
      if (made != kResultOK) return made;
      if (!Tracks().GetTrack(p)) continue;
    }
    bool created = false;
    const int32_t result = Tracks().SetKeyOne(time, p, created);
    if (result != kResultOK) return result;
    changed = changed || created;
  }
  if (updateHandles) UpdateHandles();
  return kResultOK;
}

// Evaluates one parameter, or all of them for -1, then the material's tracks and the children. The
// children are always evaluated in full, even when a single parameter was asked for here. The
// first error ends the walk.
int32_t C3dObject::Evaluate(double time, bool& changed, int32_t parameter) {
  bool evaluated = false;
  if (parameter == -1 && HasTracks()) {
    const int32_t result = C3dAnimElement::Evaluate(time, changed, -1);
    if (result != kResultOK) return result;
    evaluated = true;
  } else if (parameter >= 0 && Tracks().GetTrack(parameter)) {
    const int32_t result = C3dAnimElement::Evaluate(time, changed, parameter);
    if (result != kResultOK) return result;
    evaluated = true;
  }
  bool moved = false;
  if (evaluated) {
    // Only the flags of the tracks evaluated now count: another track's flag is from its last
    // evaluation and would rebuild the matrix from parameters that may no longer be current.
    auto trackChanged = [&](int32_t p) {
      return (parameter == -1 || parameter == p) && Tracks().GetTrack(p) && Tracks().Changed(p) != 0;
    };
    const bool positionChanged = trackChanged(kParamPosition);
    if (positionChanged || trackChanged(kParamOrient) || trackChanged(kParamScale) ||
        trackChanged(kParamShear) || trackChanged(kParamPathT)) {
      // On a path the parent path places the position; off it, an aligned object turns along
      // its own trajectory.
      C3dObject* parent = Parent();
      if ((flags_ & kOnPath) && parent && parent->GetKind() == C3dPath::kKind) {
        auto* path = static_cast<C3dPath*>(parent);
        float t = pathPosition_;
        CSplinePoint point;
        int32_t result = path->GetPositionAt(t, point);
        if (result != kResultOK) return result;
        // The path's point replaces whatever position was in the parameters. With
        // kAlignToTrajectory the path's frame likewise replaces the orientation, including one
        // that a track has just written.
        transform_.ObjectParams().position.SetPosition(point.Position());
        if (flags_ & kAlignToTrajectory) {
          result = path->GetFrameAt(pathPosition_, transform_.ObjectParams().orientation, true);
          if (result != kResultOK) return result;
        }
      } else if (!(flags_ & kOnPath) && positionChanged && (flags_ & kAlignToTrajectory)) {
        if (auto* spline = dynamic_cast<CSplineTrack*>(Tracks().GetTrack(kParamPosition)))
          spline->Spline().OrientAlongPath(time, transform_.ObjectParams().orientation);
      }
      // Must follow the path and alignment steps above, since the matrix is built from the
      // parameters they overwrite.
      transform_.UpdateMatrix();
      moved = true;
    }
    // The origin has its own matrix, so its track goes straight into the translation row there and
    // does not need UpdateMatrix.
    if (trackChanged(kParamOrigin)) {
      const CSplinePoint& origin = transform_.OriginParams().position;
      C3dMatrix& m = transform_.MutableOriginMatrix();
      m.m[3][0] = origin.x;
      m.m[3][1] = origin.y;
      m.m[3][2] = origin.z;
      moved = true;
    }
  }
  // One notice covers both matrices. With 0 for how, it reaches the children but neither aims this
  // object nor notifies its trackers.
  if (moved) TransformChanged(TakeChangeSerial(), 0);
  // The material is evaluated only while bit 0 of the animation mode is clear, and only if it has
  // tracks of its own.
  if (!(CDocumentModel::AnimationMode() & 1) && material_ && material_->HasTracks()) {
    const int32_t result = material_->Evaluate(time, changed, -1);
    if (result != kResultOK) return result;
  }
  for (uint32_t i = 0; i < ChildCount(); ++i) {
    const int32_t result = Child(i)->Evaluate(time, changed, -1);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

// Reads the stored fields into locals and then applies them. Material and track ids go to a new
// read state, because the objects they name are loaded later by ReadElement.
int32_t C3dObject::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t root = C3dElement::ReadRecord(buffer, offset);
  if (root != kResultOK) return root;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // Testing offset against length first keeps the unsigned subtraction from wrapping round to a
  // large value.
  if (!data || offset > length || length - offset < kObjectRecordSize) return kResultBadFormat;
  CByteReader in(data + offset, kObjectRecordSize, RecordIsSwapped() ? Endian::Big : Endian::Little);
  in.U32();  // version, not tested
  const uint32_t flags = in.U32();
  const uint32_t renderFlags = in.U32();
  const FourCC materialKind = in.U32();
  const int32_t materialId = in.I32();
  C3dMatrix origin, local;
  ReadMatrix(in, origin);
  ReadMatrix(in, local);
  const int32_t namingKind = in.I32();
  const uint32_t wireColor = in.U32();
  int32_t trackIds[ObjectReadState::kTrackCount];
  for (int32_t& id : trackIds) id = in.I32();
  const float pathPosition = in.F32();
  transform_.SetOriginMatrix(origin);
  transform_.SetLocalMatrix(local);
  flags_ = flags;
  renderFlags_ = renderFlags;
  // Solo mode lasts while the palette that turned it on holds it, never in a stored scene: what
  // it hid comes back shown, as leaving solo mode would have shown it.
  if (flags_ & kHiddenByIsolate) {
    flags_ &= ~uint32_t(kHiddenByIsolate | kInactive);
    renderFlags_ &= ~uint32_t(kRenderHidden);
  }
  namingKind_ = namingKind;
  wireColor_ = wireColor;
  pathPosition_ = pathPosition;
  // Moves by the full record size, so the padding after the path position is skipped too.
  offset += kObjectRecordSize;
  const int32_t made = CreateReadState();
  if (made == kResultOK) {
    readState_->materialKind = materialKind;
    readState_->materialId = materialId;
    for (int32_t p = 0; p < ObjectReadState::kTrackCount; ++p) readState_->trackIds[p] = trackIds[p];
  }
  // The flags word was replaced by the stored one, in which this bit may be clear, while the
  // matrices are new. Without setting it, GetWorldBounds could return a box that does not belong
  // to them.
  flags_ |= kWorldBoxDirty;
  return made;
}

// Field order must match ReadRecord. The fields take 252 bytes: 20 up to the material id, 192 for
// two matrices, 8 for the naming kind and wire colour, 28 for seven track ids and 4 for the path
// position.
int32_t C3dObject::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t root = C3dElement::WriteRecord(buffer, offset);
  if (root != kResultOK) return root;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kObjectRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kObjectRecordSize);
  out.U32(1);
  out.U32(flags_);
  out.U32(renderFlags_);
  out.U32(material_ ? material_->GetKind() : 0);
  out.I32(material_ ? material_->Id() : 0);
  WriteMatrix(out, transform_.OriginMatrix());
  WriteMatrix(out, transform_.LocalMatrix());
  out.I32(namingKind_);
  out.U32(wireColor_);
  for (int32_t p = 0; p < kObjectParamCount; ++p) {
    CAnimTrack* track = HasTracks() ? Tracks().GetTrack(p) : nullptr;
    // A track without keys is stored as id 0, because WriteElement writes no entry for it and a
    // reader would look for one in vain.
    out.I32(track && track->KeyCount() > 0 ? track->EntryId() : 0);
  }
  out.F32(pathPosition_);
  // Fills whatever is left of the fixed record with zeros, so the padding adjusts itself if fields
  // are added.
  out.Zeros(kObjectRecordSize - out.Position());
  offset += kObjectRecordSize;
  return kResultOK;
}

namespace {

// The default serves the path position, which is a 32-bit float. Each choice must pair with the
// one in WriterOf, or entries would be read in another format than they were written.
int32_t (*ReaderOf(int32_t p))(CTrackReadRecord&) {
  switch (p) {
    case C3dObject::kParamPosition:
    case C3dObject::kParamOrigin:
      return &ReadPositionTrackEntry;
    case C3dObject::kParamOrient:
      return &ReadOrientTrackEntry;
    case C3dObject::kParamScale:
    case C3dObject::kParamShear:
      return &ReadVectorTrackEntry;
    default:
      return &ReadTrackEntry32;
  }
}

int32_t (*WriterOf(int32_t p))(CTrackWriteRecord&) {
  switch (p) {
    case C3dObject::kParamPosition:
    case C3dObject::kParamOrigin:
      return &WritePositionTrackEntry;
    case C3dObject::kParamOrient:
      return &WriteOrientTrackEntry;
    case C3dObject::kParamScale:
    case C3dObject::kParamShear:
      return &WriteVectorTrackEntry;
    default:
      return &WriteTrackEntry32;
  }
}

}  // namespace

// Relies on the read state and on the flags that ReadRecord restored. Without a state there is
// nothing to resolve, and the method succeeds.
int32_t C3dObject::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  const int32_t root = C3dElement::ReadElement(system, buffer, id);
  if (root != kResultOK) return root;
  if (!readState_) return kResultOK;
  if (readState_->materialKind != 0) {
    CSceneMaterial* material = CSceneMaterial::Create();
    if (!material) return kResultOutOfMemory;
    // The object holds the material before it is read, so a failed read leaves nothing to free
    // here.
    SetMaterial(material);
    const int32_t result = material->ReadElement(system, buffer, readState_->materialId);
    if (result != kResultOK) return result;
  }
  for (int32_t p = 0; p < kObjectParamCount; ++p) {
    const int32_t trackId = readState_->trackIds[p];
    if (trackId == 0) continue;
    // CreateTrack follows the restored kOnPath flag. A stored id for a parameter that cannot have
    // a track in that state yields none and is passed over.
    const int32_t made = CreateTrack(p);
    if (made != kResultOK) return made;
    CAnimTrack* track = Tracks().GetTrack(p);
    if (!track) continue;
    CTrackReadRecord record;
    record.track = track;
    record.system = system;
    record.buffer = buffer;
    // An entry is found by its track name together with its id, the same pair WriteElement uses.
    record.key = CResRef(kObjectTrackNames[p], trackId);
    const int32_t result = ReaderOf(p)(record);
    if (result != kResultOK) return result;
    // Keeping the stored id means that a later save writes the track under the same entry.
    track->SetEntryId(trackId);
  }
  SetReadState(nullptr);  // this level's state only: classes keep theirs for their own reads
  return kResultOK;
}

int32_t C3dObject::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  // A material that has an owning table is not written here and is only referred to by the record.
  // One without a table is written with the object and first gets an id if it has none.
  if (material_ && !material_->OwningTable()) {
    if (material_->Id() == 0) {
      const int32_t fresh = ElementIds::Allocate();
      material_->SetId(fresh);
      ElementIds::Release(fresh);  // the material holds it now
    }
    const int32_t result = material_->WriteElement(environment, buffer);
    if (result != kResultOK) return result;
  }
  // Writes only tracks that have keys, the same test WriteRecord uses to decide which ids to
  // store.
  for (int32_t p = 0; p < kObjectParamCount && HasTracks(); ++p) {
    CAnimTrack* track = Tracks().GetTrack(p);
    if (!track || track->KeyCount() == 0) continue;
    CTrackWriteRecord record;
    record.track = track;
    record.environment = environment;
    record.buffer = buffer;
    record.key = CResRef(kObjectTrackNames[p], track->EntryId());
    const int32_t result = WriterOf(p)(record);
    if (result != kResultOK) return result;
  }
  // The base element goes last, so a material or track that fails to write stops the method before
  // it.
  return C3dElement::WriteElement(environment, buffer);
}
