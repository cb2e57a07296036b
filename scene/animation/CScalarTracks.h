#pragma once
// The tracks of single-number parameters: floats, 32-bit integers and doubles. Their values count
// as equal only when exactly equal.
#include <cstdint>

#include "scene/animation/CAnimKey.h"
#include "scene/animation/CTypedTrack.h"

class CFloatTrack final : public CTypedTrack<CFloatKey, CFloatTrack> {
 public:
  static bool ValuesEqual(const float& a, const float& b) { return a == b; }
};

class CIntTrack final : public CTypedTrack<CIntKey, CIntTrack> {
 public:
  static bool ValuesEqual(const int32_t& a, const int32_t& b) { return a == b; }
};

class CDoubleTrack final : public CTypedTrack<CDoubleKey, CDoubleTrack> {
 public:
  static bool ValuesEqual(const double& a, const double& b) { return a == b; }
};
