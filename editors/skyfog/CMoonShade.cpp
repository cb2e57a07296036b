#include "editors/skyfog/CMoonShade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "palettes/SkyFogSettings.h"
#include "quorl/CImage.h"

namespace {
int32_t IntegerRoot(int64_t v) {
  if (v <= 0) return 0;
  int64_t r = int64_t(std::sqrt(double(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return int32_t(r);
}
}  // namespace

void CMoonShade::Init(int32_t controlWidth, int32_t softness) {
  radius_ = std::max(1, controlWidth / 2);
  rowStep_ = (1 << 18) / radius_;
  // The render's normal at distance q from the centre: (q across, cos(q pi/2) deep) made unit.
  constexpr double kHalfPi = 1.57079632679489661923;
  for (int32_t i = 0; i < kTableSize; ++i) {
    const double q = std::sqrt(double(i) / kTableSize), depth = std::cos(q * kHalfPi);
    const double length = std::sqrt(q * q + depth * depth);
    depths_[size_t(i)] = int32_t(std::lround(kOne * depth / length));
    scales_[size_t(i)] = int32_t(std::lround(kOne / length));
  }
  BuildRamp(softness);
}

void CMoonShade::BuildRamp(int32_t softness) {
  const double hardness = MoonHardnessFromSoftness(std::clamp(softness, 1, 100));
  for (int32_t k = 0; k < kTableSize; ++k) {
    const double light = double(k) / (kTableSize - 1);
    ramp_[size_t(k)] = uint32_t(std::lround(255.0 * std::pow(light, hardness))) << 24;
  }
}

CMoonShade::Light CMoonShade::LightFor(const C3dVector& phase) const {
  // The reach across the disc in 1024ths of its radius; not rounded to whole pixels of the
  // control, which would turn a small disc's light by several degrees from the phase the
  // render draws.
  const double reach = Reach(radius_);
  auto scaled = [reach](double c) { return int32_t(std::trunc(1024.0 * reach * c)); };
  int64_t l = scaled(phase.x), m = scaled(phase.y);
  if (l * l + m * m > kRadiusSquare) {
    const int64_t length = IntegerRoot(l * l + m * m);
    l = l * 1000 / length;
    m = m * 1000 / length;
  }
  const int64_t rest = kRadiusSquare - l * l - m * m;
  const int64_t t = IntegerRoot(rest);
  Light light;
  light.x = int32_t((l * t) >> 9);
  light.y = int32_t((m * t) >> 9);
  light.z =
      phase.z <= 0 ? int32_t((rest >> 9) - 1024) : int32_t(((l * l + m * m - kRadiusSquare - 1) >> 9) + 1025);
  return light;
}

void CMoonShade::DrawMask(CImage& mask, const C3dVector& phase) const {
  const Light light = LightFor(phase);
  const int32_t cx = mask.Width() / 2, cy = mask.Height() / 2;
  for (int32_t row = -radius_; row <= radius_; ++row) {
    const int32_t y = -((row < 0 ? -row : row) * rowStep_ >> 8) * (row < 0 ? -1 : 1);  // up is positive
    for (int32_t col = -radius_; col <= radius_; ++col) {
      const int32_t x = ((col < 0 ? -col : col) * rowStep_ >> 8) * (col < 0 ? -1 : 1);
      const int64_t square = int64_t(x) * x + int64_t(y) * y;
      if (square >= 1048577) continue;
      // The rim's square reaches one past the table's end: held to its last entry.
      const size_t i = size_t(std::min<int64_t>(kTableSize - 1, square >> 10));
      // n.L with 2^20 as 1: x and y have 1024 as the radius, the normal's scale and depth kOne.
      const int64_t across = (int64_t(x) * light.x + int64_t(y) * light.y) * scales_[i] / kOne;
      const int64_t d = across + int64_t(depths_[i]) * light.z;
      const uint32_t value = d <= 0 ? 0u : ramp_[size_t(std::min<int64_t>(kTableSize - 1, d >> 10))];
      const int32_t px = cx + col, py = cy + row;
      if (px >= 0 && py >= 0 && px < mask.Width() && py < mask.Height()) mask.SetPixel(px, py, value);
    }
  }
}

// x 2.55 in whole numbers: a double 2.55 would give 254 for no earthshine.
int32_t CMoonShade::EarthshineScale(int32_t earthshine) { return (100 - earthshine) * 255 / 100; }

void CMoonShade::BlendThroughMask(CImage& out, const CImage& moon, const CImage& mask, int32_t earthshine) {
  const int32_t scale = EarthshineScale(earthshine);
  const int32_t w = std::min({out.Width(), moon.Width(), mask.Width()});
  const int32_t h = std::min({out.Height(), moon.Height(), mask.Height()});
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t lit = mask.Pixel(x, y) >> 24;
      // The unlit share is darkened by the scale; earthshine keeps some of it.
      const uint32_t keep = 255 - (255 - lit) * uint32_t(scale) / 255;
      const uint32_t p = moon.Pixel(x, y);
      const uint32_t r = ((p >> 16) & 0xFF) * keep / 255, g = ((p >> 8) & 0xFF) * keep / 255,
                     b = (p & 0xFF) * keep / 255;
      out.SetPixel(x, y, (p & 0xFF000000u) | (r << 16) | (g << 8) | b);
    }
}

C3dVector CMoonShade::MovePhaseVector(const C3dVector& phase, int32_t dx, int32_t dy) {
  double sx = double(0.01f) * dx, sy = -double(0.01f) * dy;
  if (phase.z > 0) sx = -sx, sy = -sy;
  const double x = phase.x + sx, y = phase.y + sy, s = std::sqrt(x * x + y * y);
  if (s > 1) {
    const double t = (2 - s) / s;
    const double nx = x * t - sx, ny = y * t - sy;
    double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    if (phase.z > 0) nz = -nz;
    return C3dVector(nx, ny, nz);
  }
  double nz = std::sqrt(std::max(0.0, 1 - s * s));
  if (phase.z < 0) nz = -nz;
  return C3dVector(x, y, nz);
}

bool CMoonShade::PressOnDisc(int32_t x, int32_t y, int32_t controlWidth) {
  const int32_t half = controlWidth / 2;
  const int32_t dx = x - half, dy = y - half;
  return dx * dx + dy * dy <= half * half;
}
