/*
 * Answers rays, density and inside tests by taking the ray or point into the light's own space and
 * passing it to CUnitSphere, so the transform alone gives the body its size and place.
 * Illumination takes the same path: the lit point, seen from the light, picks the spot on the body
 * whose material filters the colour. The preview meshes are one static set shared by the lights of
 * this kind.
 */
#include "objects/C3dSphereLight.h"

#include <cmath>

#include "math/CMath.h"
#include "math/CRay.h"
#include "objects/PrimitiveRays.h"
#include "scene/CPreviewMeshLevels.h"

namespace {

CPreviewMeshLevels& SphereLightMeshes() {
  static CPreviewMeshLevels meshes(1);
  return meshes;
}

}  // namespace

C3dObject* C3dSphereLight::Create() { return NewElementWithDefaults<C3dSphereLight>(); }

bool C3dSphereLight::FirstHit(CRay& ray) {
  TakeRayIntoObjectSpace(*this, ray);
  CLocalHit hit;
  const bool found = CUnitSphere::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax,
                                           ray.wantsSurfaceParameters, hit);
  return WriteFirstHit(*this, ray, found, hit);
}

bool C3dSphereLight::AllHits(CRay& ray, bool) {
  TakeRayIntoObjectSpace(*this, ray);
  // A line meets a sphere at most twice, so two places are enough.
  CLocalHit hits[2];
  const int n =
      CUnitSphere::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters, hits);
  return RecordCrossings(*this, ray, hits, n);
}

double C3dSphereLight::GetDensity(const C3dVector& point) {
  // The density falls linearly with distance from the centre: a point at radius 0.25 gives 0.75,
  // one at radius 2 gives -1.
  return 1.0 - std::sqrt(ToLightSpace(point).LengthSq());
}

bool C3dSphereLight::IsInside(const C3dVector& point) { return CUnitSphere::IsInside(ToLightSpace(point)); }

bool C3dSphereLight::DrawWireframe(CWireframeViewBase& view, int32_t, bool) {
  return DrawPreviewMesh(SphereLightMeshes().Selected(), view);
}

void C3dSphereLight::Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                                double& intensity) {
  colour = Color();
  intensity = Intensity();
  if (!GelIsTextured()) {
    // Without a texture the place on the body does not matter, so a fixed point is passed and the
    // transform is spared.
    FilterByGel(context, C3dVector(0.0, 0.0, 0.0), 0.0, 0.0, colour);
    return;
  }
  // The point of the body that faces the lit point; from the very centre, the top of the body.
  const C3dVector q = ToLightSpace(point);
  const double lengthSq = q.LengthSq();
  // Scales q to unit length: (0, 3, 4) has a squared length of 25 and becomes (0, 0.6, 0.8). The
  // test keeps a zero length away from the inverse root.
  const C3dVector e = lengthSq > 0.0 ? q * CMath::sqrtinv_(lengthSq) : C3dVector(0.0, 1.0, 0.0);
  double u, v;
  CUnitSphere::SurfaceUV(e, u, v);
  FilterByGel(context, e, u, v, colour);
}

int32_t C3dSphereLight::CreatePreviewMeshes() { return SphereLightMeshes().Create(); }
int32_t C3dSphereLight::DeletePreviewMeshes() { return SphereLightMeshes().Delete(); }
int32_t C3dSphereLight::BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c) {
  return SphereLightMeshes().Build(a, b, c, &FillPreviewMesh);
}
const CPreviewMesh* C3dSphereLight::PreviewMesh() { return SphereLightMeshes().Selected(); }

int32_t C3dSphereLight::FillPreviewMesh(CPreviewMesh& mesh, uint32_t) {
  return CUnitSphere::FillPreviewMesh(mesh, 6);
}
