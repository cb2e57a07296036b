#pragma once
// The blend of a path's shape between two keys: the knot tables of the two keys are blended knot
// by knot into a table that the output handle holds alone. At a key's own time the output shares
// that key's table instead of copying it. One instance serves every shape track.
#include <cstdint>

#include "scene/animation/CInterpolator.h"

class CKnotTableLerp final : public CSharedInterpolator {
 public:
  static constexpr uint32_t kTableGrowth = 10;

  static CKnotTableLerp* Shared();
  CKnotTableLerp() : CSharedInterpolator(kKnotTable) {}

  // out is the path's table handle (CSharedSpool). 0; 1 when the first key's table has fewer than
  // two knots; 9 when a table cannot be made, grown or held.
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};
