/*
 * Works out where the box centre should go and hands the difference to the move operation.
 */
#include "editing/CSnapOp.h"

#include <cmath>

#include "scene/C3dObject.h"

bool CSnapOp::GridShift(double v, double& shift) {
  // fmod keeps the sign of v: 3.4 leaves 1.4 and shifts by 0.6 to 4, while -3.4 leaves -1.4 and
  // shifts by -0.6 to -4. The limit 1.0 below is half of kGrid and must change with it.
  const double r = std::fmod(v, kGrid);
  if (std::fabs(r) < kOnGrid) return false;
  if (r >= 0.0)
    shift = r < 1.0 ? -r : kGrid - r;
  else
    shift = r > -1.0 ? -r : -(r + kGrid);
  return true;
}

int32_t CSnapOp::ApplyToObject(C3dObject* object, const C3dMatrix& start) {
  const C3dBox& box = object->GetWorldBounds();
  const C3dVector centre = (box.min + box.max) * 0.5;
  C3dVector target = centre;
  if (mode >= 0 && mode <= 8) {
    const int axis = mode / 3;
    const int which = mode % 3;
    const double* lo = &box.min.x;
    const double* hi = &box.max.x;
    const double* mid = &centre.x;
    const double v = which == 0 ? lo[axis] : which == 1 ? mid[axis] : hi[axis];
    double shift = 0.0;
    if (!GridShift(v, shift)) return kResultOK;
    (&target.x)[axis] += shift;
  } else if (mode == 9) {
    for (int axis = 0; axis < 3; ++axis) {
      double shift = 0.0;
      if (GridShift((&centre.x)[axis], shift)) (&target.x)[axis] += shift;
    }
  } else if (mode == 10) {
    // With the centre at 5 and the bottom at 3 the target is 2, a move of -3.
    target.y = centre.y - box.min.y;
  } else if (mode == 11) {
    target = C3dVector(0.0, 0.0, 0.0);
  }
  move = target - centre;
  return CMoveOp::ApplyToObject(object, start);
}
