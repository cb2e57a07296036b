#pragma once
// The spotlight whose light fills a cone: apex (0, 1, 0), axis along -y, base the disc of radius
// 1 at y = -1 of its object space. It shines from the apex down the axis; its fall-off exponent
// shapes the light from the axis (full) to the rim (none). The light goes on past the drawn base:
// only the inside test and the ray tests stop there.
#include <cstdint>

#include "objects/C3dShapedLight.h"
#include "objects/CUnitCone.h"

class C3dConeLight : public C3dShapedLight<C3dConeLight, CUnitCone, double, 1> {
 public:
  static constexpr FourCC kKind = MakeFourCC("cone");
  static constexpr const char* kClassName = "C3dConeLight";
  static constexpr const char* kTrackNames[1] = {"ConL_eFallOff"};
  static constexpr int32_t kParamTexts = kParamsConeLight;
  static constexpr double kLineEnd = -2.0;
  static constexpr int32_t kParamFalloff = kFirstFalloffParam;
  // Cosine of the half-angle atan(1/2), and 1 / (1 - that cosine).
  static constexpr double kCosHalfAngle = 0.8944271909999;
  static constexpr double kRimScale = 9.472135954998153;

  bool IsInside(const C3dVector& point) override;
  int32_t GetPolygonCount() const override { return 32; }
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;

  // Its one wire shape and the line that shows the light's direction.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
