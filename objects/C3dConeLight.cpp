#include "objects/C3dConeLight.h"

#include <algorithm>
#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "objects/CPreviewMeshLevels.h"
#include "objects/CUnitCone.h"
#include "objects/PrimitiveRays.h"
#include "objects/RoundBounds.h"
#include "objects/ShapedLightReadStates.h"
#include "objects/ShapedLightRays.h"
#include "quorl/ByteOrder.h"
#include "quorl/CMemBlock.h"
#include "quorl/CSpoolMem.h"
#include "render/CRay.h"
#include "scene/CLinearLerps.h"
#include "scene/TimeLineDescriptions.h"
#include "scene/TrackEntries.h"

namespace {
CPreviewMeshLevels gMesh(1);
}  // namespace

C3dConeLight::~C3dConeLight() { SetOwnReadState(nullptr); }

C3dObject* C3dConeLight::Create() {
  auto* light = new C3dConeLight;
  if (!light) return nullptr;
  if (!light->IsValid()) {
    delete light;
    return nullptr;
  }
  light->SetDefaults();
  return light;
}

int32_t C3dConeLight::CopyTo(C3dElement* destination) const {
  if (auto* light = dynamic_cast<C3dConeLight*>(destination)) light->falloff_ = falloff_;
  return C3dLight::CopyTo(destination);
}

void C3dConeLight::SetOwnReadState(ConeLightReadState* state) {
  if (state == ownReadState_) return;
  delete ownReadState_;
  ownReadState_ = state;
}

void C3dConeLight::DiscardReadState() {
  SetOwnReadState(nullptr);
  C3dLight::DiscardReadState();
}

int32_t C3dConeLight::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dLight::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultBadFormat;
  CByteReader in(data + offset, kOwnRecordSize, PartIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.U32();  // version
  falloff_ = in.F64();
  const uint32_t trackId = in.U32();
  offset += kOwnRecordSize;
  auto* state = new ConeLightReadState;
  if (!state) return kResultOutOfMemory;
  state->trackId = trackId;
  SetOwnReadState(state);
  return kResultOK;
}

int32_t C3dConeLight::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dLight::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kOwnRecordSize, Endian::Little);
  out.U32(1);  // version
  out.F64(falloff_);
  out.U32(StoredTrackId(kParamFalloff));
  offset += kOwnRecordSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

int32_t C3dConeLight::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dLight::ReadElement(system, buffer, id);
  if (result != kResultOK || !ownReadState_) return result;
  if (ownReadState_->trackId != 0) {
    result = ReadParamTrack(system, buffer, kParamFalloff, "ConL_eFallOff", ownReadState_->trackId, &ReadScalarTrackEntry);
    if (result != kResultOK) return result;
  }
  SetOwnReadState(nullptr);
  return kResultOK;
}

int32_t C3dConeLight::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  const int32_t result = WriteParamTrack(environment, buffer, kParamFalloff, "ConL_eFallOff", &WriteScalarTrackEntry);
  if (result != kResultOK) return result;
  return C3dLight::WriteElement(environment, buffer);
}

int32_t C3dConeLight::CreateTrack(int32_t parameter) {
  const int32_t result = C3dLight::CreateTrack(parameter);
  if (result != kResultOK || parameter != kParamFalloff) return result;
  return Tracks().NewDoubleTrack(parameter, &falloff_, CDoubleLerp::Shared());
}

void C3dConeLight::BindTracks() {
  if (CAnimTrack* track = Tracks().GetTrack(kParamFalloff)) track->SetLiveValue(&falloff_);
  C3dLight::BindTracks();
}

int32_t C3dConeLight::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter == kParamFalloff) return GetParamDescription(kParamsConeLight, 0, text);
  return C3dLight::GetParamName(parameter, text);
}

void C3dConeLight::Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                              double& intensity) {
  const C3dVector p = ToLightSpace(point);
  if (p.y > 1.0) {
    intensity = 0.0;
    return;
  }
  C3dVector d(p.x, p.y - 1.0, p.z);
  d = d * CMath::sqrtinv_(d.LengthSq());
  const double c = -d.y;
  // Written so that the apex itself, which has no direction, counts as outside.
  if (!(c >= kCosHalfAngle)) {
    intensity = 0.0;
    return;
  }
  double factor = 1.0;
  if (falloff_ != 0.0) {
    const double t = (c - kCosHalfAngle) * kRimScale;  // 0 on the rim, 1 on the axis
    factor = falloff_ == 1.0 ? t : std::pow(t, falloff_);
  }
  if (!SendLight(factor, colour, intensity)) return;
  C3dVector gel(0.0, -1.0, 0.0);
  double u = 0.0, v = 0.0;
  if (GelIsTextured()) {
    // Where the line from the apex through the point meets the base plane.
    const double s = -2.0 / d.y;
    gel = C3dVector(s * d.x, -1.0, s * d.z);
    const double rho = std::sqrt(gel.x * gel.x + gel.z * gel.z);
    if (rho > 0.0) u = std::acos(std::clamp(gel.x / rho, -1.0, 1.0)) / CMath::_2pi_;
    if (gel.z < 0.0) u = 1.0 - u;
    v = rho;
  }
  FilterByGel(context, gel, u, v, colour);
}

bool C3dConeLight::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = CUnitCone::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                         ray.wantsSurfaceParameters, hit,
                                         InfiniteLightFloor(*this, ray, false));
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dConeLight::AllHits(CRay& ray, bool) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hits[2];
  const int n = CUnitCone::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters,
                                     hits, InfiniteLightFloor(*this, ray, true));
  return RecordCrossings(*this, ray, hits, n);
}

bool C3dConeLight::IsInside(const C3dVector& point) {
  const C3dVector p = ToLightSpace(point);
  if (p.y >= 1.0) return false;
  if (p.y <= -1.0 && !(RenderFlags() & kRenderInfinite)) return false;
  return std::sqrt(p.x * p.x + p.z * p.z) < (1.0 - p.y) * 0.5;
}

const C3dBox& C3dConeLight::GetLocalBounds() const { return CUnitCone::LocalBox(); }

void C3dConeLight::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  // The cone, and the direction line below it that the preview draws.
  CUnitCone::WorldBounds(box, world);
  C3dVector p;
  box.Extend(world.TransformPoint(C3dVector(0.0, 0.0, 0.0), p));
  box.Extend(world.TransformPoint(C3dVector(0.0, -2.0, 0.0), p));
}

bool C3dConeLight::DrawWireframe(CWireframeViewBase& view, int32_t, bool) {
  return DrawPreviewMesh(gMesh.Selected(), view);
}

int32_t C3dConeLight::CreatePreviewMeshes() { return gMesh.Create(); }
int32_t C3dConeLight::DeletePreviewMeshes() { return gMesh.Delete(); }
int32_t C3dConeLight::BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  return gMesh.Build(a, b, c, &FillPreviewMesh);
}
const CPreviewMesh* C3dConeLight::PreviewMesh() { return gMesh.Selected(); }

int32_t C3dConeLight::FillPreviewMesh(CPreviewMesh& mesh, uint32_t) {
  // A hexagonal pyramid and the line that shows the light's direction.
  constexpr uint32_t kRim = 6, kApex = 6;
  mesh.Clear();
  uint32_t made = 0;
  if (!mesh.AddRingVertices(kRim, -1.0, &made)) return kResultOutOfMemory;  // 60-degree steps: exactly six
  if (!mesh.AddVertex(C3dVector(0.0, 1.0, 0.0))) return kResultOutOfMemory;
  for (uint32_t i = 0; i < kRim; ++i)
    if (!mesh.AddEdge(i, (i + 1) % kRim) || !mesh.AddEdge(i, kApex)) return kResultOutOfMemory;
  if (!mesh.AddVertex(C3dVector(0.0, 0.0, 0.0)) || !mesh.AddVertex(C3dVector(0.0, -2.0, 0.0)) ||
      !mesh.AddEdge(kApex + 1, kApex + 2))
    return kResultOutOfMemory;
  return kResultOK;
}
