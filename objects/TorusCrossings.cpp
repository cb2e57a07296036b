#include "objects/TorusCrossings.h"

#include <cmath>

#include "math/CMath.h"
#include "math/PolynomialRoots.h"

namespace {

constexpr double kTorusParallel = 1e-10;

bool Parallel(double v) { return v > -kTorusParallel && v < kTorusParallel; }

// Where the quartic is solved from: a point of the line on the bounding cylinder or on the cap
// plane it enters the slab |y| <= r by. False when the line cannot reach the ring.
bool StartDistance(const C3dVector& o, const C3dVector& d, const C3dBox& box, double& s) {
  const double c = box.max.x + 0.1 * box.max.x;
  if (!Parallel(d.y)) {
    const double tTop = (box.max.y - o.y) / d.y;
    const double tBottom = (box.min.y - o.y) / d.y;
    const double t = tBottom < tTop ? tBottom : tTop;
    const double x = o.x + t * d.x, z = o.z + t * d.z;
    if (x * x + z * z < c * c) {
      s = t;
      return true;
    }
  }
  double roots[2];
  if (SolveQuadratic(d.x * d.x + d.z * d.z, 2.0 * (o.x * d.x + o.z * d.z), o.x * o.x + o.z * o.z - c * c,
                     roots) == 0)
    return false;
  const double y0 = o.y + roots[0] * d.y, y1 = o.y + roots[1] * d.y;
  if ((y0 < box.min.y && y1 < box.min.y) || (y0 > box.max.y && y1 > box.max.y)) return false;
  s = roots[0];
  return true;
}

}  // namespace

C3dBox TorusBox(const TorusRadii& radii) {
  const double outer = radii.major + radii.minor;
  return C3dBox(C3dVector(-outer, -radii.minor, -outer), C3dVector(outer, radii.minor, outer));
}

int TorusRoots(const C3dVector& o, const C3dVector& d, const TorusRadii& radii, const C3dBox& box,
               double t[4]) {
  for (int k = 0; k < 3; ++k) {
    const double dk = (&d.x)[k], ok = (&o.x)[k];
    if (Parallel(dk) && (ok < (&box.min.x)[k] || ok > (&box.max.x)[k])) return 0;
  }
  double s;
  if (!StartDistance(o, d, box, s)) return 0;
  // Solved along the unit direction e from the start point P.
  const C3dVector p(o.x + s * d.x, o.y + s * d.y, o.z + s * d.z);
  const double length = std::sqrt(d.LengthSq());
  const C3dVector e = d * (1.0 / length);
  const double R2 = radii.major * radii.major;
  const double g = e.LengthSq();
  const double pe = p.x * e.x + p.y * e.y + p.z * e.z;
  const double k = p.LengthSq() + R2 - radii.minor * radii.minor;
  const double c[5] = {
      k * k - 4.0 * R2 * (p.x * p.x + p.z * p.z),
      4.0 * pe * k - 8.0 * R2 * (p.x * e.x + p.z * e.z),
      4.0 * pe * pe + 2.0 * g * k - 4.0 * R2 * (e.x * e.x + e.z * e.z),
      4.0 * pe * g,
      g * g,
  };
  const int n = SolveQuartic(c, t);
  for (int i = 0; i < n; ++i) t[i] = s + t[i] / length;
  return n;
}

void FinishTorusHit(const C3dVector& o, const C3dVector& d, double t, const TorusRadii& radii,
                    bool unitNormal, bool surface, CLocalHit& hit) {
  const double r = radii.minor, R = radii.major;
  const C3dVector q(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
  const double rho = std::sqrt(q.x * q.x + q.z * q.z);
  const double delta = rho - R;
  const double r2 = r * r;
  C3dVector n;
  if (rho > 0.0) {
    n = C3dVector(2.0 * delta * q.x / (rho * r2), 2.0 * q.y / r2, 2.0 * delta * q.z / (rho * r2));
  } else {
    // On the axis (a tube as wide as the ring or wider) the surface turns about y.
    n = C3dVector(0.0, q.y < 0.0 ? -1.0 : 1.0, 0.0);
  }
  hit.t = t;
  hit.part = 0;
  hit.closing = false;
  hit.point = q;
  hit.normal = unitNormal ? n * CMath::sqrtinv_(n.LengthSq()) : n;
  if (!surface) return;
  double phi;
  if (q.z == 0.0) {
    phi = q.x < 0.0 ? 0.0 : 1.5707963268;
  } else {
    phi = std::atan(-q.x / q.z);
    if (q.z < 0.0) phi += CMath::pi_;
  }
  hit.u = phi / CMath::_2pi_;
  double w;
  if (delta == 0.0)
    w = q.y > 0.0 ? 1.0 : 1.5;
  else
    w = std::atan((r - q.y) / delta) / CMath::pi_ + 1.0;
  hit.v = 1.0 - w;
  // u grows round the y axis, v round the tube (the tube's own circle, from the ring outwards
  // over the top); both unit tangents of the surface.
  if (rho > 0.0) {
    hit.uDirection = C3dVector(-q.z / rho, 0.0, q.x / rho);
    hit.vDirection = C3dVector(-q.y * q.x / (rho * r), delta / r, -q.y * q.z / (rho * r));
  } else {
    hit.uDirection = C3dVector(1.0, 0.0, 0.0);
    hit.vDirection = C3dVector(-q.y / r, delta / r, 0.0);
  }
}

bool InsideTorus(const C3dVector& p, const TorusRadii& radii) {
  const double r = radii.minor;
  if (!(p.y > -r && p.y < r)) return false;
  const double delta = std::sqrt(p.x * p.x + p.z * p.z) - radii.major;
  return delta * delta + p.y * p.y < r * r;
}
