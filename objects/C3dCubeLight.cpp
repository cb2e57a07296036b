/*
 * Lights points inside a square column below the top face, and supplies the matching containment
 * test and wire shape. Illuminate works in light space: it rejects points above or beside the
 * column, derives a fall-off factor, lets SendLight apply it and finally filters the colour
 * through the gel.
 */
#include "objects/C3dCubeLight.h"

#include <cmath>

void C3dCubeLight::Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                              double& intensity) {
  const C3dVector p = ToLightSpace(point);
  if (p.y > 0.5) {
    intensity = 0.0;
    return;
  }
  // The column test is made in single precision.
  const float fx = float(std::fabs(p.x)), fz = float(std::fabs(p.z));
  if (fx > 0.5f || fz > 0.5f) {
    intensity = 0.0;
    return;
  }
  double factor = 1.0;
  // With both exponents 0 the light is even and the factor stays 1. A single zero exponent leaves
  // its own axis even, since pow(x, 0) is 1.
  if (FalloffX() != 0.0f || FalloffY() != 0.0f) {
    // 1 on the column's centre line, 0 on its sides.
    const double ax = 1.0 - (2.0 * fx) * (2.0 * fx);
    // The column test above keeps fx and fz at 0.5 or less, so neither base given to pow is
    // negative. At x = 0.25, z = 0 with both exponents 1, the factor is 0.75 * 1 = 0.75.
    const double az = 1.0 - (2.0 * fz) * (2.0 * fz);
    factor = (FalloffX() == 1.0f && FalloffY() == 1.0f)
                 ? ax * az
                 : std::pow(az, double(FalloffY())) * std::pow(ax, double(FalloffX()));
  }
  if (!SendLight(factor, colour, intensity)) return;
  // Straight below the point on the bottom face, u and v running 0 to 1 across it.
  FilterByGel(context, C3dVector(p.x, -0.5, p.z), p.x + 0.5, p.z + 0.5, colour);
}

bool C3dCubeLight::IsInside(const C3dVector& point) {
  const C3dVector p = ToLightSpace(point);
  if (!(p.x > -0.5 && p.x < 0.5 && p.z > -0.5 && p.z < 0.5 && p.y < 0.5)) return false;
  // Below the bottom face a point counts as inside only when the light is flagged infinite.
  return p.y > -0.5 || (RenderFlags() & kRenderInfinite) != 0;
}

int32_t C3dCubeLight::FillPreviewMesh(CPreviewMesh& mesh, uint32_t) {
  // The box's twelve edges and the line that shows the light's direction.
  static const C3dVector kCorners[8] = {C3dVector(-0.5, 0.5, -0.5), C3dVector(0.5, 0.5, -0.5),
                                        C3dVector(0.5, -0.5, -0.5), C3dVector(-0.5, -0.5, -0.5),
                                        C3dVector(-0.5, 0.5, 0.5),  C3dVector(0.5, 0.5, 0.5),
                                        C3dVector(0.5, -0.5, 0.5),  C3dVector(-0.5, -0.5, 0.5)};
  static const uint32_t kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                         {3, 7}, {2, 6}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
  mesh.Clear();
  for (const C3dVector& corner : kCorners)
    if (!mesh.AddVertex(corner)) return kResultOutOfMemory;
  for (const auto& edge : kEdges)
    if (!mesh.AddEdge(edge[0], edge[1])) return kResultOutOfMemory;
  if (!mesh.AddVertex(C3dVector(0.0, 0.0, 0.0)) || !mesh.AddVertex(C3dVector(0.0, -1.0, 0.0)) ||
      !mesh.AddEdge(8, 9))
    return kResultOutOfMemory;
  return kResultOK;
}
