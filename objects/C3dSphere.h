#pragma once
// The sphere primitive: the unit sphere of its object space; size, proportions (ellipsoids),
// rotation and position come from the transform. A nearest crossing that lies beyond the part of
// the ray now searched, but nearer than anything found so far, is remembered under the ray's
// serial and answered without solving again when the search reaches it.
#include <cstdint>

#include "objects/CUnitShapeObject.h"
#include "objects/CUnitSphere.h"

class C3dSphere : public CUnitShapeObject<C3dSphere, CUnitSphere> {
 public:
  static constexpr FourCC kKind = MakeFourCC("sphr");
  static constexpr const char* kClassName = "C3dSphere";
  static constexpr int kPreviewMeshLevels = 3;  // selected, fast and standard detail

  bool FirstHit(CRay& ray) override;
  // 1 at the centre, 0 on the surface, negative outside.
  double GetDensity(const C3dVector& point) override;
  bool IsClosedShape() const override { return true; }
  bool HasVolume() const override { return true; }
  int32_t GetPolygonCount() const override { return 256; }

  // The remembered crossing: valid for the ray of this serial only (0: none).
  uint64_t PendingSerial() const { return pendingSerial_; }
  double PendingDistance() const { return pendingT_; }
  // What the roots keep of this sphere's last lines of one kind (tracer state, as the pending
  // crossing): shadow rays keep theirs apart, since camera rays share their origin and the sun's
  // shadow rays their direction, and the two come in turn.
  CUnitSphere::LineMemo& TracerLineMemo(bool shadow) { return lineMemos_[shadow ? 1 : 0]; }

 private:
  // Which crossing of the object-space ray is its nearest hit, and the bookkeeping of a miss.
  bool ChooseCrossing(CRay& ray, double& t);

  uint64_t pendingSerial_ = 0;
  double pendingT_ = 0.0;
  CUnitSphere::LineMemo lineMemos_[2];
};
