// The unit sphere's roots refuse most passing lines before the exact solution: that refusal must
// never change an answer, above all for lines that graze the sphere, where both computations'
// rounding matters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "math/Random.h"
#include "objects/CUnitSphere.h"

namespace {

// The roots as the exact solution alone gives them: along the unit direction the chord's half
// length about the point nearest the centre, lengths squared summed in extended precision.
bool ExactRoots(const C3dVector& o, const C3dVector& d, double& t0, double& t1) {
  auto lengthSq = [](const C3dVector& v) {
    const long double x = v.x, y = v.y, z = v.z;
    return double(x * x + y * y + z * z);
  };
  const double s = 1.0 / std::sqrt(lengthSq(d));
  const C3dVector e(d.x * s, d.y * s, d.z * s);
  const C3dVector l(-o.x, -o.y, -o.z);
  const double tca = e.x * l.x + e.y * l.y + e.z * l.z;
  const double disc = 1.0 - (lengthSq(l) - tca * tca);
  if (disc < 0.0) return false;
  const double h = std::sqrt(disc);
  t0 = (tca - h) * s;
  t1 = (tca + h) * s;
  return true;
}

double Uniform(double lo, double hi) { return lo + (hi - lo) * QRand() / double(QRAND_MAX); }

C3dVector UnitVector() {
  for (;;) {
    const C3dVector v(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (n > 0.1 && n <= 1.0) return C3dVector(v.x / n, v.y / n, v.z / n);
  }
}

bool SameDoubleBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(UnitSphereRoots, AgreeBitForBitWithTheExactSolution) {
  QSrand(77);
  int hits = 0, misses = 0;
  for (int i = 0; i < 200000; ++i) {
    // A line passing the centre at a distance near 1 (often within a few rounding steps of it),
    // from near or far, along a direction of any length.
    const C3dVector along = UnitVector();
    C3dVector side = UnitVector();
    const double across = side.x * along.x + side.y * along.y + side.z * along.z;
    side = C3dVector(side.x - along.x * across, side.y - along.y * across, side.z - along.z * across);
    const double sideLength = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
    if (sideLength < 1e-3) continue;
    const int kind = i % 4;
    const double distance = kind == 0   ? Uniform(0.0, 3.0)
                            : kind == 1 ? 1.0 + Uniform(-1e-9, 1e-9)
                            : kind == 2 ? 1.0 + Uniform(-1e-14, 1e-14)
                                        : std::nextafter(1.0, QRand() % 2 ? 2.0 : 0.0);
    const double back = QRand() % 2 ? Uniform(-5.0, 5.0) : Uniform(-2000.0, 2000.0);
    const double scale = QRand() % 3 == 0 ? Uniform(1e-3, 1e-1) : Uniform(0.5, 40.0);
    const C3dVector o(side.x / sideLength * distance - along.x * back,
                      side.y / sideLength * distance - along.y * back,
                      side.z / sideLength * distance - along.z * back);
    const C3dVector d(along.x * scale, along.y * scale, along.z * scale);
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    const bool expected = ExactRoots(o, d, b0, b1);
    ASSERT_EQ(CUnitSphere::Roots(o, d, a0, a1), expected) << "line " << i << " at distance " << distance;
    if (expected) {
      ASSERT_TRUE(SameDoubleBits(a0, b0) && SameDoubleBits(a1, b1)) << "line " << i;
      ++hits;
    } else {
      ++misses;
    }
  }
  EXPECT_GT(hits, 40000);
  EXPECT_GT(misses, 40000);
}

TEST(UnitSphereRoots, DegenerateLinesAnswerAsTheExactSolution) {
  const struct {
    const char* what;
    C3dVector o, d;
  } cases[] = {
      {"zero direction", C3dVector(3.0, 0.0, 0.0), C3dVector(0.0)},
      {"huge origin", C3dVector(1e160, 0.0, 0.0), C3dVector(-1.0, 0.0, 0.0)},
      {"tiny direction", C3dVector(0.0, 0.0, -5.0), C3dVector(0.0, 0.0, 1e-170)},
      {"tiny direction passing by", C3dVector(0.0, 2.0, -5.0), C3dVector(0.0, 0.0, 1e-170)},
      {"from the centre", C3dVector(0.0), C3dVector(0.0, 1.0, 0.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    const bool expected = ExactRoots(c.o, c.d, b0, b1);
    EXPECT_EQ(CUnitSphere::Roots(c.o, c.d, a0, a1), expected);
    if (expected) {
      EXPECT_TRUE(SameDoubleBits(a0, b0));
      EXPECT_TRUE(SameDoubleBits(a1, b1));
    }
  }
}

// A memo keeps the scale of the last direction and the squared length of the last origin: it
// must give the bits of a fresh solution for every line, above all for lines that share one of
// the two with the kept line and differ in the other (a moved sphere sees the same direction
// from a new origin), or differ only in the sign of a zero or a last bit.
TEST(UnitSphereRoots, AMemoGivesTheBitsOfAFreshSolutionForEveryLine) {
  QSrand(5);
  const C3dVector eye(0.1, 0.2, -4.0);
  const C3dVector sun(-0.4, 0.8, -0.3);
  const C3dVector nearSun(-0.4, 0.8, std::nextafter(-0.3, 0.0));
  const struct {
    const char* what;
    C3dVector o, d;
  } fixed[] = {
      {"the eye along one direction", eye, C3dVector(-0.05, -0.04, 0.9)},
      {"the eye along another", eye, C3dVector(0.02, -0.1, 0.86)},
      {"the eye moved by a last bit", C3dVector(0.1, 0.2, std::nextafter(-4.0, 0.0)),
       C3dVector(0.02, -0.1, 0.86)},
      {"towards the sun from the surface", C3dVector(0.1, 0.99, -0.05), sun},
      {"towards the sun from elsewhere", C3dVector(-0.6, 0.2, -0.7), sun},
      {"a last bit off the sun", C3dVector(-0.6, 0.2, -0.7), nearSun},
      {"a positive zero", C3dVector(0.0, 0.5, -3.0), C3dVector(0.0, 0.0, 1.0)},
      {"a negative zero", C3dVector(-0.0, 0.5, -3.0), C3dVector(-0.0, 0.0, 1.0)},
      {"no direction", C3dVector(0.0, 0.5, -3.0), C3dVector(0.0)},
      {"a direction not a number", C3dVector(0.0, 0.5, -3.0), C3dVector(std::nan(""), 0.0, 1.0)},
      {"the sun again after that", C3dVector(-0.6, 0.2, -0.7), sun},
  };
  CUnitSphere::LineMemo memo;
  int fixedHits = 0;
  for (int round = 0; round < 3; ++round)
    for (const auto& c : fixed) {
      SCOPED_TRACE(c.what);
      double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
      const bool expected = CUnitSphere::Roots(c.o, c.d, b0, b1);
      ASSERT_EQ(CUnitSphere::Roots(c.o, c.d, a0, a1, &memo), expected);
      if (expected) {
        ASSERT_TRUE(SameDoubleBits(a0, b0) && SameDoubleBits(a1, b1));
        ++fixedHits;
      }
    }
  EXPECT_GE(fixedHits, 3 * 7) << "the lines that share a vector with the kept one must meet the sphere";
  // Lines in turn from one origin and along one direction, as camera rays and the sun's shadow
  // rays come to a sphere, both kinds through one memo.
  int hits = 0;
  for (int i = 0; i < 20000; ++i) {
    const bool fromEye = i % 2 == 0;
    const C3dVector o = fromEye ? eye : C3dVector(Uniform(-1.2, 1.2), Uniform(-1.2, 1.2), Uniform(-1.2, 1.2));
    const C3dVector d = fromEye ? C3dVector(Uniform(-0.3, 0.3), Uniform(-0.3, 0.3), 0.9) : sun;
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    const bool expected = CUnitSphere::Roots(o, d, b0, b1);
    ASSERT_EQ(CUnitSphere::Roots(o, d, a0, a1, &memo), expected) << "line " << i;
    if (!expected) continue;
    ASSERT_TRUE(SameDoubleBits(a0, b0) && SameDoubleBits(a1, b1)) << "line " << i;
    ++hits;
  }
  EXPECT_GT(hits, 2000);
}

}  // namespace
