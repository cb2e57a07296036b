#pragma once
// The 26 pattern and noise functions of procedural textures. Each maps a point in noise space
// and a dimension code (0 = x only, 1 = x and y, 2 = x, y and z; 3 is never authored) to a
// number, normally 0..1. They are pure functions of their arguments and the fixed tables.
#include <cstdint>

using TxtPatternFn = double (*)(double x, double y, double z, int32_t dims);

// The dimension code of a noise over x, y and z.
inline constexpr int32_t kTxtThreeDimensions = 2;

// Highest pattern routine index (the pattern kinds 1-26).
inline constexpr uint32_t kTxtPatternCount = 26;

// Routine index of a pattern kind 0-63 (masked to six bits): 0 for kind 0, kind 5 for 27-63.
uint32_t TxtPatternIndex(int32_t kind);
// The function of a routine index; null for 0 and for any index out of range.
TxtPatternFn TxtPatternByIndex(uint32_t index);
// The function of a pattern kind; null for kind 0.
TxtPatternFn GetPatternFunction(int32_t kind);

// Linear and smooth value noise over the lattice hashes (kinds 5 and 6), and the four-octave
// smooth noise (kind 9) that colour maps and blend factors also read.
double ValueNoise(double x, double y, double z, int32_t dims);
double SmoothValueNoise(double x, double y, double z, int32_t dims);
double FourOctaveNoise(double x, double y, double z, int32_t dims);

// The smooth bilinear noise over the 2-D hash without the division by 255 (0..255).
double SmoothHashNoise2(double x, double y);
