#pragma once
// A crossing of an object-space line with a unit shape: what the shape's ray test found before
// the object takes it into world space.
#include <cstdint>
#include <limits>

#include "math/C3dVector.h"

struct CLocalHit {
  // Stands for "no crossing yet": greater than every finite distance.
  static constexpr double kNone = std::numeric_limits<double>::infinity();

  double t;
  int32_t part;  // which part of the surface (cap, face pair, side); each shape numbers its own
  C3dVector point;
  C3dVector normal;
  // Surface parameters, set only when asked for.
  double u;
  double v;
  C3dVector uDirection;
  C3dVector vDirection;
  // A closing crossing that a flat shape adds behind its surface for the boolean groups.
  bool closing;
};

// The lowest face of a solid as a ray test takes it: its height and whether it is tested at all.
// The primitives keep their own; a shaped light that shines without end moves it far down (the
// sides reach down to it) or leaves it out.
struct CShapeFloor {
  double y;
  bool tested;
};

// The acceptance rule of a first-hit candidate: inside the open interval and strictly nearer than
// the best so far, so of two candidates at the same distance the earlier one stays.
inline bool AcceptsCandidate(double t, double tMin, double tMax, double best) {
  return t > tMin && t < tMax && t < best;
}
