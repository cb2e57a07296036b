/*
 * Tests C3dBox: growing and transforming, the two ray queries, triangle overlap and the plane
 * codes. Tables of named cases run against a cube from -1 to 1 or other small boxes, with
 * SCOPED_TRACE naming the row that failed. Triangle overlap is checked by hand-picked cases and
 * also against a separating-axis reference on 4000 pseudo-random triangles. MakeRay builds rays
 * whose world and object forms agree, so a test that needs them to differ changes the ray
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "math/CRay.h"
#include "tests/math/MathExpect.h"

namespace {

const C3dBox kCube(C3dVector(-1.0), C3dVector(1.0));

// nearest starts at tMax, as if no hit had been found yet. The direction is stored as given,
// without normalising, so ray parameters count in multiples of its length.
CRay MakeRay(const C3dVector& o, const C3dVector& d, double tMin = 0.0, double tMax = 1e30) {
  CRay r;
  r.origin = o;
  r.direction = d;
  r.tMin = tMin;
  r.tMax = tMax;
  r.nearest = tMax;
  r.objectOrigin = o;
  r.objectDirection = d;
  return r;
}

TEST(Box, GrowAndTransform) {
  const double inf = std::numeric_limits<double>::infinity();
  // An inverted infinite box is the empty start value: with min at +inf and max at -inf, the first
  // Extend makes both equal to the point.
  C3dBox box(C3dVector(inf), C3dVector(-inf));
  box.Extend(C3dVector(1.0, -2.0, 3.0));
  ExpectVecNear(box.min, C3dVector(1.0, -2.0, 3.0), 0.0);
  ExpectVecNear(box.max, C3dVector(1.0, -2.0, 3.0), 0.0);
  box.Extend(C3dVector(-1.0, 0.0, 3.5));
  ExpectVecNear(box.min, C3dVector(-1.0, -2.0, 3.0), 0.0);
  ExpectVecNear(box.max, C3dVector(1.0, 0.0, 3.5), 0.0);
  box.Union(C3dBox(C3dVector(0.0, -5.0, 0.0), C3dVector(0.5, 0.5, 0.5)));
  ExpectVecNear(box.min, C3dVector(-1.0, -5.0, 0.0), 0.0);
  ExpectVecNear(box.max, C3dVector(1.0, 0.5, 3.5), 0.0);
  // Transform encloses all eight corners: a cube turned 45° about z and moved.
  C3dMatrix m;
  C3dMatrix::AxisRotation(C3dVector(0.0, 0.0, 1.0), std::atan(1.0), m);
  m.Translate(10.0, 0.0, -1.0);
  C3dBox out;
  C3dBox::Transform(out, kCube, m);
  // Turned by 45 degrees, the corner (1, 1) lands on an axis at distance sqrt(2), and z runs from
  // -1 - 1 to -1 + 1.
  const double r2 = std::sqrt(2.0);
  ExpectVecNear(out.min, C3dVector(10.0 - r2, -r2, -2.0));
  ExpectVecNear(out.max, C3dVector(10.0 + r2, r2, 0.0));
  // Source and target are the same box, so Transform must not read a bound it has already
  // overwritten.
  C3dBox self = kCube;
  C3dBox::Transform(self, self, m);  // in place
  ExpectVecNear(self.max, out.max);
}

TEST(Box, HitByRayTable) {
  struct Case {
    const char* what;
    CRay ray;
    bool hit;
  };
  const C3dVector px(1.0, 0.0, 0.0);
  // From x = -5 along +x the cube spans t = 4 to 6, hence the limits just either side of these.
  // The diagonal from y = -3.5 is inside the y slab for t = 2.5 to 4.5, which overlaps 4 to 6;
  // from y = -2 that span is 1 to 3 and the ray misses.
  const Case cases[] = {
      // clang-format off
      {"origin inside", MakeRay(C3dVector(0.2, 0.1, 0.0), px, 0.0, 0.01), true},
      {"pointing away", MakeRay(C3dVector(5.0, 0.0, 0.0), px), false},
      {"pointing away, behind on y", MakeRay(C3dVector(0.0, 3.0, 0.0), C3dVector(0.0, 1.0, 0.0)), false},
      {"parallel, origin above the y slab", MakeRay(C3dVector(-5.0, 3.0, 0.0), px), false},
      {"parallel, origin below the y slab", MakeRay(C3dVector(-5.0, -3.0, 0.0), px), false},
      {"parallel, origin inside the y slab", MakeRay(C3dVector(-5.0, 0.5, 0.0), px), true},
      {"box beyond tMax", MakeRay(C3dVector(-5.0, 0.0, 0.0), px, 0.0, 3.9), false},
      {"box reached before tMax", MakeRay(C3dVector(-5.0, 0.0, 0.0), px, 0.0, 4.1), true},
      {"box left before tMin", MakeRay(C3dVector(-5.0, 0.0, 0.0), px, 6.1, 1e30), false},
      {"box still crossed at tMin", MakeRay(C3dVector(-5.0, 0.0, 0.0), px, 5.9, 1e30), true},
      {"diagonal through an edge region", MakeRay(C3dVector(-5.0, -3.5, 0.0), C3dVector(1.0, 1.0, 0.0)), true},
      {"diagonal passing the corner", MakeRay(C3dVector(-5.0, -2.0, 0.0), C3dVector(1.0, 1.0, 0.0)), false},
      {"negative direction", MakeRay(C3dVector(0.5, 0.5, 9.0), C3dVector(0.0, 0.0, -1.0)), true},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kCube.HitByRay(c.ray), c.hit);
  }
}

// An accelerator narrows tMax to the cell it searches; the box question reaches on to the nearest
// hit found so far, so a box beyond the cell still counts.
TEST(Box, HitByRayReachesTheNearestHitNotTheCell) {
  CRay r = MakeRay(C3dVector(-5.0, 0.0, 0.0), C3dVector(1.0, 0.0, 0.0), 0.0, 2.0);
  // MakeRay set nearest to tMax = 2, so it is pushed out here. The cube begins at t = 4, past the
  // cell but before the nearest hit; with nearest at 3.9 it is out of reach.
  r.nearest = 1e30;
  EXPECT_TRUE(kCube.HitByRay(r));
  r.nearest = 3.9;
  EXPECT_FALSE(kCube.HitByRay(r));
}

TEST(Box, IntersectRayTable) {
  struct Case {
    const char* what;
    CRay ray;
    bool hit;
    double near, far;
  };
  const C3dVector px(1.0, 0.0, 0.0);
  // near and far are ray parameters, not lengths: from x = 5 with direction -2 the faces are met
  // at 4 / 2 = 2 and 6 / 2 = 3. With the origin inside, near is negative and is not raised to
  // tMin.
  const Case cases[] = {
      // clang-format off
      {"origin inside", MakeRay(C3dVector(0.0, 0.0, 0.0), px), true, -1.0, 1.0},
      {"from outside along x", MakeRay(C3dVector(-5.0, 0.5, 0.0), px), true, 4.0, 6.0},
      {"moving down the axis", MakeRay(C3dVector(5.0, 0.0, 0.0), C3dVector(-2.0, 0.0, 0.0)), true, 2.0, 3.0},
      {"diagonal, exit through y", MakeRay(C3dVector(-5.0, -3.5, 0.0), C3dVector(1.0, 1.0, 0.0)), true, 4.0, 4.5},
      {"entry point outside the y slab", MakeRay(C3dVector(-5.0, -2.0, 0.0), C3dVector(1.0, 1.0, 0.0)), false, 0, 0},
      {"tiny y drift outside the y slab", MakeRay(C3dVector(-5.0, 3.0, 0.0), C3dVector(1.0, 5e-8, 0.0)), false, 0, 0},
      {"tiny drift at the low face", MakeRay(C3dVector(-5.0, -1.0, 0.0), C3dVector(1.0, 5e-8, 0.0)), false, 0, 0},
      {"pointing away", MakeRay(C3dVector(5.0, 0.0, 0.0), px), false, 0, 0},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double near = 99.0, far = 99.0;
    EXPECT_EQ(kCube.IntersectRay(c.ray, near, far, 0), c.hit);
    if (c.hit) {
      EXPECT_NEAR(near, c.near, kTol);
      EXPECT_NEAR(far, c.far, kTol);
    }
  }
}

TEST(Box, IntersectRayChoosesTheSpace) {
  CRay ray = MakeRay(C3dVector(-5.0, 9.0, 0.0), C3dVector(1.0, 0.0, 0.0));  // world: misses
  // Only the object-space ray hits: from z = -3 with direction 2 it meets the faces at t = 1 and
  // 2. The last argument picks the ray, 0 for world and 1 for object.
  ray.objectOrigin = C3dVector(0.0, 0.0, -3.0);
  ray.objectDirection = C3dVector(0.0, 0.0, 2.0);
  double near = 0.0, far = 0.0;
  EXPECT_FALSE(kCube.IntersectRay(ray, near, far, 0));
  ASSERT_TRUE(kCube.IntersectRay(ray, near, far, 1));
  EXPECT_NEAR(near, 1.0, kTol);
  EXPECT_NEAR(far, 2.0, kTol);
}

struct TriangleCase {
  const char* what;
  C3dVector a, b, c;
  bool overlaps;
};

TEST(Box, OverlapsTriangleTable) {
  const C3dBox box(C3dVector(0.0), C3dVector(2.0));  // off the origin, to test the mapping
  // The two corner rows differ only in their smaller coordinate. Their planes are x + y + z = 6.3
  // and 5.8, either side of the box corner (2, 2, 2) with sum 6. Touching a face counts as
  // overlap.
  const TriangleCase cases[] = {
      // clang-format off
      {"a vertex inside", {1, 1, 1}, {5, 5, 5}, {5, 0, 5}, true},
      {"far to one side", {3, 0, 0}, {4, 1, 1}, {5, 0, 2}, false},
      {"large, through the centre, vertices outside", {-10, -10, 1}, {30, -10, 1}, {-10, 30, 1}, true},
      {"an edge through the box", {-1, 1, 1}, {3, 1, 1}, {1, 1, 9}, true},
      {"degenerate, outside", {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, false},
      {"degenerate, crossing", {-1, 1, 1}, {3, 1, 1}, {5, 1, 1}, true},
      {"past the corner, rejected by the corner planes", {2.5, 2.5, 1.3}, {2.5, 1.3, 2.5}, {1.3, 2.5, 2.5}, false},
      {"cutting the corner", {2.5, 2.5, 0.8}, {2.5, 0.8, 2.5}, {0.8, 2.5, 2.5}, true},
      {"touching a face from outside", {2, 0.5, 0.5}, {3, 0.5, 1.5}, {3, 1.5, 0.5}, true},
      // clang-format on
  };
  for (const TriangleCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(box.OverlapsTriangle(c.a, c.b, c.c), c.overlaps);
  }
}

TEST(Box, OverlapsTriangleOnFlatBoxes) {
  // These boxes have no extent on one axis or on all three. Scaling such a box to unit size would
  // divide by zero, so they need cases of their own.
  const C3dBox flat(C3dVector(0.0, 0.0, 1.0), C3dVector(2.0, 2.0, 1.0));
  const C3dBox point(C3dVector(1.0), C3dVector(1.0));
  struct Case {
    const char* what;
    const C3dBox& box;
    TriangleCase t;
  };
  const Case cases[] = {
      {"crossing the plane inside the rectangle", flat, {"", {1, 1, 0}, {1.2, 1, 2}, {0.8, 1.2, 2}, true}},
      {"lying in the plane", flat, {"", {0.5, 0.5, 1}, {1.5, 0.5, 1}, {0.5, 1.5, 1}, true}},
      {"above the plane", flat, {"", {1, 1, 1.5}, {1.2, 1, 2}, {0.8, 1.2, 2}, false}},
      {"crossing the plane beside the rectangle", flat, {"", {6, 1, 0}, {6.2, 1, 2}, {5.8, 1.2, 2}, false}},
      {"around the point", point, {"", {0, 0, 1}, {3, 0, 1}, {0, 3, 1}, true}},
      {"beside the point", point, {"", {2, 0, 1}, {5, 0, 1}, {2, 3, 1}, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.box.OverlapsTriangle(c.t.a, c.t.b, c.t.c), c.t.overlaps);
  }
}

// Independent reference: the separating-axis test over the box normals, the triangle normal and
// the nine edge-axis cross products.
bool SeparatingAxisOverlap(const C3dBox& box, const C3dVector& a, const C3dVector& b, const C3dVector& c) {
  const C3dVector centre = (box.min + box.max) * 0.5, half = (box.max - box.min) * 0.5;
  const C3dVector v[3] = {a - centre, b - centre, c - centre};
  const C3dVector e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  const C3dVector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // An axis separates if the triangle's projections all lie beyond the box's half-width r on one
  // side. The comparisons are strict, so touching is overlap, and a zero axis from a degenerate or
  // parallel cross product compares 0 with 0 and never separates.
  auto separated = [&](const C3dVector& n) {
    const double p0 = Dot(n, v[0]), p1 = Dot(n, v[1]), p2 = Dot(n, v[2]);
    const double r = half.x * std::fabs(n.x) + half.y * std::fabs(n.y) + half.z * std::fabs(n.z);
    return std::fmin(p0, std::fmin(p1, p2)) > r || std::fmax(p0, std::fmax(p1, p2)) < -r;
  };
  for (const C3dVector& n : axes)
    if (separated(n)) return false;
  if (separated(Cross(e[0], e[1]))) return false;
  for (const C3dVector& edge : e)
    for (const C3dVector& n : axes)
      if (separated(Cross(edge, n))) return false;
  return true;
}

TEST(Box, OverlapsTriangleAgreesWithSeparatingAxes) {
  const C3dBox box(C3dVector(-1.0, 0.5, 2.0), C3dVector(1.0, 1.5, 5.0));
  // The state must not start at zero, because shifts and xors of zero stay zero.
  uint64_t state = 0x2545F4914F6CDD1Dull;
  auto next = [&state] {  // deterministic uniform values in [-3, 5)
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Dropping 11 bits leaves 53, which a double holds exactly. Times 2^-53 that lies in [0, 1),
    // then it is stretched to a width of 8 starting at -3.
    return double(state >> 11) * 0x1p-53 * 8.0 - 3.0;
  };
  int overlaps = 0, misses = 0;
  for (int i = 0; i < 4000; ++i) {
    const C3dVector a(next(), next() * 0.5, next() + 2.0), b(next(), next() * 0.5, next() + 2.0),
        c(next(), next() * 0.5, next() + 2.0);
    // Small triangles are common in a voxel grid: shrink every other one towards its first vertex.
    const double k = (i & 1) ? 0.15 : 1.0;
    const C3dVector b2 = a + (b - a) * k, c2 = a + (c - a) * k;
    const bool expected = SeparatingAxisOverlap(box, a, b2, c2);
    ASSERT_EQ(box.OverlapsTriangle(a, b2, c2), expected) << "triangle " << i;
    (expected ? overlaps : misses)++;
  }
  // Agreement would prove little if one answer dominated, so both must occur in more than a tenth
  // of the triangles.
  EXPECT_GT(overlaps, 400);
  EXPECT_GT(misses, 400);
}

TEST(Box, PlaneCodesHonourTheMask) {
  const C3dVector p(0.8, -0.9, 0.1);  // beyond +x and −y; x − y = 1.7; x − y ± z = 1.8, 1.6
  // The mask selects the planes that are tested: 0xFFB leaves out bit 0x004, so the edge code
  // drops to 0, and 0x3F leaves out 0x40 from the corner code.
  EXPECT_EQ(C3dBox::FacePlaneCode(p, 0x3F), 0x01u | 0x08u);
  EXPECT_EQ(C3dBox::FacePlaneCode(p, 0x08), 0x08u);
  EXPECT_EQ(C3dBox::EdgePlaneCode(p, 0xFFF), 0x004u);
  EXPECT_EQ(C3dBox::EdgePlaneCode(p, 0xFFB), 0u);
  EXPECT_EQ(C3dBox::CornerPlaneCode(p, 0xFF), 0x10u | 0x40u);
  EXPECT_EQ(C3dBox::CornerPlaneCode(p, 0x3F), 0x10u);
  EXPECT_EQ(C3dBox::CornerPlaneCode(C3dVector(-0.6, -0.6, -0.6), 0xFF), 0x02u);
  EXPECT_TRUE(C3dBox::SegmentHitsCube(C3dVector(-2, 0, 0), C3dVector(2, 0.1, 0)));
  EXPECT_FALSE(C3dBox::SegmentHitsCube(C3dVector(-2, 0.9, 0), C3dVector(0.1, 2, 0)));
  const C3dVector tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The sign of the normal must not matter, and the result is compared only with zero, not with a
  // particular count. The point (0.8, 0.8) lies past the edge x + y = 1.
  EXPECT_NE(C3dBox::PolygonContainsPoint(tri, 3, C3dVector(0, 0, 1), C3dVector(0.2, 0.2, 0)), 0);
  EXPECT_NE(C3dBox::PolygonContainsPoint(tri, 3, C3dVector(0, 0, -1), C3dVector(0.2, 0.2, 0)), 0);
  EXPECT_EQ(C3dBox::PolygonContainsPoint(tri, 3, C3dVector(0, 0, 1), C3dVector(0.8, 0.8, 0)), 0);
}

}  // namespace
