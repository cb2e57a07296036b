/*
 * Resets the object's transform, then announces the change with a forced notice.
 */
#include "editing/CResetOp.h"

#include "scene/C3dObject.h"

int32_t CResetOp::ApplyToObject(C3dObject* object, const C3dMatrix&) {
  object->ResetTransform();
  AnnounceChange(object, C3dObject::kNoticeForce);
  return kResultOK;
}
