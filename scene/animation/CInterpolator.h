#pragma once
// The blend of a parameter's value between two keys of a track. A track finds the key at or before
// the time and the key after it and hands both, with the time, to its interpolator, which writes
// the blended value into the parameter's field (the track's live value).
#include <cstdint>

#include "quorl/CMemPool.h"
#include "quorl/QuorlResults.h"

struct CAnimKey;
class CAnimTrack;

struct CInterpArgs {
  const CAnimKey* k0 = nullptr;  // the key at or before the time
  const CAnimKey* k1 = nullptr;  // the key after it; null: k0's value is the answer
  double time = 0.0;
  CAnimTrack* track = nullptr;  // the calling track
  int32_t i0 = 0;               // k0's index
  int32_t i1 = 0;               // k1's index; 0 without k1 or when the first key closes a loop
};

class CInterpolator : public CBaseObject {
 public:
  enum Kind : int32_t { kLinear = 1, kSpherical = 2, kSpline = 5, kKnotTable = 9 };

  explicit CInterpolator(int32_t kind) : kind_(kind) {}
  CInterpolator(const CInterpolator&) = delete;
  CInterpolator& operator=(const CInterpolator&) = delete;

  // The interpolator a copy of the track shall use: shared interpolators answer themselves.
  virtual int32_t Clone(CInterpolator*& out) = 0;
  // Writes the blended value to `out`, which has the value type of the track's keys.
  virtual int32_t Interpolate(void* out, const CInterpArgs& args) = 0;

  int32_t Kind() const { return kind_; }

 private:
  int32_t kind_;
};

// An interpolator that exists once for the whole run and is shared by every track using it: a
// track copy points to the same object, and no track owns or deletes it.
class CSharedInterpolator : public CInterpolator {
 public:
  using CInterpolator::CInterpolator;
  int32_t Clone(CInterpolator*& out) override {
    out = this;
    return kResultOK;
  }
};
