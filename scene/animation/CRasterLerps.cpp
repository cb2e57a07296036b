#include "scene/animation/CRasterLerps.h"

#include <algorithm>
#include <cstring>

#include "quorl/CHolder.h"
#include "quorl/CImVector.h"
#include "quorl/CNavigator.h"
#include "quorl/CSpoolMem.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CAnimKey.h"
#include "scene/animation/CSharedSpool.h"

namespace {

using CSpoolKey = CValueKey<CSharedSpool>;

const CSharedSpool& ValueOf(const CAnimKey* key) { return static_cast<const CSpoolKey*>(key)->value; }

// The blend weight (time - t0) / (t1 - t0) in units of `one`, limited to 0 .. one so that a time
// off the segment, or two keys at one time, cannot overflow the conversion.
int64_t Weight(const CInterpArgs& a, double one) {
  const double gap = a.k1->time - a.k0->time;
  if (gap == 0.0) return 0;
  const double w = (a.time - a.k0->time) / gap * one;
  if (!(w > 0.0)) return 0;
  return w >= one ? int64_t(one) : int64_t(w);
}

// True when the block holds a whole grid of side x side 16-bit samples.
bool GridFits(const CSharedSpool& grid) {
  const int64_t side = grid.GridSize();
  return side > 0 && side <= 0xffff && uint64_t(side * side * 2) <= grid.Block()->Length();
}

}  // namespace

CHeightMapLerp* CHeightMapLerp::Shared() {
  static CHeightMapLerp instance;
  return &instance;
}

CColorTableLerp* CColorTableLerp::Shared() {
  static CColorTableLerp instance;
  return &instance;
}

int32_t CHeightMapLerp::Interpolate(void* out, const CInterpArgs& a) {
  CSharedSpool& result = *static_cast<CSharedSpool*>(out);
  const CSharedSpool& g0 = ValueOf(a.k0);
  if (!a.k1 || ValueOf(a.k1).Block() == g0.Block()) {
    result.Share(g0.Block());
    return kResultOK;
  }
  const CSharedSpool& g1 = ValueOf(a.k1);
  if (g0.IsEmpty() || g1.IsEmpty() || !GridFits(g0) || !GridFits(g1)) return kResultBadFormat;

  const int32_t m = g0.GridSize();
  const int32_t p = g1.GridSize();
  const int32_t n = std::max(m, p);
  if (result.MakeUnique(std::max(g0.Block()->Length(), g1.Block()->Length()))) return kResultOutOfMemory;
  CHolder hold0(g0.Block());
  CHolder hold1(g1.Block());
  CHolder holdOut(result.Block(), true);
  if (!hold0.IsHeld() || !hold1.IsHeld() || !holdOut.IsHeld()) return kResultOutOfMemory;
  result.SetGridSize(n);

  const CNavigator nav0(g0.Block()->Data(), m, m, m * 2, 2);
  const CNavigator nav1(g1.Block()->Data(), p, p, p * 2, 2);
  const CNavigator navOut(result.Block()->Data(), n, n, n * 2, 2);
  const int64_t f = Weight(a, 65536.0);
  // 8.8 fixed-point steps through the smaller grids: the nearest sample at or below.
  const int32_t s0 = int32_t(int64_t(m) * 256 / n);
  const int32_t s1 = int32_t(int64_t(p) * 256 / n);
  int32_t row0 = 0, row1 = 0;
  for (int32_t y = 0; y < n; ++y, row0 += s0, row1 += s1) {
    const uint16_t* src0 = nav0.RowAs<const uint16_t>(row0 >> 8);
    const uint16_t* src1 = nav1.RowAs<const uint16_t>(row1 >> 8);
    uint16_t* dst = navOut.RowAs<uint16_t>(y);
    int32_t col0 = 0, col1 = 0;
    for (int32_t x = 0; x < n; ++x, col0 += s0, col1 += s1) {
      const int64_t va = src0[col0 >> 8];
      const int64_t vb = src1[col1 >> 8];
      // 64-bit product: a full-range difference times a weight of 65536 needs 33 bits.
      dst[x] = uint16_t(va + (((vb - va) * f) >> 16));
    }
  }
  return kResultOK;
}

int32_t CColorTableLerp::Interpolate(void* out, const CInterpArgs& a) {
  CSharedSpool& result = *static_cast<CSharedSpool*>(out);
  const CSharedSpool& t0 = ValueOf(a.k0);
  if (t0.IsEmpty()) return kResultOK;
  const uint32_t length = t0.Block()->Length();
  if (result.MakeUnique(length)) return kResultOutOfMemory;
  CHolder hold0(t0.Block());
  CHolder holdOut(result.Block(), true);
  if (!hold0.IsHeld() || !holdOut.IsHeld()) return kResultOutOfMemory;
  if (length) std::memcpy(result.Block()->Data(), t0.Block()->Data(), length);
  if (!a.k1 || ValueOf(a.k1).IsEmpty()) return kResultOK;

  const CSharedSpool& t1 = ValueOf(a.k1);
  CHolder hold1(t1.Block());
  if (!hold1.IsHeld()) return kResultOutOfMemory;
  const int32_t w = int32_t(Weight(a, 256.0));
  // Only the entries both tables have: a shorter second table is never read past its end.
  const uint32_t entries = std::min(length, t1.Block()->Length()) / 4;
  uint8_t* dst = result.Block()->Data();
  const uint8_t* src = t1.Block()->Data();
  for (uint32_t i = 0; i < entries; ++i) {
    CImVector own, other;
    std::memcpy(&own.v, dst + 4 * i, 4);
    std::memcpy(&other.v, src + 4 * i, 4);
    own.BlendRGB_(w, other);
    std::memcpy(dst + 4 * i, &own.v, 4);
  }
  return kResultOK;
}
