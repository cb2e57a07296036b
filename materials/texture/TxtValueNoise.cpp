/*
 * Provides the value noises as thin wrappers over one lattice template, differing in the weight
 * function and in whether the result is divided by 255.
 */
#include "materials/texture/TxtLattice.h"
#include "materials/texture/TxtPatterns.h"

using namespace txt;

double ValueNoise(double x, double y, double z, int32_t dims) {
  return LatticeNoise<LinearWeight>(x, y, z, dims) / 255.0;
}

double SmoothValueNoise(double x, double y, double z, int32_t dims) {
  return LatticeNoise<Smooth>(x, y, z, dims) / 255.0;
}

double SmoothHashNoise2(double x, double y) { return LatticeNoise<Smooth>(x, y, 0, 1); }

double FourOctaveNoise(double x, double y, double z, int32_t d) {
  // The weights 1/15, 2/15, 4/15 and 8/15 sum to 1, so the range is kept. Frequencies fall from 2
  // to 1/4 as weights double, and the turned x and y keep the octaves' lattices from lining up.
  return SmoothValueNoise(2 * x, 2 * y, 2 * z, d) * 0.06666666667 +
         SmoothValueNoise(x / 2 + 0.866025 * y, y / 2 - 0.866025 * x, z, d) * 0.13333333333 +
         SmoothValueNoise(-x / 4 + 0.433 * y, -y / 4 - 0.433 * x, z / 2, d) * 0.26666666667 +
         SmoothValueNoise(-0.17675 * (x + y), 0.17675 * (x - y), z / 4, d) * 0.53333333333;
}
