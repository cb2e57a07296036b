#pragma once
// What the replicate dialog asks for: the step from one copy to the next.
#include "math/C3dQuaternion.h"
#include "math/C3dVector.h"
#include "scene/animation/CSplinePoint.h"

struct CReplicateParams {
  CSplinePoint offset;                // x, y, z along the object's own axes, in scene units
  C3dQuaternion rotation;             // from one copy to the next, normalised
  double scale[3] = {1.0, 1.0, 1.0};  // factor per axis
  double shear[3] = {0.0, 0.0, 0.0};  // carried along, not used

  CReplicateParams() { rotation.SetIdentity(); }
};
