#pragma once
// The solid cone primitive: apex (0, 1, 0), base the disc of radius 1 at y = -1 of its object space.
#include "objects/CUnitCone.h"
#include "objects/CUnitShapeObject.h"

class C3dCone : public CUnitShapeObject<C3dCone, CUnitCone> {
 public:
  static constexpr FourCC kKind = MakeFourCC("cone");
  static constexpr const char* kClassName = "C3dCone";
  static constexpr int kPreviewMeshLevels = 3;

  bool IsClosedShape() const override { return true; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 32; }
};
