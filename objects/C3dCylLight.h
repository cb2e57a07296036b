#pragma once
// The light that fills a circular column: the cylinder of radius 1 about the y axis from y = -1
// to y = 1 of its object space, shining down from its top disc. Its fall-off exponent shapes the
// light from the axis (full) to the edge (none). The light goes on past the drawn bottom disc:
// only the inside test and the ray tests stop there.
#include <cstdint>

#include "objects/C3dShapedLight.h"
#include "objects/CUnitCylinder.h"

class C3dCylLight : public C3dShapedLight<C3dCylLight, CUnitCylinder, double, 1> {
 public:
  static constexpr FourCC kKind = MakeFourCC("cyln");
  static constexpr const char* kClassName = "C3dCylLight";
  static constexpr const char* kTrackNames[1] = {"CylL_eFalloff"};
  static constexpr int32_t kParamTexts = kParamsCylinderLight;
  static constexpr double kLineEnd = -2.0;
  static constexpr int32_t kParamFalloff = kFirstFalloffParam;

  bool IsInside(const C3dVector& point) override;
  int32_t GetPolygonCount() const override { return 32; }
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;

  // Its one wire shape and the line that shows the light's direction.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
