#include "objects/C3dConeLight.h"

#include <algorithm>
#include <cmath>

#include "math/CMath.h"
#include "objects/CPreviewMeshLevels.h"
#include "objects/CUnitCone.h"
#include "scene/TimeLineDescriptions.h"

namespace {
CPreviewMeshLevels gMesh(1);
constexpr CShapedLightClass kShape{{"ConL_eFallOff", nullptr}, kParamsConeLight, &CUnitCone::LocalBox,
                                   &CUnitCone::FirstHit, &CUnitCone::Crossings, &CUnitCone::WorldBounds,
                                   -2.0, &gMesh};
}  // namespace

C3dConeLight::C3dConeLight() : C3dShapedLight(kShape) {}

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
  if (Falloff() != 0.0) {
    const double t = (c - kCosHalfAngle) * kRimScale;  // 0 on the rim, 1 on the axis
    factor = Falloff() == 1.0 ? t : std::pow(t, Falloff());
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

bool C3dConeLight::IsInside(const C3dVector& point) {
  const C3dVector p = ToLightSpace(point);
  if (p.y >= 1.0) return false;
  if (p.y <= -1.0 && !(RenderFlags() & kRenderInfinite)) return false;
  return std::sqrt(p.x * p.x + p.z * p.z) < (1.0 - p.y) * 0.5;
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
