/*
 * Carries the fall-off exponents of a shaped light through copying, storage, animation and ray
 * tests, with the shape's own geometry reached through the functions in shape_. On loading,
 * ReadRecord takes the values at once but can only note the track ids; ReadElement later turns
 * those ids into tracks and drops the note. Most overrides wrap their C3dLight counterpart, and
 * fall-off parameters are numbered from kFirstFalloffParam, so subtracting it gives the index into
 * falloffs_. Tracks point straight into that array.
 */
#include "objects/C3dShapedLight.h"

#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "objects/CPreviewMeshLevels.h"
#include "objects/PrimitiveRays.h"
#include "objects/ShapedLightReadState.h"
#include "quorl/ByteOrder.h"
#include "quorl/CSpoolMem.h"
#include "render/CRay.h"
#include "scene/CLinearLerps.h"
#include "scene/TimeLineDescriptions.h"
#include "scene/TrackEntries.h"

namespace {
constexpr double kFarFloor = -1000000.0;
// Both floors need static storage, because InfiniteFloor hands out their addresses.
constexpr CShapeFloor kOpenFloor{kFarFloor, false};
constexpr CShapeFloor kClosedFloor{kFarFloor, true};
}  // namespace

template <typename Falloff, int32_t Count>
C3dShapedLight<Falloff, Count>::~C3dShapedLight() {
  SetOwnReadState(nullptr);
}

// The cast alone is not enough: lights of different kinds can share one instantiation, so the
// kinds are compared too. On a mismatch the fall-offs are left alone and only the base values are
// copied.
template <typename Falloff, int32_t Count>
int32_t C3dShapedLight<Falloff, Count>::CopyTo(C3dElement* destination) const {
  auto* light = dynamic_cast<C3dShapedLight*>(destination);
  if (light && light->GetKind() == GetKind())
    for (int32_t i = 0; i < Count; ++i) light->falloffs_[i] = falloffs_[i];
  return C3dLight::CopyTo(destination);
}

// Takes ownership of a state made with new, or of null to drop the current one. Passing the state
// already held must do nothing, or it would be deleted while still in use.
template <typename Falloff, int32_t Count>
void C3dShapedLight<Falloff, Count>::SetOwnReadState(ShapedLightReadState* state) {
  if (state == ownReadState_) return;
  delete ownReadState_;
  ownReadState_ = state;
}

template <typename Falloff, int32_t Count>
void C3dShapedLight<Falloff, Count>::DiscardReadState() {
  SetOwnReadState(nullptr);
  C3dLight::DiscardReadState();
}

template <typename Falloff, int32_t Count>
int32_t C3dShapedLight<Falloff, Count>::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dLight::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // Testing offset against length first keeps the unsigned subtraction from wrapping round to a
  // huge remainder.
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultBadFormat;
  // Stored parts may come in either byte order, whereas WriteRecord produces little-endian only.
  // The fields must be read in the order they are written: version, fall-offs, track ids. That
  // makes 4 + 8 + 4 = 16 bytes for one double and 4 + 8 + 8 = 20 for two floats.
  CByteReader in(data + offset, kOwnRecordSize, PartIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.U32();  // version
  for (Falloff& falloff : falloffs_) {
    if constexpr (std::is_same_v<Falloff, float>)
      falloff = in.F32();
    else
      falloff = in.F64();
  }
  uint32_t trackIds[Count];
  for (uint32_t& id : trackIds) id = in.U32();
  offset += kOwnRecordSize;
  auto* state = new ShapedLightReadState;
  if (!state) return kResultOutOfMemory;
  for (int32_t i = 0; i < Count; ++i) state->trackIds[i] = trackIds[i];
  // Replaces the state of any earlier read, so reading a record twice leaks nothing.
  SetOwnReadState(state);
  return kResultOK;
}

template <typename Falloff, int32_t Count>
int32_t C3dShapedLight<Falloff, Count>::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dLight::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kOwnRecordSize, Endian::Little);
  out.U32(1);  // version
  for (const Falloff falloff : falloffs_) {
    if constexpr (std::is_same_v<Falloff, float>)
      out.F32(falloff);
    else
      out.F64(falloff);
  }
  for (int32_t i = 0; i < Count; ++i) out.U32(StoredTrackId(kFirstFalloffParam + i));
  offset += kOwnRecordSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

template <typename Falloff, int32_t Count>
int32_t C3dShapedLight<Falloff, Count>::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dLight::ReadElement(system, buffer, id);
  // Without a state there are no fall-off tracks to fetch, and the base result stands.
  if (result != kResultOK || !ownReadState_) return result;
  const TrackReader reader = std::is_same_v<Falloff, float> ? &ReadTrackEntry32 : &ReadScalarTrackEntry;
  for (int32_t i = 0; i < Count; ++i) {
    // An id of 0 marks a fall-off without a stored track; its plain value from the record stays.
    if (ownReadState_->trackIds[i] == 0) continue;
    result = ReadParamTrack(system, buffer, kFirstFalloffParam + i, shape_.trackNames[i],
                            ownReadState_->trackIds[i], reader);
    // A failed track leaves the read state in place; DiscardReadState or the destructor frees it.
    if (result != kResultOK) return result;
  }
  SetOwnReadState(nullptr);
  return kResultOK;
}

template <typename Falloff, int32_t Count>
int32_t C3dShapedLight<Falloff, Count>::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  const TrackWriter writer = std::is_same_v<Falloff, float> ? &WriteTrackEntry32 : &WriteScalarTrackEntry;
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t result =
        WriteParamTrack(environment, buffer, kFirstFalloffParam + i, shape_.trackNames[i], writer);
    // The first track that fails ends the write before the light's own element is reached.
    if (result != kResultOK) return result;
  }
  return C3dLight::WriteElement(environment, buffer);
}

// The base sees every parameter first, and its failure is final. Its own parameters give a
// negative index and stop here; with two fall-offs, kFirstFalloffParam + 1 gives index 1 and a
// track bound to falloffs_[1].
template <typename Falloff, int32_t Count>
int32_t C3dShapedLight<Falloff, Count>::CreateTrack(int32_t parameter) {
  const int32_t result = C3dLight::CreateTrack(parameter);
  const int32_t index = parameter - kFirstFalloffParam;
  if (result != kResultOK || index < 0 || index >= Count) return result;
  if constexpr (std::is_same_v<Falloff, float>)
    return Tracks().NewFloatTrack(parameter, &falloffs_[index], CFloatLerp::Shared());
  else
    return Tracks().NewDoubleTrack(parameter, &falloffs_[index], CDoubleLerp::Shared());
}

// Points each existing fall-off track at this object's array, since a track writes through the
// address it was given. Fall-offs without a track are skipped.
template <typename Falloff, int32_t Count>
void C3dShapedLight<Falloff, Count>::BindTracks() {
  for (int32_t i = 0; i < Count; ++i)
    if (CAnimTrack* track = Tracks().GetTrack(kFirstFalloffParam + i)) track->SetLiveValue(&falloffs_[i]);
  C3dLight::BindTracks();
}

template <typename Falloff, int32_t Count>
int32_t C3dShapedLight<Falloff, Count>::GetParamName(int32_t parameter, CMemBlock& text) const {
  const int32_t index = parameter - kFirstFalloffParam;
  if (index >= 0 && index < Count) return GetParamDescription(shape_.paramTexts, index, text);
  return C3dLight::GetParamName(parameter, text);
}

template <typename Falloff, int32_t Count>
const CShapeFloor* C3dShapedLight<Falloff, Count>::InfiniteFloor(const CRay& ray, bool allHits) const {
  if (!(RenderFlags() & kRenderInfinite) || ray.pick) return nullptr;
  return allHits ? &kClosedFloor : &kOpenFloor;
}

template <typename Falloff, int32_t Count>
bool C3dShapedLight<Falloff, Count>::FirstHit(CRay& ray) {
  // Must come first: the shape test works on the object-space origin and direction.
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = shape_.firstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                     ray.wantsSurfaceParameters, hit, InfiniteFloor(ray, false));
  return WriteFirstHit(*this, ray, found, hit);
}

template <typename Falloff, int32_t Count>
bool C3dShapedLight<Falloff, Count>::AllHits(CRay& ray, bool) {
  TakeRayIntoObjectSpace(*this, ray);
  // Room for two crossings is enough for a shape that a line enters once and leaves once.
  CLocalHit hits[2];
  const int n = shape_.crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters, hits,
                                 InfiniteFloor(ray, true));
  return RecordCrossings(*this, ray, hits, n);
}

template <typename Falloff, int32_t Count>
void C3dShapedLight<Falloff, Count>::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  shape_.worldBounds(box, world);
  // A straight line stays straight under the transform, so adding its two end points covers all of
  // it. The shape's box has to be computed before it can be extended.
  C3dVector p;
  box.Extend(world.TransformPoint(C3dVector(0.0, 0.0, 0.0), p));
  box.Extend(world.TransformPoint(C3dVector(0.0, shape_.lineEnd, 0.0), p));
}

template <typename Falloff, int32_t Count>
bool C3dShapedLight<Falloff, Count>::DrawWireframe(CWireframeViewBase& view, int32_t, bool) {
  return DrawPreviewMesh(shape_.mesh->Selected(), view);
}

// The member bodies are visible only in this file, so a light with another value type or count
// needs its own instantiation here to link.
template class C3dShapedLight<double, 1>;
template class C3dShapedLight<float, 2>;
