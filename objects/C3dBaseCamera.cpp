/*
 * Steers a camera by accumulated pitch and yaw angles, from which UpdateOrientation builds the
 * local rotation. Code that turns the matrix itself, such as LookAt or path alignment, reads the
 * angles back and rebuilds from them, which removes roll. Bank is kept apart, in the origin's
 * orientation. Animation tracks work on the fields by address, so evaluation runs the tracks first
 * and rebuilds the matrix afterwards. Loading takes two steps: ReadRecord fills the fields and
 * holds the track ids, then ReadElement turns the ids into tracks. The visible body is a fixed
 * pyramid shared by ray tests and preview.
 */
#include "objects/C3dBaseCamera.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "math/C3dQuaternion.h"
#include "math/CMath.h"
#include "scene/CPreviewMesh.h"
#include "scene/CPreviewMeshLevels.h"
#include "objects/PrimitiveRays.h"
#include "quorl/ByteOrder.h"
#include "quorl/CMemBlock.h"
#include "quorl/CResRef.h"
#include "quorl/CSpoolMem.h"
#include "math/CRay.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/CPointTrack.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "scene/animation/TrackEntries.h"

namespace {

// The side normals of the body, in the order the first-hit test tries them. The stored values,
// not exactly 2/sqrt(5) and 1/sqrt(5).
constexpr double kSideA = 0.89443157274056;
constexpr double kSideB = 0.44720483191134;
// The normals lean towards -z because the sides widen from the apex. Side 0 meets the wide face at
// (0, -1, 1), where 0.8944 * 1 - 0.4472 * 2 comes to nearly 0.
const C3dVector kSideNormals[4] = {C3dVector(0, -kSideA, -kSideB), C3dVector(-kSideA, 0, -kSideB),
                                   C3dVector(0, kSideA, -kSideB), C3dVector(kSideA, 0, -kSideB)};
const C3dVector kApex(0.0, 0.0, -1.0);

// The first four points are the corners of the wide face and the fifth is the apex. No edge uses
// the last two, but ComputeWorldBounds runs over all seven, so its box reaches the aim point at z
// = 2.
const C3dVector kMeshPoints[7] = {C3dVector(-1, 1, 1),  C3dVector(1, 1, 1),  C3dVector(1, -1, 1),
                                  C3dVector(-1, -1, 1), C3dVector(0, 0, -1), C3dVector(0, 0, 0),
                                  C3dVector(0, 0, 2)};
const uint32_t kMeshEdges[8][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}};

// The class-wide preview mesh: empty until CreatePreviewMeshes.
CPreviewMeshLevels& CameraMeshes() {
  static CPreviewMeshLevels meshes(1);
  return meshes;
}

// The new angle keeps the whole turns of the old one.
double Continuous(double fresh, double old) {
  // Truncation towards zero counts the turns: an old angle of 13.0 holds two (12.566), so a fresh
  // 0.5 becomes 13.066, and an old -7.0 holds minus one, giving -5.783. Without this, angles read
  // back from a matrix would lose the turns the camera has built up.
  return std::fmod(fresh, CMath::_2pi_) + CMath::_2pi_ * std::trunc(old / CMath::_2pi_);
}

// Indexed by parameter minus kParamCraOrient, so the order must follow the parameters. The names
// are part of the keys under which tracks are stored, and a changed name would no longer find
// existing entries.
const char* const kCameraTrackNames[C3dBaseCamera::kCameraParamCount - C3dBaseCamera::kParamCraOrient] = {
    "Cam_eCraOrient", "Cam_eBank", "Cam_eFOV", "Cam_ePanX", "Cam_ePanY", "Cam_eZoomX", "Cam_eZoomY"};

}  // namespace

C3dBaseCamera::C3dBaseCamera() = default;

C3dBaseCamera::~C3dBaseCamera() { SetCameraReadState(nullptr); }

C3dObject* C3dBaseCamera::Create() { return NewElementWithDefaults<C3dBaseCamera>(); }

// The angles and the bank are left as they are.
void C3dBaseCamera::SetDefaults() {
  fieldOfView_ = kDefaultFieldOfView;
  filmScale_ = 1.0;
  filmWidthFactor_ = 1.0;
  panX_ = panY_ = 0.0;
  zoomX_ = zoomY_ = 1.0;
  hasLookAtPoint_ = 0;
  showViewPyramid_ = 1;
  shown_ = 1;
}

// A destination that is no camera gets the base part alone. The camera fields are copied even when
// the base copy reports an error, and that error is still returned. The display flags, the look-at
// point and the held track ids stay behind.
int32_t C3dBaseCamera::CopyTo(C3dElement* destination) const {
  const int32_t result = C3dObject::CopyTo(destination);
  if (auto* camera = dynamic_cast<C3dBaseCamera*>(destination)) {
    camera->fieldOfView_ = fieldOfView_;
    camera->filmScale_ = filmScale_;
    camera->filmWidthFactor_ = filmWidthFactor_;
    camera->panX_ = panX_;
    camera->panY_ = panY_;
    camera->zoomX_ = zoomX_;
    camera->zoomY_ = zoomY_;
    camera->angles_ = angles_;
    camera->bank_ = bank_;
  }
  return result;
}

// Takes ownership of the track ids that wait between ReadRecord and ReadElement; null drops them.
void C3dBaseCamera::SetCameraReadState(std::unique_ptr<CameraReadState> state) {
  readState_ = std::move(state);
}

void C3dBaseCamera::DiscardReadState() {
  SetCameraReadState(nullptr);
  C3dObject::DiscardReadState();
}

// --- orientation ------------------------------------------------------------------------------

void C3dBaseCamera::UpdateOrientation() {
  // Pitch is the first factor and yaw the second; swapping them would give another orientation.
  // angles_.z plays no part, so the result has no roll.
  C3dMatrix pitch, yaw, rotation;
  C3dMatrix::AxisRotation(C3dVector(1.0, 0.0, 0.0), angles_.x, pitch);
  C3dMatrix::AxisRotation(C3dVector(0.0, 1.0, 0.0), angles_.y, yaw);
  C3dMatrix::Multiply(pitch, yaw, rotation);
  C3dMatrix& local = Transform().MutableLocalMatrix();
  // Only the 3 x 3 part is replaced, so the rest of the matrix, with the position, survives. Scale
  // or shear in that part is overwritten.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) local.m[row][col] = rotation.m[row][col];
}

void C3dBaseCamera::ApplyBank() {
  // The bank goes into the origin's orientation about axis 2, not into the local matrix, because
  // UpdateOrientation rewrites the local rotation and would wipe it out.
  CObjectTransform& transform = Transform();
  transform.UpdateOriginParams();
  transform.OriginParams().orientation.SetAxisRotation(2, bank_);
  transform.UpdateOriginMatrix();
}

// Changes the number only; the matrix follows at the next UpdateOrientation. Without the wrap flag
// whole turns add up. With it fmod keeps the sign, so -7.0 becomes -0.717 and not a positive
// angle.
void C3dBaseCamera::AddYaw(const double& delta) {
  angles_.y += delta;
  if (Flags() & kCameraWrapsAngles) angles_.y = std::fmod(angles_.y, CMath::_2pi_);
}

// Works as AddYaw does. Nothing stops the pitch at straight up or down, so the camera can tip over
// backwards.
void C3dBaseCamera::AddPitch(const double& delta) {
  angles_.x += delta;
  if (Flags() & kCameraWrapsAngles) angles_.x = std::fmod(angles_.x, CMath::_2pi_);
}

// The z angle of the argument is ignored. The matrix is rebuilt at once, but this method sends no
// TransformChanged itself.
void C3dBaseCamera::SetAngles(const C3dVector& angles) {
  angles_.x = Continuous(angles.x, angles_.x);
  angles_.y = Continuous(angles.y, angles_.y);
  UpdateOrientation();
}

// Roll is dropped here, but the matrix still contains it until UpdateOrientation runs, so callers
// make that call next.
void C3dBaseCamera::TakeAnglesFromLocalMatrix() {
  C3dVector euler;
  Transform().LocalMatrix().GetEuler(euler);
  angles_.x = Continuous(euler.x, angles_.x);
  angles_.y = Continuous(euler.y, angles_.y);
}

// The aim point lies two units along the camera's own +z axis, one unit beyond the wide face.
void C3dBaseCamera::GetAimPoint(C3dVector& out) {
  Transform().WorldMatrix().TransformPoint(C3dVector(0.0, 0.0, 2.0), out);
}

int32_t C3dBaseCamera::SetAimPoint(const C3dVector& point) { return LookAt(point, 0); }

// --- parameters and tracks --------------------------------------------------------------------

void* C3dBaseCamera::TrackField(int32_t parameter) {
  // The type behind the pointer depends on the parameter: a C3dVector for kParamCraOrient, a
  // double for the others. CreateTrack's cast relies on this.
  switch (parameter) {
    case kParamCraOrient:
      return &angles_;
    case kParamBank:
      return &bank_;
    case kParamFOV:
      return &fieldOfView_;
    case kParamPanX:
      return &panX_;
    case kParamPanY:
      return &panY_;
    case kParamZoomX:
      return &zoomX_;
    case kParamZoomY:
      return &zoomY_;
    default:
      return nullptr;
  }
}

int32_t C3dBaseCamera::CreateTrack(int32_t parameter) {
  // The orientation, scale and shear of a camera are keyed through its own angles.
  if (parameter >= 3 && parameter <= 5) return kResultOK;
  const int32_t result = C3dObject::CreateTrack(parameter);
  if (result != kResultOK || parameter < kParamCraOrient || parameter >= kCameraParamCount) return result;
  if (Tracks().GetTrack(parameter)) return kResultOK;  // keys kept
  // The orientation needs a track of three doubles; the remaining camera parameters are single
  // doubles and share the scalar kind below.
  if (parameter == kParamCraOrient)
    return Tracks().NewVectorTrack(parameter, &angles_, CDouble3Lerp::Shared());
  return Tracks().NewDoubleTrack(parameter, static_cast<double*>(TrackField(parameter)),
                                 CDoubleLerp::Shared());
}

// Tracks hold the address of the field they drive, so they have to be pointed at this object's own
// fields.
void C3dBaseCamera::BindTracks() {
  C3dObject::BindTracks();
  for (int32_t p = kParamCraOrient; p < kCameraParamCount; ++p)
    if (CAnimTrack* track = Tracks().GetTrack(p)) track->SetLiveValue(TrackField(p));
}

int32_t C3dBaseCamera::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter >= 3 && parameter <= 5) return kResultNotFound;
  // The camera's descriptions are numbered from 0, hence the subtraction.
  if (parameter >= kParamCraOrient && parameter < kCameraParamCount)
    return GetParamDescription(kParamsCamera, parameter - kParamCraOrient, text);
  return C3dObject::GetParamName(parameter, text);
}

int32_t C3dBaseCamera::Evaluate(double time, bool& changed, int32_t parameter) {
  int32_t result = C3dObject::Evaluate(time, changed, parameter);
  if (result != kResultOK) return result;
  // Only the tracks evaluated now count: another track's flag is left from its last evaluation.
  auto trackChanged = [&](int32_t p) {
    // A parameter of -1 means that all tracks were evaluated.
    return (parameter == -1 || parameter == p) && Tracks().GetTrack(p) && Tracks().Changed(p) != 0;
  };
  CObjectTransform& transform = Transform();
  if (trackChanged(kParamOrient)) transform.Invalidate();
  // Runs even when no angle track changed, so that the local rotation agrees with angles_ whatever
  // the base evaluation left there.
  UpdateOrientation();
  if (Flags() & kAlignToTrajectory) {
    bool aligned = false;
    auto* positions = dynamic_cast<CSplineTrack*>(Tracks().GetTrack(kParamPosition));
    // The camera's own position spline comes first. The parent path is asked only when that track
    // did not change in this call or is no spline.
    if (trackChanged(kParamPosition) && positions) {
      transform.UpdateParams();
      positions->Spline().OrientAlongPath(time, transform.ObjectParams().orientation);
      transform.UpdateMatrix();
      aligned = true;
    } else if ((Flags() & kOnPath) && Parent() && Parent()->GetKind() == C3dPath::kKind) {
      transform.UpdateParams();
      result = static_cast<C3dPath*>(Parent())->GetFrameAt(PathPosition(),
                                                           transform.ObjectParams().orientation, true);
      if (result != kResultOK) return result;
      transform.UpdateMatrix();
      aligned = true;
    }
    if (aligned) {
      // The camera looks along the path, without roll.
      TakeAnglesFromLocalMatrix();
      UpdateOrientation();
    }
  }
  if (trackChanged(kParamBank)) {
    ApplyBank();
    TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  }
  return kResultOK;
}

// Keying the orientation keys the angles instead. Scale and shear are accepted without setting a
// key, since UpdateOrientation overwrites them anyway.
int32_t C3dBaseCamera::SetKey(double time, bool& changed, int32_t parameter) {
  if (parameter == kParamOrient) return C3dObject::SetKey(time, changed, kParamCraOrient);
  if (parameter == kParamScale || parameter == kParamShear) return kResultOK;
  return C3dObject::SetKey(time, changed, parameter);
}

int32_t C3dBaseCamera::KeyPendingTransform(double time, bool& changed, bool updateHandles) {
  uint32_t pending = PendingTransform();
  if (pending == 0) return kResultOK;
  // A pending rotation exists in the matrix only, so it must be turned into angles before the
  // angle track can be keyed. The decomposition works on a copy of the parameters, leaving the
  // transform's own untouched.
  if (pending & kPendingRotation) {
    CObjectTransform& transform = Transform();
    transform.Invalidate();
    CTransformParams params = transform.ObjectParams();
    C3dMatrix rotation;
    rotation.SetIdentity();
    DecomposeMatrix(transform.LocalMatrix(), params, &rotation);
    C3dVector euler;
    rotation.GetEuler(euler);
    angles_.x = Continuous(euler.x, angles_.x);
    angles_.y = Continuous(euler.y, angles_.y);
    UpdateOrientation();
    const int32_t result = SetKey(time, changed, kParamCraOrient);
    if (result != kResultOK) return result;
    // Cleared only after the key is set, so a failure leaves the rotation pending, and before the
    // base call, so that the rotation is not handed on as well.
    pending &= ~kPendingRotation;
    SetPendingTransform(pending);
  }
  if (pending == 0) return kResultOK;
  return C3dObject::KeyPendingTransform(time, changed, updateHandles);
}

// --- document roles ---------------------------------------------------------------------------

void C3dBaseCamera::TransformChanged(int32_t serial, int32_t how) {
  CDocumentModel* document = Document();
  // One camera may hold both roles, so both tests run, and the tool is marked before the base
  // class handles the notice.
  if (document && document->DirectorCamera() == this) document->SetTransformToolRebuild(true);
  if (document && document->CurrentViewCamera() == this) document->SetTransformToolReAim(true);
  C3dObject::TransformChanged(serial, how);
}

bool C3dBaseCamera::IsTargetable() const {
  const CDocumentModel* document = Document();
  if (!document) return true;
  return document->DirectorCamera() != this && document->CurrentViewCamera() != this;
}

int32_t C3dBaseCamera::SetTrackTarget(C3dObject* target) {
  // Taken before the base call and put back at the end, so that gaining or losing a target does
  // not move the camera. A null target skips only the aiming.
  C3dVector position;
  GetPosition(position);
  const int32_t result = C3dObject::SetTrackTarget(target);
  if (result != kResultOK) return result;
  if (target) {
    C3dVector pivot;
    target->GetWorldPosition(pivot);
    LookAt(pivot, 0);
  }
  SetOriginPoint(position);
  return kResultOK;
}

int32_t C3dBaseCamera::LookAt(const C3dVector& point, uint8_t moveOrigin) {
  CObjectTransform& transform = Transform();
  if (moveOrigin) {
    // The pivot goes to the point (the camera then turns about it); the body stays.
    MoveOriginTo(point);
    transform.Invalidate();
  }
  // Read after any pivot move and restored after PointAt, so that aiming turns the camera without
  // shifting it.
  C3dVector position;
  GetPosition(position);
  PointAt(point, true);
  SetOriginPoint(position);
  transform.Invalidate();
  // The angles are taken from the aimed matrix and the matrix is then rebuilt from them, which
  // removes roll from the aiming. The notice goes out last, when both agree.
  TakeAnglesFromLocalMatrix();
  UpdateOrientation();
  TransformChanged(TakeChangeSerial(), kNoticeAim | kNoticeTrackers);
  return kResultOK;
}

void C3dBaseCamera::SetLookAtPoint(const C3dVector& point) {
  lookAtPoint_ = point;
  LookAt(point, 0);
}

// The angles are brought in line with the matrix even when the base class reports an error, and
// that error is passed on.
int32_t C3dBaseCamera::AimAtTarget() {
  const int32_t result = C3dObject::AimAtTarget();
  TakeAnglesFromLocalMatrix();
  UpdateOrientation();
  return result;
}

// --- the stored record ------------------------------------------------------------------------

uint32_t C3dBaseCamera::StoredTrackId(int32_t parameter) {
  // An id of 0 means no stored track. A track without keys counts as none, the same test
  // WriteElement uses, so the record names just the tracks that get an entry.
  CAnimTrack* track = Tracks().GetTrack(parameter);
  if (!track || track->KeyCount() == 0) return 0;
  return uint32_t(track->EntryId());
}

int32_t C3dBaseCamera::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  const CDocumentModel* document = Document();
  // The document knows which camera is the director's, so the flag is refreshed here, before the
  // base class writes its part of the record.
  SetFlags(kDirectorCameraRecord, document && document->DirectorCamera() == this);
  int32_t result = C3dObject::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The offset is checked before the subtraction because both values are unsigned: length 100 and
  // offset 120 would give 4294967276 and pass as ample room.
  if (!data || offset > length || length - offset < kCameraRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kCameraRecordSize, Endian::Little);
  out.U32(1);  // version
  out.F64(angles_.x);
  out.F64(angles_.y);
  out.F64(angles_.z);
  // Both display flags are stored inverted, 0 meaning on, so zeroed words read back as the
  // defaults.
  out.U32(showViewPyramid_ ? 0 : 1);
  out.U32(shown_ ? 0 : 1);
  // ReadRecord skips the same number of bytes; the two must stay equal or every later field
  // shifts.
  out.Zeros(kReservedSize);
  out.F64(bank_);
  out.F64(fieldOfView_);
  out.F64(filmScale_);
  out.F64(filmWidthFactor_);
  out.F64(panX_);
  out.F64(panY_);
  out.F64(zoomX_);
  out.F64(zoomY_);
  // Written in parameter order, the order in which ReadRecord fills trackIds.
  for (int32_t p = kParamCraOrient; p < kCameraParamCount; ++p) out.U32(StoredTrackId(p));
  offset += kCameraRecordSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

int32_t C3dBaseCamera::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dObject::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  SetRenderFlags(kRenderReadFromFile, true);
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kCameraRecordSize) return kResultBadFormat;
  // Reading each field in the writer's order is the same as swapping it in place first.
  CByteReader in(data + offset, kCameraRecordSize, RecordIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.U32();  // version
  angles_.x = in.F64();
  angles_.y = in.F64();
  angles_.z = in.F64();
  showViewPyramid_ = in.U32() == 0 ? 1 : 0;
  shown_ = in.U32() == 0 ? 1 : 0;
  in.Skip(kReservedSize);
  bank_ = in.F64();
  fieldOfView_ = in.F64();
  filmScale_ = in.F64();
  filmWidthFactor_ = in.F64();
  panX_ = in.F64();
  panY_ = in.F64();
  zoomX_ = in.F64();
  zoomY_ = in.F64();
  // The tracks themselves lie in entries of their own, so the ids are held until ReadElement can
  // load them.
  std::unique_ptr<CameraReadState> state(new CameraReadState);
  if (!state) return kResultOutOfMemory;
  for (uint32_t& id : state->trackIds) id = in.U32();
  SetCameraReadState(std::move(state));
  offset += kCameraRecordSize;
  // bank_ was set directly, so the origin's orientation still has to be brought in line with it.
  ApplyBank();
  return kResultOK;
}

int32_t C3dBaseCamera::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  for (int32_t p = kParamCraOrient; p < kCameraParamCount; ++p) {
    CAnimTrack* track = Tracks().GetTrack(p);
    // Must match the test in StoredTrackId, or the record would name an entry that was not
    // written.
    if (!track || track->KeyCount() == 0) continue;
    CTrackWriteRecord record;
    record.track = track;
    record.environment = environment;
    record.buffer = buffer;
    record.key = CResRef(kCameraTrackNames[p - kParamCraOrient], track->EntryId());
    const int32_t result =
        p == kParamCraOrient ? WriteVectorTrackEntry(record) : WriteScalarTrackEntry(record);
    if (result != kResultOK) return result;
  }
  return C3dObject::WriteElement(environment, buffer);
}

int32_t C3dBaseCamera::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dObject::ReadElement(system, buffer, id);
  if (result != kResultOK) return result;
  // With no held ids there are no camera tracks to load, which is not an error.
  if (!readState_) return kResultOK;
  for (int32_t p = kParamCraOrient; p < kCameraParamCount; ++p) {
    const uint32_t trackId = readState_->trackIds[p - kParamCraOrient];
    if (trackId == 0) continue;
    // The track has to exist before its entry is read, because the reader is given the track to
    // fill.
    result = CreateTrack(p);
    if (result != kResultOK) return result;
    CTrackReadRecord record;
    record.track = Tracks().GetTrack(p);
    record.system = system;
    record.buffer = buffer;
    record.key = CResRef(kCameraTrackNames[p - kParamCraOrient], int32_t(trackId));
    result = p == kParamCraOrient ? ReadVectorTrackEntry(record) : ReadScalarTrackEntry(record);
    // Older documents may lack the bank's entry.
    if (result == kResultNotFound && p == kParamBank) continue;
    if (result != kResultOK) return result;
  }
  // Reached only on success. After an error the ids stay until DiscardReadState, another
  // ReadRecord or the destructor drops them.
  SetCameraReadState(nullptr);
  return kResultOK;
}

// --- the body ---------------------------------------------------------------------------------

const C3dBox& C3dBaseCamera::GetLocalBounds() const {
  // Encloses the body alone, without the aim point. The shape is fixed, so all cameras share one
  // box.
  static const C3dBox box(C3dVector(-1.0, -1.0, -1.0), C3dVector(1.0, 1.0, 1.0));
  return box;
}

bool C3dBaseCamera::BodyContains(const C3dVector& p) {
  // The half width grows from 0 at the apex to 1 at the wide face. At z = 0 it is 0.5, so x = 0.4
  // is inside and x = 0.6 outside; a point exactly on the surface counts as outside.
  const double half = (p.z + 1.0) * 0.5;
  return p.z > -1.0 && p.z < 1.0 && std::fabs(p.x) < half && std::fabs(p.y) < half;
}

bool C3dBaseCamera::BodyFirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax,
                                 bool surface, CLocalHit& hit) {
  // Doubles as the mark for a miss: if no face replaces it, hit is left untouched.
  double best = CLocalHit::kNone;
  C3dVector normal;
  if (std::fabs(d.z) > 1e-6) {
    // Where the ray crosses the plane z = 1. From (0, 0, 5) along (0, 0, -1), t is (1 - 5) / -1 =
    // 4 and the crossing lies in the middle of the wide face.
    const double t = (1.0 - o.z) / d.z;
    const double x = o.x + t * d.x, y = o.y + t * d.y;
    if (std::fabs(x) <= 1.0 && std::fabs(y) <= 1.0 && AcceptsCandidate(t, tMin, tMax, best)) {
      best = t;
      normal = C3dVector(0.0, 0.0, 1.0);
    }
  }
  for (int side = 0; side < 4; ++side) {
    const C3dVector& n = kSideNormals[side];
    const double nd = Dot(n, d);
    // A ray nearly parallel to the side is skipped, since the division below would blow up.
    if (std::fabs(nd) <= 1e-6) continue;
    // All four side planes pass through the apex, so it serves as the known point of each.
    const double t = Dot(n, kApex - o) / nd;
    const C3dVector p = o + d * t;
    if (p.z < -1.0 || p.z > 1.0) continue;
    // Sides 0 and 2 face -y and +y: their own axis is y and x spans the width; 1 and 3 the reverse.
    const double along = side % 2 == 0 ? p.y : p.x;
    const double across = side % 2 == 0 ? p.x : p.y;
    // Narrows the side to a triangle: across may reach 0.5 either way at z = 0, but nothing at the
    // apex.
    const double half = (p.z + 1.0) * 0.5;
    if (along < -1.0 || along > 1.0 || across < -half || across > half) continue;
    if (!AcceptsCandidate(t, tMin, tMax, best)) continue;
    best = t;
    normal = n;
  }
  if (best == CLocalHit::kNone) return false;
  hit.t = best;
  hit.part = 0;
  hit.point = o + d * best;
  hit.normal = normal;
  hit.closing = false;
  // The body has no surface mapping, so a caller that wants parameters gets zeros.
  if (surface) {
    hit.u = hit.v = 0.0;
    hit.uDirection = hit.vDirection = C3dVector(0.0, 0.0, 0.0);
  }
  return true;
}

bool C3dBaseCamera::IsInside(const C3dVector& point) {
  return IsInsideInObjectSpace(*this, point, &BodyContains);
}

void C3dBaseCamera::ComputeWorldBounds(C3dBox& box, const C3dMatrix& matrix) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starts inside out, so the first point sets both corners. Transforming the points themselves
  // keeps the box tighter than transforming a finished box would.
  box = C3dBox(C3dVector(inf, inf, inf), C3dVector(-inf, -inf, -inf));
  for (const C3dVector& p : kMeshPoints) {
    C3dVector q;
    box.Extend(matrix.TransformPoint(p, q));
  }
}

bool C3dBaseCamera::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = BodyFirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                  ray.wantsSurfaceParameters, hit);
  // Misses pass through here too, so the ray is completed in one place for both outcomes.
  return WriteFirstHit(*this, ray, found, hit);
}

// --- the preview mesh -------------------------------------------------------------------------

int32_t C3dBaseCamera::BuildPreviewMesh(CPreviewMesh& mesh) {
  // Clearing first keeps a rebuild from adding the shape twice. Vertices go in before edges, which
  // refer to them by index. When memory runs out the mesh is left partly filled.
  mesh.Clear();
  for (const C3dVector& p : kMeshPoints)
    if (!mesh.AddVertex(p)) return kResultOutOfMemory;
  for (const auto& e : kMeshEdges)
    if (!mesh.AddEdge(e[0], e[1])) return kResultOutOfMemory;
  return kResultOK;
}

int32_t C3dBaseCamera::CreatePreviewMeshes() {
  // Drops the old meshes, so a repeated call starts afresh.
  DeletePreviewMeshes();
  return CameraMeshes().Create();
}

int32_t C3dBaseCamera::DeletePreviewMeshes() { return CameraMeshes().Delete(); }

int32_t C3dBaseCamera::BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  // The same error is returned when the meshes were not created beforehand.
  if (!CameraMeshes().Selected()) return kResultOutOfMemory;
  // The shape has no detail levels.
  return CameraMeshes().Build(a, b, c, [](CPreviewMesh& mesh, uint32_t) { return BuildPreviewMesh(mesh); });
}

// All cameras share this mesh, so a change made through the pointer shows on every one.
CPreviewMesh* C3dBaseCamera::PreviewMesh() { return CameraMeshes().Selected(); }
