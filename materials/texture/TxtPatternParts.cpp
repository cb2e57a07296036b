/*
 * Computes the warps, folds and cell shapes that patterns are built from, on top of hashes and
 * value noises. The warps change their point in place, so later reads see the moved point, whereas
 * SwirlCell only adds to an offset and lets several swirls read one unmoved point. The fall-off
 * and bubble functions look at a single cell, which works because their shapes fade or end near
 * its border.
 */
#include "materials/texture/TxtPatternParts.h"

#include <algorithm>
#include <cmath>

#include "materials/texture/TxtNoiseTables.h"
#include "materials/texture/TxtPatterns.h"

namespace txt {

namespace {

double Wrap(double t, double size) { return t - size * std::floor(t / size); }
double Fold(double t) {
  const double f = t - std::floor(t);
  return std::min(f, 1 - f);
}

}  // namespace

double TriWrap(double t) {
  if (t > 0) return t - kTwoPi * std::trunc(t / kTwoPi);
  // Here t = 0 gives 2π rather than 0; Tri still comes out at about 0 there, since 2 - 2 = 0.
  return kTwoPi - (-t - kTwoPi * std::trunc(-t / kTwoPi));
}

double Tri(double t) {
  const double m = TriWrap(t);
  const double w = m * kInvPi;
  return m > kTriHalf ? 2 - w : w;
}

void WarpPoint(double& a, double& b, double c, int32_t k) {
  const double s = k / 512.0;
  a += s * SmoothHashNoise2(c * a, c * b);
  // Reads the a moved just above, so the order of the arguments matters; WarpedPair passes b first
  // in its second warp.
  b += s * SmoothHashNoise2(c * (b + 125.37), c * (a + 205.55));
}

void WarpedPair(double x, double y, double z, int32_t d, double& e, double& h) {
  double a = x / 2 + 0.866025 * y, b = y / 2 - 0.866025 * x;
  WarpPoint(a, b, 1.2, 2);
  e = SmoothValueNoise(a, b, z, d);
  // Turns the point by 135° and shrinks it to a quarter (0.17675 times √2 is 0.25), in step with z
  // / 4 below.
  a = -0.17675 * (x + y);
  b = 0.17675 * (x - y);
  WarpPoint(b, a, 1.2, 3);
  h = SmoothValueNoise(a, b, z / 4, d);
}

void SwirlCell(double u, double v, int32_t size, double twist, SwirlOffset& D) {
  const double s = size;
  const int32_t r = H2(FloorInt(u / s), FloorInt(v / s));
  const int32_t half = size / 2, quarter = size / 4;
  const double cu = quarter + r % half, cv = quarter + P(r + 1) % half;
  // The radius shrinks as the centre leaves the middle, keeping the swirl inside its cell: size
  // 80, cu = 50 and cv = 40 give 40 - 10 = 30, which reaches u = 80 at most.
  const int32_t R = TruncInt(half - std::hypot(cu - half, cv - half));
  if (R <= 0) return;
  const double du = Wrap(u, s) - cu, dv = Wrap(v, s) - cv;
  const double q = std::sqrt(du * du + dv * dv);
  if (q > R) return;
  const double k = (R - q) / R;
  const double t = k * k * k * k * twist;
  const double c = std::cos(t), sn = std::sin(t);
  D.x += du * c - dv * sn - du;
  D.y += dv * c + du * sn - dv;
}

void SwirlWarp(double& x, double& y, double& z) {
  const double a = kTwoPi * SmoothValueNoise(x / 8, y / 8, z / 8, 2);
  const double x1 = x + std::cos(a), y1 = y - std::sin(a);
  const double b = kTwoPi * SmoothValueNoise(0.06 * x1, 0.06 * y1, 0.06 * z, 2);
  x = x1 + std::cos(b);
  y = y1 - std::sin(b);
}

double CellFalloff(double x, double y, double z, int32_t d, int32_t size) {
  if (d < 0 || d > 2) return 0;
  const double s = size;
  const int32_t f = size / 2, g = size / 4;
  const int32_t i = FloorInt(x / s), j = FloorInt(y / s), k = FloorInt(z / s);
  const double tx = Wrap(x, s), ty = Wrap(y, s), tz = Wrap(z, s);
  double r;
  if (d == 0) {
    r = std::abs(tx - (g + H1(i) % f));
  } else if (d == 1) {
    const int32_t hx = H2(i, j), hy = P(hx + 1);
    r = std::hypot(tx - (g + hx % f), ty - (g + hy % f));
  } else {
    const int32_t ha = H3(i, j, k), hb = P(Add(k, ha + 1)), hc = P(hb + 1);
    const double dx = tx - (g + ha % f), dy = ty - (g + hb % f), dz = tz - (g + hc % f);
    r = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  return std::exp(-9.5 * r / f);
}

double SubdivideFold(double x, double y, double z, int32_t d, int32_t depth) {
  if (d < 0 || d > 2) return z;
  const int32_t i = FloorInt(x), j = FloorInt(y), k = FloorInt(z);
  const int32_t hash = d == 0 ? H1(i) : d == 1 ? H2(i, j) : H3(i, j, k);
  // SubdivideGridPattern starts at depth 1, so a cell is halved at most twice.
  if (hash > 128 && depth < 3)
    return SubdivideFold(2 * x, d >= 1 ? 2 * y : y, d == 2 ? 2 * z : z, d, depth + 1);
  double m = Fold(x);
  if (d >= 1) m = std::min(m, Fold(y));
  if (d == 2) m = std::min(m, Fold(z));
  return m;
}

double BubbleCell(double x, double y, double z, int32_t d) {
  if (d < 0 || d > 2) return 0;
  const int32_t ix = FloorInt(x / 2), iy = FloorInt(y / 2), iz = FloorInt(z / 2);
  int32_t sel;
  if (d == 0)
    sel = H1(ix);
  else if (d == 1)
    sel = P(int32_t(uint32_t(ix ^ iy) * 42u));
  else
    sel = P(int32_t(uint32_t(ix ^ iy) * 42u - uint32_t(iz ^ ix) * 107u));
  const double o = sel / 256.0;
  x -= o, y -= o, z -= o;
  const int32_t j = FloorInt(x), k = FloorInt(y), l = FloorInt(z);
  if ((j & 1) || (d >= 1 && (k & 1)) || (d == 2 && (l & 1))) return 0;
  const int32_t hash = d == 0 ? H1(j) : d == 1 ? H2(j, k) : H3(j, k, l);
  const double h = 0.5 + hash / 512.0;
  double q = 0;
  // Distance from the cell's middle on each axis, 0 to 0.5; after squaring and the factor 4, q is
  // 1 where the dome touches a face.
  const double e[3] = {Fold(x + 0.5), Fold(y + 0.5), Fold(z + 0.5)};
  for (int a = 0; a <= d; ++a) q += e[a] * e[a];
  q *= 4;
  if (q >= 1) return 0;
  double g = std::sqrt(1 - q);
  // Thins the rim without a jump: 0.5 stays 0.5, while 0.2 becomes 0.14.
  if (g < 0.5) g = g * (g + 0.5);
  return h * g;
}

}  // namespace txt
