/*
 * Takes the world point into object space, where CUnitSlab measures density.
 */
#include "objects/C3dSlab.h"

double C3dSlab::GetDensity(const C3dVector& point) {
  C3dVector local;
  Transform().InverseWorldMatrix().TransformPoint(point, local);
  return CUnitSlab::Density(local);
}
