#include "objects/C3dCylLight.h"

#include <algorithm>
#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "objects/CPreviewMeshLevels.h"
#include "objects/CUnitCylinder.h"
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

C3dCylLight::~C3dCylLight() { SetOwnReadState(nullptr); }

C3dObject* C3dCylLight::Create() {
  auto* light = new C3dCylLight;
  if (!light) return nullptr;
  if (!light->IsValid()) {
    delete light;
    return nullptr;
  }
  light->SetDefaults();
  return light;
}

int32_t C3dCylLight::CopyTo(C3dElement* destination) const {
  if (auto* light = dynamic_cast<C3dCylLight*>(destination)) light->falloff_ = falloff_;
  return C3dLight::CopyTo(destination);
}

void C3dCylLight::SetOwnReadState(CylLightReadState* state) {
  if (state == ownReadState_) return;
  delete ownReadState_;
  ownReadState_ = state;
}

void C3dCylLight::DiscardReadState() {
  SetOwnReadState(nullptr);
  C3dLight::DiscardReadState();
}

int32_t C3dCylLight::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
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
  auto* state = new CylLightReadState;
  if (!state) return kResultOutOfMemory;
  state->trackId = trackId;
  SetOwnReadState(state);
  return kResultOK;
}

int32_t C3dCylLight::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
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

int32_t C3dCylLight::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dLight::ReadElement(system, buffer, id);
  if (result != kResultOK || !ownReadState_) return result;
  if (ownReadState_->trackId != 0) {
    result = ReadParamTrack(system, buffer, kParamFalloff, "CylL_eFalloff", ownReadState_->trackId, &ReadScalarTrackEntry);
    if (result != kResultOK) return result;
  }
  SetOwnReadState(nullptr);
  return kResultOK;
}

int32_t C3dCylLight::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  const int32_t result = WriteParamTrack(environment, buffer, kParamFalloff, "CylL_eFalloff", &WriteScalarTrackEntry);
  if (result != kResultOK) return result;
  return C3dLight::WriteElement(environment, buffer);
}

int32_t C3dCylLight::CreateTrack(int32_t parameter) {
  const int32_t result = C3dLight::CreateTrack(parameter);
  if (result != kResultOK || parameter != kParamFalloff) return result;
  return Tracks().NewDoubleTrack(parameter, &falloff_, CDoubleLerp::Shared());
}

void C3dCylLight::BindTracks() {
  if (CAnimTrack* track = Tracks().GetTrack(kParamFalloff)) track->SetLiveValue(&falloff_);
  C3dLight::BindTracks();
}

int32_t C3dCylLight::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter == kParamFalloff) return GetParamDescription(kParamsCylinderLight, 0, text);
  return C3dLight::GetParamName(parameter, text);
}

void C3dCylLight::Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                             double& intensity) {
  const C3dVector p = ToLightSpace(point);
  if (p.y > 1.0) {
    intensity = 0.0;
    return;
  }
  // The column test is made in single precision.
  const float r = std::sqrt(float(p.x * p.x + p.z * p.z));
  if (r > 1.0f) {
    intensity = 0.0;
    return;
  }
  double factor = 1.0;
  if (falloff_ != 0.0) {
    const double edge = 1.0 - double(r) * double(r);  // 1 on the axis, 0 at the edge
    factor = falloff_ == 1.0 ? edge : std::pow(edge, falloff_);
  }
  if (!SendLight(factor, colour, intensity)) return;
  const C3dVector gel(p.x, -1.0, p.z);  // straight below the point on the bottom disc
  double u = 0.0, v = 0.0;
  if (GelIsTextured()) {
    const double rho = std::sqrt(p.x * p.x + p.z * p.z);
    if (rho > 0.0) u = std::acos(std::clamp(p.x / rho, -1.0, 1.0)) / CMath::_2pi_;
    if (p.z < 0.0) u = 1.0 - u;
    v = rho;
  }
  FilterByGel(context, gel, u, v, colour);
}

bool C3dCylLight::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = CUnitCylinder::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                         ray.wantsSurfaceParameters, hit,
                                         InfiniteLightFloor(*this, ray, false));
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dCylLight::AllHits(CRay& ray, bool) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hits[2];
  const int n = CUnitCylinder::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters,
                                     hits, InfiniteLightFloor(*this, ray, true));
  return RecordCrossings(*this, ray, hits, n);
}

bool C3dCylLight::IsInside(const C3dVector& point) {
  const C3dVector p = ToLightSpace(point);
  if (p.y >= 1.0) return false;
  if (p.y <= -1.0 && !(RenderFlags() & kRenderInfinite)) return false;
  return std::sqrt(p.x * p.x + p.z * p.z) < 1.0;
}

const C3dBox& C3dCylLight::GetLocalBounds() const { return CUnitCylinder::LocalBox(); }

void C3dCylLight::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  // The cylinder, and the direction line below it that the preview draws.
  CUnitCylinder::WorldBounds(box, world);
  C3dVector p;
  box.Extend(world.TransformPoint(C3dVector(0.0, 0.0, 0.0), p));
  box.Extend(world.TransformPoint(C3dVector(0.0, -2.0, 0.0), p));
}

bool C3dCylLight::DrawWireframe(CWireframeViewBase& view, int32_t, bool) {
  return DrawPreviewMesh(gMesh.Selected(), view);
}

int32_t C3dCylLight::CreatePreviewMeshes() { return gMesh.Create(); }
int32_t C3dCylLight::DeletePreviewMeshes() { return gMesh.Delete(); }
int32_t C3dCylLight::BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  return gMesh.Build(a, b, c, &FillPreviewMesh);
}
const CPreviewMesh* C3dCylLight::PreviewMesh() { return gMesh.Selected(); }

int32_t C3dCylLight::FillPreviewMesh(CPreviewMesh& mesh, uint32_t) {
  // A hexagonal prism and the line that shows the light's direction.
  constexpr uint32_t kRing = 6;
  mesh.Clear();
  uint32_t made = 0;
  if (!mesh.AddRingVertices(kRing, 1.0, &made)) return kResultOutOfMemory;  // 60-degree steps: exactly six
  for (uint32_t i = 0; i < kRing; ++i) {
    const C3dVector top = mesh.Vertices()[i];
    if (!mesh.AddVertex(C3dVector(top.x, -1.0, top.z))) return kResultOutOfMemory;
  }
  for (uint32_t i = 0; i < kRing; ++i) {
    const uint32_t next = (i + 1) % kRing;
    if (!mesh.AddEdge(i, next) || !mesh.AddEdge(i, kRing + i) || !mesh.AddEdge(kRing + i, kRing + next))
      return kResultOutOfMemory;
  }
  if (!mesh.AddVertex(C3dVector(0.0, 0.0, 0.0)) || !mesh.AddVertex(C3dVector(0.0, -2.0, 0.0)) ||
      !mesh.AddEdge(2 * kRing, 2 * kRing + 1))
    return kResultOutOfMemory;
  return kResultOK;
}
