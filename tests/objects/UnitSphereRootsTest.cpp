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

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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
      ASSERT_TRUE(SameBits(a0, b0) && SameBits(a1, b1)) << "line " << i;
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
      EXPECT_TRUE(SameBits(a0, b0));
      EXPECT_TRUE(SameBits(a1, b1));
    }
  }
}

}  // namespace
