#pragma once
// What the sky reads of a ray: where it starts, where it points (unit length), the eye point its
// path began at (fog is measured from there) and its valid interval, and where the cloud
// textures of the worker tracing it keep their working state. The tracer fills one from its own
// ray record, so that the sky needs nothing else of the tracer.
#include "math/C3dVector.h"

struct CTxtContext;

struct CSkyRay {
  C3dVector origin;
  C3dVector direction;
  C3dVector eyePoint;
  double tMin = 0.0;
  double tMax = 1e30;
  // Two: the high and the low cloud layer's texture contexts. Null: the sky's call makes its own
  // (slower, the same colours).
  CTxtContext* cloudContexts = nullptr;
};
