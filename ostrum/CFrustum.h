#pragma once
// A camera's viewing volume: the picture rectangle in pixels, the vertical view angle and the
// near and far planes. Applying it computes the perspective projection and sizes the context's
// picture to the rectangle.
#include <cstdint>

#include "ostrum/CMatrix.h"
#include "ostrum/COptRect.h"

class CContextBase;

class CFrustum {
 public:
  static constexpr int32_t kPerspective = 1;

  CFrustum(CContextBase& context, int32_t projectionEnum) : context_(context), projection_(projectionEnum) {}

  void SetFrustumRect(const COptRect& rect) { rect_ = rect; }
  const COptRect& FrustumRect() const { return rect_; }
  void SetViewAngle(float verticalRadians) { angle_ = verticalRadians; }
  float ViewAngle() const { return angle_; }
  void SetNearPlane(float z) { near_ = z; }
  float NearPlane() const { return near_; }
  void SetFarPlane(float z) { far_ = z; }
  float FarPlane() const { return far_; }
  int32_t ProjectionEnum() const { return projection_; }

  // Computes Projection() and resizes the context's picture to the rectangle; false when the
  // rectangle is empty or the picture cannot take its size (the projection is then unchanged).
  bool ApplyFrustum();
  const CMatrix& Projection() const { return matrix_; }

 private:
  CContextBase& context_;
  int32_t projection_;
  COptRect rect_;
  float angle_ = 0.78f;
  float near_ = 0.5f;
  float far_ = 2000.0f;
  CMatrix matrix_;
};
