#pragma once
// The square spotlight: light leaves the apex of a pyramid and spreads down through its square
// base, so that the lit region has a square cross-section. Two fall-off exponents shape the fade
// from the centre line to the sides, across x and across z. The light has no fade with distance
// and goes on below the drawn base; an infinite light's pyramid has no base for the ray tests.
#include <cstdint>

#include "objects/C3dShapedLight.h"
#include "objects/CUnitPyramid.h"

class C3dPyrLightType : public C3dShapedLight<C3dPyrLightType, CUnitPyramid, float, 2> {
 public:
  static constexpr FourCC kKind = MakeFourCC("pyrm");
  static constexpr const char* kClassName = "C3dPyrLightType";
  // The second fall-off works across z, although its name ends in Y.
  static constexpr const char* kTrackNames[2] = {"PyrL_eFallOffX", "PyrL_eFallOffY"};
  static constexpr int32_t kParamTexts = kParamsSquareLight;
  static constexpr double kLineEnd = -1.0;
  static constexpr int32_t kParamFalloffX = kFirstFalloffParam;
  static constexpr int32_t kParamFalloffZ = kFirstFalloffParam + 1;

  bool IsInside(const C3dVector& point) override;
  int32_t GetPolygonCount() const override { return 6; }
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;

  float FalloffX() const { return falloffs_[0]; }
  float FalloffZ() const { return falloffs_[1]; }
  void SetFalloffs(float x, float z) {
    falloffs_[0] = x;
    falloffs_[1] = z;
  }

  // The pyramid's wire shape and the line that shows the light's direction.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
