#pragma once
// The light that fills a square column: the box from -0.5 to 0.5 on every axis of its object
// space, shining down from its top face. Two fall-off exponents shape the light across x and
// across z, from the centre line (full) to the sides (none). The light goes on past the drawn
// bottom face: only the inside test and the ray tests stop there.
#include <cstdint>

#include "objects/C3dShapedLight.h"
#include "objects/CUnitCube.h"

class C3dCubeLight : public C3dShapedLight<C3dCubeLight, CUnitCube, float, 2> {
 public:
  static constexpr FourCC kKind = MakeFourCC("cube");
  static constexpr const char* kClassName = "C3dCubeLight";
  static constexpr const char* kTrackNames[2] = {"CubeL_eFalloffX", "CubeL_eFalloffY"};
  static constexpr int32_t kParamTexts = kParamsCubeLight;
  static constexpr double kLineEnd = -1.0;
  static constexpr int32_t kParamFalloffX = kFirstFalloffParam;
  static constexpr int32_t kParamFalloffY = kFirstFalloffParam + 1;

  bool IsInside(const C3dVector& point) override;
  int32_t GetPolygonCount() const override { return 6; }
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;

  // Fall-off X works across x, fall-off Y across z.
  float FalloffX() const { return falloffs_[0]; }
  float FalloffY() const { return falloffs_[1]; }
  void SetFalloffs(float x, float y) {
    falloffs_[0] = x;
    falloffs_[1] = y;
  }

  // Its one wire shape and the line that shows the light's direction.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
