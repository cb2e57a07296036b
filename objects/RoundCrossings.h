#pragma once
// The crossings the round solids (cone and cylinder about the y axis) share: flat caps across the
// axis and a side that is a quadratic surface of revolution. Inline: they run in every ray test.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "math/CMath.h"
#include "objects/CCrossingCandidates.h"
#include "math/PolynomialRoots.h"

// Adds the crossing with the cap at height level when it lies within the radius, rim included.
// The caller has made sure the line is not parallel to the cap.
inline void AddRoundCap(const C3dVector& o, const C3dVector& d, double level, double radius, int32_t part,
                        CCrossingCandidates& c) {
  const double t = (level - o.y) / d.y;
  const double x = o.x + t * d.x, z = o.z + t * d.z;
  if (x * x + z * z <= radius * radius) c.Add(part, t, level);
}

// Adds both roots of the side's quadratic a t^2 + b t + cc whose heights lie from low to high, in
// ascending order; a line that only touches the side adds none.
inline void AddRoundSide(const C3dVector& o, const C3dVector& d, double a, double b, double cc, double low,
                         double high, int32_t part, CCrossingCandidates& c) {
  double roots[2];
  if (SolveQuadratic(a, b, cc, roots) != 2) return;
  for (double t : roots) {
    const double y = o.y + t * d.y;
    if (y >= low && y <= high) c.Add(part, t);
  }
}

// A cap crossing: on the cap's level, facing up or down, with the caps' fixed surface values.
inline void SetRoundCapHit(double x, double level, double z, double normalY, bool surface, CLocalHit& hit) {
  hit.point = C3dVector(x, level, z);
  hit.normal = C3dVector(0.0, normalY, 0.0);
  if (!surface) return;
  hit.u = 0.0;
  hit.v = 0.0;
  hit.uDirection = C3dVector(1.0, 0.0, 0.0);
  hit.vDirection = C3dVector(0.0, 0.0, -1.0);
}

// The side's surface values at (x, z) on a ring of the given radius: u the angle round the axis
// from +x as a share of a turn, v given, u running round the axis and v up it.
inline void SetRoundSideSurface(double x, double z, double radius, double v, CLocalHit& hit) {
  if (radius == 0.0) {
    hit.u = 0.0;  // a point on the axis has no angle
  } else {
    hit.u = std::acos(std::clamp(x / radius, -1.0, 1.0)) / CMath::_2pi_;
    if (z < 0.0) hit.u = 1.0 - hit.u;
  }
  hit.v = v;
  hit.uDirection = C3dVector(0.0, -z, x);
  hit.vDirection = C3dVector(0.0, 1.0, 0.0);
}
