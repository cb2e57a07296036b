/*
 * Intersects lines with a closed cone and supplies its bounds and preview mesh. Both ray tests run
 * FindConeCandidates to gather crossings as t values, then pick among them, and only the picked
 * ones reach FinishConeHit for point, normal and surface values. The floor moves or drops the
 * base; without one from the caller, kBaseFloor puts a tested base at y = -1.
 */
#include "objects/CUnitCone.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "scene/CPreviewMesh.h"
#include "objects/RoundBounds.h"
#include "objects/RoundCrossings.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr double kConeParallel = 1e-5;
constexpr CShapeFloor kBaseFloor{-1.0, true};

// The candidates in their fixed order: base cap, smaller root, larger root.
void FindConeCandidates(const C3dVector& o, const C3dVector& d, const CShapeFloor& floor,
                        CCrossingCandidates& c) {
  // A floor at y = 0 gives the cap radius 0.5. The side solves x² + z² = (1 - y)² / 4 for t: o =
  // (0, 0, -5) with d = (0, 0, 1) has coefficients 1, -10 and 24.75, hence roots 4.5 and 5.5. The
  // leading coefficient is negative for lines steeper than the side.
  if (floor.tested && std::fabs(d.y) > kConeParallel)
    AddRoundCap(o, d, floor.y, (1.0 - floor.y) * 0.5, CUnitCone::kBase, c);
  // The mirrored sheet above the apex is not the cone: the side ends at y = 1.
  AddRoundSide(
      o, d, d.x * d.x + d.z * d.z - d.y * d.y * 0.25, 2.0 * (o.x * d.x + o.z * d.z) - (o.y * d.y - d.y) * 0.5,
      o.x * o.x + o.z * o.z - (o.y * o.y - 2.0 * o.y + 1.0) * 0.25, floor.y, 1.0, CUnitCone::kSide, c);
}

void FinishConeHit(const C3dVector& o, const C3dVector& d, const CCrossingCandidates& c, int i, bool surface,
                   CLocalHit& hit) {
  const double t = c.t[i];
  hit.t = t;
  hit.part = c.part[i];
  hit.closing = false;
  const double x = o.x + t * d.x, z = o.z + t * d.z;
  if (hit.part == CUnitCone::kBase) {
    SetRoundCapHit(x, c.level[i], z, -1.0, surface, hit);
    return;
  }
  const double y = o.y + t * d.y;
  hit.point = C3dVector(x, y, z);
  const double rr = x * x + z * z;
  if (rr > 0.0) {
    const double s = CMath::sqrtinv_(rr);
    // The radius shrinks by 1 over a height of 2, so the outward normal rises 0.5 for each unit
    // outwards. This vector has length √1.25 and still needs scaling.
    const C3dVector n(x * s, 0.5, z * s);
    hit.normal = n * CMath::sqrtinv_(n.x * n.x + 0.25 + n.z * n.z);
  } else {
    hit.normal = C3dVector(0.0, 1.0, 0.0);  // the apex has no side direction
  }
  if (!surface) return;
  // h runs from 0 at y = -1 to 1 at the apex, which makes 1 - h the cone's radius at that height.
  const double h = (y + 1.0) * 0.5;
  SetRoundSideSurface(x, z, 1.0 - h, h, hit);
}

}  // namespace

const C3dBox& CUnitCone::LocalBox() {
  static const C3dBox box(C3dVector(-1.0), C3dVector(1.0));
  return box;
}

bool CUnitCone::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                         CLocalHit& hit, const CShapeFloor* floor) {
  const CShapeFloor& f = floor ? *floor : kBaseFloor;
  return NearestCrossing<FindConeCandidates, FinishConeHit>(o, d, tMin, tMax, surface, f, hit);
}

int CUnitCone::Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2],
                         const CShapeFloor* floor) {
  const CShapeFloor& f = floor ? *floor : kBaseFloor;
  return FirstTwoCrossings<FindConeCandidates, FinishConeHit>(o, d, surface, f, hits);
}

bool CUnitCone::IsInside(const C3dVector& p) {
  return p.y > -1.0 && p.y < 1.0 && std::sqrt(p.x * p.x + p.z * p.z) < (1.0 - p.y) * 0.5;
}

void CUnitCone::WorldBounds(C3dBox& box, const C3dMatrix& world) {
  box.min = C3dVector(CLocalHit::kNone);
  box.max = C3dVector(-CLocalHit::kNone);
  ExtendByUnitDisc(box, world, -1.0);
  C3dVector apex;
  // A cone is the convex hull of its base disc and apex, so these two settle the box.
  box.Extend(world.TransformPoint(C3dVector(0.0, 1.0, 0.0), apex));
}

int32_t CUnitCone::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
  mesh.Clear();
  uint32_t m;
  if (!mesh.AddRingVertices(level, -1.0, &m) || !mesh.AddVertex(C3dVector(0.0, 1.0, 0.0)))
    return kResultOutOfMemory;
  // The ring holds indices 0 to m - 1 and the apex is m. Each step adds one ring edge, the last
  // closing back to 0, and one edge to the apex.
  for (uint32_t i = 0; i < m; ++i)
    if (!mesh.AddEdge(i, i + 1 == m ? 0 : i + 1) || !mesh.AddEdge(i, m)) return kResultOutOfMemory;
  return kResultOK;
}
