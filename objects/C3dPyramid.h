#pragma once
// The pyramid primitive: the square-based pyramid of its object space (base at y = -0.5, apex at
// (0, 0.5, 0)); size, proportions, rotation and position come from the transform.
#include "objects/CUnitPyramid.h"
#include "objects/CUnitShapeObject.h"

class C3dPyramid : public CUnitShapeObject<C3dPyramid, CUnitPyramid> {
 public:
  static constexpr FourCC kKind = MakeFourCC("pyra");
  static constexpr const char* kClassName = "C3dPyramid";
  static constexpr int kPreviewMeshLevels = 1;  // one fixed shape for every view

  bool IsClosedShape() const override { return true; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 6; }
};
