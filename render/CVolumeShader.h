#pragma once
// Volumes and thick transparency for the tracer: the step of a march through a volume material,
// and the opacity of a thick transparent surface from the length of the path through its object.
#include <cstdint>

#include "math/C3dVector.h"

class C3dObject;

class CVolumeShader {
 public:
  // The march step in object-space units for a material quality q: 0.001 + 0.999 q^8 (q = 1 gives
  // 1, q = 0 gives 0.001), times the ray's depth beyond the first reflection or transmission.
  static double MarchStep(double quality, int32_t depth);

  // The opacity (0 to 1) of the path from p1 to p2 through the object, whose box is scaled to 2
  // units on every axis; t is the surface's transparency value at the hit (textures applied).
  static double ThicknessOpacity(const C3dVector& p1, const C3dVector& p2, C3dObject& object, double t);
};
