/*
 * Forms the cross product with each product and difference in long double.
 */
#include "math/C3Vector.h"

C3Vector C3Vector::Cross(const C3Vector& a, const C3Vector& b) {
  using L = long double;
  return C3Vector(float(L(a.y) * b.z - L(a.z) * b.y), float(L(a.z) * b.x - L(a.x) * b.z),
                  float(L(a.x) * b.y - L(a.y) * b.x));
}
