/*
 * Connects the scene object interface to the unit cube's geometry: queries are answered in object
 * space by CUnitCube, and the ray helpers convert on the way in and out. The single preview mesh
 * is held file-wide and serves every cube, so its create, build and delete calls act for the whole
 * class.
 */
#include "objects/C3dCube.h"

#include "objects/PrimitiveRays.h"
#include "objects/CUnitCube.h"
#include "render/CRay.h"

namespace {
CPreviewMeshLevels gMeshes(1);
}  // namespace

C3dObject* C3dCube::Create() {
  C3dCube* object = new C3dCube();
  if (!object) return nullptr;
  // Defaults are set only on an object that constructed properly; a failed one is deleted here, so
  // the caller gets either a usable cube or null.
  if (!object->IsValid()) {
    delete object;
    return nullptr;
  }
  object->SetDefaults();
  return object;
}

bool C3dCube::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = CUnitCube::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                     ray.wantsSurfaceParameters, hit);
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dCube::AllHits(CRay& ray, bool) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hits[2];
  // Unlike FirstHit, this passes no tMin or tMax to the shape. A ray from x = -2 along +x through
  // the centre crosses at t = 1.5 and t = 2.5.
  const int n = CUnitCube::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters, hits);
  return RecordCrossings(*this, ray, hits, n);
}

bool C3dCube::IsInside(const C3dVector& point) {
  return IsInsideInObjectSpace(*this, point, &CUnitCube::IsInside);
}

const C3dBox& C3dCube::GetLocalBounds() const { return CUnitCube::LocalBox(); }

void C3dCube::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  CUnitCube::WorldBounds(box, world);
}

bool C3dCube::DrawWireframe(CWireframeViewBase& view, int32_t, bool) {
  return DrawPreviewMesh(gMeshes.Selected(), view);  // one fixed shape for every view
}

int32_t C3dCube::CreatePreviewMeshes() { return gMeshes.Create(); }
int32_t C3dCube::DeletePreviewMeshes() { return gMeshes.Delete(); }
int32_t C3dCube::BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  return gMeshes.Build(a, b, c, &FillPreviewMesh);
}
int32_t C3dCube::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
  return CUnitCube::FillPreviewMesh(mesh, level);
}
const CPreviewMeshLevels& C3dCube::PreviewMeshes() { return gMeshes; }
