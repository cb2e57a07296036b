/*
 * Keeps, edits, draws and applies a tone curve for 16-bit heights. Its points come from a ramp, a
 * smoothing pass or a picture's first row; Draw and Apply read them without changing them.
 */
#include "terrain/CFilterProfile.h"

#include <algorithm>

#include "quorl/CImNavigator.h"
#include "quorl/CImage.h"
#include "terrain/TerrainGridOps.h"

namespace {

constexpr uint32_t kCurveGrey = 0x7F7F7Fu;

}  // namespace

void CFilterProfile::Reset() {
  for (int32_t i = 0; i < kPoints; ++i) points_[i] = uint16_t(i * 65535 / (kPoints - 1));
}

void CFilterProfile::Smooth() {
  // The copy keeps the pass even-handed: each point is averaged from old neighbours, not from ones
  // just written.
  uint16_t p[kPoints];
  std::copy(points_, points_ + kPoints, p);
  for (int32_t i = 1; i < kPoints - 1; ++i) points_[i] = uint16_t((p[i - 1] + 2 * p[i] + p[i + 1]) >> 2);
}

void CFilterProfile::Apply(uint16_t* grid, int32_t n, int32_t lo, int32_t hi) const {
  MapHeights(grid, n, points_, 1, lo, hi);
}

bool CFilterProfile::Draw(CImage* picture, const CFilterColumn* columns, size_t count, int32_t mode) const {
  if (!picture || !picture->IsValid()) return false;
  const CImNavigator pixels(*picture);
  if (!pixels.IsValid()) return false;
  const int32_t w = pixels.Width(), h = pixels.Height();
  if (mode != kModeBlack && (!columns || count < size_t(w))) return false;
  for (int32_t i = 0; i < w; ++i) {
    const int32_t d = std::clamp(int32_t(double(i) / w * (kPoints - 1)), 0, kPoints - 1);
    // j counts the grey rows from the top: point 65535 gives 0, point 0 gives h.
    const int32_t j = std::min(h, int32_t(h * (1.0 - points_[d] / 65535.0)));
    const uint32_t below = mode == kModeBlack ? 0u : columns[i].colour;
    for (int32_t y = 0; y < h; ++y) pixels.PixelRow(y)[i] = y < j ? kCurveGrey : below;
  }
  return true;
}

bool CFilterProfile::SetFromImage(const CImage* picture) {
  if (!picture || !picture->IsValid()) return false;
  const uint32_t* row = picture->Pixels();
  // A picture narrower than 128 leaves the low points as they were: width 100 sets points 127 down
  // to 28.
  for (int32_t i = 0; i < picture->Width(); ++i) {
    const uint16_t value = uint16_t(((row[i] >> 16) & 0xFFu) * 256u);
    points_[i < kPoints ? kPoints - 1 - i : 0] = value;
  }
  return true;
}
