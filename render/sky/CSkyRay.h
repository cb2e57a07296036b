#pragma once
// What the sky reads of a ray: where it starts, where it points (unit length), the eye point its
// path began at (fog is measured from there) and its valid interval. The tracer fills one from
// its own ray record, so that the sky needs nothing else of the tracer.
#include "math/C3dVector.h"

struct CSkyRay {
  C3dVector origin;
  C3dVector direction;
  C3dVector eyePoint;
  double tMin = 0.0;
  double tMax = 1e30;
};
