#include "objects/CUnitSphere.h"

#include <algorithm>
#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "quorl/QuorlResults.h"
#include "scene/CPreviewMesh.h"

const C3dBox& CUnitSphere::LocalBox() {
  static const C3dBox box(C3dVector(-1.0), C3dVector(1.0));
  return box;
}

namespace {

// The quick refusal's margin, relative to the centre's distance squared, and the range of sizes
// in which its rounding is known to stay far below that margin.
constexpr double kMissMargin = 1e-12;
constexpr double kSaneLow = 1e-100, kSaneHigh = 1e100;

// C3dVector::LengthSq as it computes, here where the compiler sees it:
// every line tested against a sphere runs through it.
double SquaredLength(const C3dVector& v) {
  const long double x = v.x, y = v.y, z = v.z;
  return double(x * x + y * y + z * z);
}

}  // namespace

bool CUnitSphere::Roots(const C3dVector& o, const C3dVector& d, double& t0, double& t1, LineMemo* memo) {
  // Most lines that reach this test pass by: the square of the line's distance from the centre,
  // times d.d, decides that without a root or a division. Its rounding and that of the exact
  // computation below stay far inside the margin for every line of sane size, so only lines the
  // exact computation would refuse too are refused here.
  const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
  const double oo = o.x * o.x + o.y * o.y + o.z * o.z;
  if (dd > kSaneLow && dd < kSaneHigh && oo < kSaneHigh) {
    const double od = o.x * d.x + o.y * d.y + o.z * d.z;
    if (oo * dd - od * od > dd * (1.0 + kMissMargin * (1.0 + oo))) return false;
  }
  // Along the unit direction e the chord's half length is h about the nearest point tca.
  // The scale and the squared length are the long chain of this solution; a memo holds each
  // for the exact vector it came from.
  double s, ll;
  if (memo && d.x == memo->direction.x && d.y == memo->direction.y && d.z == memo->direction.z) {
    s = memo->scale;
  } else {
    s = 1.0 / std::sqrt(SquaredLength(d));
    if (memo) {
      memo->direction = d;
      memo->scale = s;
    }
  }
  const C3dVector e = d * s;
  const C3dVector l(-o.x, -o.y, -o.z);
  const double tca = e.x * l.x + e.y * l.y + e.z * l.z;
  // l is o turned round: the same squares.
  if (memo && o.x == memo->origin.x && o.y == memo->origin.y && o.z == memo->origin.z) {
    ll = memo->originSq;
  } else {
    ll = SquaredLength(l);
    if (memo) {
      memo->origin = o;
      memo->originSq = ll;
    }
  }
  const double disc = 1.0 - (ll - tca * tca);
  if (disc < 0.0) return false;
  const double h = std::sqrt(disc);
  t0 = (tca - h) * s;
  t1 = (tca + h) * s;
  return true;
}

bool CUnitSphere::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                           CLocalHit& hit) {
  double t0, t1;
  if (!Roots(o, d, t0, t1) || !(t0 < tMax)) return false;
  double t;
  if (t0 > tMin) {
    t = t0;
  } else if (t1 > tMin && t1 < tMax) {
    t = t1;
  } else {
    return false;
  }
  Finish(o, d, t, surface, hit);
  return true;
}

void CUnitSphere::SurfaceUV(const C3dVector& p, double& u, double& v) {
  // The clamps keep a point a rounding step off the sphere inside acos's domain.
  const double theta = std::acos(std::clamp(-p.y, -1.0, 1.0));
  v = theta / CMath::pi_;
  if (v == 0.0 || v == 1.0) {
    u = 0.0;
    return;
  }
  u = std::acos(std::clamp(p.x / std::sin(theta), -1.0, 1.0)) / CMath::_2pi_;
  if (!(p.z > 0.0)) u = 1.0 - u;
}

void CUnitSphere::Finish(const C3dVector& o, const C3dVector& d, double t, bool surface, CLocalHit& hit) {
  const C3dVector p(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
  hit.t = t;
  hit.part = 0;
  hit.closing = false;
  hit.point = p;
  hit.normal = p;
  if (!surface) return;
  SurfaceUV(p, hit.u, hit.v);
  const double r = std::sqrt(p.x * p.x + p.z * p.z);
  // At a pole every direction round the axis is as good; +x continues the u direction of the
  // meridian u = 0 there.
  hit.uDirection = r > 0.0 ? C3dVector(-p.z / r, 0.0, p.x / r) : C3dVector(1.0, 0.0, 0.0);
  hit.vDirection = C3dVector(0.0, 1.0, 0.0);
}

int CUnitSphere::Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2]) {
  double t0, t1;
  if (!Roots(o, d, t0, t1)) return 0;
  Finish(o, d, t0, surface, hits[0]);
  Finish(o, d, t1, surface, hits[1]);
  return 2;
}

void CUnitSphere::WorldBounds(C3dBox& box, const C3dMatrix& world) {
  for (int j = 0; j < 3; ++j) {
    const double half = std::sqrt(world.m[0][j] * world.m[0][j] + world.m[1][j] * world.m[1][j] +
                                  world.m[2][j] * world.m[2][j]);
    (&box.min.x)[j] = world.m[3][j] - half;
    (&box.max.x)[j] = world.m[3][j] + half;
  }
}

int32_t CUnitSphere::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
  mesh.Clear();
  if (level == 0) return kResultOK;
  const double thetaStep = CMath::pi_ / double(level);
  const double phiStep = CMath::_2pi_ / double(level);
  double theta = 0.0;
  for (uint32_t i = 0; i <= level; ++i, theta += thetaStep) {
    double phi = 0.0;
    for (uint32_t j = 0; j < level; ++j, phi += phiStep) {
      const uint32_t k = mesh.Vertices().Count();
      if (!mesh.AddVertex(
              C3dVector(std::sin(phi) * std::sin(theta), std::cos(theta), std::cos(phi) * std::sin(theta))))
        return kResultOutOfMemory;
      if (!mesh.AddEdge(j == 0 ? k + level - 1 : k - 1, k)) return kResultOutOfMemory;
      if (i > 0 && !mesh.AddEdge(k, k - level)) return kResultOutOfMemory;
    }
  }
  return kResultOK;
}
