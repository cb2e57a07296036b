#pragma once
// The value-noise lattice in a form the octave loops can inline: a coordinate is first split
// into its lattice point and weight (shared by every noise that reads the same coordinate),
// then a cell gathers its corner hashes with each partial hash computed once. The numbers are
// exactly those of the hashes H1, H2 and H3 and the nested lerps, in the same order.
#include <cstdint>

#include "materials/texture/TxtNoiseTables.h"

namespace txt {

// One coordinate on the floor lattice: its two lattice points and the weight of the upper.
struct LatticeAxis {
  int32_t i0, i1;
  double w;
};

inline double LinearWeight(double f) { return f; }

// Always inlined: optimised across files, the compiler otherwise calls it once per coordinate
// of every octave.
template <double (*Weight)(double)>
[[gnu::always_inline]] inline LatticeAxis SplitAxis(double t) {
  const int32_t i = LatticeFloor(t);
  return {i, Add(i, 1), Weight(Fraction(t, i))};
}

// The lattice sums wrap like the 32-bit integers of the hashes; only their low byte is read.
inline uint32_t PU(uint32_t i) { return kPermutation[i & 255]; }
// P(i) + (i >> 8): the part of every hash that depends on the first coordinate alone.
inline uint32_t HashBase(int32_t i) { return PU(uint32_t(i)) + uint32_t(i >> 8); }

// The table entry as a double, ready to be interpolated.
inline double PV(uint32_t i) { return kPermutationValue[i & 255]; }

// Lerp of two table entries; the corners are small integers, so b - a is exact.
inline double LerpHashes(double a, double b, double t) { return a + (b - a) * t; }

inline double LatticeCell1(const LatticeAxis& x) {
  return LerpHashes(PV(HashBase(x.i0)), PV(HashBase(x.i1)), x.w);
}

inline double LatticeCell2(const LatticeAxis& x, const LatticeAxis& y) {
  const uint32_t a0 = HashBase(x.i0), a1 = HashBase(x.i1);
  const uint32_t j0 = uint32_t(y.i0), j1 = uint32_t(y.i1);
  const double r0 = LerpHashes(PV(a0 + j0), PV(a1 + j0), x.w);
  const double r1 = LerpHashes(PV(a0 + j1), PV(a1 + j1), x.w);
  return r0 + (r1 - r0) * y.w;
}

// The eight corner hashes of the cell whose lowest lattice point is (i, j, k), in the order
// (i, j, k), (i + 1, j, k), (i, j + 1, k), (i + 1, j + 1, k), then the same at k + 1. A call of
// its own: a new cell is the rare case, and inlined into every octave's read it bloats the octave
// loops around it.
[[gnu::noinline]] inline void GatherCorners3(int32_t i, int32_t j, int32_t k, double c[8]) {
  const uint32_t a0 = HashBase(i), a1 = HashBase(Add(i, 1));
  const int32_t jn = Add(j, 1);
  const uint32_t j0 = uint32_t(j), j1 = uint32_t(jn);
  const uint32_t s0 = uint32_t(j >> 8), s1 = uint32_t(jn >> 8);
  // H2 of the four columns, each with the y part of H3 added.
  const uint32_t b00 = PU(a0 + j0) + s0, b10 = PU(a1 + j0) + s0;
  const uint32_t b01 = PU(a0 + j1) + s1, b11 = PU(a1 + j1) + s1;
  const uint32_t k0 = uint32_t(k), k1 = uint32_t(Add(k, 1));
  c[0] = PV(b00 + k0);
  c[1] = PV(b10 + k0);
  c[2] = PV(b01 + k0);
  c[3] = PV(b11 + k0);
  c[4] = PV(b00 + k1);
  c[5] = PV(b10 + k1);
  c[6] = PV(b01 + k1);
  c[7] = PV(b11 + k1);
}

// The trilinear interpolation of a cell's corners, lerps nested as in H3's noise: x, then y,
// then z.
inline double InterpolateCorners3(const double c[8], double wx, double wy, double wz) {
  const double c00 = LerpHashes(c[0], c[1], wx);
  const double c10 = LerpHashes(c[2], c[3], wx);
  const double c01 = LerpHashes(c[4], c[5], wx);
  const double c11 = LerpHashes(c[6], c[7], wx);
  const double a = c00 + (c10 - c00) * wy;
  const double b = c01 + (c11 - c01) * wy;
  return a + (b - a) * wz;
}

inline double LatticeCell3(const LatticeAxis& x, const LatticeAxis& y, const LatticeAxis& z) {
  double c[8];
  GatherCorners3(x.i0, y.i0, z.i0, c);
  return InterpolateCorners3(c, x.w, y.w, z.w);
}

// The corners of the last cell one octave of one noise read. Neighbouring samples mostly fall
// in the same cell of the coarser octaves, so a noise that keeps one of these per octave
// (in the caller's evaluation context) reads the table only when its cell changes. The corners
// depend on the lattice point alone, so a kept cell is right for any noise that finds its key.
// Each pair of corners along x is kept as its lower corner and the difference to the upper, the
// first step of every lerp along x done once per cell instead of once per sample (the same
// subtraction, so the same numbers). A new one holds the cell at the origin, so the key alone
// says whether it fits.
struct LatticeCorners {
  int32_t i = 0, j = 0, k = 0;
  double c[8];
  LatticeCorners() { Fill(0, 0, 0); }

  // Inlined at a kept cell's read; the corners themselves are a call.
  [[gnu::always_inline]] void Fill(int32_t ci, int32_t cj, int32_t ck) {
    GatherCorners3(ci, cj, ck, c);
    for (int e = 0; e < 8; e += 2) c[e + 1] -= c[e];
    i = ci, j = cj, k = ck;
  }
};

// This and Cell3 always inlined, as SplitAxis: they are the octave loops' every read (left to the
// link-time optimiser, Cell3 becomes a call as soon as the code around it grows).
[[gnu::always_inline]] inline double CachedCell3(const LatticeAxis& x, const LatticeAxis& y,
                                                 const LatticeAxis& z, LatticeCorners& kept) {
  // One test for the whole key: a single branch instead of three.
  if (((kept.i ^ x.i0) | (kept.j ^ y.i0) | (kept.k ^ z.i0)) != 0) kept.Fill(x.i0, y.i0, z.i0);
  const double* c = kept.c;
  const double c00 = c[0] + c[1] * x.w;
  const double c10 = c[2] + c[3] * x.w;
  const double c01 = c[4] + c[5] * x.w;
  const double c11 = c[6] + c[7] * x.w;
  const double a = c00 + (c10 - c00) * y.w;
  const double b = c01 + (c11 - c01) * y.w;
  return a + (b - a) * z.w;
}

// A kept cell when there is room to keep one, else the plain cell.
[[gnu::always_inline]] inline double Cell3(const LatticeAxis& x, const LatticeAxis& y, const LatticeAxis& z,
                                           LatticeCorners* kept) {
  return kept ? CachedCell3(x, y, z, *kept) : LatticeCell3(x, y, z);
}

// The value noise on the hash scale 0..255 for dims 0-2, 0 for any other code.
template <double (*Weight)(double)>
inline double LatticeNoise(double x, double y, double z, int32_t dims) {
  const LatticeAxis ax = SplitAxis<Weight>(x);
  if (dims == 0) return LatticeCell1(ax);
  const LatticeAxis ay = SplitAxis<Weight>(y);
  if (dims == 1) return LatticeCell2(ax, ay);
  if (dims != 2) return 0;
  return LatticeCell3(ax, ay, SplitAxis<Weight>(z));
}

}  // namespace txt
