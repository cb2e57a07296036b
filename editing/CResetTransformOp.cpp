#include "editing/CResetTransformOp.h"

#include "scene/C3dObject.h"

int32_t CResetTransformOp::ApplyToObject(C3dObject* object, const C3dMatrix&) {
  object->ResetTransform();
  object->TransformChanged(C3dObject::TakeChangeSerial(), kResetNotice);
  return kResultOK;
}
