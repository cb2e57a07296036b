#include "editors/skyfog/CMoonShade.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
  for (int32_t i = 0; i < kTableSize; ++i) roots_[size_t(i)] = IntegerRoot(kRadiusSquare - 1024 * i);
  offset_ = (1536 - roots_[0]) * 64;
  BuildRamp(softness);
}

void CMoonShade::BuildRamp(int32_t softness) {
  const double p = 11.0 - double(0.1f * float(softness));
  for (int32_t i = 0; i < 256; ++i) {
    const double v = std::floor(std::pow(double(i), p) / std::pow(256.0, p - 1.0));
    ramp_[size_t(255 - i)] = (uint32_t(std::fmod(v, 256.0)) & 0xFF) << 24;
  }
}

CMoonShade::Light CMoonShade::LightFor(const C3dVector& phase) const {
  auto scaled = [this](double c) {
    const int32_t hundredths = int32_t(std::trunc(100.0 * c));
    const int32_t onDisc = int32_t(std::trunc(float(radius_ - 8) * float(hundredths) * 0.01f));
    return int32_t(int64_t(onDisc) * 1024 / radius_);
  };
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
      const int32_t z = roots_[size_t(std::min<int64_t>(kTableSize - 1, square >> 10))];
      const int64_t d = offset_ + int64_t(z) * light.z + int64_t(x) * light.x + int64_t(y) * light.y;
      const uint32_t value = d >= 0 ? 0xff000000u : ramp_[size_t(std::min<int64_t>(255, (-d) >> 12))];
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
