#pragma once
// The track of colour parameters: three floats that count as equal when each component differs
// by less than 1e-6.
#include <cmath>

#include "math/CRGBColor.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CTypedTrack.h"

using CColorKey = CValueKey<CRGBColor>;

class CColorTrack final : public CTypedTrack<CColorKey, CColorTrack> {
 public:
  static bool ValuesEqual(const CRGBColor& a, const CRGBColor& b) {
    return std::fabs(a.r - b.r) < 1e-6f && std::fabs(a.g - b.g) < 1e-6f && std::fabs(a.b - b.b) < 1e-6f;
  }
};
