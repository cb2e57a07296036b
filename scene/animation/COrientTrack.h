#pragma once
// The track of orientations: quaternions with the spin count that asks for extra turns towards a
// key. Two values are equal when x, y and z each differ by less than 1e-10 and w and the spin
// count are exactly equal; the whole value, spins included, is copied.
#include <cmath>

#include "math/C3dQuaternion.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CTypedTrack.h"

using COrientKey = CValueKey<C3dQuaternion>;

class COrientTrack final : public CTypedTrack<COrientKey, COrientTrack> {
 public:
  static bool ValuesEqual(const C3dQuaternion& a, const C3dQuaternion& b) {
    return std::fabs(a.x - b.x) < 1e-10 && std::fabs(a.y - b.y) < 1e-10 && std::fabs(a.z - b.z) < 1e-10 &&
           a.w == b.w && a.spins == b.spins;
  }
};
