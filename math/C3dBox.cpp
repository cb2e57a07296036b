/*
 * Grows and transforms axis-aligned boxes and tests them against rays and triangles. The ray tests
 * work slab by slab, one pair of parallel planes per axis. The triangle test maps the triangle
 * into the unit cube about the origin, then goes from cheap plane codes to the edges and last to
 * the face; the static code and segment helpers expect points already in that space. Indexed
 * access to a vector relies on x, y and z lying one after another.
 */
#include "math/C3dBox.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"

namespace {

double& At(C3dVector& v, int i) { return (&v.x)[i]; }
double At(const C3dVector& v, int i) { return (&v.x)[i]; }

// Stands in for 1/0 when a ray runs parallel to a slab.
constexpr double kParallelFactor = 16776704.001;
constexpr double kSlabEpsilon = 1e-7;

}  // namespace

void C3dBox::Extend(const C3dVector& p) {
  for (int i = 0; i < 3; ++i) {
    const double v = At(p, i);
    // Both bounds are tested without an else, because the first point given to an empty box must
    // set min and max alike.
    if (!(v >= At(min, i))) At(min, i) = v;
    if (v > At(max, i)) At(max, i) = v;
  }
}

void C3dBox::Union(const C3dBox& other) {
  for (int i = 0; i < 3; ++i) {
    if (!(At(other.min, i) >= At(min, i))) At(min, i) = At(other.min, i);
    if (At(other.max, i) > At(max, i)) At(max, i) = At(other.max, i);
  }
}

void C3dBox::Transform(C3dBox& out, const C3dBox& box, const C3dMatrix& m) {
  C3dBox r;
  C3dVector p;
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of the counter picks one axis, so corner 5 is (max.x, min.y, max.z). All eight are
    // needed, since a rotation can carry any of them to an extreme.
    const C3dVector c((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                      (corner & 4) ? box.max.z : box.min.z);
    m.TransformPoint(c, p);
    // r starts with no values set, so the first corner must seed both bounds before Extend can
    // compare.
    if (corner == 0) {
      r.min = p;
      r.max = p;
    } else {
      r.Extend(p);
    }
  }
  out = r;  // box may be out
}

bool C3dBox::HitByRay(const CRay& ray) const {
  double nearAll = 0.0, farAll = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double d = At(ray.direction, i), o = At(ray.origin, i);
    // With the origin between the planes the large factor gives distances of opposite sign: for a
    // slab 0..1 and origin 0.5, about -8.4 and +8.4 million, which does not limit an ordinary ray.
    const double f = d == 0.0 ? kParallelFactor : 1.0 / d;
    const double t1 = (At(min, i) - o) * f, t2 = (At(max, i) - o) * f;
    const double nearAxis = t1 <= t2 ? t1 : t2, farAxis = t1 <= t2 ? t2 : t1;
    // This slab ends at or behind the origin, so the box cannot lie ahead.
    if (farAxis <= 0.0) return false;
    if (i == 0 || nearAxis > nearAll) nearAll = nearAxis;
    if (i == 0 || farAxis < farAll) farAll = farAxis;
  }
  // The three slab intervals must share a stretch that starts no later than the nearest hit and
  // ends no earlier than tMin.
  return nearAll <= farAll && nearAll <= ray.nearest && farAll >= ray.tMin;
}

bool C3dBox::IntersectRay(const CRay& ray, double& near, double& far, uint8_t objectSpace) const {
  const C3dVector& o = objectSpace ? ray.objectOrigin : ray.origin;
  const C3dVector& d = objectSpace ? ray.objectDirection : ray.direction;
  double tA[3], tB[3];
  for (int i = 0; i < 3; ++i) {
    const double oi = At(o, i), di = At(d, i), lo = At(min, i), hi = At(max, i);
    // At or below the lower plane, only a ray moving up can enter, and it meets lo first; the last
    // branch mirrors this for the upper plane.
    if (oi <= lo) {
      if (di < kSlabEpsilon) return false;
      tA[i] = (lo - oi) / di;
      tB[i] = (hi - oi) / di;
    } else if (oi < hi) {
      if (di > kSlabEpsilon) {
        tA[i] = (lo - oi) / di;
        tB[i] = (hi - oi) / di;
      } else if (di < -kSlabEpsilon) {
        tA[i] = (hi - oi) / di;
        tB[i] = (lo - oi) / di;
      } else {
        // Between the planes and almost parallel to them, the ray is not limited by this axis, so
        // its interval is left open at both ends.
        tA[i] = LREAL_MINF;
        tB[i] = LREAL_INF;
      }
    } else {
      if (di > -kSlabEpsilon) return false;
      tA[i] = (hi - oi) / di;
      tB[i] = (lo - oi) / di;
    }
  }
  // The ray is inside all three slabs only after the latest entry, so the greatest tA is the sole
  // candidate. The point there must then lie within the other two slabs; the entry axis is skipped
  // because its coordinate is on the plane by construction.
  int entry = 0;
  for (int i = 1; i < 3; ++i)
    if (tA[i] > tA[entry]) entry = i;
  const double t = tA[entry];
  for (int i = 0; i < 3; ++i) {
    if (i == entry) continue;
    const double p = At(o, i) + t * At(d, i);
    if (!(p >= At(min, i) - kSlabEpsilon && p <= At(max, i) + kSlabEpsilon)) return false;
  }
  // The outputs are written only on a hit; after a false return they hold what the caller had in
  // them.
  near = t;
  far = tB[0];
  if (tB[1] < far) far = tB[1];
  if (tB[2] < far) far = tB[2];
  return true;
}

// Comparisons are strict, so a point on a face counts as inside. The point (0.7, 0, -0.6) gets
// 0x01 | 0x20 = 0x21.
uint32_t C3dBox::FacePlaneCode(const C3dVector& p, uint32_t mask) {
  uint32_t code = 0;
  if (p.x > 0.5) code |= 0x01;
  if (p.x < -0.5) code |= 0x02;
  if (p.y > 0.5) code |= 0x04;
  if (p.y < -0.5) code |= 0x08;
  if (p.z > 0.5) code |= 0x10;
  if (p.z < -0.5) code |= 0x20;
  return code & mask;
}

uint32_t C3dBox::EdgePlaneCode(const C3dVector& p, uint32_t mask) {
  // Within the cube no such sum exceeds 1 in size, so each one tests two opposite planes that
  // touch the cube along an edge. The point (0.6, 0.6, 0) passes no face code of 0 but has x + y =
  // 1.2 and gets bit 0.
  const double sums[6] = {p.x + p.y, p.x - p.y, p.x + p.z, p.x - p.z, p.y + p.z, p.y - p.z};
  uint32_t code = 0;
  for (int i = 0; i < 6; ++i) {
    if (sums[i] > 1.0) code |= 1u << (2 * i);
    if (sums[i] < -1.0) code |= 2u << (2 * i);
  }
  return code & mask;
}

uint32_t C3dBox::CornerPlaneCode(const C3dVector& p, uint32_t mask) {
  // The same idea with planes touching the cube at a corner: x + y + z reaches 1.5 only at (0.5,
  // 0.5, 0.5).
  const double sums[4] = {p.x + p.y + p.z, p.x + p.y - p.z, p.x - p.y + p.z, p.x - p.y - p.z};
  uint32_t code = 0;
  for (int i = 0; i < 4; ++i) {
    if (sums[i] > 1.5) code |= 1u << (2 * i);
    if (sums[i] < -1.5) code |= 2u << (2 * i);
  }
  return code & mask;
}

bool C3dBox::SegmentHitsCube(const C3dVector& a, const C3dVector& b) {
  const C3dVector d = b - a;
  double s[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = At(d, i) >= 0.0 ? 1.0 : -1.0;
    // The sign turns the axis so that the segment runs upwards; it misses if it starts above the
    // cube or ends below it.
    if (s[i] * At(a, i) > 0.5 || s[i] * At(b, i) < -0.5) return false;
  }
  static const int kPairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  for (const auto& pair : kPairs) {
    const int j = pair[0], k = pair[1];
    // Crossing the signs gives both products the same sign, so e is plus or minus 0.5 * (|dj| +
    // |dk|): for dj = 2, dk = -1 it is -1.5. Its sign can vary, hence the comparison of squares. A
    // larger f means the line passes the cube in this projection.
    const double e = 0.5 * (At(d, k) * s[j] + At(d, j) * s[k]);
    const double f = At(d, k) * At(a, j) - At(d, j) * At(a, k);
    if (!(e * e >= f * f)) return false;
  }
  return true;
}

int C3dBox::PolygonContainsPoint(const C3dVector* vertices, int count, const C3dVector& normal,
                                 const C3dVector& p) {
  const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  int drop;
  // Dropping the normal's largest axis gives the projection with the most area, so the polygon
  // does not collapse to a line.
  if (ax > az) {
    drop = ax > ay ? 0 : 1;
  } else {
    drop = az < ay ? 1 : 2;
  }
  const bool up = At(normal, drop) >= 0.0;
  // Swapping u and v for a negative normal keeps the winding sign the same from either side.
  const int u = (drop + (up ? 1 : 2)) % 3, v = (drop + (up ? 2 : 1)) % 3;
  const double pu = At(p, u), pv = At(p, v);
  int winding = 0;
  for (int i = 0; i < count; ++i) {
    const C3dVector& a = vertices[i];
    const C3dVector& b = vertices[(i + 1) % count];
    const double au = At(a, u), av = At(a, v), bu = At(b, u), bv = At(b, v);
    // An edge counts as +1 or -1 when it crosses pu, by direction. Taking equality as the lower
    // side makes a vertex exactly on pu count consistently for both its edges.
    const int du = int(bu > pu) - int(au > pu);
    if (du == 0) continue;
    if ((bv > pv) != (av > pv)) {
      // Counts the crossing if it lies at or below pv. The factor du cancels the sign of bu - au,
      // so one comparison serves both directions without a division.
      if (du * (pu - au) * (bv - av) <= du * (pv - av) * (bu - au)) winding += du;
    } else if (av <= pv) {
      winding += du;
    }
  }
  return winding;
}

bool C3dBox::OverlapsTriangle(const C3dVector& a, const C3dVector& b, const C3dVector& c) const {
  // Map into the unit cube. A flat axis (zero extent) would divide by zero: it is tested as a
  // slab a billionth of the box's largest extent thick, so the test stays finite and exact up to
  // that thickness.
  const C3dVector extent = max - min;
  double largest = std::fabs(extent.x);
  if (std::fabs(extent.y) > largest) largest = std::fabs(extent.y);
  if (std::fabs(extent.z) > largest) largest = std::fabs(extent.z);
  const double flat = (largest > 0.0 ? largest : 1.0) * 1e-9;
  const C3dVector centre = (min + max) * 0.5;
  double k[3];
  for (int i = 0; i < 3; ++i) k[i] = 1.0 / (At(extent, i) != 0.0 ? At(extent, i) : flat);
  C3dVector v[3] = {a - centre, b - centre, c - centre};
  for (C3dVector& p : v)
    for (int i = 0; i < 3; ++i) At(p, i) *= k[i];

  const C3dVector n = Cross(v[1] - v[0], v[2] - v[0]);

  uint32_t all = ~0u;
  for (const C3dVector& p : v) {
    const uint32_t code = FacePlaneCode(p, 0x3F);
    if (code == 0) return true;  // a vertex inside
    // A bit left in all means that the three vertices lie beyond the same face, which rules out an
    // overlap.
    all &= code;
  }
  if (all != 0) return false;

  uint32_t running = 0xFFF;
  // Each code becomes the next mask, so a bit survives only while every vertex so far is beyond
  // that plane.
  for (int i = 0; i < 3 && running != 0; ++i) running = EdgePlaneCode(v[i], running);
  if (running != 0) return false;
  running = 0xFF;
  for (int i = 0; i < 3 && running != 0; ++i) running = CornerPlaneCode(v[i], running);
  if (running != 0) return false;

  for (int i = 0; i < 3; ++i)
    if (SegmentHitsCube(v[i], v[(i + 1) % 3])) return true;

  // A triangle without area has no face left to test, and its edges have already missed.
  if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0) return false;
  // The cube diagonal closest to the normal pierces the triangle's plane inside the cube when
  // the plane cuts the cube at all; the triangle then overlaps when it contains that point.
  const C3dVector s(n.x >= 0 ? 1.0 : -1.0, n.y >= 0 ? 1.0 : -1.0, n.z >= 0 ? 1.0 : -1.0);
  // s matches the signs of n, so Dot(n, s) is |n.x| + |n.y| + |n.z| and not 0 here. The diagonal
  // lies in the cube for t from -0.5 to 0.5: n = (0, 0, 2) with v[0].z = 0.25 gives t = 0.25.
  const double t = Dot(n, v[0]) / Dot(n, s);
  if ((t + 0.5) * (t - 0.5) > 0.0) return false;
  return PolygonContainsPoint(v, 3, n, s * t) != 0;
}
