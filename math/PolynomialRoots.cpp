#include "math/PolynomialRoots.h"

#include <cmath>

#include "math/CMath.h"

namespace {

bool IsZero(double x) { return x > -1e-10 && x < 1e-10; }

double CubeRoot(double x) {
  if (std::fabs(x) < 1e-150) return 0.0;
  return x > 0.0 ? CMath::exp2_(CMath::log2_(x) / 3.0) : -CMath::exp2_(CMath::log2_(-x) / 3.0);
}

}  // namespace

int SolveQuadratic(double a, double b, double c, double roots[2]) {
  if (IsZero(a)) return 0;
  const double bb = b * b, fourAC = 4.0 * a * c;
  if (!(bb > fourAC)) return 0;  // a double root, as on a tangent, counts as none
  const double root = std::sqrt(bb - fourAC);
  const double r0 = (-b - root) / (2.0 * a);
  const double r1 = (root - b) / (2.0 * a);
  roots[0] = r0 < r1 ? r0 : r1;
  roots[1] = r0 < r1 ? r1 : r0;
  return 2;
}

int SolveCubic(const double c[4], double roots[3]) {
  const double a2 = c[2] / c[3];
  const double a1 = c[1] / c[3];
  const double a0 = c[0] / c[3];
  // x = y - a2 / 3 removes the quadratic term: y^3 + 3p y + 2q = 0.
  const double p = (a1 - a2 * a2 / 3.0) / 3.0;
  const double q = (a0 - a2 * (a1 / 3.0 - a2 * a2 * 0.07407407407407407)) / 2.0;
  const double d = p * p * p + q * q;
  const double shift = a2 / 3.0;
  int count;
  if (IsZero(d)) {
    if (IsZero(q)) {
      roots[0] = 0.0;
      count = 1;
    } else {
      const double u = CubeRoot(-q);
      roots[0] = 2.0 * u;
      roots[1] = -u;
      count = 2;
    }
  } else if (d > 0.0) {
    const double s = std::sqrt(d);
    roots[0] = CubeRoot(s - q) - CubeRoot(s + q);
    count = 1;
  } else {
    // |q| < sqrt(-p^3) here; the limit only keeps rounding from leaving acos's domain.
    const double ratio = std::fmax(-1.0, std::fmin(1.0, -q / std::sqrt(-p * p * p)));
    const double phi = std::acos(ratio) / 3.0;
    const double t = 2.0 * std::sqrt(-p);
    roots[0] = t * std::cos(phi);
    roots[1] = -t * std::cos(phi + CMath::pi_ / 3.0);
    roots[2] = -t * std::cos(phi - CMath::pi_ / 3.0);
    count = 3;
  }
  for (int i = 0; i < count; ++i) roots[i] -= shift;
  return count;
}
