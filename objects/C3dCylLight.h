#pragma once
// The light that fills a circular column: the cylinder of radius 1 about the y axis from y = -1
// to y = 1 of its object space, shining down from its top disc. Its fall-off exponent shapes the
// light from the axis (full) to the edge (none). The light goes on past the drawn bottom disc:
// only the inside test and the ray tests stop there.
#include <cstdint>

#include "objects/C3dShapedLight.h"

class CPreviewMesh;

class C3dCylLight : public C3dShapedLight<double, 1> {
 public:
  static constexpr FourCC kKind = MakeFourCC("cyln");
  static constexpr int32_t kParamFalloff = kFirstFalloffParam;

  C3dCylLight();

  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return "C3dCylLight"; }
  bool IsInside(const C3dVector& point) override;
  int32_t GetPolygonCount() const override { return 32; }
  Creator GetCreator() const override { return &Create; }
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;

  double Falloff() const { return falloffs_[0]; }
  void SetFalloff(double falloff) { falloffs_[0] = falloff; }

  // A new cylinder light; null when it cannot be made or is not valid.
  static C3dObject* Create() { return CreateLight<C3dCylLight>(); }
  // The class's one wire shape: made empty at start-up, filled by every rebuild whatever the
  // detail levels, destroyed at shut-down.
  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
  static const CPreviewMesh* PreviewMesh();
};
