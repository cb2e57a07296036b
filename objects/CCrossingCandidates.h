#pragma once
// The crossings a round solid's ray test finds, gathered in the shape's fixed order before the test
// picks from them: a first hit takes the nearest within the ray's interval, the crossings of a
// whole line the first ones found. It lives on the stack: a ray test allocates nothing.
#include <algorithm>
#include <cstdint>

#include "objects/CLocalHit.h"

struct CCrossingCandidates {
  static constexpr int kCapacity = 4;  // two caps and the two roots of a side

  // Turns candidate i into a hit: the shape's own point, normal and surface values.
  using Finish = void (*)(const C3dVector& o, const C3dVector& d, const CCrossingCandidates& c,
                          int i, bool surface, CLocalHit& hit);

  int count = 0;
  int32_t part[kCapacity];
  double t[kCapacity];
  double level[kCapacity];  // where the part is flat, its level, so the point lies exactly on it

  void Add(int32_t candidatePart, double at, double flatLevel = 0.0) {
    part[count] = candidatePart;
    t[count] = at;
    level[count++] = flatLevel;
  }

  // The nearest candidate with tMin < t < tMax (of equals the earlier), or -1.
  int Nearest(double tMin, double tMax) const {
    double best = CLocalHit::kNone;
    int chosen = -1;
    for (int i = 0; i < count; ++i)
      if (AcceptsCandidate(t[i], tMin, tMax, best)) {
        best = t[i];
        chosen = i;
      }
    return chosen;
  }

  // The nearest candidate finished into hit; false when none lies in the interval.
  template <Finish finish>
  bool FinishNearest(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                     CLocalHit& hit) const {
    const int i = Nearest(tMin, tMax);
    if (i < 0) return false;
    finish(o, d, *this, i, surface, hit);
    return true;
  }

  // The first two candidates (fewer when fewer were found) finished into hits; their count.
  template <Finish finish>
  int FinishFirstTwo(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2]) const {
    const int n = std::min(count, 2);
    for (int i = 0; i < n; ++i) finish(o, d, *this, i, surface, hits[i]);
    return n;
  }
};
