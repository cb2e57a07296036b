#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/PolynomialRoots.h"
#include "math/Random.h"

namespace {

struct CubicCase {
  double c[4];                // lowest power first
  std::vector<double> roots;  // in the order reported
};

TEST(SolveCubic, ReportsRealRootsInTheSolversOrder) {
  const CubicCase cases[] = {
      {{-6, 11, -6, 1}, {3, 2, 1}},    // three roots, largest first
      {{0, 0, 0, 1}, {0}},             // triple root reported once
      {{2, -3, 0, 1}, {-2, 1}},        // double root at 1 reported once
      {{-2, 1, 0, 1}, {1}},            // one real root
      {{-12, 22, -12, 2}, {3, 2, 1}},  // the leading coefficient is divided out
      {{0.5, 0, 0, -4}, {0.5}},        // negative leading coefficient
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
      {1, -3, 2, 2, 1, 2},      // (x - 1)(x - 2)
      {-1, 3, -2, 2, 1, 2},     // negative leading coefficient: still ascending
      {2, 0, -8, 2, -2, 2},     // symmetric roots
      {1, -2, 1, 0, 0, 0},      // double root: b^2 = 4ac counts as none
      {1, 0, 1, 0, 0, 0},       // complex roots
      {5e-11, 1, -1, 0, 0, 0},  // leading coefficient inside the dead band
      {-5e-11, 1, -1, 0, 0, 0},
      {1e-10, 0, -1e-10, 2, -1, 1},  // the band is open: 1e-10 itself is a quadratic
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

namespace {

struct QuarticCase {
  const char* what;
  double c[5];                // lowest power first
  std::vector<double> roots;  // in the order reported
};

TEST(SolveQuartic, ReportsRootsInTheOrderOfItsTwoFactors) {
  const QuarticCase cases[] = {
      // clang-format off
      {"four roots: the first factor's, then the second's, larger first", {4, 0, -5, 0, 1}, {-1, -2, 2, 1}},
      {"no real root", {1, 0, 0, 0, 1}, {}},
      {"constant term of the depressed form zero: the cubic's roots, then 0", {0, 0, -1, 0, 1}, {1, 0, -1, 0}},
      {"the leading coefficient is divided out", {8, 0, -10, 0, 2}, {-1, -2, 2, 1}},
      {"a cubic term moves every root by a quarter of it", {24, -50, 35, -10, 1}, {2, 1, 4, 3}},
      {"two real roots and a complex pair", {-4, 0, 3, 0, 1}, {1, -1}},
      // clang-format on
  };
  for (const QuarticCase& c : cases) {
    SCOPED_TRACE(c.what);
    double roots[4] = {-99, -99, -99, -99};
    const int n = SolveQuartic(c.c, roots);
    ASSERT_EQ(n, int(c.roots.size()));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(roots[i], c.roots[i], 1e-9) << i;
  }
}

double Poly(const double* c, int degree, double x) {
  double f = 0.0;
  for (int i = degree; i >= 0; --i) f = f * x + c[i];
  return f;
}

double Uniform(double lo, double hi) { return lo + (hi - lo) * double(QRand()) / double(QRAND_MAX); }

// Every root that a fine march over the whole root range brackets by a change of sign, found by
// bisection; a polynomial without repeated roots has exactly these.
std::vector<double> MarchRoots(const double* c, int degree) {
  double bound = 0.0;
  for (int i = 0; i < degree; ++i) bound = std::max(bound, std::fabs(c[i] / c[degree]));
  bound += 1.0;  // every real root lies within
  std::vector<double> found;
  const int steps = 40000;
  double x0 = -bound, f0 = Poly(c, degree, x0);
  for (int i = 1; i <= steps; ++i) {
    const double x1 = -bound + 2.0 * bound * i / steps, f1 = Poly(c, degree, x1);
    if (f0 == 0.0) found.push_back(x0);
    if ((f0 < 0.0) != (f1 < 0.0) && f0 != 0.0 && f1 != 0.0) {
      double lo = x0, hi = x1, flo = f0;
      for (int k = 0; k < 200 && hi - lo > 1e-15 * (1.0 + std::fabs(lo)); ++k) {
        const double mid = 0.5 * (lo + hi), fm = Poly(c, degree, mid);
        if ((fm < 0.0) == (flo < 0.0)) {
          lo = mid;
          flo = fm;
        } else {
          hi = mid;
        }
      }
      found.push_back(0.5 * (lo + hi));
    }
    x0 = x1;
    f0 = f1;
  }
  return found;
}

// Each solver against the march on polynomials built from random real roots (kept apart, so the
// march sees every one) times a factor without real roots, and on random coefficients.
TEST(PolynomialSolvers, AgreeWithABruteForceMarch) {
  QSrand(2027);
  int checked[5] = {0, 0, 0, 0, 0};
  for (int trial = 0; trial < 300; ++trial) {
    const int degree = 2 + trial % 3;
    double c[5] = {0, 0, 0, 0, 0};
    if (trial % 2 == 0) {
      for (int i = 0; i <= degree; ++i) c[i] = Uniform(-10.0, 10.0);
      if (std::fabs(c[degree]) < 0.1) c[degree] = 0.5;
    } else {
      // (x - a)(x - b)... with roots at least 0.05 apart, scaled.
      double p[5] = {Uniform(0.2, 4.0) * (trial % 4 == 1 ? -1.0 : 1.0), 0, 0, 0, 0};
      std::vector<double> made;
      for (int k = 0; k < degree; ++k) {
        double root;
        bool apart;
        do {
          root = Uniform(-5.0, 5.0);
          apart = true;
          for (double other : made) apart = apart && std::fabs(root - other) > 0.05;
        } while (!apart);
        made.push_back(root);
        for (int i = k + 1; i > 0; --i) p[i] = p[i - 1] - root * p[i];
        p[0] = -root * p[0];
      }
      std::copy(p, p + 5, c);
    }
    double roots[4] = {0, 0, 0, 0};
    int n = 0;
    if (degree == 2) {
      n = SolveQuadratic(c[2], c[1], c[0], roots);
    } else if (degree == 3) {
      n = SolveCubic(c, roots);
    } else {
      n = SolveQuartic(c, roots);
    }
    const std::vector<double> marched = MarchRoots(c, degree);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " degree " << degree);
    // Every bracketed root is reported.
    for (double x : marched) {
      double nearest = 1e300;
      for (int i = 0; i < n; ++i) nearest = std::min(nearest, std::fabs(roots[i] - x));
      EXPECT_LT(nearest, 1e-7 * (1.0 + std::fabs(x))) << "root " << x << " not reported";
      ++checked[degree];
    }
    // Every reported root is one: the polynomial vanishes there to rounding.
    for (int i = 0; i < n; ++i) {
      double scale = 0.0;
      for (int k = 0; k <= degree; ++k) scale += std::fabs(c[k]) * std::pow(std::fabs(roots[i]), k);
      EXPECT_LE(std::fabs(Poly(c, degree, roots[i])), 1e-9 * scale) << "reported " << roots[i];
    }
  }
  for (int degree = 2; degree <= 4; ++degree) EXPECT_GT(checked[degree], 100) << "degree " << degree;
}

}  // namespace
