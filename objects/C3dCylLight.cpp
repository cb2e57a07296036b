#include "objects/C3dCylLight.h"

#include <cmath>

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
  if (Falloff() != 0.0) {
    const double edge = 1.0 - double(r) * double(r);  // 1 on the axis, 0 at the edge
    factor = Falloff() == 1.0 ? edge : std::pow(edge, Falloff());
  }
  if (!SendLight(factor, colour, intensity)) return;
  const C3dVector gel(p.x, -1.0, p.z);  // straight below the point on the bottom disc
  double u = 0.0, v = 0.0;
  if (GelIsTextured()) RoundGelUV(p.x, p.z, u, v);
  FilterByGel(context, gel, u, v, colour);
}

bool C3dCylLight::IsInside(const C3dVector& point) {
  const C3dVector p = ToLightSpace(point);
  if (p.y >= 1.0) return false;
  if (p.y <= -1.0 && !(RenderFlags() & kRenderInfinite)) return false;
  return std::sqrt(p.x * p.x + p.z * p.z) < 1.0;
}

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
