#include "materials/texture/TxtNoiseTables.h"
#include "materials/texture/TxtPatterns.h"

using namespace txt;

namespace {

// One value-noise body for both weightings (Weight is the identity or the smoothstep); the
// result is on the hash scale 0..255.
template <double (*Weight)(double)>
double LatticeHash(double x, double y, double z, int32_t dims) {
  const int32_t i = FloorInt(x), i1 = Add(i, 1);
  const double fx = Weight(Fraction(x, i));
  if (dims == 0) return Lerp(H1(i), H1(i1), fx);
  const int32_t j = FloorInt(y), j1 = Add(j, 1);
  const double fy = Weight(Fraction(y, j));
  if (dims == 1) {
    const double r0 = Lerp(H2(i, j), H2(i1, j), fx);
    const double r1 = Lerp(H2(i, j1), H2(i1, j1), fx);
    return Lerp(r0, r1, fy);
  }
  if (dims != 2) return 0;
  const int32_t k = FloorInt(z), k1 = Add(k, 1);
  const double fz = Weight(Fraction(z, k));
  const double a0 = Lerp(Lerp(H3(i, j, k), H3(i1, j, k), fx), Lerp(H3(i, j1, k), H3(i1, j1, k), fx), fy);
  const double a1 = Lerp(Lerp(H3(i, j, k1), H3(i1, j, k1), fx), Lerp(H3(i, j1, k1), H3(i1, j1, k1), fx), fy);
  return Lerp(a0, a1, fz);
}

double Linear(double f) { return f; }

}  // namespace

double ValueNoise(double x, double y, double z, int32_t dims) {
  return LatticeHash<Linear>(x, y, z, dims) / 255.0;
}

double SmoothValueNoise(double x, double y, double z, int32_t dims) {
  return LatticeHash<Smooth>(x, y, z, dims) / 255.0;
}

double SmoothHashNoise2(double x, double y) { return LatticeHash<Smooth>(x, y, 0, 1); }

double FourOctaveNoise(double x, double y, double z, int32_t d) {
  return SmoothValueNoise(2 * x, 2 * y, 2 * z, d) * 0.06666666667 +
         SmoothValueNoise(x / 2 + 0.866025 * y, y / 2 - 0.866025 * x, z, d) * 0.13333333333 +
         SmoothValueNoise(-x / 4 + 0.433 * y, -y / 4 - 0.433 * x, z / 2, d) * 0.26666666667 +
         SmoothValueNoise(-0.17675 * (x + y), 0.17675 * (x - y), z / 4, d) * 0.53333333333;
}
