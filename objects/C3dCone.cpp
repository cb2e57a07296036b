/*
 * Answers ray, containment and bounds queries for the cone by handing them to the static routines
 * of CUnitCone. A ray is first taken into object space, where the shape has fixed dimensions, and
 * the local result is then written back to the ray or recorded as crossings. The wireframe meshes
 * belong to one file-wide set, so they must be created and built before a cone is drawn.
 */
#include "objects/C3dCone.h"

#include "objects/PrimitiveRays.h"
#include "objects/CUnitCone.h"
#include "render/CRay.h"

namespace {
// Three detail levels shared by every cone; deleting them affects all cones at once.
CPreviewMeshLevels gMeshes(3);
}  // namespace

C3dObject* C3dCone::Create() {
  C3dCone* object = new C3dCone();
  if (!object) return nullptr;
  if (!object->IsValid()) {
    delete object;
    return nullptr;
  }
  object->SetDefaults();
  return object;
}

bool C3dCone::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = CUnitCone::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                     ray.wantsSurfaceParameters, hit);
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dCone::AllHits(CRay& ray, bool) {
  TakeRayIntoObjectSpace(*this, ray);
  // Two slots are enough because a line enters and leaves a convex solid at most once. A ray from
  // y = 3 straight down the axis meets the apex at t = 2 and the base at t = 4.
  CLocalHit hits[2];
  const int n = CUnitCone::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters, hits);
  return RecordCrossings(*this, ray, hits, n);
}

bool C3dCone::IsInside(const C3dVector& point) {
  return IsInsideInObjectSpace(*this, point, &CUnitCone::IsInside);
}

const C3dBox& C3dCone::GetLocalBounds() const { return CUnitCone::LocalBox(); }

void C3dCone::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  CUnitCone::WorldBounds(box, world);
}

bool C3dCone::DrawWireframe(CWireframeViewBase& view, int32_t, bool fast) {
  return DrawPreviewMesh(gMeshes.Choose(fast, Flags() & kSelected), view);
}

int32_t C3dCone::CreatePreviewMeshes() { return gMeshes.Create(); }
int32_t C3dCone::DeletePreviewMeshes() { return gMeshes.Delete(); }
int32_t C3dCone::BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  return gMeshes.Build(a, b, c, &FillPreviewMesh);
}
int32_t C3dCone::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
  return CUnitCone::FillPreviewMesh(mesh, level);
}
const CPreviewMeshLevels& C3dCone::PreviewMeshes() { return gMeshes; }
