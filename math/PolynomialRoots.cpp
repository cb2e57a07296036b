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

namespace {

// The roots of y^2 + m y + n written from roots[at]: the larger first, a double root once.
int SolveMonicQuadratic(double m, double n, double roots[], int at) {
  const double h = m / 2.0;
  const double e = h * h - n;
  if (IsZero(e)) {
    roots[at] = -h;
    return 1;
  }
  if (e < 0.0) return 0;
  const double s = std::sqrt(e);
  roots[at] = s - h;
  roots[at + 1] = -h - s;
  return 2;
}

// Newton steps on the monic polynomial of the given degree (c holds the lower coefficients,
// lowest first), each kept only while it brings the value closer to zero. The closed forms lose
// digits where their terms cancel (a ray grazing a thin tube); the polynomial itself still knows
// the root.
template <int Degree>
double Refine(double x, const double (&c)[Degree], int steps) {
  auto value = [&](double at, double& slope) {
    double f = 1.0;
    slope = 0.0;
    for (int i = Degree - 1; i >= 0; --i) {
      slope = slope * at + f;
      f = f * at + c[i];
    }
    return f;
  };
  double slope;
  double f = value(x, slope);
  for (int i = 0; i < steps && f != 0.0 && slope != 0.0; ++i) {
    const double next = x - f / slope;
    double nextSlope;
    const double g = value(next, nextSlope);
    if (!(std::fabs(g) < std::fabs(f))) break;
    x = next;
    f = g;
    slope = nextSlope;
  }
  return x;
}

// The root of the resolvent cubic z^3 + c2 z^2 + c1 z + c0 that the factoring uses: the largest
// (only it is sure to give real factors; the cubic's first root is not the largest when its
// discriminant counts as zero), sharpened, since the factors inherit its error.
double ResolventRoot(const double c[4], double roots[3]) {
  const int n = SolveCubic(c, roots);
  double z = roots[0];
  for (int i = 1; i < n; ++i) z = std::fmax(z, roots[i]);
  const double lower[3] = {c[0], c[1], c[2]};
  return Refine(z, lower, 8);
}

}  // namespace

int SolveQuartic(const double c[5], double roots[4]) {
  const double a3 = c[3] / c[4];
  const double a2 = c[2] / c[4];
  const double a1 = c[1] / c[4];
  const double a0 = c[0] / c[4];
  // x = y - a3 / 4 removes the cubic term: y^4 + p y^2 + q y + r = 0.
  const double a3a3 = a3 * a3;
  const double p = a2 - 0.375 * a3a3;
  const double q = a1 - a3 * (0.5 * a2 - 0.125 * a3a3);
  const double r = a0 - (0.25 * a3 * a1 - a3a3 * (0.0625 * a2 - 0.01171875 * a3a3));
  int count;
  if (IsZero(r)) {
    // y (y^3 + p y + q) = 0.
    const double cubic[4] = {q, p, 0.0, 1.0};
    count = SolveCubic(cubic, roots);
    roots[count++] = 0.0;
  } else {
    const double resolvent[4] = {r * p / 2.0 - q * q / 8.0, -r, -p / 2.0, 1.0};
    const double z = ResolventRoot(resolvent, roots);
    double u = z * z - r;
    double v = 2.0 * z - p;
    // Rounding may leave a zero a hair below it, far inside the absolute band for small values.
    if (IsZero(u) || (u < 0.0 && u > -1e-12 * std::fmax(z * z, std::fabs(r)))) {
      u = 0.0;
    } else if (u > 0.0) {
      u = std::sqrt(u);
    } else {
      return 0;
    }
    if (IsZero(v) || (v < 0.0 && v > -1e-12 * std::fmax(std::fabs(2.0 * z), std::fabs(p)))) {
      v = 0.0;
    } else if (v > 0.0) {
      v = std::sqrt(v);
    } else {
      return 0;
    }
    // (y^2 + m1 y + n1)(y^2 + m2 y + n2) with m1 = -m2 = ±v by the sign of q.
    const double m = q < 0.0 ? -v : v;
    count = SolveMonicQuadratic(m, z - u, roots, 0);
    count += SolveMonicQuadratic(-m, z + u, roots, count);
  }
  const double shift = a3 / 4.0;
  const double lower[4] = {a0, a1, a2, a3};
  for (int i = 0; i < count; ++i) roots[i] = Refine(roots[i] - shift, lower, 12);
  return count;
}
