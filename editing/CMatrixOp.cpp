/*
 * Turns an object in place by combining the rotation with its start matrix, so repeated calls do
 * not add up.
 */
#include "editing/CMatrixOp.h"

#include "scene/C3dObject.h"
#include "scene/SelectionHooks.h"

int32_t CMatrixOp::ApplyToObject(C3dObject* object, const C3dMatrix& start) {
  if (IsCamera(object)) return kResultOK;
  C3dMatrix linear = start;
  // With the translation cleared, the product cannot swing the position around the parent's
  // origin; the start position is put back below.
  linear.m[3][0] = linear.m[3][1] = linear.m[3][2] = 0.0;
  C3dMatrix turn;
  rotation.GetMatrix(turn);
  C3dMatrix local;
  C3dMatrix::Multiply(linear, turn, local);
  local.m[3][0] = start.m[3][0];
  local.m[3][1] = start.m[3][1];
  local.m[3][2] = start.m[3][2];
  CObjectTransform& transform = object->Transform();
  transform.SetLocalMatrix(local);
  // The spin count is set separately, since a matrix cannot hold whole turns.
  transform.ObjectParams().orientation.spins = rotation.spins;
  transform.LastStep().rotation = rotation;
  object->SetPendingTransform(object->PendingTransform() | kPendingRotation);
  return kResultOK;
}
