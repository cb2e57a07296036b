/*
 * Brackets a camera's frame: the start activates the context and hands it the inverse of the
 * camera's transform, and the end closes the open line batch.
 */
#include "ostrum/COptCamera.h"

#include "ostrum/CContextBase.h"

COptCamera::COptCamera(CContextBase& context, const COptRect& rect, float nearPlane, float farPlane,
                       float angle, int32_t cameraEnum, int32_t projectionEnum, const COptInt4& offsets)
    : context_(context),
      frustum_(context, projectionEnum),
      render_(context),
      cameraEnum_(cameraEnum),
      offsets_(offsets) {
  // These values are only stored; no projection follows from them until ApplyFrustum runs.
  frustum_.SetFrustumRect(rect);
  frustum_.SetNearPlane(nearPlane);
  frustum_.SetFarPlane(farPlane);
  frustum_.SetViewAngle(angle);
}

void COptCamera::BeginRender(int32_t clear) {
  context_.Activate();
  context_.SetViewMatrix(transform_.InverseMatrix());
  if (clear) context_.Clear();
  inRender_ = true;
}

void COptCamera::EndRender(int32_t) {
  context_.EndLines();
  inRender_ = false;
}
