/*
 * Grows a box by the two opposite corners of a transformed disc's own bounds.
 */
#include "objects/RoundBounds.h"

#include <cmath>

#include "math/C3dMatrix.h"

void ExtendByUnitDisc(C3dBox& box, const C3dMatrix& world, double y) {
  C3dVector centre;
  world.TransformPoint(C3dVector(0.0, y, 0.0), centre);
  const double* U = world.m[0];
  const double* V = world.m[2];
  // For example, x parts of 3 in U and 4 in V give a half-width of 5.
  const C3dVector half(std::sqrt(U[0] * U[0] + V[0] * V[0]), std::sqrt(U[1] * U[1] + V[1] * V[1]),
                       std::sqrt(U[2] * U[2] + V[2] * V[2]));
  box.Extend(centre - half);
  box.Extend(centre + half);
}
