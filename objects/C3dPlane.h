#pragma once
// The infinite flat primitive: the plane y = 0 of its object space, facing +y, with the half-space
// below as its inside. The renderer sees it without limit; picking rays of the views, its bounds
// and its drawing keep to the 20 x 20 square about its origin.
#include "objects/CPreviewMeshLevels.h"
#include "scene/C3dObject.h"

class C3dPlane : public C3dObject {
 public:
  static constexpr FourCC kKind = MakeFourCC("plne");
  // Set on a plane that takes part in a boolean group; only then has it an inside.
  static constexpr uint32_t kRenderBooleanMember = 0x40;

  FourCC GetKind() const override { return kKind; }
  const char* GetClassName() const override { return "C3dPlane"; }

  bool FirstHit(CRay& ray) override;
  bool AllHits(CRay& ray, bool closing) override;
  double GetMinDensity() const override { return 0.0; }
  double GetDensity(const C3dVector&) override { return 1.0; }
  bool IsSolid() const override { return false; }
  bool IsInside(const C3dVector& point) override;
  bool IsClosedShape() const override { return false; }
  bool CanBeBoolean() const override { return true; }
  bool IsUnbounded() const override { return true; }
  bool HasVolume() const override { return false; }
  int32_t GetPolygonCount() const override { return 1; }
  const C3dBox& GetLocalBounds() const override;
  void ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) override;
  bool DrawWireframe(CWireframeViewBase& view, int32_t mode, bool fast) override;
  Creator GetCreator() const override { return &Create; }

  static C3dObject* Create();

  static int32_t CreatePreviewMeshes();
  static int32_t DeletePreviewMeshes();
  // The grid ignores the detail levels.
  static int32_t BuildPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
  static const CPreviewMeshLevels& PreviewMeshes();
};
