#include "materials/texture/TxtOctaves.h"

#include <algorithm>
#include <cmath>

#include "materials/texture/TxtLattice.h"
#include "materials/texture/TxtPatternParts.h"

namespace {

double At(TxtPatternFn f, const TxtPoint& p, int32_t d) { return f(p.x, p.y, p.z, d); }

void Scale(TxtPoint& p, double c) { p.x *= c, p.y *= c, p.z *= c; }

// The drifting step: a small turn about z, an offset away from the origin, and a scale.
void Rot10(TxtPoint& p, double c) {
  const double x = p.x, y = p.y;
  p.x = (425 + 0.984 * x - 0.173 * y) * c;
  p.y = (0.173 * x + 0.984 * y + 733) * c;
  p.z = (p.z + 523) * c;
}

// Fractal sum: each step moves p by Step and weighs the octave k times the previous one.
template <typename Term, typename Step>
double FractalSum(TxtPoint& p, int32_t n, double k, Term term, Step step) {
  double total = term(p);
  if (n == 0) return total;
  double w = 1, weights = 1;
  for (int32_t i = 0; i < n; ++i) {
    step(p);
    w *= k;
    total += w * term(p);
    weights += w;
  }
  return total / weights;
}

// The fractal sum over a value noise with the lattice inlined; the same numbers as through the
// pattern function.
template <double (*Weight)(double)>
double LatticeOctaveSum(TxtPoint& p, int32_t d, int32_t n, double k) {
  return FractalSum(
      p, n, k, [d](const TxtPoint& q) { return txt::LatticeNoise<Weight>(q.x, q.y, q.z, d) / 255.0; },
      [](TxtPoint& q) { Scale(q, 0.5); });
}

template <int Factor10>
double OctaveSum(TxtPatternFn f, TxtPoint& p, int32_t d, int32_t n) {
  if (!f) return 0.5;
  constexpr double k = Factor10 / 10.0;
  if (f == &SmoothValueNoise) return LatticeOctaveSum<txt::Smooth>(p, d, n, k);
  if (f == &ValueNoise) return LatticeOctaveSum<txt::LinearWeight>(p, d, n, k);
  return FractalSum(
      p, n, k, [&](const TxtPoint& q) { return At(f, q, d); }, [](TxtPoint& q) { Scale(q, 0.5); });
}

// The fractal sum of a three-dimensional value noise, each octave reading its cell through
// its own kept corners, in one loop body as the rotated sums below.
template <double (*Weight)(double)>
double KeptLatticeSum(TxtPoint& p, int32_t n, double k, txt::LatticeCorners* kept) {
  double total = 0, w = 1, weights = 1;
  for (int32_t o = 0; o <= n; ++o) {
    if (o > 0) Scale(p, 0.5);
    const txt::LatticeAxis a = txt::SplitAxis<Weight>(p.x), b = txt::SplitAxis<Weight>(p.y),
                           c = txt::SplitAxis<Weight>(p.z);
    const double t = txt::CachedCell3(a, b, c, kept[o]) / 255.0;
    if (o == 0) {
      total = t;
      continue;
    }
    w *= k;
    total += w * t;
    weights += w;
  }
  return n == 0 ? total : total / weights;
}

// The fractal sums of a three-dimensional value noise at q and at its two rotations (y, z, x)
// and (z, x, y), as a phase reads them. The three points share their coordinates, so each
// octave splits every coordinate once for all three. With kept corners, three per octave.
// The octaves run in one loop body (the first only sets the totals), so that the terms stay in
// registers and neighbouring octaves overlap; a separate term function stored its three terms
// and the caller read them back as one wider load, which stalls.
template <double (*Weight)(double)>
void RotatedLatticeSums(TxtPoint q, int32_t n, double k, double out[3], txt::LatticeCorners* kept) {
  double total[3] = {0, 0, 0};
  double w = 1, weights = 1;
  const int32_t last = std::max(n, 0);  // a negative count (a damaged code) sums the first term alone
  for (int32_t o = 0; o <= last; ++o) {
    if (o > 0) Scale(q, 0.5);
    const txt::LatticeAxis a = txt::SplitAxis<Weight>(q.x), b = txt::SplitAxis<Weight>(q.y),
                           c = txt::SplitAxis<Weight>(q.z);
    txt::LatticeCorners* at = kept ? kept + 3 * o : nullptr;
    const double t0 = txt::Cell3(a, b, c, at) / 255.0;
    const double t1 = txt::Cell3(b, c, a, at ? at + 1 : nullptr) / 255.0;
    const double t2 = txt::Cell3(c, a, b, at ? at + 2 : nullptr) / 255.0;
    if (o == 0) {
      total[0] = t0, total[1] = t1, total[2] = t2;
      continue;
    }
    w *= k;
    total[0] += w * t0;
    total[1] += w * t1;
    total[2] += w * t2;
    weights += w;
  }
  if (last == 0) {
    for (int i = 0; i < 3; ++i) out[i] = total[i];
    return;
  }
  for (int i = 0; i < 3; ++i) out[i] = total[i] / weights;
}

// The weighting of a fractal sum over a value noise in three dimensions with a count that
// fits the kept corners: null for any other state.
using WeightFn = double (*)(double);
WeightFn KeptSumWeight(const CTxtNoiseState& state) {
  if (state.dims != 2 || state.octaves < 1 || state.octaves > 3) return nullptr;
  const TxtPatternFn f = TxtPatternByIndex(state.pattern);
  if (f == &SmoothValueNoise) return &txt::Smooth;
  if (f == &ValueNoise) return &txt::LinearWeight;
  return nullptr;
}

double SumFactor(const CTxtNoiseState& state) {
  return state.octaves == 1 ? 2.0 : state.octaves == 2 ? 1.8 : 1.5;
}

bool CountFits(const CTxtNoiseState& state) {
  return state.octaveCount >= 0 && state.octaveCount < kTxtKeptOctaves;
}

double OctaveMaxDrift(TxtPatternFn f, TxtPoint& p, int32_t d, int32_t n) {
  if (!f) return 0.5;
  double r = At(f, p, d);
  if (n == 0) return r;
  double w = 1;
  for (int32_t i = 0; i < n; ++i) {
    const double x = p.x, y = p.y;
    p.x = 425 + 0.656 * x - 0.11533333333 * y;
    p.y = 0.656 * y + 0.11533333333 * x + 733;
    p.z = 523 + 0.6666 * p.z;
    w *= 1.5;
    r = std::max(r, w * At(f, p, d));
  }
  return r / w;
}

double OctaveCascade(TxtPatternFn f, TxtPoint& point, int32_t d, int32_t n) {
  if (!f) return 0.5;
  if (n == 0) return At(f, point, d);
  TxtPoint u = point;
  Scale(u, n <= 2 ? 0.5 : std::pow(0.5, n - 1));
  double v = At(f, u, d), total = v, prev = v, weights = 1, w = 1;
  for (int32_t i = 0; i < n; ++i) {
    const double x = u.x, y = u.y;
    u.x = 0.9396 * x - 0.342 * y;
    u.y = 0.9396 * y + 0.342 * x;
    Scale(u, 2);
    w *= 0.65;
    v = (prev + 0.1) * At(f, u, d) * w;
    prev = v;
    total += v;
    weights += w;
  }
  return total / weights;
}

double OctaveSumDrift(TxtPatternFn f, TxtPoint& point, int32_t d, int32_t n) {
  if (!f) return 0.5;
  TxtPoint p = point;
  return FractalSum(
      p, n, 1.8, [&](const TxtPoint& q) { return At(f, q, d); }, [](TxtPoint& q) { Rot10(q, 0.65); });
}

double OctaveMinDrift(TxtPatternFn f, TxtPoint& point, int32_t d, int32_t n) {
  if (!f) return 0.5;
  TxtPoint p = point;
  double r = At(f, p, d);
  for (int32_t i = 0; i < n; ++i) {
    Rot10(p, 0.75);
    r = std::min(r, At(f, p, d));
  }
  return r;
}

double OctaveProduct(TxtPatternFn f, TxtPoint& p, int32_t d, int32_t n) {
  if (!f) return 0.5;
  double r = At(f, p, d);
  for (int32_t i = 0; i < n; ++i) {
    Rot10(p, 0.6);
    r *= At(f, p, d);
  }
  return r;
}

double OctaveEdge(TxtPatternFn f, TxtPoint& p, int32_t d, int32_t n) {
  if (!f) return 0.5;
  TxtPoint second{p.x + 0.15, p.y + 0.15, p.z + 0.15};
  const double gain = n + 8;
  return FractalSum(
      p, n, 1.8,
      [&](const TxtPoint& q) { return std::min(1.0, std::abs(At(f, q, d) - At(f, second, d)) * gain); },
      [&](TxtPoint& q) {
        Scale(q, 0.5);
        Scale(second, 0.5);
      });
}

template <bool Max>
double OctaveMirror(TxtPatternFn f, TxtPoint& point, int32_t d, int32_t n) {
  if (!f) return 0.5;
  auto g = [](double a, double b) { return Max ? std::max(a, b) : std::min(a, b); };
  double x = point.x, y = point.y, z = point.z;
  // Three views of one point: as it is, turned about y, then swapped within the used axes.
  auto triple = [&](int32_t stop, double& r) {
    r = f(x, y, z, d);
    if (n == stop) return true;
    r = g(r, f(-z, y, x, d));
    if (n == stop + 1) return true;
    r = g(r, d == 0 ? f(-y, x, z, d) : f(x, z, y, d));
    return n == stop + 2;
  };
  double r1, r2;
  if (triple(0, r1)) return r1;
  x /= 2, y /= 2, z /= 2;
  triple(3, r2);
  return (r1 + r2) / 2;
}

double OctaveWarped(TxtPatternFn f, TxtPoint& point, int32_t d, int32_t n) {
  if (!f) return 0.5;
  double e, h;
  txt::WarpedPair(point.x / 4, point.y / 4, point.z / 4, 2, e, h);
  const double angle = txt::kTwoPi * (e / 3 + 2 * h / 3);
  TxtPoint u{(point.x + 12 * std::cos(angle)) / 2, (point.y + 12 * std::sin(angle)) / 2, point.z / 2};
  return FractalSum(
      u, n, 1.8, [&](const TxtPoint& q) { return At(f, q, d); }, [](TxtPoint& q) { Scale(q, 0.5); });
}

double OctaveMaxShift(TxtPatternFn f, TxtPoint& p, int32_t d, int32_t n) {
  if (!f) return 0.5;
  double r = At(f, p, d);
  for (int32_t i = 0; i < n; ++i) {
    p.x = 0.95 * p.x + 331.33;
    p.y = 0.95 * p.y + 331.33;
    p.z = 0.95 * p.z + 331.33;
    r = std::max(r, At(f, p, d));
  }
  return r;
}

constexpr TxtOctaveFn kOctaves[kTxtOctaveModes + 1] = {
    nullptr,        OctaveSum<20>,  OctaveSum<18>, OctaveSum<15>, OctaveMaxDrift,     OctaveCascade,
    OctaveSumDrift, OctaveMinDrift, OctaveProduct, OctaveEdge,    OctaveMirror<true>, OctaveMirror<false>,
    OctaveWarped,   OctaveMaxShift};

}  // namespace

void SelectOctaveFunction(int32_t code, int32_t& octaveCount, uint32_t& octaves) {
  const int32_t m = code >> 8;
  octaveCount = m % 10;
  const int32_t mode = m / 10;
  octaves = (mode >= 1 && mode <= 12 ? uint32_t(mode) : 0) + 1;
}

TxtOctaveFn TxtOctaveByIndex(uint32_t index) { return index <= kTxtOctaveModes ? kOctaves[index] : nullptr; }

void SetupTxtNoise(int32_t code, CTxtNoiseState& state) {
  state.pattern = TxtPatternIndex(code >> 2);
  state.dims = code & 3;
  SelectOctaveFunction(code, state.octaveCount, state.octaves);
}

double EvaluateNoiseState(const CTxtNoiseState& state, TxtPoint& p) {
  const TxtOctaveFn octave = TxtOctaveByIndex(state.octaves);
  if (!octave) return 0.5;
  return octave(TxtPatternByIndex(state.pattern), p, state.dims, state.octaveCount);
}

bool RotatedOctaveSums(const CTxtNoiseState& state, const TxtPoint& q, double out[3],
                       txt::LatticeCorners* kept) {
  const WeightFn weight = KeptSumWeight(state);
  if (!weight) return false;
  if (!CountFits(state)) kept = nullptr;
  if (weight == &txt::Smooth)
    RotatedLatticeSums<txt::Smooth>(q, state.octaveCount, SumFactor(state), out, kept);
  else
    RotatedLatticeSums<txt::LinearWeight>(q, state.octaveCount, SumFactor(state), out, kept);
  return true;
}

double EvaluateNoiseState(const CTxtNoiseState& state, TxtPoint& p, txt::LatticeCorners* kept) {
  const WeightFn weight = KeptSumWeight(state);
  if (!weight || !CountFits(state)) return EvaluateNoiseState(state, p);
  if (weight == &txt::Smooth)
    return KeptLatticeSum<txt::Smooth>(p, state.octaveCount, SumFactor(state), kept);
  return KeptLatticeSum<txt::LinearWeight>(p, state.octaveCount, SumFactor(state), kept);
}
