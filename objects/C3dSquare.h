#pragma once
// The flat square primitive: the square from -1 to 1 in the plane y = 0 of its object space. It
// has no inside; for the boolean groups it makes itself a thin solid by adding a closing
// crossing just behind each crossing it reports.
#include "objects/CUnitShapeObject.h"
#include "objects/CUnitSquare.h"

class C3dSquare : public CUnitShapeObject<C3dSquare, CUnitSquare> {
 public:
  static constexpr FourCC kKind = MakeFourCC("sqre");
  static constexpr const char* kClassName = "C3dSquare";
  static constexpr int kPreviewMeshLevels = 1;

  bool IsClosedShape() const override { return false; }
  bool HasVolume() const override { return false; }
  int32_t GetPolygonCount() const override { return 1; }

  static int LocalCrossings(const CRay& ray, bool closing, CLocalHit hits[2]) {
    return CUnitSquare::Crossings(ray.objectOrigin, ray.objectDirection, ray.wantsSurfaceParameters, closing,
                                  hits);
  }
};
