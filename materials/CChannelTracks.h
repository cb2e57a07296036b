#pragma once
// The tracks of the material's thirteen channels. A key holds a whole channel record, textures
// included (one use of each), so keys copy, move and die like channels. Between two keys the
// floats are blended linearly; textures cannot be, so when the two keys around the time hold
// textures that differ the track marks its evaluation (kTexturesDiffer) and the material keeps a
// key-blend record with the later key's channel.
#include <cstdint>

#include "materials/C3dBaseMaterial.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CInterpolator.h"
#include "scene/animation/CTypedTrack.h"

using CColorChannelKey = CValueKey<CColorChannel>;
using CValueChannelKey = CValueKey<CValueChannel>;

// Whether two keys' textures differ so that their channels cannot be blended as numbers.
bool ChannelTexturesDiffer(const CMatChannel& a, const CMatChannel& b);

template <class KeyT, class Derived>
class CChannelTrack : public CTypedTrack<KeyT, Derived> {
 public:
  // The changed value of an evaluation between keys whose textures differ.
  static constexpr int32_t kTexturesDiffer = INT32_MIN;
  static constexpr double kKeySnap = 1e-4;

  // The time as this track evaluates it: held to its keys' span, through its repeat mode and its
  // ease curve.
  double MappedTime(double time) const {
    double q = std::max(time, this->StartTime());
    q = this->MapRepeatTime(q);
    q = std::min(q, this->EndTime());
    return this->EaseMappedTime(q);
  }

  // The index of the key before the time and the blend weight toward the next key, when the
  // time lies strictly between two keys (kKeySnap away from both); false otherwise.
  bool Between(double time, int32_t& before, double& weight) {
    const int32_t n = this->KeyCount();
    if (n < 2) return false;
    const double q = MappedTime(time);
    const int32_t i = this->FindKey(q, false);
    if (i < 0 || i + 1 >= n) return false;
    const double t0 = this->TypedKey(i).time;
    const double t1 = this->TypedKey(i + 1).time;
    if (std::fabs(q - t0) < kKeySnap || std::fabs(q - t1) < kKeySnap || t1 <= t0) return false;
    before = i;
    weight = (q - t0) / (t1 - t0);
    return true;
  }

  int32_t Evaluate(double time, int32_t& changed) override {
    changed = 0;
    const int32_t n = this->KeyCount();
    if (n == 0) return kResultOK;
    auto* live = this->Live();
    if (!live) return kResultNotHandled;  // not bound to its material's channel
    const double q = MappedTime(time);
    const int32_t i = std::max(this->FindKey(q, false), 0);
    const KeyT& k = this->TypedKey(i);
    changed = 1;
    if (i + 1 < n) {
      const KeyT& l = this->TypedKey(i + 1);
      const bool nearK = std::fabs(q - k.time) < kKeySnap;
      const bool nearL = std::fabs(q - l.time) < kKeySnap;
      if (!nearK && !nearL) {
        *live = k.value;
        if (CInterpolator* interpolator = this->Interpolator()) {
          CInterpArgs args;
          args.k0 = &k;
          args.k1 = &l;
          args.time = q;
          args.track = this;
          args.i0 = i;
          args.i1 = i + 1;
          const int32_t result = interpolator->Interpolate(live, args);
          if (result != kResultOK) return result;
        }
        if (ChannelTexturesDiffer(k.value, l.value)) changed = kTexturesDiffer;
        return kResultOK;
      }
      if (nearL && !nearK) {
        *live = l.value;
        return kResultOK;
      }
    }
    *live = k.value;
    return kResultOK;
  }
};

class CColorChannelTrack final : public CChannelTrack<CColorChannelKey, CColorChannelTrack> {
 public:
  static bool ValuesEqual(const CColorChannel& a, const CColorChannel& b);
};

class CValueChannelTrack final : public CChannelTrack<CValueChannelKey, CValueChannelTrack> {
 public:
  static bool ValuesEqual(const CValueChannel& a, const CValueChannel& b);
};

// The linear blends of the channels' floats (value, second value, blend factor) toward the later
// key; the driver word and the slots stay those the track set. One instance each serves every track.
class CColorChannelLerp final : public CSharedInterpolator {
 public:
  static constexpr int32_t kKind = 43;
  static CColorChannelLerp* Shared();
  CColorChannelLerp() : CSharedInterpolator(kKind) {}
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};

class CValueChannelLerp final : public CSharedInterpolator {
 public:
  static constexpr int32_t kKind = 44;
  static CValueChannelLerp* Shared();
  CValueChannelLerp() : CSharedInterpolator(kKind) {}
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};

// The channel record of a key of channel track `parameter` (0-4 colour, 5-12 value).
inline CMatChannel& ChannelOfKey(CAnimKey& key, int32_t parameter) {
  if (parameter < C3dBaseMaterial::kColorChannels) return static_cast<CColorChannelKey&>(key).value;
  return static_cast<CValueChannelKey&>(key).value;
}
inline const CMatChannel& ChannelOfKey(const CAnimKey& key, int32_t parameter) {
  if (parameter < C3dBaseMaterial::kColorChannels) return static_cast<const CColorChannelKey&>(key).value;
  return static_cast<const CValueChannelKey&>(key).value;
}
