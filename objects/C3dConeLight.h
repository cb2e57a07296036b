#pragma once
// The spotlight whose light fills a cone: apex (0, 1, 0), axis along -y, base the disc of radius
// 1 at y = -1 of its object space. It shines from the apex down the axis; its fall-off exponent
// shapes the light from the axis (full) to the rim (none). The light goes on past the drawn base:
// only the inside test and the ray tests stop there.
#include <cstdint>

#include "objects/C3dShapedLight.h"

class CPreviewMesh;

class C3dConeLight : public C3dShapedLight<double, 1> {
 public:
  static constexpr FourCC kKind = MakeFourCC("cone");
  static constexpr int32_t kParamFalloff = kFirstFalloffParam;
  // Cosine of the half-angle atan(1/2), and 1 / (1 - that cosine).
  static constexpr double kCosHalfAngle = 0.8944271909999;
  static constexpr double kRimScale = 9.472135954998153;

  C3dConeLight();

  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return "C3dConeLight"; }
  bool IsInside(const C3dVector& point) override;
  int32_t GetPolygonCount() const override { return 32; }
  Creator GetCreator() const override { return &Create; }
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;

  double Falloff() const { return falloffs_[0]; }
  void SetFalloff(double falloff) { falloffs_[0] = falloff; }

  // A new cone light; null when it cannot be made or is not valid.
  static C3dObject* Create() { return CreateLight<C3dConeLight>(); }
  // The class's one wire shape: made empty at start-up, filled by every rebuild whatever the
  // detail levels, destroyed at shut-down.
  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
  static const CPreviewMesh* PreviewMesh();
};
