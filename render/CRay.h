#pragma once
// The ray of the ray tracer. The fields stand in the order of the ray record; those that the
// tracer alone uses join them in their places as the renderer grows.
#include "math/C3dVector.h"

class CRay {
 public:
  C3dVector origin;     // start point in world space
  C3dVector direction;  // direction in world space
  double tMin;          // start of the valid interval along the ray
  double tMax;          // end of the valid interval, narrowed as hits are recorded
  C3dVector objectOrigin;     // origin in the space of the object being tested
  C3dVector objectDirection;  // direction in that space, not normalised
};
