#include "objects/C3dCubeLight.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "objects/CPreviewMeshLevels.h"
#include "objects/CUnitCube.h"
#include "objects/PrimitiveRays.h"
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
const char* const kFalloffNames[2] = {"CubeL_eFalloffX", "CubeL_eFalloffY"};
}  // namespace

namespace {
CPreviewMeshLevels gMesh(1);
}  // namespace

C3dCubeLight::~C3dCubeLight() { SetOwnReadState(nullptr); }

C3dObject* C3dCubeLight::Create() {
  auto* light = new C3dCubeLight;
  if (!light) return nullptr;
  if (!light->IsValid()) {
    delete light;
    return nullptr;
  }
  light->SetDefaults();
  return light;
}

int32_t C3dCubeLight::CopyTo(C3dElement* destination) const {
  if (auto* light = dynamic_cast<C3dCubeLight*>(destination)) {
    light->falloffX_ = falloffX_;
    light->falloffY_ = falloffY_;
  }
  return C3dLight::CopyTo(destination);
}

void C3dCubeLight::SetOwnReadState(CubeLightReadState* state) {
  if (state == ownReadState_) return;
  delete ownReadState_;
  ownReadState_ = state;
}

void C3dCubeLight::DiscardReadState() {
  SetOwnReadState(nullptr);
  C3dLight::DiscardReadState();
}

int32_t C3dCubeLight::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dLight::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultBadFormat;
  CByteReader in(data + offset, kOwnRecordSize, PartIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.U32();  // version
  falloffX_ = in.F32();
  falloffY_ = in.F32();
  const uint32_t trackX = in.U32();
  const uint32_t trackY = in.U32();
  offset += kOwnRecordSize;
  auto* state = new CubeLightReadState;
  if (!state) return kResultOutOfMemory;
  state->trackIds[0] = trackX;
  state->trackIds[1] = trackY;
  SetOwnReadState(state);
  return kResultOK;
}

int32_t C3dCubeLight::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dLight::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kOwnRecordSize, Endian::Little);
  out.U32(1);  // version
  out.F32(falloffX_);
  out.F32(falloffY_);
  out.U32(StoredTrackId(kParamFalloffX));
  out.U32(StoredTrackId(kParamFalloffY));
  offset += kOwnRecordSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

int32_t C3dCubeLight::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dLight::ReadElement(system, buffer, id);
  if (result != kResultOK || !ownReadState_) return result;
  for (int32_t i = 0; i < 2; ++i) {
    if (ownReadState_->trackIds[i] == 0) continue;
    result = ReadParamTrack(system, buffer, kParamFalloffX + i, kFalloffNames[i], ownReadState_->trackIds[i],
                            &ReadTrackEntry32);
    if (result != kResultOK) return result;
  }
  SetOwnReadState(nullptr);
  return kResultOK;
}

int32_t C3dCubeLight::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t result =
        WriteParamTrack(environment, buffer, kParamFalloffX + i, kFalloffNames[i], &WriteTrackEntry32);
    if (result != kResultOK) return result;
  }
  return C3dLight::WriteElement(environment, buffer);
}

int32_t C3dCubeLight::CreateTrack(int32_t parameter) {
  const int32_t result = C3dLight::CreateTrack(parameter);
  if (result != kResultOK) return result;
  if (parameter == kParamFalloffX) return Tracks().NewFloatTrack(parameter, &falloffX_, CFloatLerp::Shared());
  if (parameter == kParamFalloffY) return Tracks().NewFloatTrack(parameter, &falloffY_, CFloatLerp::Shared());
  return kResultOK;
}

void C3dCubeLight::BindTracks() {
  if (CAnimTrack* track = Tracks().GetTrack(kParamFalloffX)) track->SetLiveValue(&falloffX_);
  if (CAnimTrack* track = Tracks().GetTrack(kParamFalloffY)) track->SetLiveValue(&falloffY_);
  C3dLight::BindTracks();
}

int32_t C3dCubeLight::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter == kParamFalloffX || parameter == kParamFalloffY)
    return GetParamDescription(kParamsCubeLight, parameter - kParamFalloffX, text);
  return C3dLight::GetParamName(parameter, text);
}

void C3dCubeLight::Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                              double& intensity) {
  const C3dVector p = ToLightSpace(point);
  if (p.y > 0.5) {
    intensity = 0.0;
    return;
  }
  // The column test is made in single precision.
  const float fx = float(std::fabs(p.x)), fz = float(std::fabs(p.z));
  if (fx > 0.5f || fz > 0.5f) {
    intensity = 0.0;
    return;
  }
  double factor = 1.0;
  if (falloffX_ != 0.0f || falloffY_ != 0.0f) {
    // 1 on the column's centre line, 0 on its sides.
    const double ax = 1.0 - (2.0 * fx) * (2.0 * fx);
    const double az = 1.0 - (2.0 * fz) * (2.0 * fz);
    factor = (falloffX_ == 1.0f && falloffY_ == 1.0f) ? ax * az
                                                       : std::pow(az, double(falloffY_)) * std::pow(ax, double(falloffX_));
  }
  if (!SendLight(factor, colour, intensity)) return;
  // Straight below the point on the bottom face, u and v running 0 to 1 across it.
  FilterByGel(context, C3dVector(p.x, -0.5, p.z), p.x + 0.5, p.z + 0.5, colour);
}

bool C3dCubeLight::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = CUnitCube::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                         ray.wantsSurfaceParameters, hit,
                                         InfiniteLightFloor(*this, ray, false));
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dCubeLight::AllHits(CRay& ray, bool) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hits[2];
  const int n = CUnitCube::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters,
                                     hits, InfiniteLightFloor(*this, ray, true));
  return RecordCrossings(*this, ray, hits, n);
}

bool C3dCubeLight::IsInside(const C3dVector& point) {
  const C3dVector p = ToLightSpace(point);
  if (!(p.x > -0.5 && p.x < 0.5 && p.z > -0.5 && p.z < 0.5 && p.y < 0.5)) return false;
  return p.y > -0.5 || (RenderFlags() & kRenderInfinite) != 0;
}

const C3dBox& C3dCubeLight::GetLocalBounds() const { return CUnitCube::LocalBox(); }

void C3dCubeLight::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  // The box, and the direction line below it that the preview draws.
  CUnitCube::WorldBounds(box, world);
  C3dVector p;
  box.Extend(world.TransformPoint(C3dVector(0.0, 0.0, 0.0), p));
  box.Extend(world.TransformPoint(C3dVector(0.0, -1.0, 0.0), p));
}

bool C3dCubeLight::DrawWireframe(CWireframeViewBase& view, int32_t, bool) {
  return DrawPreviewMesh(gMesh.Selected(), view);
}

int32_t C3dCubeLight::CreatePreviewMeshes() { return gMesh.Create(); }
int32_t C3dCubeLight::DeletePreviewMeshes() { return gMesh.Delete(); }
int32_t C3dCubeLight::BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  return gMesh.Build(a, b, c, &FillPreviewMesh);
}
const CPreviewMesh* C3dCubeLight::PreviewMesh() { return gMesh.Selected(); }

int32_t C3dCubeLight::FillPreviewMesh(CPreviewMesh& mesh, uint32_t) {
  // The box's twelve edges and the line that shows the light's direction.
  static const C3dVector kCorners[8] = {
      C3dVector(-0.5, 0.5, -0.5), C3dVector(0.5, 0.5, -0.5), C3dVector(0.5, -0.5, -0.5),
      C3dVector(-0.5, -0.5, -0.5), C3dVector(-0.5, 0.5, 0.5), C3dVector(0.5, 0.5, 0.5),
      C3dVector(0.5, -0.5, 0.5), C3dVector(-0.5, -0.5, 0.5)};
  static const uint32_t kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                         {3, 7}, {2, 6}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
  mesh.Clear();
  for (const C3dVector& corner : kCorners)
    if (!mesh.AddVertex(corner)) return kResultOutOfMemory;
  for (const auto& edge : kEdges)
    if (!mesh.AddEdge(edge[0], edge[1])) return kResultOutOfMemory;
  if (!mesh.AddVertex(C3dVector(0.0, 0.0, 0.0)) || !mesh.AddVertex(C3dVector(0.0, -1.0, 0.0)) ||
      !mesh.AddEdge(8, 9))
    return kResultOutOfMemory;
  return kResultOK;
}
