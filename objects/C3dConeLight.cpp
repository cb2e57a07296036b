#include "objects/C3dConeLight.h"

#include <cmath>

#include "math/CMath.h"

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
    RoundGelUV(gel.x, gel.z, u, v);
  }
  FilterByGel(context, gel, u, v, colour);
}

bool C3dConeLight::IsInside(const C3dVector& point) {
  const C3dVector p = ToLightSpace(point);
  if (p.y >= 1.0) return false;
  if (p.y <= -1.0 && !(RenderFlags() & kRenderInfinite)) return false;
  return std::sqrt(p.x * p.x + p.z * p.z) < (1.0 - p.y) * 0.5;
}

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
