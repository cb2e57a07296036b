#pragma once
// The flat disc primitive: radius 1 in the plane y = 0 of its object space, facing +y. It has
// no inside; for the boolean groups it makes itself a thin slab by adding a closing crossing just
// behind each crossing it reports.
#include "objects/CUnitCircle.h"
#include "objects/CUnitShapeObject.h"

class C3dCircle : public CUnitShapeObject<C3dCircle, CUnitCircle> {
 public:
  static constexpr FourCC kKind = MakeFourCC("circ");
  static constexpr const char* kClassName = "C3dCircle";
  static constexpr int kPreviewMeshLevels = 3;

  bool IsClosedShape() const override { return false; }
  bool HasVolume() const override { return false; }
  int32_t GetPolygonCount() const override { return 1; }

  static int LocalCrossings(const CRay& ray, bool closing, CLocalHit hits[2]) {
    return CUnitCircle::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters, closing,
                                  hits);
  }
};
