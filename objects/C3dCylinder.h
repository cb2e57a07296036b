#pragma once
// The solid cylinder primitive: radius 1 about the y axis of its object space, from y = -1 to y = 1,
// closed by two caps.
#include "objects/CUnitCylinder.h"
#include "objects/CUnitShapeObject.h"

class C3dCylinder : public CUnitShapeObject<C3dCylinder, CUnitCylinder> {
 public:
  static constexpr FourCC kKind = MakeFourCC("cylr");
  static constexpr const char* kClassName = "C3dCylinder";
  static constexpr int kPreviewMeshLevels = 3;

  bool IsClosedShape() const override { return true; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 32; }
};
