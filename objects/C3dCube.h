#pragma once
// The box primitive: the unit cube centred at the origin of its object space; size, proportions,
// rotation and position come from the transform.
#include "objects/CUnitCube.h"
#include "objects/CUnitShapeObject.h"

class C3dCube : public CUnitShapeObject<C3dCube, CUnitCube> {
 public:
  static constexpr FourCC kKind = MakeFourCC("cube");
  static constexpr const char* kClassName = "C3dCube";
  static constexpr int kPreviewMeshLevels = 1;  // one fixed shape for every view

  bool IsClosedShape() const override { return true; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 6; }
};
