#include "math/CRay.h"

#include "math/C3dMatrix.h"

namespace {
uint64_t gRayCounter = 0;
}

uint64_t CRay::NextSerial() { return ++gRayCounter; }

void CRay::ToObjectSpace(const C3dMatrix& inverseWorld) {
  inverseWorld.TransformPoint(origin, objectOrigin);
  inverseWorld.TransformVector(direction, objectDirection);
}
