#pragma once
// The sphere primitive: the unit sphere of its object space; size, proportions (ellipsoids),
// rotation and position come from the transform. A nearest crossing that lies beyond the part of
// the ray now searched, but nearer than anything found so far, is remembered under the ray's
// serial and answered without solving again when the search reaches it. What a ray leaves behind
// lives in the tracing worker's scratch (the memo below).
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

  // What a worker keeps of this sphere between tests: the remembered crossing (valid for the ray
  // of its serial only, 0: none) and what the roots keep of the last lines of each kind. Shadow
  // rays keep theirs apart, since camera rays share their origin and the sun's shadow rays their
  // direction, and the two come in turn.
  struct Memo : CTraceMemo {
    uint64_t pendingSerial = 0;
    double pendingT = 0.0;
    CUnitSphere::LineMemo lines[2];
  };
  bool NewTraceMemo(std::unique_ptr<CTraceMemo>& memo) const override;
  // The memo of the ray's worker (the sphere's own outside a render).
  Memo& TraceMemo(const CRay& ray);
  uint64_t PendingSerial(const CRay& ray) { return TraceMemo(ray).pendingSerial; }
  double PendingDistance(const CRay& ray) { return TraceMemo(ray).pendingT; }

 private:
  // Which crossing of the object-space ray is its nearest hit, and the bookkeeping of a miss.
  bool ChooseCrossing(CRay& ray, Memo& memo, double& t);

  Memo ownMemo_;
};
