#pragma once
// Building blocks that several pattern functions and octave modes share: the triangle wave,
// point warps and swirls, cell fall-off, subdivision folding and bubble cells.
#include <cstdint>

namespace txt {

inline constexpr double kTwoPi = 6.2831853072;
inline constexpr double kTriHalf = 3.141592653589763;  // half a period of the triangle wave
inline constexpr double kInvPi = 0.31830988618;

// t wrapped into one period [0, 2π) of the triangle wave, and the wave itself (0..1).
double TriWrap(double t);
double Tri(double t);

// Moves (a, b) by the smooth 2-D hash noise at scale c, strength k / 512.
void WarpPoint(double& a, double& b, double c, int32_t k);
// The two warped smooth noises e and h of the warped noise pattern.
void WarpedPair(double x, double y, double z, int32_t d, double& e, double& h);

struct SwirlOffset {
  double x = 0, y = 0, z = 0;
};
// Adds the swirl of the (u, v) cell of the given size to D.
void SwirlCell(double u, double v, int32_t size, double twist, SwirlOffset& D);
// Moves the point by two smooth-noise-driven turns (z kept).
void SwirlWarp(double& x, double& y, double& z);

// exp(-9.5 r / (size/2)), r the distance to the one hashed feature point of the point's cell.
double CellFalloff(double x, double y, double z, int32_t d, int32_t size);
// The smallest folded fraction of the used axes, subdividing cells whose hash is above 128.
double SubdivideFold(double x, double y, double z, int32_t d, int32_t depth);
// A raised dome in every even cell of a hashed, shifted grid; 0 elsewhere.
double BubbleCell(double x, double y, double z, int32_t d);

}  // namespace txt
