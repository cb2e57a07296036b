#pragma once
// The box primitive: the unit cube centred at the origin of its object space; size, proportions,
// rotation and position come from the transform.
#include "objects/CPreviewMeshLevels.h"
#include "scene/C3dObject.h"

class C3dCube : public C3dObject {
 public:
  static constexpr FourCC kKind = MakeFourCC("cube");

  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return "C3dCube"; }

  bool FirstHit(CRay& ray) override;
  bool AllHits(CRay& ray, bool closing) override;
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsInside(const C3dVector& point) override;
  bool IsClosedShape() const override { return true; }
  bool CanBeBoolean() const override { return true; }
  bool IsUnbounded() const override { return false; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 6; }
  const C3dBox& GetLocalBounds() const override;
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  bool DrawWireframe(CWireframeViewBase& view, int32_t mode, bool fast) override;
  Creator GetCreator() const override { return &Create; }

  // A new cube with its defaults; null when it cannot be made or is not valid.
  static C3dObject* Create();

  // The class's preview meshes: made empty at start-up, filled by every rebuild with the view's
  // detail levels, destroyed at shut-down.
  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
  static int32_t FillPreviewMesh(CPreviewMesh& mesh, uint32_t level);
  static const CPreviewMeshLevels& PreviewMeshes();
};
