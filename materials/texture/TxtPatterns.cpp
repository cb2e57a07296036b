/*
 * Maps a point to a pattern value through functions that share one signature and keep no state, so
 * a number can pick one from kPatterns. TxtPatternIndex reduces a raw kind to a table index,
 * TxtPatternByIndex looks up an index already reduced, and GetPatternFunction does both steps. The
 * wave and block patterns have periods or cells tied to π, while the noise patterns add, warp or
 * sharpen value noise and hashed lines. Hashed values are on a scale of 255, which is why factors
 * such as 3 / 255 appear before the final shaping.
 */
#include "materials/texture/TxtPatterns.h"

#include <algorithm>
#include <cmath>

#include "materials/texture/TxtNoiseTables.h"
#include "materials/texture/TxtPatternParts.h"

using namespace txt;

namespace {

constexpr double kRowSin = 0.866025;  // sin 60°, the hexagonal axes

double W(double x, double y, double z, int32_t d) { return SmoothValueNoise(x, y, z, d); }

double SinePattern(double x, double y, double z, int32_t d) {
  switch (d) {
    // Each factor runs from 0 to 2, so the divisor doubles with every axis to keep the product
    // within 0 to 1.
    case 0:
      return (1 - std::sin(x)) / 2;
    case 1:
      return (1 - std::sin(x)) * (1 - std::sin(y)) / 4;
    case 2:
      return (1 - std::sin(x)) * (1 - std::sin(y)) * (1 - std::sin(z)) / 8;
    default:
      return 0;
  }
}

int CheckerBit(double t) {
  // 3217 steps of 1/512 make about 6.283, one 2π period, and its first 1608 steps give 1. The
  // negative branch counts down from the top, so a = -1 gives 3215; in 64 bits, negating the
  // smallest 32-bit value cannot overflow.
  const int64_t a = TruncInt(512 * t);
  const int64_t m = a >= 0 ? a % 3217 : 3216 - (-a) % 3217;
  return m < 1608 ? 1 : 0;
}

double CheckerPattern(double x, double y, double z, int32_t d) {
  switch (d) {
    case 0:
      return CheckerBit(x);
    case 1:
      return CheckerBit(x) == CheckerBit(y) ? 1 : 0;
    case 2:
      // 1 where an even number of bits is set, as with two axes: bits 1, 0, 1 give 1, and 1, 1, 1
      // give 0.
      return (CheckerBit(x) + CheckerBit(y)) % 2 == CheckerBit(z) ? 1 : 0;
    default:
      return 0;
  }
}

double TriStripePattern(double x, double y, double, int32_t d) {
  if (d == 0) return TriWrap(x) < kTriHalf ? 1 : 0;
  // Three sets of stripes on axes 60° apart; being in the first half period of one or all three
  // gives 1, which forms triangles. z has no effect.
  const int below = (TriWrap(x) < kTriHalf) + (TriWrap(x / 2 + kRowSin * y) < kTriHalf) +
                    (TriWrap(x / 2 - kRowSin * y) < kTriHalf);
  return below & 1;
}

double BlockPattern(double x, double y, double z, int32_t d) {
  // Cells are π wide: x = 7 scales to 2.23 and falls in cell 2.
  const int32_t a = TruncInt(x * kInvPi);
  switch (d) {
    case 0:
      return H1(a) / 255.0;
    case 1:
      return H2(a, TruncInt(y * kInvPi)) / 255.0;
    case 2:
      return H3(a, TruncInt(y * kInvPi), TruncInt(z * kInvPi)) / 255.0;
    default:
      return 0;
  }
}

// Dimension code 3 has no authored use here; it gives 0 like most kinds.
double NoisyWavePattern(double x, double y, double z, int32_t d) {
  // k is 8 / 255, so a line value of 255 shifts the wave by 8, more than a whole period.
  constexpr double k = 0.03137254902;
  double t;
  switch (d) {
    case 0:
      t = x + k * HashLine(x);
      break;
    case 1:
      t = x + y + k * (HashLine(x) + HashLine(y));
      break;
    case 2:
      t = x + y + z + k * (HashLine(x) + HashLine(y) + HashLine(z));
      break;
    default:
      return 0;
  }
  return Clamp01(Tri(t));
}

double SwirlNoise(double x, double y, double z, int32_t d) {
  if (d < 0 || d > 2) return 0;
  SwirlOffset D;
  if (d == 2) {
    // Adds a fifth of the (x, z) vector, turned by an angle that grows with the distance from the
    // y axis.
    const double a = 0.2 * std::sqrt(x * x + z * z) + 2;
    D.x += 0.2 * (x * std::cos(a) - z * std::sin(a));
    D.z += 0.2 * (z * std::cos(a) + x * std::sin(a));
    const double v = y + 40;
    SwirlCell(z, v, 80, 8, D);
    SwirlCell(z, v, 170, 6, D);
    SwirlCell(z, v, 120, 9, D);
  }
  // Each swirl reads the original x and y and only adds to D, so one swirl does not move the input
  // of the next.
  SwirlCell(x, y, 80, 8, D);
  SwirlCell(x, y, 170, 6, D);
  SwirlCell(x, y, 280, 7, D);
  SwirlCell(x, y, 120, -9, D);
  if (d == 0) {
    const double b = y + D.y;
    // The factor is 1 / 765, or 1 / (3 × 255), which undoes the weights 1 + 2 and the 255 scale.
    return (HashLine(b / 2) + 2 * HashLine(b / 4)) * 0.00130718954248366;
  }
  SwirlCell(x, y, 320, 12, D);
  return FourOctaveNoise(x + D.x, y + D.y, z + D.z, d);
}

double WarpedNoise(double x, double y, double z, int32_t d) {
  double e, h;
  WarpedPair(x, y, z, d, e, h);
  return e * 0.33333333335 + h * 0.66666666667;
}

double CellSpotPattern(double x, double y, double z, int32_t d) {
  // Cells of size 20 are 8 units wide in x. The second layer's offset of about 210 is ten cells
  // and a half, which puts its spots over the borders of the first layer's cells.
  const double qx = 2.5 * x, qy = 2.5 * y, qz = 2.5 * z;
  return std::min(1.0,
                  CellFalloff(qx, qy, qz, d, 20) + CellFalloff(qx + 210.31, qy - 210.35, qz + 210.37, d, 20));
}

double SineCellPattern(double x, double y, double z, int32_t d) {
  if (d < 0 || d > 2) return 0;
  double ux = (x + 1) / 2, uy = (y + 1) / 2, uz = (z + 1) / 2;
  bool pass = false;
  // Each test passed doubles the frequency, up to eight times the starting one. Blocks change at
  // multiples of π, where the sine of this scale and of the finer ones is about 0, so different
  // scales meet without a visible step.
  if (BlockPattern(ux, uy, uz, d) > 0.1) {
    ux *= 2, uy *= 2, uz *= 2;
    if (BlockPattern(ux, uy, uz, d) > 0.6) {
      ux *= 2, uy *= 2, uz *= 2;
      pass = BlockPattern(ux, uy, uz, d) > 0.9;
    }
  }
  double angle = ux;
  if (pass) uy *= 2, uz *= 2, angle = 2 * ux;
  if (d == 0) return std::abs(std::sin(angle));
  if (d == 1) return std::abs(std::sin(uy) * std::sin(angle));
  return std::abs(std::sin(uy) * std::sin(angle) * std::sin(uz));
}

double TriBlockPattern(double x, double y, double, int32_t d) {
  const double first = H1(TruncInt(x * kInvPi));
  if (d == 0) return first / 255.0;
  return (first + H1(TruncInt((x / 2 + kRowSin * y) * kInvPi)) +
          H1(TruncInt((x / 2 - kRowSin * y) * kInvPi))) /
         255.0 * 0.3333333333;
}

double AxisValleyPattern(double x, double y, double z, int32_t d) {
  double m;
  switch (d) {
    case 0:
      m = HashLine(x);
      break;
    case 1:
      m = std::min(HashLine(x), HashLine(y));
      break;
    case 2:
      m = std::min({HashLine(x), HashLine(y), HashLine(z)});
      break;
    default:
      return 0;
  }
  // The factor is 3 / 255: m = 85 gives a = 1 and a result of 0.63, while m = 255 gives a = 3 and
  // nearly 1.
  const double a = 0.01176470586 * m;
  return 1 - std::exp(-a * a);
}

double BandedNoise(double x, double y, double z, int32_t d) {
  const double g = Clamp01(0.4 * W(x, y, z, d) + 1.5 * W(x / 4, y / 4, z / 4, d) - 0.5);
  const double b = Smooth(Smooth(Smooth(g))) - 0.5;
  // The absolute value folds the noise about its middle, leaving 0 where b is 0; the clamp is
  // needed because b = 0.5 gives 1.15.
  return Smooth(Smooth(Clamp01(std::abs(2.3 * b))));
}

// Dimension code 3 has no authored use here; it gives 0 like most kinds.
double HexValleyPattern(double x, double y, double z, int32_t d) {
  double m;
  switch (d) {
    case 0:
      m = HashLine(x);
      break;
    case 1:
    case 2:
      // The minimum lets the deepest of three lines, on axes 60° apart, form the valley; three
      // dimensions add z and two z-y axes.
      m = std::min({HashLine(x), HashLine(x / 2 + kRowSin * y), HashLine(x / 2 - kRowSin * y)});
      if (d == 2)
        m = std::min({m, HashLine(z), HashLine(z / 2 + kRowSin * y), HashLine(z / 2 - kRowSin * y)});
      break;
    default:
      return 0;
  }
  const double a = 0.01176470586 * m;
  return 1 - std::exp(-a * a);
}

double RipplePattern(double x, double y, double z, int32_t d) {
  if (d < 0 || d > 2) return 0;
  double a = 0.7, b = 0.2, sum = 0;
  for (const auto& c : kRippleCentres) {
    const double dx = x - c[0], dy = d >= 1 ? y - c[1] : 0, dz = d == 2 ? z - c[2] : 0;
    sum += b * (std::sin(a * std::sqrt(dx * dx + dy * dy + dz * dz)) + 1);
    // Frequency grows by 1 / 0.7 as the weight shrinks by 0.7, so each ripple keeps the same
    // steepness, 0.7 × 0.2 = 0.14. The peaks 0.4, 0.28 and so on can add up to more than 1, hence
    // the final limit.
    a *= 1.4285714285714286;
    b *= 0.7;
  }
  return std::min(1.0, sum);
}

double ContourNoise(double x, double y, double z, int32_t d) {
  // The second noise is read at half scale, turned by 120°. Feeding the sum to HashLine turns
  // equal noise levels into contours, over as many as 24 lattice steps.
  const double f = 12 * (W(x, y, z, d) + W(-x / 4 + 0.433018 * y, -y / 4 - 0.433018 * x, z, d));
  return Clamp01(HashLine(f) / 255);
}

double TriangleWavePattern(double x, double y, double z, int32_t d) {
  if (d == 0) return Tri(x);
  if (d == 1) return Tri(x) * Tri(y);
  return Tri(x) * Tri(y) * Tri(z);
}

double SharpenedNoise(double x, double y, double z, int32_t d) {
  // The weights add up to 2, and subtracting 0.5 keeps the middle in place: two noises of 0.5 give
  // 0.75 + 0.25 - 0.5 = 0.5.
  const double e = Clamp01(1.5 * W(x / 4, y / 4, z / 4, d) + 0.5 * W(x, y, z, d) - 0.5);
  return Smooth(Smooth(Smooth(e)));
}

// A ridge line: the hashed smooth line (on the floor lattice, as HashLine) with every lattice
// value whose index shares a bit with the mask set to 0.
double RidgeLine(double t, int32_t mask) {
  // Mask 3 keeps indices 0, 4, 8 and so on, mask 7 every eighth, so a bump spans two cells and
  // flat zero lies between bumps.
  const int32_t i = LatticeFloor(t), i1 = Add(i, 1);
  const double a = (i & mask) == 0 ? H1(i) : 0, b = (i1 & mask) == 0 ? H1(i1) : 0;
  return Lerp(a, b, Smooth(Fraction(t, i)));
}

double RidgeNoise(double x, double y, double z, int32_t d) {
  const double h = W(x / 2, z / 2, 0, 1);
  // e and f shift the ridge lines below and share h, so the ridge families bend together.
  const double e = h + 8 * W(z / 10, x / 10, y / 10, 2);
  const double f = h + 7 * W(x / 10, z / 10, y / 10 + 12.7, 2);
  double m = std::max(RidgeLine(f + y / 2, 3), RidgeLine(y / 2 + e + 2.5, 7));
  if (d >= 1) m = std::max(m, RidgeLine(x / 2 + f, 3));
  if (d >= 2) m = std::max(m, RidgeLine(z / 2 + e, 3));
  // The factor is 4 / 255 and m is inverted, so a ridge of 255 gives 0 and flat ground gives
  // nearly 1.
  const double k = (255 - m) * 0.01568627451;
  const double c = 1 - std::exp(-k * k);
  return std::max(
      0.0, c - 0.2 * W(x, y, z, 2) - RidgeLine(0.2 * (e + x), 3) / 255 * W(0.75 * x, 0.75 * z, 0.75 * y, 2));
}

double BlendedNoise(double x, double y, double z, int32_t d) {
  if (d == 0) return Lerp(W(x, 0, 0, 0), W(77.33 + 1.2 * x, 0, 0, 0), W(177.66 + 0.075 * x, 0, 0, 0));
  if (d != 1 && d != 2) return 0;
  constexpr double k = 0.0333;
  const double qx = k * (x / 2 + kRowSin * y), qy = k * (y / 2 - kRowSin * x), qz = k * z;
  // Noise in 0 to 1 makes c run from 0.5 to 1 and b from 1 to 1.5; these slowly varying factors
  // stretch the coordinates of u and w.
  const double c = (W(qx, qy, qz, d) + 1) / 2;
  const double b = (W(qx + 123.15, qy + 123.15, qz + 123.15, d) + 2) / 2;
  const double u = W(b * x, b * y, b * z, d);
  const double w = W(c * (x / 2 - kRowSin * y), c * (kRowSin * x + y / 2), c * z, d);
  const double t = W(0.33 * (x / 2 + kRowSin * y), 0.33 * (x / 2 - kRowSin * y), 0.33 * z, d);
  return Lerp(u, w, t);
}

// Dimension code 3 has no authored use here; it gives 0 like most kinds.
double BubblePattern(double x, double y, double z, int32_t d) {
  if (d < 0 || d > 2) return 0;
  // The coordinates are taken by value because SwirlWarp moves them in place; each layer must
  // start from the unmoved point.
  auto at = [d](double px, double py, double pz) {
    SwirlWarp(px, py, pz);
    return BubbleCell(px, py, pz, d);
  };
  double r = std::max(at(x, y, z), at(x + 9, y + 120, z + 332));
  if (d == 2) r = std::max({r, at(x + 822.5, y + 821.5, z + 441), at(x + 321.5, y + 555.5, z + 842.5)});
  return r;
}

double SubdivideGridPattern(double x, double y, double z, int32_t d) {
  // Folds reach 0.5 at most, so doubling fills 0 to 1. Undivided cells are 4 units wide, with x =
  // 0 and y = 0 at a cell's middle.
  return 2 * SubdivideFold(0.5 + x / 4, 0.5 + y / 4, 0.875 + z / 4, d, 1);
}

double DistancePattern(double x, double y, double z, int32_t d) {
  switch (d) {
    case 0:
      return Clamp01(std::abs(x));
    case 1:
      return Clamp01(std::sqrt(x * x + y * y));
    case 2:
      return Clamp01(std::sqrt(x * x + y * y + z * z));
    default:
      return 0;
  }
}

// The position is the pattern's number, so entries must keep their order. SmoothValueNoise stands
// at both 6 and 26.
constexpr TxtPatternFn kPatterns[kTxtPatternCount + 1] = {
    nullptr,         SinePattern,      CheckerPattern,   TriStripePattern, BlockPattern,
    ValueNoise,      SmoothValueNoise, NoisyWavePattern, SwirlNoise,       FourOctaveNoise,
    WarpedNoise,     CellSpotPattern,  SineCellPattern,  TriBlockPattern,  AxisValleyPattern,
    BandedNoise,     HexValleyPattern, RipplePattern,    ContourNoise,     TriangleWavePattern,
    SharpenedNoise,  RidgeNoise,       BlendedNoise,     BubblePattern,    SubdivideGridPattern,
    DistancePattern, SmoothValueNoise};

}  // namespace

uint32_t TxtPatternIndex(int32_t kind) {
  // Only the low six bits count, so SetupTxtNoise can pass code >> 2 with the octave bits still
  // above them. Kind 70 gives 6; 0 stays 0 and selects the null entry.
  const uint32_t k = uint32_t(kind) & 63;
  return k > kTxtPatternCount ? 5 : k;
}

TxtPatternFn TxtPatternByIndex(uint32_t index) {
  return index <= kTxtPatternCount ? kPatterns[index] : nullptr;
}

TxtPatternFn GetPatternFunction(int32_t kind) { return kPatterns[TxtPatternIndex(kind)]; }
