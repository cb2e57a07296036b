#pragma once
// A light that fills a unit shape of its object space (a CUnit... class), shines down from its
// top and has one or two fall-off exponents of its own, animatable parameters after the light's.
// Here live the fall-offs with their tracks and stored part (the version, the fall-offs, then their
// tracks' entry ids), the copy, the read state, creation, the class's one preview mesh and the
// shape's ray tests and bounds, so that each light keeps only its lit region and fall-off
// (Illuminate, IsInside), its wire shape and its names.
//
// Derived (the light) supplies kKind, kClassName, kTrackNames (the entry types of the fall-offs'
// tracks, in parameter order), kParamTexts (the time-line description list that names them),
// kLineEnd (the object-space height where the direction line below the shape ends) and
// FillPreviewMesh. Value is the stored and animated type of the fall-offs, Count their number.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "scene/CPreviewMeshLevels.h"
#include "objects/PrimitiveRays.h"
#include "objects/ShapedLightReadState.h"
#include "quorl/ByteOrder.h"
#include "quorl/CSpoolMem.h"
#include "math/CRay.h"
#include "scene/C3dLight.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "scene/animation/TrackEntries.h"

template <class Derived, class Shape, typename Value, int32_t Count>
class C3dShapedLight : public C3dLight {
  static_assert((std::is_same_v<Value, float> || std::is_same_v<Value, double>)&&Count >= 1 && Count <= 2);
  static constexpr bool kSingle = std::is_same_v<Value, float>;

 public:
  static constexpr int32_t kFirstFalloffParam = kLightParamCount;
  static constexpr int32_t kParamCount = kLightParamCount + Count;
  // Version, the fall-offs, their tracks' entry ids.
  static constexpr uint32_t kOwnRecordSize = uint32_t(4 + Count * (sizeof(Value) + 4));

  ~C3dShapedLight() override { SetOwnReadState(nullptr); }

  FourCC GetKind() const override { return Derived::kKind; }
  const char* GetClassName() const override { return Derived::kClassName; }
  Creator GetCreator() const override { return &Create; }

  // The light's values, then the fall-offs when the destination is of the same class.
  int32_t CopyTo(C3dElement* destination) const override {
    if (auto* light = dynamic_cast<Derived*>(destination))
      std::copy(std::begin(falloffs_), std::end(falloffs_), light->falloffs_);
    return C3dLight::CopyTo(destination);
  }
  void DiscardReadState() override {
    SetOwnReadState(nullptr);
    C3dLight::DiscardReadState();
  }
  uint32_t GetRecordSize() const override { return C3dLight::GetRecordSize() + kOwnRecordSize; }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override;
  int32_t ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) override;
  int32_t WriteElement(CResourceEnv* environment, CSubscriber* buffer) override;
  int32_t CreateTrack(int32_t parameter) override;
  void BindTracks() override {
    for (int32_t i = 0; i < Count; ++i)
      if (CAnimTrack* track = Tracks().GetTrack(kFirstFalloffParam + i)) track->SetLiveValue(&falloffs_[i]);
    C3dLight::BindTracks();
  }
  int32_t GetParamCount() const override { return kParamCount; }
  int32_t GetParamName(int32_t parameter, CMemBlock& text) const override {
    const int32_t index = parameter - kFirstFalloffParam;
    if (index >= 0 && index < Count) return GetParamDescription(Derived::kParamTexts, index, text);
    return C3dLight::GetParamName(parameter, text);
  }

  bool FirstHit(CRay& ray) override {
    TakeRayIntoObjectSpace(*this, ray);
    CLocalHit hit;
    const bool found = Shape::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                       ray.wantsSurfaceParameters, hit, InfiniteFloor(ray, false));
    return WriteFirstHit(*this, ray, found, hit);
  }
  bool AllHits(CRay& ray, bool) override {
    TakeRayIntoObjectSpace(*this, ray);
    CLocalHit hits[2];
    const int n = Shape::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters, hits,
                                   InfiniteFloor(ray, true));
    return RecordCrossings(*this, ray, hits, n);
  }
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsClosedShape() const override { return true; }
  bool CanBeBoolean() const override { return true; }
  bool HasVolume() const override { return true; }
  const C3dBox& GetLocalBounds() const override { return Shape::LocalBox(); }
  // The shape, and the direction line below it that the preview draws.
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override {
    Shape::WorldBounds(box, world);
    C3dVector p;
    box.Extend(world.TransformPoint(C3dVector(0.0, 0.0, 0.0), p));
    box.Extend(world.TransformPoint(C3dVector(0.0, Derived::kLineEnd, 0.0), p));
  }
  bool DrawWireframe(CWireframeViewBase& view, int32_t, bool) override {
    return DrawPreviewMesh(Meshes().Selected(), view);
  }

  // The fall-off of a light that has one.
  Value Falloff() const requires(Count == 1) { return falloffs_[0]; }
  void SetFalloff(Value falloff) requires(Count == 1) { falloffs_[0] = falloff; }

  // A new light of the class with its defaults; null when it cannot be made or is not valid.
  static C3dObject* Create() { return NewElementWithDefaults<Derived>(); }
  // The class's one wire shape: made empty at start-up, filled by every rebuild whatever the
  // detail levels, destroyed at shut-down.
  static int32_t CreatePreviewMeshes() { return Meshes().Create(); }
  static int32_t DeletePreviewMeshes() { return Meshes().Delete(); }
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
    return Meshes().Build(a, b, c, &Derived::FillPreviewMesh);
  }
  static const CPreviewMesh* PreviewMesh() { return Meshes().Selected(); }

 protected:
  // The u, v of a gel point on a round far face: the angle about the axis from +x, as a fraction
  // of a turn, and the distance from the axis.
  static void RoundGelUV(double x, double z, double& u, double& v) {
    const double rho = std::sqrt(x * x + z * z);
    u = 0.0;
    if (rho > 0.0) u = std::acos(std::clamp(x / rho, -1.0, 1.0)) / CMath::_2pi_;
    if (z < 0.0) u = 1.0 - u;
    v = rho;
  }

  Value falloffs_[Count] = {};

 private:
  static CPreviewMeshLevels& Meshes() {
    static CPreviewMeshLevels meshes(1);
    return meshes;
  }

  void SetOwnReadState(std::unique_ptr<ShapedLightReadState> state) { ownReadState_ = std::move(state); }

  // An infinite light seen by a render ray has no far end: its sides run down to a floor far
  // below; the first-hit test leaves the far face out, the all-hits test closes the solid there.
  // Pick rays always meet the finite shape, so that the light can be clicked where it is drawn.
  // Null for the finite shape (the unit shape's own far face), else the floor to test with.
  const CShapeFloor* InfiniteFloor(const CRay& ray, bool allHits) const {
    static constexpr CShapeFloor kOpenFloor{-1000000.0, false};
    static constexpr CShapeFloor kClosedFloor{-1000000.0, true};
    if (!(RenderFlags() & kRenderInfinite) || ray.pick) return nullptr;
    return allHits ? &kClosedFloor : &kOpenFloor;
  }

  std::unique_ptr<ShapedLightReadState> ownReadState_;
};

template <class Derived, class Shape, typename Value, int32_t Count>
int32_t C3dShapedLight<Derived, Shape, Value, Count>::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dLight::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultBadFormat;
  CByteReader in(data + offset, kOwnRecordSize, PartIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.U32();  // version
  for (Value& falloff : falloffs_) {
    if constexpr (kSingle)
      falloff = in.F32();
    else
      falloff = in.F64();
  }
  uint32_t trackIds[Count];
  for (uint32_t& id : trackIds) id = in.U32();
  offset += kOwnRecordSize;
  std::unique_ptr<ShapedLightReadState> state(new ShapedLightReadState);
  if (!state) return kResultOutOfMemory;
  std::copy(std::begin(trackIds), std::end(trackIds), state->trackIds);
  SetOwnReadState(std::move(state));
  return kResultOK;
}

template <class Derived, class Shape, typename Value, int32_t Count>
int32_t C3dShapedLight<Derived, Shape, Value, Count>::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dLight::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kOwnRecordSize, Endian::Little);
  out.U32(1);  // version
  for (const Value falloff : falloffs_) {
    if constexpr (kSingle)
      out.F32(falloff);
    else
      out.F64(falloff);
  }
  for (int32_t i = 0; i < Count; ++i) out.U32(StoredTrackId(kFirstFalloffParam + i));
  offset += kOwnRecordSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

template <class Derived, class Shape, typename Value, int32_t Count>
int32_t C3dShapedLight<Derived, Shape, Value, Count>::ReadElement(CSpoolSys* system, CSubscriber* buffer,
                                                                  int32_t id) {
  int32_t result = C3dLight::ReadElement(system, buffer, id);
  if (result != kResultOK || !ownReadState_) return result;
  const TrackReader reader = kSingle ? &ReadTrackEntry32 : &ReadScalarTrackEntry;
  for (int32_t i = 0; i < Count; ++i) {
    if (ownReadState_->trackIds[i] == 0) continue;
    result = ReadParamTrack(system, buffer, kFirstFalloffParam + i, Derived::kTrackNames[i],
                            ownReadState_->trackIds[i], reader);
    if (result != kResultOK) return result;
  }
  SetOwnReadState(nullptr);
  return kResultOK;
}

template <class Derived, class Shape, typename Value, int32_t Count>
int32_t C3dShapedLight<Derived, Shape, Value, Count>::WriteElement(CResourceEnv* environment,
                                                                   CSubscriber* buffer) {
  const TrackWriter writer = kSingle ? &WriteTrackEntry32 : &WriteScalarTrackEntry;
  for (int32_t i = 0; i < Count; ++i) {
    const int32_t result =
        WriteParamTrack(environment, buffer, kFirstFalloffParam + i, Derived::kTrackNames[i], writer);
    if (result != kResultOK) return result;
  }
  return C3dLight::WriteElement(environment, buffer);
}

template <class Derived, class Shape, typename Value, int32_t Count>
int32_t C3dShapedLight<Derived, Shape, Value, Count>::CreateTrack(int32_t parameter) {
  const int32_t result = C3dLight::CreateTrack(parameter);
  const int32_t index = parameter - kFirstFalloffParam;
  if (result != kResultOK || index < 0 || index >= Count) return result;
  if constexpr (kSingle)
    return Tracks().NewFloatTrack(parameter, &falloffs_[index], CFloatLerp::Shared());
  else
    return Tracks().NewDoubleTrack(parameter, &falloffs_[index], CDoubleLerp::Shared());
}
