#pragma once
// A placement matrix for tests: scaled, then turned by angle about axis, then moved to `at`.
#include "math/C3dMatrix.h"
#include "math/C3dVector.h"

inline C3dMatrix Placement(double angle, const C3dVector& axis, const C3dVector& scale, const C3dVector& at) {
  C3dMatrix s, r, m;
  s.SetIdentity();
  s.Scale(scale.x, scale.y, scale.z);
  C3dMatrix::AxisRotation(axis, angle, r);
  C3dMatrix::Multiply(s, r, m);
  m.m[3][0] = at.x;
  m.m[3][1] = at.y;
  m.m[3][2] = at.z;
  return m;
}
