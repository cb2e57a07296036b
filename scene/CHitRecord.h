#pragma once
// One crossing of a ray with an object's surface, as the all-hits question reports it.
#include <cstdint>

#include "math/C3dVector.h"

class C3dObject;

class CHitRecord {
 public:
  // Plain value type: assigned before it is read.
  CHitRecord() = default;

  double distance;    // ray parameter t, the same number in world and object space
  C3dObject* object;  // the object crossed
  C3dVector worldPoint;
  C3dVector worldNormal;         // unit length, geometric
  C3dVector worldShadingNormal;  // primitives store the world normal again
  double u;                      // surface coordinates, set only when the ray wants them
  double v;
  C3dVector uDirection;  // object space
  C3dVector vDirection;
  C3dVector localPoint;
  C3dVector localNormal;         // unit length, geometric
  C3dVector localShadingNormal;  // primitives store the local normal again
  uint8_t realSurface;           // 0 for the closing crossing a flat shape adds behind itself
  C3dObject* source;             // the object that produced the crossing
  C3dObject* resolvedBy;         // a boolean group sets it when it takes the crossing over
};
