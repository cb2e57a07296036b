#include "objects/C3dPyrLightType.h"

#include <cmath>

#include "scene/CPreviewMesh.h"

void C3dPyrLightType::Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                                 double& intensity) {
  const C3dVector q = ToLightSpace(point);
  // Above the apex nothing is lit; below it the lit square widens without end.
  if (q.y > 0.5) {
    intensity = 0.0;
    return;
  }
  const double halfWidth = -0.5 * (q.y - 0.5);
  const float fx = float(std::fabs(q.x)), fz = float(std::fabs(q.z));
  if (std::fabs(q.x) > halfWidth || double(fz) > halfWidth) {
    intensity = 0.0;
    return;
  }
  // Twice the half-width; 0 only at the apex itself, which takes the centre line's values.
  const double width = 0.5 - q.y;
  const double rx = width > 0.0 ? 2.0 * double(fx) / width : 0.0;
  const double rz = width > 0.0 ? 2.0 * double(fz) / width : 0.0;
  double factor = 1.0;
  if (FalloffX() != 0.0f || FalloffZ() != 0.0f) {
    // 1 on the centre line, 0 on the sides.
    const double gx = 1.0 - rx * rx;
    const double gz = 1.0 - rz * rz;
    factor = (FalloffX() == 1.0f && FalloffZ() == 1.0f)
                 ? gz * gx
                 : std::pow(gz, double(FalloffZ())) * std::pow(gx, double(FalloffX()));
  }
  if (!SendLight(factor, colour, intensity)) return;
  // Where the line from the apex through the point meets the base: one copy of the gel over it.
  const double px = width > 0.0 ? q.x / width : 0.0;
  const double pz = width > 0.0 ? q.z / width : 0.0;
  FilterByGel(context, C3dVector(px, -0.5, pz), px + 0.5, pz + 0.5, colour);
}

bool C3dPyrLightType::IsInside(const C3dVector& point) {
  const C3dVector p = ToLightSpace(point);
  if (!(p.y < 0.5)) return false;
  if (!(p.y > -0.5) && !(RenderFlags() & kRenderInfinite)) return false;
  const double w = (0.5 - p.y) / 2.0;
  return p.x > -w && p.x < w && p.z > -w && p.z < w;
}

int32_t C3dPyrLightType::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
  const int32_t result = CUnitPyramid::FillPreviewMesh(mesh, level);
  if (result != kResultOK) return result;
  if (!mesh.AddVertex(C3dVector(0.0, 0.0, 0.0)) || !mesh.AddVertex(C3dVector(0.0, kLineEnd, 0.0)) ||
      !mesh.AddEdge(5, 6))
    return kResultOutOfMemory;
  return kResultOK;
}
