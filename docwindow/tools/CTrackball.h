#pragma once
// The rotation trackball: a virtual sphere around the selection, shown as three rings, that
// turns the selected objects about their own origins by the rotation carrying the previous
// point of the sphere under the pointer to the new one.
#include <array>
#include <cstdint>

#include "docwindow/tools/CViewTool.h"
#include "math/C2Vector.h"
#include "math/C3dMatrix.h"
#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"

class CTrackball : public CViewTool {
 public:
  static constexpr uint32_t kRingColor = 0xB09090;
  static constexpr int32_t kQuarterSteps = 8;

  explicit CTrackball(CDynArray<C3dObject*>& selection);

  // (cos, sin) of k x pi/16 for k = 0 .. 8, computed once.
  static const std::array<C2Vector, kQuarterSteps + 1>& QuarterCircle();

  int32_t Draw(CWireframeView& view) override;
  // 1 with nothing selected or off the sphere, 9 without memory for the start matrices.
  int32_t MouseDown(CWireframeView& view, int32_t x, int32_t y) override;
  int32_t MouseDrag(CWireframeView& view, int32_t x, int32_t y) override;
  int32_t MouseUp(CWireframeView& view, int32_t x, int32_t y) override;

  // Where the pixel's ray enters the sphere; false when it misses or only touches it.
  bool HitSphere(CWireframeView& view, int32_t x, int32_t y, C3dVector& point) const;

  float Radius() const { return radius_; }
  bool IsPressed() const { return pressed_; }
  const C3dQuaternion& Rotation() const { return rotation_; }

 private:
  C3dVector Centre() const;
  // The point of the sphere's outline under the pointer, for a drag that has left the sphere.
  C3dVector OutlinePoint(CWireframeView& view, int32_t x, int32_t y) const;

  float radius_ = 0.0f;
  C3dVector start_ = C3dVector(0.0);
  bool pressed_ = false;
  CDynArray<C3dMatrix> startMatrices_;
  C3dQuaternion rotation_;
  bool firstStep_ = false;
};
