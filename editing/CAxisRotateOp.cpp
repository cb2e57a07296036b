/*
 * Builds a rotation about one of the object's own axes and hands it to CMatrixOp; cameras are
 * passed over as a success.
 */
#include "editing/CAxisRotateOp.h"

#include "scene/C3dObject.h"
#include "scene/SelectionHooks.h"

int32_t CAxisRotateOp::ApplyToObject(C3dObject* object, const C3dMatrix& start) {
  if (IsCamera(object)) return kResultOK;
  if (selector == 0 || selector < -3 || selector > 3) return kResultNotHandled;
  // Selector -2 gives index 1, the y axis; 2 gives the same index, and the axis is negated below.
  const int index = (selector < 0 ? -selector : selector) - 1;
  axis = ObjectAxis(object, index);
  if (selector > 0) axis = -axis;
  rotation.SetAxisAngle(axis, angle);
  rotation.Normalize();
  rotation.spins = float(spinCount);
  return CMatrixOp::ApplyToObject(object, start);
}
