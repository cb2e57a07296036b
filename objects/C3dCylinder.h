#pragma once
// The solid cylinder primitive: radius 1 about the y axis of its object space, from y = -1 to y = 1,
// closed by two caps.
#include "objects/CPreviewMeshLevels.h"
#include "scene/C3dObject.h"

class C3dCylinder : public C3dObject {
 public:
  static constexpr FourCC kKind = MakeFourCC("cylr");

  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return "C3dCylinder"; }

  bool FirstHit(CRay& ray) override;
  bool AllHits(CRay& ray, bool closing) override;
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsInside(const C3dVector& point) override;
  bool IsClosedShape() const override { return true; }
  bool CanBeBoolean() const override { return true; }
  bool IsUnbounded() const override { return false; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 32; }
  const C3dBox& GetLocalBounds() const override;
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  bool DrawWireframe(CWireframeViewBase& view, int32_t mode, bool fast) override;
  Creator GetCreator() const override { return &Create; }

  // A new cylinder with its defaults; null when it cannot be made or is not valid.
  static C3dObject* Create();

  // The class's preview meshes: made empty at start-up, filled by every rebuild with the view's
  // detail levels, destroyed at shut-down.
  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
  static const CPreviewMeshLevels& PreviewMeshes();
};
