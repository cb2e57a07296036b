#pragma once
// The shared linear blends of the plain-valued tracks. Keys closer than 1e-4 in time, or a
// missing right key, give the left key's value; otherwise value = A + f (B - A) with
// f = (time - t0) / (t1 - t0), computed in double precision. No clamping of f: tracks call with a
// time between the two keys.
#include "scene/animation/CInterpolator.h"

// 32-bit integers: the step (B - A) x f is truncated toward zero before A is added.
class CIntLerp final : public CSharedInterpolator {
 public:
  static CIntLerp* Shared();
  CIntLerp() : CSharedInterpolator(kLinear) {}
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};

class CFloatLerp final : public CSharedInterpolator {
 public:
  static CFloatLerp* Shared();
  CFloatLerp() : CSharedInterpolator(kLinear) {}
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};

class CDoubleLerp final : public CSharedInterpolator {
 public:
  static CDoubleLerp* Shared();
  CDoubleLerp() : CSharedInterpolator(kLinear) {}
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};

// Three floats (CRGBColor), each component blended on its own.
class CFloat3Lerp final : public CSharedInterpolator {
 public:
  static CFloat3Lerp* Shared();
  CFloat3Lerp() : CSharedInterpolator(kLinear) {}
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};

// Three doubles (C3dVector), each component blended on its own.
class CDouble3Lerp final : public CSharedInterpolator {
 public:
  static CDouble3Lerp* Shared();
  CDouble3Lerp() : CSharedInterpolator(kLinear) {}
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};

// Keys whose times differ by less than this are blended as one key.
constexpr double kLerpMinKeyGap = 1e-4;
