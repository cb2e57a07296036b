#include "scene/animation/CQuatSlerp.h"

#include "math/C3dQuaternion.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimKey.h"

namespace {
// Orientation keys blend down to a much smaller gap than the linear kinds.
constexpr double kMinKeyGap = 1e-7;
}  // namespace

CQuatSlerp* CQuatSlerp::Shared() {
  static CQuatSlerp instance;
  return &instance;
}

int32_t CQuatSlerp::Interpolate(void* out, const CInterpArgs& a) {
  using Key = CValueKey<C3dQuaternion>;
  const C3dQuaternion& q0 = static_cast<const Key*>(a.k0)->value;
  C3dQuaternion& result = *static_cast<C3dQuaternion*>(out);
  const double gap = a.k1 ? a.k1->time - a.k0->time : 0.0;
  if (!a.k1 || (gap > -kMinKeyGap && gap < kMinKeyGap)) {
    result = q0;  // rotation and spin count
    return kResultOK;
  }
  const C3dQuaternion& q1 = static_cast<const Key*>(a.k1)->value;
  const double f = (a.time - a.k0->time) / gap;
  result.Slerp(f, q0, q1, q1.spins);
  return kResultOK;
}
