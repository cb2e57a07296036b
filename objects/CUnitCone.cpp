#include "objects/CUnitCone.h"

#include <algorithm>
#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "objects/CPreviewMesh.h"
#include "objects/RoundBounds.h"
#include "quorl/QuorlTypes.h"
#include "render/PolynomialRoots.h"

namespace {

constexpr double kParallel = 1e-5;
constexpr CShapeFloor kBaseFloor{-1.0, true};

// The candidates in their fixed order: base cap, smaller root, larger root. Each is a part and a
// distance; count says how many of the three exist.
struct Candidates {
  int count = 0;
  int32_t part[3];
  double t[3];
};

void FindCandidates(const C3dVector& o, const C3dVector& d, const CShapeFloor& floor, Candidates& c) {
  if (floor.tested && std::fabs(d.y) > kParallel) {
    const double t = (floor.y - o.y) / d.y;
    const double x = o.x + t * d.x, z = o.z + t * d.z;
    const double radius = (1.0 - floor.y) * 0.5;
    if (x * x + z * z <= radius * radius) {
      c.part[c.count] = CUnitCone::kBase;
      c.t[c.count++] = t;
    }
  }
  const double a = d.x * d.x + d.z * d.z - d.y * d.y * 0.25;
  const double b = 2.0 * (o.x * d.x + o.z * d.z) - (o.y * d.y - d.y) * 0.5;
  const double cc = o.x * o.x + o.z * o.z - (o.y * o.y - 2.0 * o.y + 1.0) * 0.25;
  double roots[2];
  if (SolveQuadratic(a, b, cc, roots) == 2) {
    for (double t : roots) {
      const double y = o.y + t * d.y;
      if (y >= floor.y && y <= 1.0) {  // the mirrored sheet above the apex is not the cone
        c.part[c.count] = CUnitCone::kSide;
        c.t[c.count++] = t;
      }
    }
  }
}

void Finish(const C3dVector& o, const C3dVector& d, double t, int32_t part, bool surface,
            double floorY, CLocalHit& hit) {
  hit.t = t;
  hit.part = part;
  hit.closing = false;
  const double x = o.x + t * d.x, z = o.z + t * d.z;
  if (part == CUnitCone::kBase) {
    hit.point = C3dVector(x, floorY, z);
    hit.normal = C3dVector(0.0, -1.0, 0.0);
    if (surface) {
      hit.u = 0.0;
      hit.v = 0.0;
      hit.uDirection = C3dVector(1.0, 0.0, 0.0);
      hit.vDirection = C3dVector(0.0, 0.0, -1.0);
    }
    return;
  }
  const double y = o.y + t * d.y;
  hit.point = C3dVector(x, y, z);
  const double rr = x * x + z * z;
  if (rr > 0.0) {
    const double s = CMath::sqrtinv_(rr);
    const C3dVector n(x * s, 0.5, z * s);
    hit.normal = n * CMath::sqrtinv_(n.x * n.x + 0.25 + n.z * n.z);
  } else {
    hit.normal = C3dVector(0.0, 1.0, 0.0);  // the apex has no side direction
  }
  if (!surface) return;
  const double h = (y + 1.0) * 0.5;
  if (1.0 - h == 0.0) {
    hit.u = 0.0;
    hit.v = 1.0;
  } else {
    hit.u = std::acos(std::clamp(x / (1.0 - h), -1.0, 1.0)) / CMath::_2pi_;
    if (z < 0.0) hit.u = 1.0 - hit.u;
    hit.v = h;
  }
  hit.uDirection = C3dVector(0.0, -z, x);
  hit.vDirection = C3dVector(0.0, 1.0, 0.0);
}

}  // namespace

const C3dBox& CUnitCone::LocalBox() {
  static const C3dBox box(C3dVector(-1.0), C3dVector(1.0));
  return box;
}

bool CUnitCone::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax,
                         bool surface, CLocalHit& hit, const CShapeFloor* floor) {
  const CShapeFloor& f = floor ? *floor : kBaseFloor;
  Candidates c;
  FindCandidates(o, d, f, c);
  double best = CLocalHit::kNone;
  int chosen = -1;
  for (int i = 0; i < c.count; ++i)
    if (AcceptsCandidate(c.t[i], tMin, tMax, best)) {
      best = c.t[i];
      chosen = i;
    }
  if (chosen < 0) return false;
  Finish(o, d, best, c.part[chosen], surface, f.y, hit);
  return true;
}

int CUnitCone::Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2],
                         const CShapeFloor* floor) {
  const CShapeFloor& f = floor ? *floor : kBaseFloor;
  Candidates c;
  FindCandidates(o, d, f, c);
  const int n = std::min(c.count, 2);
  for (int i = 0; i < n; ++i) Finish(o, d, c.t[i], c.part[i], surface, f.y, hits[i]);
  return n;
}

bool CUnitCone::IsInside(const C3dVector& p) {
  return p.y > -1.0 && p.y < 1.0 && std::sqrt(p.x * p.x + p.z * p.z) < (1.0 - p.y) * 0.5;
}

void CUnitCone::WorldBounds(C3dBox& box, const C3dMatrix& world) {
  box.min = C3dVector(CLocalHit::kNone);
  box.max = C3dVector(-CLocalHit::kNone);
  ExtendByUnitDisc(box, world, -1.0);
  C3dVector apex;
  box.Extend(world.TransformPoint(C3dVector(0.0, 1.0, 0.0), apex));
}

int32_t CUnitCone::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
  mesh.Clear();
  uint32_t m;
  if (!mesh.AddRingVertices(level, -1.0, &m) || !mesh.AddVertex(C3dVector(0.0, 1.0, 0.0)))
    return kResultOutOfMemory;
  for (uint32_t i = 0; i < m; ++i)
    if (!mesh.AddEdge(i, i + 1 == m ? 0 : i + 1) || !mesh.AddEdge(i, m)) return kResultOutOfMemory;
  return kResultOK;
}
