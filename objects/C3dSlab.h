#pragma once
// The infinite slab primitive: the solid layer between the planes y = 1 and y = -1 of its object
// space. The renderer sees it without limit; picking rays, its bounds and its drawing keep to
// the 20 x 2 x 20 box about its origin.
#include "objects/CUnitShapeObject.h"
#include "objects/CUnitSlab.h"

class C3dSlab : public CUnitShapeObject<C3dSlab, CUnitSlab> {
 public:
  static constexpr FourCC kKind = MakeFourCC("slab");
  static constexpr const char* kClassName = "C3dSlab";
  static constexpr int kPreviewMeshLevels = 1;

  double GetDensity(const C3dVector& point) override;
  bool IsClosedShape() const override { return true; }
  bool IsUnbounded() const override { return true; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 2; }

  static bool LocalFirstHit(const CRay& ray, CLocalHit& hit) {
    return CUnitSlab::FirstHit(ray.objectOrigin, ray.objectDirection, ray.tMin, ray.tMax, ray.pick != 0,
                               ray.wantsSurfaceParameters, hit);
  }
};
