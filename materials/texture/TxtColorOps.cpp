/*
 * Works on packed colour words one channel at a time: the channels are unpacked, computed as
 * numbers and packed again by ColorWord. The lerp and both ramps share MixWords, while the HLS
 * conversions go through CRGBColor.
 */
#include "materials/texture/TxtColorOps.h"

#include <cmath>

#include "materials/texture/TxtNoiseTables.h"
#include "materials/texture/TxtPatterns.h"
#include "math/CRGBColor.h"

using txt::Smooth;
using txt::TruncInt;

namespace {

// Truncation pulls toward a from either side: at t = 0.25, 10 to 20 gives 12 and 20 to 10 gives
// 18.
int32_t Mix(int32_t a, int32_t b, double t) { return a == b ? a : a + TruncInt(t * (b - a)); }

uint32_t MixWords(uint32_t top, uint32_t a, uint32_t b, double t) {
  return ColorWord(top, Mix(RedOf(a), RedOf(b), t), Mix(GreenOf(a), GreenOf(b), t),
                   Mix(BlueOf(a), BlueOf(b), t));
}

// Both halves carry c0's top byte, and only t > 1 returns c2 whole. At t = 0.75, u is 1.5, halfway
// from c1 to c2.
template <bool SmoothHalves>
uint32_t Ramp(uint32_t c0, uint32_t c1, uint32_t c2, double t) {
  if (t > 1) return c2;
  if (t < 0) return c0;
  const double u = 2 * t;
  if (u <= 1) return MixWords(c0, c0, c1, SmoothHalves ? Smooth(u) : u);
  return MixWords(c0, c1, c2, SmoothHalves ? Smooth(u - 1) : u - 1);
}

int32_t UnitToByte(float f) { return TruncInt(double(f) * 255 + 0.5); }

// The weights 1 and 1.8 over 2.8 sum to one, so the mix keeps the scale of SmoothValueNoise, with
// the coarser layer counting more.
double ChannelNoise(double x, double y, double z) {
  return (SmoothValueNoise(x, y, z, 2) + 1.8 * SmoothValueNoise(x / 2, y / 2, z / 2, 2)) / 2.8 - 0.5;
}

}  // namespace

uint32_t LerpColorWords(uint32_t a, uint32_t b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  return MixWords(a, a, b, t);
}

uint32_t ThreeColorRamp(uint32_t c0, uint32_t c1, uint32_t c2, double t) {
  return Ramp<false>(c0, c1, c2, t);
}

uint32_t ThreeColorRampSmooth(uint32_t c0, uint32_t c1, uint32_t c2, double t) {
  return Ramp<true>(c0, c1, c2, t);
}

uint32_t RgbToHlsWord(uint32_t word) {
  const CRGBColor c(RedOf(word) / 255.0f, GreenOf(word) / 255.0f, BlueOf(word) / 255.0f);
  float h = 0, l = 0, s = 0;  // black leaves hue and saturation as they were
  c.GetHLS(h, l, s);
  return ColorWord(word, UnitToByte(h), UnitToByte(l), UnitToByte(s));
}

uint32_t HlsToRgbWord(uint32_t word) {
  CRGBColor c(0, 0, 0);
  c.SetHLS(RedOf(word) / 255.0f, GreenOf(word) / 255.0f, BlueOf(word) / 255.0f);
  return ColorWord(word, UnitToByte(c.r), UnitToByte(c.g), UnitToByte(c.b));
}

uint32_t PerturbColorByNoise(uint32_t word, const TxtPoint& p) {
  const double nr = ChannelNoise(p.x, p.y, p.z), ng = ChannelNoise(p.z, p.x, p.y),
               nb = ChannelNoise(p.y, p.z, p.x);
  return ColorWord(word, Limit255(TruncInt(RedOf(word) + 127 * nr)),
                   Limit255(TruncInt(GreenOf(word) + 127 * ng)), Limit255(TruncInt(BlueOf(word) + 127 * nb)));
}

uint32_t GradientColor(uint32_t top, const double g[3]) {
  // The 0.005 keeps L above zero, so a zero gradient gives 128 in each channel; (1, 0, 0) gives
  // 255, 128, 128.
  const double L = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2] + 0.005);
  auto channel = [L](double c) { return Limit255(128 + TruncInt(128 * c / L)); };
  return ColorWord(top, channel(g[0]), channel(g[1]), channel(g[2]));
}
