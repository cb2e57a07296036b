#pragma once
// Shared helpers of the terrain tests: seeded height maps and an independent brute-force tracer
// that intersects the ray with every triangle of the surface (and its mirror image).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "math/C3dVector.h"
#include "math/Random.h"

namespace terraintest {

inline double RandomIn(double lo, double hi) {
  return lo + (hi - lo) * (double(QRand()) / double(QRAND_MAX + 1));
}

// A rough landscape: a few broad waves, a plateau, and a random jitter, all inside [low, high].
inline std::vector<uint16_t> MakeTerrain(int32_t n, uint32_t seed, double low = 0.0, double high = 65535.0) {
  QSrand(seed);
  std::vector<uint16_t> s(size_t(n) * size_t(n));
  const double fx = RandomIn(0.05, 0.4), fz = RandomIn(0.05, 0.4), phase = RandomIn(0.0, 6.0);
  for (int32_t z = 0; z < n; ++z) {
    for (int32_t x = 0; x < n; ++x) {
      double v = 0.5 + 0.25 * std::sin(fx * x + phase) * std::cos(fz * z) + 0.15 * RandomIn(-1.0, 1.0);
      if (x > n / 2 && z > n / 2) v = 0.55;  // a flat plateau
      v = std::clamp(v, 0.0, 1.0);
      s[size_t(x) + size_t(z) * size_t(n)] = uint16_t(low + v * (high - low));
    }
  }
  return s;
}

struct BruteHit {
  bool found = false;
  double t = std::numeric_limits<double>::infinity();
  double second = std::numeric_limits<double>::infinity();  // the next-nearest crossing
  int32_t cellX = 0, cellZ = 0;
  int kind = 0;  // 0, 1 surface triangles; 2, 3 their mirror images
  C3dVector normal;
};

// Möller-Trumbore, both faces; t of the crossing or NaN.
inline double TriangleCrossing(const C3dVector& o, const C3dVector& d, const C3dVector& a, const C3dVector& b,
                               const C3dVector& c) {
  const C3dVector e1 = b - a, e2 = c - a;
  const C3dVector p(d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x);
  const double det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
  if (det == 0.0) return std::nan("");
  const double inv = 1.0 / det;
  const C3dVector s = o - a;
  const double u = (s.x * p.x + s.y * p.y + s.z * p.z) * inv;
  if (u < -1e-12 || u > 1.0 + 1e-12) return std::nan("");
  const C3dVector q(s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x);
  const double v = (d.x * q.x + d.y * q.y + d.z * q.z) * inv;
  if (v < -1e-12 || u + v > 1.0 + 1e-12) return std::nan("");
  return (e2.x * q.x + e2.y * q.y + e2.z * q.z) * inv;
}

// The nearest crossing in (near, far] of the sample-space ray with the surface of an n x n map,
// the surface kept to the slab [c, hi] and, for the symmetric variant, its mirror image to
// [2c - hi, c].
inline BruteHit BruteForce(const std::vector<uint16_t>& s, int32_t n, const C3dVector& o, const C3dVector& d,
                           double near, double far, bool symmetric, double c, double hi) {
  BruteHit best;
  auto at = [&](int32_t x, int32_t z) { return double(s[size_t(x) + size_t(z) * size_t(n)]); };
  for (int32_t z = 0; z + 1 < n; ++z) {
    for (int32_t x = 0; x + 1 < n; ++x) {
      for (int kind = 0; kind < (symmetric ? 4 : 2); ++kind) {
        const bool mirrored = kind >= 2;
        auto height = [&](int32_t i, int32_t j) { return mirrored ? 2.0 * c - at(i, j) : at(i, j); };
        C3dVector a, b, e;
        if ((kind & 1) == 0) {
          a = C3dVector(x, height(x, z), z);
          b = C3dVector(x + 1, height(x + 1, z), z);
          e = C3dVector(x, height(x, z + 1), z + 1);
        } else {
          a = C3dVector(x + 1, height(x + 1, z), z);
          b = C3dVector(x + 1, height(x + 1, z + 1), z + 1);
          e = C3dVector(x, height(x, z + 1), z + 1);
        }
        const double t = TriangleCrossing(o, d, a, b, e);
        if (!(t > near && t <= far)) continue;
        const double y = o.y + t * d.y;
        if (mirrored ? (y < 2.0 * c - hi || y > c) : (y < c || y > hi)) continue;
        if (t < best.t) {
          best.second = best.t;
          best.t = t;
          best.found = true;
          best.cellX = x;
          best.cellZ = z;
          best.kind = kind;
          // Upward normal of the triangle's plane (downward for the mirror image).
          C3dVector n1 =
              (kind & 1) == 0 ? C3dVector(a.y - b.y, 1.0, a.y - e.y) : C3dVector(e.y - b.y, 1.0, a.y - b.y);
          if (mirrored) n1 = C3dVector(-n1.x, -1.0, -n1.z);
          best.normal = n1 * (1.0 / std::sqrt(n1.x * n1.x + n1.y * n1.y + n1.z * n1.z));
        } else if (t < best.second) {
          best.second = t;
        }
      }
    }
  }
  return best;
}

// The shading normal the surface should have at a sample-space point of a cell: corner normals
// from central differences (indices clamped), blended across the cell, unit length.
inline C3dVector ExpectedSmoothNormal(const std::vector<uint16_t>& s, int32_t n, int32_t x, int32_t z,
                                      const C3dVector& p, bool mirrored) {
  auto at = [&](int32_t i, int32_t j) {
    i = std::clamp(i, 0, n - 1);
    j = std::clamp(j, 0, n - 1);
    return double(s[size_t(i) + size_t(j) * size_t(n)]);
  };
  auto unit = [](const C3dVector& v) { return v * (1.0 / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z)); };
  auto corner = [&](int32_t i, int32_t j) {
    return unit(C3dVector(-(at(i + 1, j) - at(i - 1, j)) / 2.0, mirrored ? -1.0 : 1.0,
                          -(at(i, j + 1) - at(i, j - 1)) / 2.0));
  };
  const double fx = p.x - x, fz = p.z - z;
  const C3dVector bottom = corner(x, z) * (1.0 - fx) + corner(x + 1, z) * fx;
  const C3dVector top = corner(x, z + 1) * (1.0 - fx) + corner(x + 1, z + 1) * fx;
  return unit(bottom * (1.0 - fz) + top * fz);
}

}  // namespace terraintest
