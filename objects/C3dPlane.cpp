#include "objects/C3dPlane.h"

#include "objects/C3dGroupType.h"
#include "objects/CUnitPlane.h"
#include "objects/PrimitiveRays.h"
#include "render/CRay.h"

static_assert(C3dPlane::kRenderBooleanMember == C3dGroupType::kRenderBoolMember,
              "the plane reads the bit the group's render preparation sets");

namespace {
CPreviewMeshLevels gMeshes(1);
}  // namespace

C3dObject* C3dPlane::Create() {
  C3dPlane* object = new C3dPlane();
  if (!object) return nullptr;
  if (!object->IsValid()) {
    delete object;
    return nullptr;
  }
  object->SetDefaults();
  return object;
}

bool C3dPlane::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = CUnitPlane::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                          ray.pick != 0, ray.wantsSurfaceParameters, hit);
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dPlane::AllHits(CRay& ray, bool closing) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hits[2];
  const int n = CUnitPlane::Crossings(ray.objectOrigin, ray.objectDirection,
                                      ray.wantsSurfaceParameters, closing, hits);
  return RecordCrossings(*this, ray, hits, n);
}

bool C3dPlane::IsInside(const C3dVector& point) {
  if (!(RenderFlags() & kRenderBooleanMember)) return false;
  return IsInsideInObjectSpace(*this, point, &CUnitPlane::IsInside);
}

const C3dBox& C3dPlane::GetLocalBounds() const { return CUnitPlane::LocalBox(); }

void C3dPlane::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  CUnitPlane::WorldBounds(box, world);
}

bool C3dPlane::DrawWireframe(CWireframeViewBase& view, int32_t, bool) {
  return DrawPreviewMesh(gMeshes.Selected(), view);
}

int32_t C3dPlane::CreatePreviewMeshes() { return gMeshes.Create(); }
int32_t C3dPlane::DeletePreviewMeshes() { return gMeshes.Delete(); }
int32_t C3dPlane::BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  return gMeshes.Build(a, b, c, &CUnitPlane::FillPreviewMesh);
}
const CPreviewMeshLevels& C3dPlane::PreviewMeshes() { return gMeshes; }
