#pragma once
// The light with a visible round body: the unit sphere of its object space, placed, sized and
// turned by its transform. It sends its colour and intensity to every point, near or far,
// filtered by its own material; a textured material is looked up on the body in the direction
// of the lit point, so the light projects its texture into the scene. Rays hit the body like a
// sphere, without the sphere primitive's memory of crossings kept for later.
#include <cstdint>

#include "objects/CUnitSphere.h"
#include "scene/C3dLight.h"

class CPreviewMesh;

class C3dSphereLight : public C3dLight {
 public:
  static constexpr FourCC kKind = MakeFourCC("sphr");
  static constexpr const char* kClassName = "C3dSphereLight";

  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return kClassName; }
  bool FirstHit(CRay& ray) override;
  bool AllHits(CRay& ray, bool closing) override;
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector& point) override;
  bool IsInside(const C3dVector& point) override;
  bool IsClosedShape() const override { return true; }
  bool CanBeBoolean() const override { return true; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 256; }
  const C3dBox& GetLocalBounds() const override { return CUnitSphere::LocalBox(); }
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override {
    CUnitSphere::WorldBounds(box, world);
  }
  bool DrawWireframe(CWireframeViewBase& view, int32_t detail, bool fast) override;
  Creator GetCreator() const override { return &Create; }
  void Illuminate(CShadingContext* context, const C3dVector& point, CRGBColor& colour,
                  double& intensity) override;

  static C3dObject* Create();
  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
  static const CPreviewMesh* PreviewMesh();
  // The sphere's rings at six segments, whatever the level.
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
};
