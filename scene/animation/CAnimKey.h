#pragma once
// The head of every animation key (time and flags) and the typed keys that follow it with a value.
#include <cstdint>

struct CAnimKey {
  enum : uint32_t {
    kLinear = 0x1,    // interpolation kind: linear
    kSmooth = 0x2,    // interpolation kind: smooth (read by the spline interpolator)
    kSelected = 0x4,  // selected in the time room
  };

  double time = 0.0;         // seconds on the track's time line
  uint32_t flags = kSmooth;  // new keys are smooth

  bool IsSelected() const { return (flags & kSelected) != 0; }

  // 0 clears both interpolation bits, 1 makes the key linear, 2 smooth; other kinds change nothing.
  void SetKind(int32_t kind) {
    if (kind == 0)
      flags &= ~(kLinear | kSmooth);
    else if (kind == 1)
      flags = (flags | kLinear) & ~kSmooth;
    else if (kind == 2)
      flags = (flags | kSmooth) & ~kLinear;
  }

  // Sets or clears the given bits; returns the new flags.
  uint32_t SetFlags(uint32_t bits, bool on) {
    flags = on ? (flags | bits) : (flags & ~bits);
    return flags;
  }
};

// A key whose value follows the head. Keys are plain records: tracks move them with byte moves.
template <class V>
struct CValueKey : CAnimKey {
  using Value = V;
  V value{};
};

using CFloatKey = CValueKey<float>;
using CIntKey = CValueKey<int32_t>;
using CDoubleKey = CValueKey<double>;
