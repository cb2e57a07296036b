#pragma once
// World bounds of the round primitives, exact rather than sampled: a sampled outline lies inside
// the true one after a turn, and a box that is too small culls grazing rays.
#include "math/C3dBox.h"

class C3dMatrix;

// Extends the box by the disc of radius 1 at height y of object space, placed by the matrix. Per
// world axis j the disc spans its centre plus or minus sqrt(U_j^2 + V_j^2), U and V being the
// images of the object's x and z axes.
void ExtendByUnitDisc(C3dBox& box, const C3dMatrix& world, double y);
