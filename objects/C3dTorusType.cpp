/*
 * Describes a ring around the y axis of object space by two radii: major_ from the centre to the
 * middle of the tube, minor_ for the tube itself. The root search takes both the radii and box_,
 * so SetShape, ReadRecord and Evaluate refit the box after changing the radii. On loading,
 * ReadRecord leaves the track ids in ownReadState_ for ReadElement, which reads the tracks and
 * drops the state. For wireframes the tori share one static mesh, refilled when the torus to be
 * drawn differs from the shape last filled in.
 */
#include "objects/C3dTorusType.h"

#include <algorithm>
#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"
#include "objects/PrimitiveRays.h"
#include "objects/TorusReadState.h"
#include "quorl/ByteOrder.h"
#include "quorl/CSpoolMem.h"
#include "scene/CPreviewMeshLevels.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "scene/animation/TrackEntries.h"

namespace {

// The entry types of the radii's tracks, in parameter order.
constexpr const char* kTorusTrackNames[2] = {"Tor_eMinorRad", "Tor_eMajorRad"};
// Radians in one degree; the loops below count in degrees and convert at the sine and cosine.
constexpr double kDegrees = 0.01745329251994;

CPreviewMeshLevels& TorusMeshes() {
  static CPreviewMeshLevels meshes(1);
  return meshes;
}

// What the shared shape was last filled with.
struct SharedShape {
  // Level 0 matches an empty mesh, which is what FillPreviewMesh leaves at that level.
  uint32_t level = 0;
  double major = 0.0;
  double minor = 0.0;
};
SharedShape& LastFill() {
  static SharedShape last;
  return last;
}

}  // namespace

C3dTorusType::~C3dTorusType() { SetOwnReadState(nullptr); }

C3dObject* C3dTorusType::Create() { return NewElementWithDefaults<C3dTorusType>(); }

void C3dTorusType::SetShape(double major, double minor) {
  SetRadii(major, minor);
  FitBox();
}

void C3dTorusType::SetOwnReadState(TorusReadState* state) {
  // Setting the state already held must not delete it.
  if (state == ownReadState_) return;
  delete ownReadState_;
  ownReadState_ = state;
}

int32_t C3dTorusType::CopyTo(C3dElement* destination) const {
  // Goes through SetShape so that the copy's box fits its new radii. A destination of another kind
  // gets just the object part.
  if (auto* torus = dynamic_cast<C3dTorusType*>(destination)) torus->SetShape(major_, minor_);
  return C3dObject::CopyTo(destination);
}

void C3dTorusType::DiscardReadState() {
  SetOwnReadState(nullptr);
  C3dObject::DiscardReadState();
}

int32_t C3dTorusType::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t result = C3dObject::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // Testing offset first keeps the unsigned subtraction from wrapping when offset lies past the
  // end.
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultBadFormat;
  CByteReader in(data + offset, kOwnRecordSize, RecordIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.I32();  // version
  // The minor radius comes first, here, in WriteRecord and in the parameter order. Exchanging the
  // two on one side would swap the radii of stored tori.
  minor_ = in.F64();
  major_ = in.F64();
  uint32_t trackIds[2];
  for (uint32_t& id : trackIds) id = in.U32();
  offset += kOwnRecordSize;
  // The radii were set directly, so the box still belongs to the old shape until this call.
  FitBox();
  auto* state = new TorusReadState;
  if (!state) return kResultOutOfMemory;
  state->trackIds[0] = trackIds[0];
  state->trackIds[1] = trackIds[1];
  SetOwnReadState(state);
  return kResultOK;
}

int32_t C3dTorusType::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t result = C3dObject::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kOwnRecordSize, Endian::Little);
  out.I32(1);  // version
  out.F64(minor_);
  out.F64(major_);
  out.U32(StoredTrackId(kParamMinorRadius));
  out.U32(StoredTrackId(kParamMajorRadius));
  offset += kOwnRecordSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

int32_t C3dTorusType::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dObject::ReadElement(system, buffer, id);
  if (result != kResultOK || !ownReadState_) return result;
  for (int32_t i = 0; i < 2; ++i) {
    // An id of 0 marks a radius without a stored track.
    if (ownReadState_->trackIds[i] == 0) continue;
    result = ReadParamTrack(system, buffer, kParamMinorRadius + i, kTorusTrackNames[i],
                            ownReadState_->trackIds[i], &ReadScalarTrackEntry);
    if (result != kResultOK) return result;
  }
  SetOwnReadState(nullptr);
  return kResultOK;
}

int32_t C3dTorusType::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  // The radii's tracks are written before the element, whose record names them by their stored
  // ids.
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t result = WriteParamTrack(environment, buffer, kParamMinorRadius + i, kTorusTrackNames[i],
                                           &WriteScalarTrackEntry);
    if (result != kResultOK) return result;
  }
  return C3dObject::WriteElement(environment, buffer);
}

int32_t C3dTorusType::CreateTrack(int32_t parameter) {
  // The base class comes first and may make the track itself; what it leaves without one is
  // checked against the two radii.
  const int32_t result = C3dObject::CreateTrack(parameter);
  if (result != kResultOK || Tracks().GetTrack(parameter)) return result;  // keys kept
  if (parameter == kParamMinorRadius)
    return Tracks().NewDoubleTrack(parameter, &minor_, CDoubleLerp::Shared());
  if (parameter == kParamMajorRadius)
    return Tracks().NewDoubleTrack(parameter, &major_, CDoubleLerp::Shared());
  return kResultOK;
}

void C3dTorusType::BindTracks() {
  C3dObject::BindTracks();
  // The tracks must write to this object's radii, so their live addresses are set again.
  if (CAnimTrack* track = Tracks().GetTrack(kParamMinorRadius)) track->SetLiveValue(&minor_);
  if (CAnimTrack* track = Tracks().GetTrack(kParamMajorRadius)) track->SetLiveValue(&major_);
}

int32_t C3dTorusType::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter == kParamMinorRadius || parameter == kParamMajorRadius)
    return GetParamDescription(kParamsTorus, parameter - kParamMinorRadius, text);
  return C3dObject::GetParamName(parameter, text);
}

int32_t C3dTorusType::Evaluate(double time, bool& changed, int32_t parameter) {
  const int32_t result = C3dObject::Evaluate(time, changed, parameter);
  // Done whatever the result, since a track may have changed a radius before another one failed.
  FitBox();
  return result;
}

bool C3dTorusType::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  const C3dVector& o = ray.objectOrigin;
  const C3dVector& d = ray.objectDirection;
  double roots[4];
  const int n = TorusRoots(o, d, Radii(), box_, roots);
  double best = CLocalHit::kNone;
  // Takes the smallest root strictly inside the range, without relying on their order: with tMin 0
  // and tMax 10, the roots 12, 5, -2 and 3 give 3. If none qualifies, best stays at kNone and the
  // ray misses.
  for (int i = 0; i < n; ++i)
    if (roots[i] > ray.tMin && roots[i] < ray.tMax && roots[i] < best) best = roots[i];
  const bool found = best != CLocalHit::kNone;
  CLocalHit hit;
  // The details of the hit are worked out for the chosen root alone.
  if (found) FinishTorusHit(o, d, best, Radii(), true, ray.wantsSurfaceParameters, hit);
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dTorusType::AllHits(CRay& ray, bool) {
  TakeRayIntoObjectSpace(*this, ray);
  const C3dVector& o = ray.objectOrigin;
  const C3dVector& d = ray.objectDirection;
  double roots[4];
  const int n = TorusRoots(o, d, Radii(), box_, roots);
  // Fewer than two crossings enclose no stretch of the solid, so nothing is recorded, and this
  // still counts as success.
  if (n < 2) return true;
  CLocalHit hits[4];
  for (int i = 0; i < n; ++i)
    FinishTorusHit(o, d, roots[i], Radii(), false, ray.wantsSurfaceParameters, hits[i]);
  const bool stored = RecordCrossings(*this, ray, hits, n);
  CHitArray& list = Hits(ray);
  // Puts the ray's list in order of distance whatever RecordCrossings returned, as nothing here
  // relies on the order of the roots.
  std::sort(list.Items(), list.Items() + list.Count(),
            [](const CHitRecord& a, const CHitRecord& b) { return a.distance < b.distance; });
  return stored;
}

bool C3dTorusType::IsInside(const C3dVector& point) {
  C3dVector local;
  Transform().InverseWorldMatrix().TransformPoint(point, local);
  return InsideTorus(local, Radii());
}

void C3dTorusType::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  // Starts inside out, so that the first point extended sets both corners.
  box.min = C3dVector(CLocalHit::kNone);
  box.max = C3dVector(-CLocalHit::kNone);
  // Samples 24 x 24 = 576 surface points, 15 degrees apart. The steps include the multiples of 90
  // degrees, where an unrotated torus reaches furthest: with radii 3 and 1, alpha 0 and beta 90
  // give x = 4.
  for (int i = 0; i < 24; ++i) {
    const double alpha = 15.0 * i * kDegrees;
    for (int j = 0; j < 24; ++j) {
      const double beta = 15.0 * j * kDegrees;
      // The distance of the point from the y axis, running from major_ - minor_ to major_ +
      // minor_.
      const double ring = minor_ * std::sin(beta) + major_;
      C3dVector p;
      world.TransformPoint(C3dVector(ring * std::cos(alpha), minor_ * std::cos(beta), ring * std::sin(alpha)),
                           p);
      box.Extend(p);
    }
  }
}

bool C3dTorusType::DrawWireframe(CWireframeViewBase& view, int32_t detail, bool) {
  CPreviewMesh* mesh = TorusMeshes().Selected();
  SharedShape& last = LastFill();
  // A negative detail becomes 0; converted directly, it would turn into a huge level.
  const uint32_t level = detail > 0 ? uint32_t(detail) : 0;
  // The mesh may have been filled for another torus, so the level and both radii are compared.
  // Tori of different shape drawn in turn refill it each time.
  if (mesh && (level != last.level || major_ != last.major || minor_ != last.minor)) {
    // Noted before filling, so a fill that fails is not tried again until the shape or level
    // changes or the meshes are made anew.
    last = SharedShape{level, major_, minor_};
    // A shape that could not be filled in full is drawn as far as it got.
    (void)FillPreviewMesh(*mesh, level, major_, minor_);
  }
  return DrawPreviewMesh(mesh, view);
}

int32_t C3dTorusType::CreatePreviewMeshes() {
  // Forgets the last shape, since otherwise a torus equal to it would count as already filled in
  // and the new mesh would stay empty.
  LastFill() = SharedShape{};
  return TorusMeshes().Create();
}

int32_t C3dTorusType::DeletePreviewMeshes() {
  LastFill() = SharedShape{};
  return TorusMeshes().Delete();
}

const CPreviewMesh* C3dTorusType::PreviewMesh() { return TorusMeshes().Selected(); }

int32_t C3dTorusType::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level, double major, double minor) {
  mesh.Clear();
  // Level 0 leaves the mesh empty and keeps the division below from dividing by zero.
  if (level == 0) return kResultOK;
  // The step serves both around the axis and around the tube. Level 4 gives 90 degrees: 4 rings of
  // 4 vertices, with 16 edges along the rings and 16 between them.
  const double step = 360.0 / double(level);
  uint32_t firstRing = 0, previous = 0, ringStart = 0, ringSize = 0;
  bool firstDone = false;
  for (double alpha = 0.0; alpha < 360.0; alpha += step) {
    ringStart = mesh.Vertices().Count();
    const double ca = std::cos(alpha * kDegrees), sa = std::sin(alpha * kDegrees);
    for (double beta = 0.0; beta < 360.0; beta += step) {
      const double ring = minor * std::sin(beta * kDegrees) + major;
      if (!mesh.AddVertex(C3dVector(ring * ca, minor * std::cos(beta * kDegrees), ring * sa)))
        return kResultOutOfMemory;
    }
    // Counted rather than taken from level, because the summed step may be rounded. Every ring
    // runs through the same beta values, so the rings are equally large, which the edges between
    // them need.
    ringSize = mesh.Vertices().Count() - ringStart;
    for (uint32_t k = ringStart; k + 1 < ringStart + ringSize; ++k)
      if (!mesh.AddEdge(k, k + 1)) return kResultOutOfMemory;
    // The loop above leaves the ring open; this edge joins its last vertex to its first.
    if (ringSize > 0 && !mesh.AddEdge(ringStart + ringSize - 1, ringStart)) return kResultOutOfMemory;
    if (firstDone) {
      // Going back by one ring size finds the vertex at the same beta on the ring before: at level
      // 4, vertex 4 joins vertex 0.
      for (uint32_t k = ringStart; k < ringStart + ringSize; ++k)
        if (!mesh.AddEdge(k - previous, k)) return kResultOutOfMemory;
    } else {
      firstRing = ringStart;
      firstDone = true;
    }
    previous = ringSize;
  }
  // The last ring joins the first, closing the ring of rings.
  for (uint32_t j = 0; j < ringSize; ++j)
    if (!mesh.AddEdge(firstRing + j, ringStart + j)) return kResultOutOfMemory;
  return kResultOK;
}
