/*
 * Folds one component's colour, gradient and value into the running result of a texture. The
 * output flags of both sides are first turned into three codes, and the fold uses these to keep,
 * replace or blend each output separately. The value is blended last, because modes 4 and 5 choose
 * the colour and the gradient by comparing the two values. The mix modes share one factor, kept in
 * the context, which must be set before the outputs are blended.
 */
#include "materials/texture/TxtBlend.h"

#include <algorithm>
#include <cmath>

#include "materials/texture/TxtColorMap.h"
#include "materials/texture/TxtColorOps.h"
#include "materials/texture/TxtNoiseTables.h"
#include "materials/texture/TxtPatterns.h"

using txt::Smooth;
using txt::TruncInt;

namespace {

// The op works on int32_t channels, so its sums do not wrap: 255 and 255 average to 510 >> 1 =
// 255.
template <typename Op>
uint32_t PerChannel(uint32_t a, uint32_t b, Op op) {
  return ColorWord(a, op(RedOf(a), RedOf(b)), op(GreenOf(a), GreenOf(b)), op(BlueOf(a), BlueOf(b)));
}

// Tested ahead of the mode switches, so a new mode above 18 would be mixed and its own case never
// reached until this range excludes it.
bool IsMix(int32_t mode) { return mode < 0 || (mode >= 8 && mode <= 16) || mode > 18; }

// R's colour into the colour space of map2 when the two maps differ.
void ConvertToSpaceOf(uint32_t& color, const CTxtColorMap& map1, const CTxtColorMap& map2) {
  if (map2.mode == map1.mode) return;
  // Channels can be blended only when both words use one colour space. Afterwards R is in the
  // space of map2, so the next fold must pass this map as its map1.
  color = map2.mode != 0 ? RgbToHlsWord(color) : HlsToRgbWord(color);
}

}  // namespace

// Later tests overwrite earlier ones, so their order decides the code. A = 2 with B = 5 in mode 2
// gives colour 5, bump 6 and value 6, and returns 7.
uint32_t ComputeBlendCodes(uint32_t A, uint32_t B, TxtBlendCodes& codes, int32_t mode) {
  const uint32_t OR = A | B, AND = A & B;
  codes = TxtBlendCodes();
  if (OR & kTxtColor) {
    int32_t c = 0;
    if (A == 2) {
      if (B == 1) c = 3;
      if (B == 4 || B == 5) c = 5;
    }
    if (mode == 0) {
      if ((A & kTxtColor) && !(AND & kTxtColor)) c = 7;
      if (B & kTxtColor) c = 6;
    }
    if (!(A & kTxtColor) && (B & kTxtColor)) c = 6;
    // Mode 0 with colour on both sides ends here too, replacing the 6 set above; BlendColorWords
    // then keeps the running colour.
    if (AND & kTxtColor) c = 1;
    codes.color = c;
  }
  if (OR & kTxtBump) {
    int32_t c = (A & kTxtBump) ? 0 : 6;
    if ((A == 1 || A == 3) && B == 4) c = 2;
    if (A == 4 && (B == 1 || B == 3)) c = 3;
    if ((mode == 0 || mode == 1) && (B & kTxtBump)) c = 6;
    if (AND & kTxtBump) c = 1;
    codes.bump = c;
  }
  if (OR & kTxtValue) codes.value = (AND & kTxtValue) ? 1 : (B & kTxtValue) ? 6 : 7;
  return OR;
}

double TxtBlendFactor(int32_t mode, double r, double x, const CTxtContext& context) {
  switch (mode) {
    case 8:
      return r;
    case 9:
      return x;
    case 10:
      return context.slope;
    case 11:
      return Clamp01(context.height);
    case 12:
      return context.lateral;
    case 13:
      // Before smoothing, the ramp is 0 up to slope 0.03125 and 1 from slope 0.28125.
      return Smooth(Clamp01(4 * context.slope - 0.125));
    case 14: {
      const TxtPoint& p = context.component[0];
      return Clamp01(Smooth(Smooth(FourOctaveNoise(p.x * 0.125, p.y * 0.25, p.z * 0.125, 2))));
    }
    case 15:
      // The factor is full once r leads by a third; r = 0.5 and x = 0.3 give 0.6.
      return Clamp01(3 * (r - x));
    case 16:
      return Clamp01(3 * (x - r));
    default:
      return context.blendFactor;
  }
}

uint32_t BlendColorWords(uint32_t a, uint32_t b, double r, double x, int32_t mode, double f) {
  if (IsMix(mode)) return LerpColorWords(a, b, f);
  switch (mode) {
    case 2:
      return PerChannel(a, b, [](int32_t p, int32_t q) { return (p + q) >> 1; });
    case 3:
      // The whole word is chosen by value, not channel by channel; on a tie modes 4 and 5 both
      // keep a.
      return PerChannel(a, b, [](int32_t p, int32_t q) { return (p * q) >> 8; });
    case 4:
      return x > r ? b : a;
    case 5:
      return x >= r ? a : b;
    case 6:
      return PerChannel(a, b, [](int32_t p, int32_t q) { return std::min(p + q, 255); });
    case 7:
      return PerChannel(a, b, [](int32_t p, int32_t q) { return p - q; });  // wraps modulo 256
    case 17:
      return PerChannel(a, b, [](int32_t p, int32_t q) {
        // The running channel p picks the branch, and a middle q barely changes it: with q = 128,
        // p = 64 stays 64 and p = 192 becomes 193.
        return p >= 128 ? 255 - (((255 - p) * (255 - q)) >> 7) : (p * q) >> 7;
      });
    case 18:
      return PerChannel(a, b, [](int32_t p, int32_t q) { return std::abs(p - q); });
    default:
      return a;  // 0 and 1 keep the running colour
  }
}

double BlendValues(double r, double x, int32_t mode, double f) {
  if (IsMix(mode)) return r + (x - r) * f;
  switch (mode) {
    case 2:
      return (r + x) / 2;
    case 3:
      return r * x;
    case 4:
      return std::max(r, x);
    case 5:
      return std::min(r, x);
    case 6:
      // 0.5 is the neutral value: r = 0.7 with x = 0.5 stays 0.7.
      return Clamp01(r + x - 0.5);
    case 7:
      return Clamp01(r - x);
    case 17:
      // Both branches give x at r = 0.5, so the result has no step there.
      return r >= 0.5 ? 1 - 2 * (1 - x) * (1 - r) : 2 * r * x;
    case 18:
      return std::abs(x - r);
    default:
      return r;
  }
}

void BlendGradients(double g[3], const double h[3], double r, double x, int32_t mode, double f) {
  // The side whose value wins in BlendValues gives its whole gradient; otherwise g passes through
  // the loop unchanged.
  if ((mode == 4 && x > r) || (mode == 5 && x < r)) {
    std::copy(h, h + 3, g);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    if (IsMix(mode)) {
      g[i] += (h[i] - g[i]) * f;
      continue;
    }
    switch (mode) {
      case 2:
        g[i] = (g[i] + h[i]) / 2;
        break;
      case 3:
        g[i] *= h[i];
        break;
      case 6:
        g[i] = std::clamp(g[i] + h[i], -1.0, 1.0);
        break;
      case 7:
      case 18:
        g[i] -= h[i];
        break;
      case 17:
        g[i] = g[i] >= 0 ? 1 - (1 - g[i]) * (1 - h[i]) : g[i] * h[i];
        break;
      default:
        break;
    }
  }
}

void BlendTxtComponents(const CTxtColorMap& map1, const CTxtColorMap& map2, CTxtResult& R, CTxtResult& X,
                        int32_t mode, const TxtBlendCodes& codes, CTxtContext& context) {
  // This must come before case 3 overwrites R.value, which modes 8, 15 and 16 read.
  if (mode >= 8 && mode <= 16) context.blendFactor = TxtBlendFactor(mode, R.value, X.value, context);
  const double f = context.blendFactor;
  switch (codes.color) {
    case 1:
      ConvertToSpaceOf(R.color, map1, map2);
      if (mode == 1) {
        // The running colour takes the place of colorA as the start of the new map.
        R.color = ApplyTxtColorMap(map2, X, R.color, context);
      } else {
        X.color = ApplyTxtColorMap(map2, X, map2.colorA, context);
        R.color = BlendColorWords(R.color, X.color, R.value, X.value, mode, f);
      }
      break;
    case 3: {
      const int32_t grey = Limit255(TruncInt(X.value * 255));
      X.color = ColorWord(X.color, grey, grey, grey);
      // The two values are now equal, so modes 4 and 5 keep the running colour below.
      R.value = X.value;
      ConvertToSpaceOf(R.color, map1, map2);
      R.color = BlendColorWords(R.color, X.color, R.value, X.value, mode, f);
      break;
    }
    case 5:
      std::copy(X.gradient, X.gradient + 3, R.gradient);
      X.color = GradientColor(X.color, X.gradient);
      ConvertToSpaceOf(R.color, map1, map2);
      R.color = BlendColorWords(R.color, X.color, R.value, X.value, mode, f);
      break;
    case 6:
      // The old running colour is dropped, so it needs no conversion.
      R.color = ApplyTxtColorMap(map2, X, map2.colorA, context);
      break;
    default:
      break;
  }
  if (codes.bump == 6) {
    std::copy(X.gradient, X.gradient + 3, R.gradient);
  } else if (codes.bump != 0) {
    // A side without a gradient lends its value to all three axes; R.value must still be the one
    // from before the value fold.
    if (codes.bump == 2) std::fill(R.gradient, R.gradient + 3, R.value);
    if (codes.bump == 3) std::fill(X.gradient, X.gradient + 3, X.value);
    BlendGradients(R.gradient, X.gradient, R.value, X.value, mode, f);
  }
  if (codes.value == 6)
    R.value = X.value;
  else if (codes.value != 7)
    R.value = BlendValues(R.value, X.value, mode, f);
}
