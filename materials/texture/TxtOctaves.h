#pragma once
// The 13 octave modes: each combines several calls of one pattern function into the value of
// a noise (fractal sums, drifts, products, minima and maxima, an edge measure, a warp).
#include <cstdint>

#include "materials/texture/CTxtData.h"
#include "materials/texture/TxtLattice.h"
#include "materials/texture/TxtPatterns.h"

struct TxtPoint {
  double x = 0, y = 0, z = 0;
};

// Modes 0, 1, 2, 3, 7, 8 and 12 move the point; the others work on a copy. Every mode returns
// 0.5 when the pattern is null.
using TxtOctaveFn = double (*)(TxtPatternFn pattern, TxtPoint& p, int32_t dims, int32_t count);

inline constexpr uint32_t kTxtOctaveModes = 13;

// The mode's routine index (mode + 1) and the octave count of a noise code word.
void SelectOctaveFunction(int32_t code, int32_t& octaveCount, uint32_t& octaves);
// The function of a routine index; null for 0 and for any index out of range.
TxtOctaveFn TxtOctaveByIndex(uint32_t index);

// Fills the pattern, dims, octave count and octave routine of a state from a code word; the
// matrix is left alone.
void SetupTxtNoise(int32_t code, CTxtNoiseState& state);

// The state's octave function on its pattern at p; 0.5 when either routine is not set.
double EvaluateNoiseState(const CTxtNoiseState& state, TxtPoint& p);

// Octaves whose cells a noise can keep: the count of a code word is at most 9.
inline constexpr int32_t kTxtKeptOctaves = 10;

// The state's octave function at q, at (q.y, q.z, q.x) and at (q.z, q.x, q.y) in one pass, when
// the state is a fractal sum (modes 0-2) of a value noise in three dimensions; false, with out
// untouched, for any other state. kept (null, or 3 x kTxtKeptOctaves cells) keeps each
// octave's corners for the next call.
bool RotatedOctaveSums(const CTxtNoiseState& state, const TxtPoint& q, double out[3],
                       txt::LatticeCorners* kept = nullptr);

// EvaluateNoiseState with each octave's corners kept in kept (kTxtKeptOctaves cells) where the
// state is such a fractal sum; the same value.
double EvaluateNoiseState(const CTxtNoiseState& state, TxtPoint& p, txt::LatticeCorners* kept);
