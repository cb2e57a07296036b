#pragma once
// The shared spherical blend of orientation keys (C3dQuaternion with a spin count): the shorter
// arc between the two keys, plus the right key's spin count in extra half turns of the
// quaternion. The spin count of the output is left as it was.
#include "scene/animation/CInterpolator.h"

class CQuatSlerp final : public CSharedInterpolator {
 public:
  static CQuatSlerp* Shared();
  CQuatSlerp() : CSharedInterpolator(kSpherical) {}
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};
