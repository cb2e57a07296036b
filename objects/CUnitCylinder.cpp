#include "objects/CUnitCylinder.h"

#include <algorithm>
#include <cmath>

#include "math/CMath.h"
#include "objects/CPreviewMesh.h"
#include "objects/RoundBounds.h"
#include "quorl/QuorlTypes.h"
#include "render/PolynomialRoots.h"

namespace {

constexpr double kParallel = 1e-5;
constexpr CShapeFloor kBottomFloor{-1.0, true};

struct Candidates {
  int count = 0;
  int32_t part[4];
  double t[4];
};

void AddCap(const C3dVector& o, const C3dVector& d, double level, int32_t part, Candidates& c) {
  const double t = (level - o.y) / d.y;
  const double x = o.x + t * d.x, z = o.z + t * d.z;
  if (x * x + z * z <= 1.0) {
    c.part[c.count] = part;
    c.t[c.count++] = t;
  }
}

void FindCandidates(const C3dVector& o, const C3dVector& d, const CShapeFloor& floor, Candidates& c) {
  if (std::fabs(d.y) > kParallel) {
    AddCap(o, d, 1.0, CUnitCylinder::kTop, c);
    if (floor.tested) AddCap(o, d, floor.y, CUnitCylinder::kBottom, c);
  }
  double roots[2];
  if (SolveQuadratic(d.x * d.x + d.z * d.z, 2.0 * (o.x * d.x + o.z * d.z),
                     o.x * o.x + o.z * o.z - 1.0, roots) == 2) {
    for (double t : roots) {
      const double y = o.y + t * d.y;
      if (y >= floor.y && y <= 1.0) {
        c.part[c.count] = CUnitCylinder::kSide;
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
  if (part != CUnitCylinder::kSide) {
    const double y = part == CUnitCylinder::kTop ? 1.0 : floorY;
    hit.point = C3dVector(x, y, z);
    hit.normal = C3dVector(0.0, part == CUnitCylinder::kTop ? 1.0 : -1.0, 0.0);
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
  const double s = CMath::sqrtinv_(x * x + z * z);
  hit.normal = C3dVector(x * s, 0.0, z * s);
  if (!surface) return;
  hit.u = std::acos(std::clamp(x, -1.0, 1.0)) / CMath::_2pi_;
  if (z < 0.0) hit.u = 1.0 - hit.u;
  hit.v = (y + 1.0) * 0.5;
  hit.uDirection = C3dVector(0.0, -z, x);
  hit.vDirection = C3dVector(0.0, 1.0, 0.0);
}

}  // namespace

const C3dBox& CUnitCylinder::LocalBox() {
  static const C3dBox box(C3dVector(-1.0), C3dVector(1.0));
  return box;
}

bool CUnitCylinder::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax,
                             bool surface, CLocalHit& hit, const CShapeFloor* floor) {
  const CShapeFloor& f = floor ? *floor : kBottomFloor;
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

int CUnitCylinder::Crossings(const C3dVector& o, const C3dVector& d, bool surface,
                             CLocalHit hits[2], const CShapeFloor* floor) {
  const CShapeFloor& f = floor ? *floor : kBottomFloor;
  Candidates c;
  FindCandidates(o, d, f, c);
  const int n = std::min(c.count, 2);
  for (int i = 0; i < n; ++i) Finish(o, d, c.t[i], c.part[i], surface, f.y, hits[i]);
  return n;
}

bool CUnitCylinder::IsInside(const C3dVector& p) {
  return p.y > -1.0 && p.y < 1.0 && std::sqrt(p.x * p.x + p.z * p.z) < 1.0;
}

void CUnitCylinder::WorldBounds(C3dBox& box, const C3dMatrix& world) {
  box.min = C3dVector(CLocalHit::kNone);
  box.max = C3dVector(-CLocalHit::kNone);
  ExtendByUnitDisc(box, world, 1.0);
  ExtendByUnitDisc(box, world, -1.0);
}

int32_t CUnitCylinder::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
  mesh.Clear();
  uint32_t m;
  if (!mesh.AddRingVertices(level, 1.0, &m)) return kResultOutOfMemory;
  for (uint32_t i = 0; i < m; ++i) {
    const C3dVector top = mesh.Vertices()[i];
    if (!mesh.AddVertex(C3dVector(top.x, -1.0, top.z))) return kResultOutOfMemory;
  }
  for (uint32_t i = 0; i < m; ++i) {
    const uint32_t next = i + 1 == m ? 0 : i + 1;
    if (!mesh.AddEdge(i, next) || !mesh.AddEdge(i, m + i) || !mesh.AddEdge(m + i, m + next))
      return kResultOutOfMemory;
  }
  return kResultOK;
}
