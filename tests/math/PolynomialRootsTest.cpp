#include <gtest/gtest.h>

#include <vector>

#include "math/PolynomialRoots.h"

namespace {

struct CubicCase {
  double c[4];  // lowest power first
  std::vector<double> roots;  // in the order reported
};

TEST(SolveCubic, ReportsRealRootsInTheSolversOrder) {
  const CubicCase cases[] = {
      {{-6, 11, -6, 1}, {3, 2, 1}},      // three roots, largest first
      {{0, 0, 0, 1}, {0}},               // triple root reported once
      {{2, -3, 0, 1}, {-2, 1}},          // double root at 1 reported once
      {{-2, 1, 0, 1}, {1}},              // one real root
      {{-12, 22, -12, 2}, {3, 2, 1}},    // the leading coefficient is divided out
      {{0.5, 0, 0, -4}, {0.5}},          // negative leading coefficient
  };
  for (const CubicCase& c : cases) {
    double roots[3] = {-99, -99, -99};
    const int n = SolveCubic(c.c, roots);
    ASSERT_EQ(n, int(c.roots.size()));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(roots[i], c.roots[i], 1e-9) << i;
    for (int i = n; i < 3; ++i) EXPECT_EQ(roots[i], -99) << "only the reported places are written";
  }
}

}  // namespace

namespace {

struct QuadraticCase {
  double a, b, c;
  int count;
  double lo, hi;
};

TEST(SolveQuadratic, TwoRootsAscendingOrNone) {
  const QuadraticCase cases[] = {
      {1, -3, 2, 2, 1, 2},          // (x - 1)(x - 2)
      {-1, 3, -2, 2, 1, 2},         // negative leading coefficient: still ascending
      {2, 0, -8, 2, -2, 2},         // symmetric roots
      {1, -2, 1, 0, 0, 0},          // double root: b^2 = 4ac counts as none
      {1, 0, 1, 0, 0, 0},           // complex roots
      {5e-11, 1, -1, 0, 0, 0},      // leading coefficient inside the dead band
      {-5e-11, 1, -1, 0, 0, 0},
      {1e-10, 0, -1e-10, 2, -1, 1}, // the band is open: 1e-10 itself is a quadratic
  };
  for (const QuadraticCase& c : cases) {
    double roots[2] = {-99, -99};
    ASSERT_EQ(SolveQuadratic(c.a, c.b, c.c, roots), c.count) << c.a << " " << c.b << " " << c.c;
    if (c.count == 0) {
      EXPECT_EQ(roots[0], -99);
      continue;
    }
    EXPECT_NEAR(roots[0], c.lo, 1e-9);
    EXPECT_NEAR(roots[1], c.hi, 1e-9);
  }
}

}  // namespace
