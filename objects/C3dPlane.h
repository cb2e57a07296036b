#pragma once
// The infinite flat primitive: the plane y = 0 of its object space, facing +y, with the half-space
// below as its inside. The renderer sees it without limit; picking rays of the views, its bounds
// and its drawing keep to the 20 x 20 square about its origin.
#include "objects/CUnitPlane.h"
#include "objects/CUnitShapeObject.h"

class C3dPlane : public CUnitShapeObject<C3dPlane, CUnitPlane> {
 public:
  static constexpr FourCC kKind = MakeFourCC("plne");
  static constexpr const char* kClassName = "C3dPlane";
  static constexpr int kPreviewMeshLevels = 1;  // the grid ignores the detail levels
  // Set on a plane that takes part in a boolean group; only then has it an inside.
  static constexpr uint32_t kRenderBooleanMember = 0x40;

  bool IsSolid(const CRay&) override { return false; }
  bool IsInside(const C3dVector& point) override;
  bool IsClosedShape() const override { return false; }
  bool IsUnbounded() const override { return true; }
  bool HasVolume() const override { return false; }
  int32_t GetPolygonCount() const override { return 1; }

  // A picking ray sees only the square; the boolean group's question adds the closing crossing.
  static bool LocalFirstHit(const CRay& ray, CLocalHit& hit) {
    return CUnitPlane::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax, ray.pick != 0,
                                ray.wantsSurfaceParameters, hit);
  }
  static int LocalCrossings(const CRay& ray, bool closing, CLocalHit hits[2]) {
    return CUnitPlane::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters, closing,
                                 hits);
  }
};
