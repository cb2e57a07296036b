// The height field in the wireframe views: a net of height lines along every d-th row and column
// of samples, cut at the clip heights; the symmetric variant also draws the mirror image.
#include <algorithm>

#include "quorl/CSpoolMem.h"
#include "scene/CWireframeViewBase.h"
#include "terrain/C3dHeightField.h"

namespace {

// Keeps the part of the segment at or above the limit; false when nothing is left.
bool ClipBelowY(C3dVector& a, C3dVector& b, double limit) {
  const bool aBelow = a.y < limit, bBelow = b.y < limit;
  if (aBelow && bBelow) return false;
  if (!aBelow && !bBelow) return true;
  C3dVector& low = aBelow ? a : b;
  const C3dVector& high = aBelow ? b : a;
  const double f = (limit - low.y) / (high.y - low.y);
  low = C3dVector(low.x + f * (high.x - low.x), limit, low.z + f * (high.z - low.z));
  return true;
}

// Keeps the part at or below the limit.
bool ClipAboveY(C3dVector& a, C3dVector& b, double limit) {
  C3dVector na(a.x, -a.y, a.z), nb(b.x, -b.y, b.z);
  if (!ClipBelowY(na, nb, -limit)) return false;
  a = C3dVector(na.x, -na.y, na.z);
  b = C3dVector(nb.x, -nb.y, nb.z);
  return true;
}

struct NetPen {
  CWireframeViewBase& view;
  const uint16_t* samples;
  int32_t n;
  double h, yOffset;  // object y = sample - yOffset
  bool symmetric;
  double bottom, top, mirror, mirroredBottom;

  C3dVector Point(int32_t i, int32_t j) const {
    return C3dVector(i - h, double(samples[size_t(i) + size_t(j) * size_t(n)]) - yOffset, j - h);
  }
  void Segment(C3dVector a, C3dVector b) const {
    if (!ClipBelowY(a, b, bottom) || !ClipAboveY(a, b, top)) return;
    view.DrawLine(a, b, false);
    if (!symmetric) return;
    a.y = mirror - a.y;
    b.y = mirror - b.y;
    if (!ClipBelowY(a, b, mirroredBottom) || !ClipAboveY(a, b, bottom)) return;
    view.DrawLine(a, b, false);
  }
};

}  // namespace

bool C3dHeightField::DrawWireframe(CWireframeViewBase& view, int32_t detail, bool) {
  if (Flags() & kShowAsBox) return false;
  const int32_t n = Side();
  CSpoolMem* block = heightMap_.Block();
  if (n < 2 || detail <= 0 || !block || uint64_t(block->Length()) < 2ull * uint64_t(n) * uint64_t(n))
    return false;
  if (!block->Hold()) return false;
  samples_ = reinterpret_cast<const uint16_t*>(block->Data());
  const int32_t d = std::max(1, n / detail);
  const double m = symmetric_ ? 0.0 : 0.5;
  // The symmetric variant draws raw sample heights, the plain one heights about its middle.
  NetPen pen{view,
             samples_,
             n,
             double(n / 2),
             symmetric_ ? 0.0 : 32767.5,
             symmetric_,
             (clipMin_ - m) * 65535.0,
             (clipMax_ - m) * 65535.0,
             clipMin_ * 131070.0,
             clipMin_ * 131070.0 - clipMax_ * 65535.0};
  for (int32_t r = 0;; r += d) {
    const int32_t row = std::min(r, n - 1);
    int32_t e = 0;
    for (; e < n - d; e += d) {
      pen.Segment(pen.Point(e, row), pen.Point(e + d, row));
      pen.Segment(pen.Point(row, e), pen.Point(row, e + d));
    }
    if (e < n - 1) {
      pen.Segment(pen.Point(e, row), pen.Point(n - 1, row));
      pen.Segment(pen.Point(row, e), pen.Point(row, n - 1));
    }
    if (row == n - 1) break;
  }
  ReleaseSamples(false);
  return true;
}
