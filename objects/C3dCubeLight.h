#pragma once
// The light that fills a square column: the box from -0.5 to 0.5 on every axis of its object
// space, shining down from its top face. Two fall-off exponents shape the light across x and
// across z, from the centre line (full) to the sides (none). The light goes on past the drawn
// bottom face: only the inside test and the ray tests stop there.
#include <cstdint>

#include "objects/C3dShapedLight.h"

class CPreviewMesh;

class C3dCubeLight : public C3dShapedLight<float, 2> {
 public:
  static constexpr FourCC kKind = MakeFourCC("cube");
  static constexpr int32_t kParamFalloffX = kFirstFalloffParam;
  static constexpr int32_t kParamFalloffY = kFirstFalloffParam + 1;

  C3dCubeLight();

  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return "C3dCubeLight"; }
  bool IsInside(const C3dVector& point) override;
  int32_t GetPolygonCount() const override { return 6; }
  Creator GetCreator() const override { return &Create; }
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;

  // Fall-off X works across x, fall-off Y across z.
  float FalloffX() const { return falloffs_[0]; }
  float FalloffY() const { return falloffs_[1]; }
  void SetFalloffs(float x, float y) {
    falloffs_[0] = x;
    falloffs_[1] = y;
  }

  // A new cube light; null when it cannot be made or is not valid.
  static C3dObject* Create() { return CreateLight<C3dCubeLight>(); }
  // The class's one wire shape: made empty at start-up, filled by every rebuild whatever the
  // detail levels, destroyed at shut-down.
  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
  static const CPreviewMesh* PreviewMesh();
};
