#pragma once
// Blends of values that live in shared spooled blocks: the 16-bit height grids of terrains and the
// colour tables of their gradient colouring. Both write into the track's live value, a
// CSharedSpool, and read keys of type CValueKey<CSharedSpool>.
#include "scene/animation/CInterpolator.h"

// Height grids: the output has the larger grid's side; each key's grid is sampled at the nearest
// sample at or below (8.8 fixed-point steps) and the two are mixed with a 16.16 weight.
class CHeightMapLerp final : public CSharedInterpolator {
 public:
  static CHeightMapLerp* Shared();
  CHeightMapLerp() : CSharedInterpolator(kLinear) {}
  // 0; 9 when memory runs out or a block cannot be held; 2 when a key's grid side does not fit
  // its block.
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};

// Colour tables of 32-bit colour words: a copy of the first table, blended entry by entry towards
// the second with an 8-bit weight. Only the entries both tables have are blended.
class CColorTableLerp final : public CSharedInterpolator {
 public:
  static CColorTableLerp* Shared();
  CColorTableLerp() : CSharedInterpolator(kLinear) {}
  int32_t Interpolate(void* out, const CInterpArgs& args) override;
};
