#pragma once
// The last interactive step applied to an object (a move, a rotation, a resize), which the
// selection operations write and which replicating with the last step repeats on a copy.
#include "math/C3dMatrix.h"
#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"

struct CLastStep {
  CLastStep() { Reset(); }

  // No move, the identity rotation, no resize.
  void Reset() {
    move = C3dVector(0.0, 0.0, 0.0);
    rotation.SetIdentity();
    resizeAxes[0] = C3dVector(1.0, 0.0, 0.0);
    resizeAxes[1] = C3dVector(0.0, 1.0, 0.0);
    resizeAxes[2] = C3dVector(0.0, 0.0, 1.0);
    resizeFactors[0] = resizeFactors[1] = resizeFactors[2] = 1.0f;
    resizeMatrix.SetIdentity();
  }
  // What a copy of the object takes over: everything but the resize matrix.
  void CopyTo(CLastStep& other) const {
    const C3dMatrix keep = other.resizeMatrix;
    other = *this;
    other.resizeMatrix = keep;
  }

  C3dVector move;          // world move; for a path-bound object (path step, 0, 0)
  C3dQuaternion rotation;  // with its spin count
  C3dVector resizeAxes[3];
  float resizeFactors[3];
  C3dMatrix resizeMatrix;
};
