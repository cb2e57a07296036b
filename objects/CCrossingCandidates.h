#pragma once
// The crossings a round solid's ray test finds, gathered in the shape's fixed order before the test
// picks from them: a first hit takes the nearest within the ray's interval, the crossings of a
// whole line the first ones found. It lives on the stack: a ray test allocates nothing.
#include <algorithm>
#include <cstdint>

#include "scene/CLocalHit.h"

struct CCrossingCandidates {
  static constexpr int kCapacity = 4;  // two caps and the two roots of a side

  // Gathers the shape's candidates along the line, its lowest face where the floor says.
  using Find = void (*)(const C3dVector& o, const C3dVector& d, const CShapeFloor& floor,
                        CCrossingCandidates& c);
  // Turns candidate i into a hit: the shape's own point, normal and surface values.
  using Finish = void (*)(const C3dVector& o, const C3dVector& d, const CCrossingCandidates& c, int i,
                          bool surface, CLocalHit& hit);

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
};

// The two ray questions of a shape that gathers candidates, over the shape's own find and finish
// (template arguments, so that the calls stay direct in the hot path).

// The nearest candidate with tMin < t < tMax finished into hit; false when there is none.
template <CCrossingCandidates::Find find, CCrossingCandidates::Finish finish>
bool NearestCrossing(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                     const CShapeFloor& floor, CLocalHit& hit) {
  CCrossingCandidates c;
  find(o, d, floor, c);
  const int i = c.Nearest(tMin, tMax);
  if (i < 0) return false;
  finish(o, d, c, i, surface, hit);
  return true;
}

// The first two candidates of the whole line (fewer when fewer were found) finished into hits;
// their count.
template <CCrossingCandidates::Find find, CCrossingCandidates::Finish finish>
int FirstTwoCrossings(const C3dVector& o, const C3dVector& d, bool surface, const CShapeFloor& floor,
                      CLocalHit hits[2]) {
  CCrossingCandidates c;
  find(o, d, floor, c);
  const int n = std::min(c.count, 2);
  for (int i = 0; i < n; ++i) finish(o, d, c, i, surface, hits[i]);
  return n;
}
