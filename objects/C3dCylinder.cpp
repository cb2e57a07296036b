/*
 * Serves the cylinder's ray, containment and bounds queries through CUnitCylinder, which knows
 * only the fixed shape in object space. FirstHit and AllHits both convert the ray before asking
 * for intersections, then hand the local result to a helper that completes it for this object.
 * Preview meshes are kept once for the class and picked by drawing speed and selection.
 */
#include "objects/C3dCylinder.h"

#include "objects/PrimitiveRays.h"
#include "objects/CUnitCylinder.h"
#include "render/CRay.h"

namespace {
CPreviewMeshLevels gMeshes(3);
}  // namespace

C3dObject* C3dCylinder::Create() {
  C3dCylinder* object = new C3dCylinder();
  if (!object) return nullptr;
  if (!object->IsValid()) {
    delete object;
    return nullptr;
  }
  object->SetDefaults();
  return object;
}

bool C3dCylinder::FirstHit(CRay& ray) {
  // Must come first: the intersection below reads objectOrigin and objectDirection, which would
  // otherwise belong to whatever object the ray was tested against before.
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = CUnitCylinder::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                     ray.wantsSurfaceParameters, hit);
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dCylinder::AllHits(CRay& ray, bool) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hits[2];
  // Side and caps together give at most two crossings. A ray from y = 3 straight down the axis
  // crosses the caps at t = 2 and t = 4.
  const int n = CUnitCylinder::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters, hits);
  return RecordCrossings(*this, ray, hits, n);
}

bool C3dCylinder::IsInside(const C3dVector& point) {
  return IsInsideInObjectSpace(*this, point, &CUnitCylinder::IsInside);
}

const C3dBox& C3dCylinder::GetLocalBounds() const { return CUnitCylinder::LocalBox(); }

void C3dCylinder::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  CUnitCylinder::WorldBounds(box, world);
}

bool C3dCylinder::DrawWireframe(CWireframeViewBase& view, int32_t, bool fast) {
  return DrawPreviewMesh(gMeshes.Choose(fast, Flags() & kSelected), view);
}

int32_t C3dCylinder::CreatePreviewMeshes() { return gMeshes.Create(); }
int32_t C3dCylinder::DeletePreviewMeshes() { return gMeshes.Delete(); }
int32_t C3dCylinder::BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  return gMeshes.Build(a, b, c, &FillPreviewMesh);
}
int32_t C3dCylinder::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
  return CUnitCylinder::FillPreviewMesh(mesh, level);
}
const CPreviewMeshLevels& C3dCylinder::PreviewMeshes() { return gMeshes; }
