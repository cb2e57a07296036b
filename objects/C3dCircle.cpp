/*
 * Makes a flat disc into a scene object by joining the shared unit circle geometry to the ray and
 * drawing code. A ray is first taken into object space, tested there against the unit circle, and
 * the result is then written back to the ray or recorded as crossings. Drawing picks from one
 * table of preview meshes that all circles share, which the static functions create, fill and
 * delete.
 */
#include "objects/C3dCircle.h"

#include "objects/PrimitiveRays.h"
#include "objects/CUnitCircle.h"
#include "render/CRay.h"

namespace {
// How far behind a crossing the closing crossing for the boolean groups lies.
constexpr double kClosingOffset = 1e-7;
}  // namespace

namespace {
CPreviewMeshLevels gMeshes(3);
}  // namespace

C3dObject* C3dCircle::Create() {
  C3dCircle* object = new C3dCircle();
  if (!object) return nullptr;
  // A constructor cannot return a failure, so validity is asked afterwards, and defaults are set
  // only on a valid object. The caller receives a plain pointer to a new object.
  if (!object->IsValid()) {
    delete object;
    return nullptr;
  }
  object->SetDefaults();
  return object;
}

bool C3dCircle::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = CUnitCircle::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                     ray.wantsSurfaceParameters, hit);
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dCircle::AllHits(CRay& ray, bool closing) {
  TakeRayIntoObjectSpace(*this, ray);
  const C3dVector& o = ray.objectOrigin;
  const C3dVector& d = ray.objectDirection;
  CLocalHit hits[2];
  int n = CUnitCircle::Crossings(o, d, ray.wantsSurfaceParameters, hits);
  // A disc has no thickness and gives one crossing, so a second is added to close it. A hit at t =
  // 5 is closed at 5.0000001; hits has two places for this.
  if (n == 1 && closing) {
    // The closing crossing lies just behind the surface, its point computed in full.
    CLocalHit& back = hits[1];
    back = hits[0];
    back.t = hits[0].t + kClosingOffset;
    back.point = C3dVector(o.x + back.t * d.x, o.y + back.t * d.y, o.z + back.t * d.z);
    back.closing = true;
    // The copy still carries the values of the front point, so they are worked out again for the
    // moved one.
    if (ray.wantsSurfaceParameters) CUnitCircle::SurfaceAt(back);
    n = 2;
  }
  return RecordCrossings(*this, ray, hits, n);
}

bool C3dCircle::IsInside(const C3dVector&) { return false; }  // a disc has no inside

const C3dBox& C3dCircle::GetLocalBounds() const { return CUnitCircle::LocalBox(); }

void C3dCircle::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  CUnitCircle::WorldBounds(box, world);
}

bool C3dCircle::DrawWireframe(CWireframeViewBase& view, int32_t, bool fast) {
  return DrawPreviewMesh(gMeshes.Choose(fast, Flags() & kSelected), view);
}

int32_t C3dCircle::CreatePreviewMeshes() { return gMeshes.Create(); }
int32_t C3dCircle::DeletePreviewMeshes() { return gMeshes.Delete(); }
int32_t C3dCircle::BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  return gMeshes.Build(a, b, c, &FillPreviewMesh);
}
int32_t C3dCircle::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
  return CUnitCircle::FillPreviewMesh(mesh, level);
}
const CPreviewMeshLevels& C3dCircle::PreviewMeshes() { return gMeshes; }
