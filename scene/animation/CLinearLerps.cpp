/*
 * Blends plain numbers and three-component values linearly between two keys. Each Interpolate asks
 * BlendFactor whether there is anything to blend, then either copies the left key's value or mixes
 * the two. The output and the keys arrive untyped and are cast without a check, so an interpolator
 * must be attached only to a track of the matching value type. Each shared instance is built on
 * the first call of its Shared.
 */
#include "scene/animation/CLinearLerps.h"

#include <cstdint>
#include <initializer_list>

#include "math/C3dVector.h"
#include "math/CRGBColor.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimKey.h"

namespace {

// The blend factor, or false when the left key's value is the answer.
bool BlendFactor(const CInterpArgs& a, double& f) {
  if (!a.k1) return false;
  const double gap = a.k1->time - a.k0->time;
  // Testing both signs keeps a gap of 0 away from the division, whatever the order of the keys.
  // Keys at 2 and 4 with time 3 give f = 1 / 2 = 0.5.
  if (gap > -kLerpMinKeyGap && gap < kLerpMinKeyGap) return false;
  f = (a.time - a.k0->time) / gap;
  return true;
}

template <class V>
const V& ValueOf(const CAnimKey* key) {
  return static_cast<const CValueKey<V>*>(key)->value;
}

template <class V>
int32_t LerpScalar(void* out, const CInterpArgs& a) {
  const V& v0 = ValueOf<V>(a.k0);
  double f;
  if (!BlendFactor(a, f)) {
    *static_cast<V*>(out) = v0;
    return kResultOK;
  }
  const double A = v0;
  const double B = ValueOf<V>(a.k1);
  *static_cast<V*>(out) = static_cast<V>(A + f * (B - A));
  return kResultOK;
}

// Blends three components named by member pointers: every vector-like value of the tracks.
template <class V, class C>
int32_t LerpTriple(void* out, const CInterpArgs& a, C V::*c0, C V::*c1, C V::*c2) {
  const V& v0 = ValueOf<V>(a.k0);
  V& result = *static_cast<V*>(out);
  double f;
  if (!BlendFactor(a, f)) {
    result = v0;
    return kResultOK;
  }
  const V& v1 = ValueOf<V>(a.k1);
  // The member pointers let one loop serve x, y, z as well as r, g, b; V and C are deduced from
  // them at the call.
  for (C V::*c : {c0, c1, c2}) {
    const double A = v0.*c;
    const double B = v1.*c;
    result.*c = static_cast<C>(A + f * (B - A));
  }
  return kResultOK;
}

}  // namespace

CIntLerp* CIntLerp::Shared() {
  static CIntLerp instance;
  return &instance;
}

CFloatLerp* CFloatLerp::Shared() {
  static CFloatLerp instance;
  return &instance;
}

CDoubleLerp* CDoubleLerp::Shared() {
  static CDoubleLerp instance;
  return &instance;
}

CFloat3Lerp* CFloat3Lerp::Shared() {
  static CFloat3Lerp instance;
  return &instance;
}

CDouble3Lerp* CDouble3Lerp::Shared() {
  static CDouble3Lerp instance;
  return &instance;
}

int32_t CIntLerp::Interpolate(void* out, const CInterpArgs& a) {
  const int32_t v0 = ValueOf<int32_t>(a.k0);
  double f;
  if (!BlendFactor(a, f)) {
    *static_cast<int32_t*>(out) = v0;
    return kResultOK;
  }
  // The difference in 64 bits, so that keys at both ends of the range cannot overflow it.
  const int64_t diff = int64_t(ValueOf<int32_t>(a.k1)) - v0;
  // The cast drops the fraction: from 10 to 0 at f = 0.25 the step is -2.5, cut to -2, which gives
  // 8. With f between 0 and 1 the sum stays between the two keys and so fits 32 bits.
  const int64_t step = static_cast<int64_t>(double(diff) * f);
  *static_cast<int32_t*>(out) = static_cast<int32_t>(v0 + step);
  return kResultOK;
}

int32_t CFloatLerp::Interpolate(void* out, const CInterpArgs& a) { return LerpScalar<float>(out, a); }

int32_t CDoubleLerp::Interpolate(void* out, const CInterpArgs& a) { return LerpScalar<double>(out, a); }

int32_t CDouble3Lerp::Interpolate(void* out, const CInterpArgs& a) {
  return LerpTriple(out, a, &C3dVector::x, &C3dVector::y, &C3dVector::z);
}

int32_t CFloat3Lerp::Interpolate(void* out, const CInterpArgs& a) {
  return LerpTriple(out, a, &CRGBColor::r, &CRGBColor::g, &CRGBColor::b);
}
