#pragma once
// Shared helpers of the shape tests: comparisons of vectors and a seeded source of random lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/C3dVector.h"
#include "math/CRay.h"
#include "math/Random.h"
#include "scene/CLocalHit.h"

inline ::testing::AssertionResult VectorNear(const C3dVector& a, const C3dVector& b, double tol = 1e-9) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// A value in [lo, hi) from the project's generator, so every run sees the same lines.
inline double RandomIn(double lo, double hi) {
  const double r = double(QRand()) / double(QRAND_MAX + 1);
  return lo + (hi - lo) * r;
}

inline C3dVector RandomPoint(double extent) {
  return C3dVector(RandomIn(-extent, extent), RandomIn(-extent, extent), RandomIn(-extent, extent));
}

inline C3dVector At(const C3dVector& o, const C3dVector& d, double t) {
  return C3dVector(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
}

// Checks that walking along a line, the inside test flips exactly at the crossings: outside
// before the first, inside between the two, outside after. Crossings too close to tell apart
// are skipped. Returns how many lines had two crossings, so callers can see the test bit.
template <class Shape>
int CheckCrossingParity(int lines, double extent) {
  int crossed = 0;
  for (int i = 0; i < lines; ++i) {
    const C3dVector o = RandomPoint(extent);
    C3dVector d = RandomPoint(1.0);
    if (d.LengthSq() < 1e-6) continue;
    CLocalHit hits[2];
    const int n = Shape::Crossings(o, d, false, hits);
    EXPECT_TRUE(n == 0 || n == 2) << "a closed shape is entered and left";
    if (n != 2) {
      for (double t : {-3.0, -0.5, 0.0, 0.5, 3.0}) EXPECT_FALSE(Shape::IsInside(At(o, d, t)));
      continue;
    }
    double a = std::min(hits[0].t, hits[1].t), b = std::max(hits[0].t, hits[1].t);
    if (b - a < 1e-6) continue;
    ++crossed;
    EXPECT_FALSE(Shape::IsInside(At(o, d, a - 0.25 * (b - a) - 1e-3))) << i;
    EXPECT_TRUE(Shape::IsInside(At(o, d, 0.5 * (a + b)))) << i;
    EXPECT_FALSE(Shape::IsInside(At(o, d, b + 0.25 * (b - a) + 1e-3))) << i;
  }
  return crossed;
}

// The same check through a whole object and its transform: the object's crossings of random
// world lines, sorted, must switch its inside test at each one, so that the parity of the
// crossings passed agrees with IsInside at every midpoint between neighbours and beyond the
// ends. Crossings too close to tell apart are skipped. Returns how many lines crossed.
template <class Object>
int CheckObjectCrossingParity(Object& object, int lines, double extent) {
  int crossed = 0;
  for (int i = 0; i < lines; ++i) {
    CRay ray(RandomPoint(extent), RandomPoint(1.0), 0.0, CLocalHit::kNone);
    if (ray.direction.LengthSq() < 1e-6) continue;
    object.Hits().Clear();
    EXPECT_TRUE(object.AllHits(ray, false));
    std::vector<double> t;
    for (uint32_t k = 0; k < object.Hits().Count(); ++k) t.push_back(object.Hits()[k].distance);
    std::sort(t.begin(), t.end());
    EXPECT_EQ(t.size() % 2, 0u) << "line " << i << ": a closed shape is left as often as entered";
    bool tooClose = false;
    for (size_t k = 1; k < t.size(); ++k) tooClose = tooClose || t[k] - t[k - 1] < 1e-6;
    if (tooClose) continue;
    if (!t.empty()) ++crossed;
    std::vector<double> probes;
    probes.push_back(t.empty() ? 0.0 : t.front() - 1.0);
    for (size_t k = 1; k < t.size(); ++k) probes.push_back(0.5 * (t[k - 1] + t[k]));
    probes.push_back(t.empty() ? 1.0 : t.back() + 1.0);
    for (size_t k = 0; k < probes.size(); ++k) {
      const bool inside = k % 2 == 1 && k < probes.size() - 1;
      EXPECT_EQ(object.IsInside(At(ray.origin, ray.direction, probes[k])), inside)
          << "line " << i << " probe " << k;
    }
  }
  return crossed;
}
