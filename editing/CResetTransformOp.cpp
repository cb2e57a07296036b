/*
 * Resets each unlocked object of the list directly, handing over an identity matrix that
 * ApplyToObject ignores.
 */
#include "editing/CResetTransformOp.h"

#include "scene/C3dObject.h"

int32_t CResetTransformOp::ApplyToObject(C3dObject* object, const C3dMatrix&) {
  object->ResetTransform();
  object->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  return kResultOK;
}

int32_t CResetTransformOp::Apply(const ObjectList& list) {
  C3dMatrix unused;
  unused.SetIdentity();
  for (uint32_t i = 0; i < list.Count(); ++i) {
    SetRunningIndex(int32_t(i));
    C3dObject* object = list[i];
    if (object->IsLocked(false)) continue;
    if (const int32_t error = ApplyToObject(object, unused)) return error;
    // Comes after the reset, which has already sent its own forced notice under a new change
    // serial.
    AnnounceChange(object, C3dObject::kNoticeAim | C3dObject::kNoticeTrackers);
  }
  return kResultOK;
}
