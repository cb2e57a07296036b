#pragma once
// The track of vector parameters (positions, scales, origins): three doubles that count as equal
// when each component differs by less than 1e-10.
#include <cmath>

#include "math/C3dVector.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CTypedTrack.h"

using CVectorKey = CValueKey<C3dVector>;

class CVectorTrack final : public CTypedTrack<CVectorKey, CVectorTrack> {
 public:
  static bool ValuesEqual(const C3dVector& a, const C3dVector& b) {
    return std::fabs(a.x - b.x) < 1e-10 && std::fabs(a.y - b.y) < 1e-10 && std::fabs(a.z - b.z) < 1e-10;
  }
};
