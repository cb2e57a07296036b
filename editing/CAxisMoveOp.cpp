/*
 * Turns the distance along the chosen axis into the step and total move that CMoveOp applies,
 * worked out per object because the axis can be the object's own.
 */
#include "editing/CAxisMoveOp.h"

#include "scene/SelectionHooks.h"

int32_t CAxisMoveOp::ApplyToObject(C3dObject* object, const C3dMatrix& start) {
  if (axis < 0 || axis > 2) return kResultNotHandled;
  C3dVector direction;
  if (space == 0)
    direction = C3dVector(axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0);
  else if (space == 1)
    direction = ObjectAxis(object, axis);
  else if (space == 2 && camera)
    direction = ObjectAxis(camera, axis);
  else
    return kResultNotHandled;
  const C3dVector total = direction * double(distance);
  // With a move of 3 held along world x and a distance of 5, the step is 2.
  step = total - move;
  move = total;
  return CMoveOp::ApplyToObject(object, start);
}
