/*
 * Intersects lines with a capped cylinder about the y axis and supplies its bounds and preview
 * mesh. Both ray tests share one path: FindCylinderCandidates lists the crossings, the templates
 * choose by distance or by list order, and FinishCylinderHit completes the chosen ones. Reordering
 * the candidates would therefore change which hits Crossings returns. A caller's floor replaces
 * the bottom level and also limits how far down the side reaches.
 */
#include "objects/CUnitCylinder.h"

#include <cmath>

#include "math/CMath.h"
#include "scene/CPreviewMesh.h"
#include "objects/RoundBounds.h"
#include "objects/RoundCrossings.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr double kCylinderParallel = 1e-5;
constexpr CShapeFloor kCylinderFloor{-1.0, true};

// The candidates in their fixed order: top cap, bottom cap, smaller root, larger root.
void FindCylinderCandidates(const C3dVector& o, const C3dVector& d, const CShapeFloor& floor,
                            CCrossingCandidates& c) {
  // Two caps and two side roots fill CCrossingCandidates to its capacity, and Add checks no bound,
  // so a further part would need a larger kCapacity.
  if (std::fabs(d.y) > kCylinderParallel) {
    AddRoundCap(o, d, 1.0, 1.0, CUnitCylinder::kTop, c);
    if (floor.tested) AddRoundCap(o, d, floor.y, 1.0, CUnitCylinder::kBottom, c);
  }
  // Solves x² + z² = 1 for t. With o = (0, 0, -5) and d = (0, 0, 2) the coefficients are 4, -20
  // and 24, giving t = 2 and 3, where z is -1 and 1. The first coefficient is 0 for a line along
  // the axis.
  AddRoundSide(o, d, d.x * d.x + d.z * d.z, 2.0 * (o.x * d.x + o.z * d.z), o.x * o.x + o.z * o.z - 1.0,
               floor.y, 1.0, CUnitCylinder::kSide, c);
}

void FinishCylinderHit(const C3dVector& o, const C3dVector& d, const CCrossingCandidates& c, int i,
                       bool surface, CLocalHit& hit) {
  const double t = c.t[i];
  hit.t = t;
  hit.part = c.part[i];
  hit.closing = false;
  const double x = o.x + t * d.x, z = o.z + t * d.z;
  if (hit.part != CUnitCylinder::kSide) {
    SetRoundCapHit(x, c.level[i], z, hit.part == CUnitCylinder::kTop ? 1.0 : -1.0, surface, hit);
    return;
  }
  const double y = o.y + t * d.y;
  hit.point = C3dVector(x, y, z);
  // A side point lies at distance 1 from the axis up to rounding, so unlike at a cone's apex there
  // is no zero length to guard against.
  const double s = CMath::sqrtinv_(x * x + z * z);
  hit.normal = C3dVector(x * s, 0.0, z * s);
  // The height value is measured from y = -1 even when a floor cuts the side higher up.
  if (surface) SetRoundSideSurface(x, z, 1.0, (y + 1.0) * 0.5, hit);
}

}  // namespace

const C3dBox& CUnitCylinder::LocalBox() {
  static const C3dBox box(C3dVector(-1.0), C3dVector(1.0));
  return box;
}

bool CUnitCylinder::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                             CLocalHit& hit, const CShapeFloor* floor) {
  const CShapeFloor& f = floor ? *floor : kCylinderFloor;
  return NearestCrossing<FindCylinderCandidates, FinishCylinderHit>(o, d, tMin, tMax, surface, f, hit);
}

int CUnitCylinder::Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2],
                             const CShapeFloor* floor) {
  const CShapeFloor& f = floor ? *floor : kCylinderFloor;
  return FirstTwoCrossings<FindCylinderCandidates, FinishCylinderHit>(o, d, surface, f, hits);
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
    // Taken by value, so it stays valid while AddVertex adds to the same table.
    const C3dVector top = mesh.Vertices()[i];
    if (!mesh.AddVertex(C3dVector(top.x, -1.0, top.z))) return kResultOutOfMemory;
  }
  // Top vertex i stands above bottom vertex m + i. With m = 4, i = 3 adds the edges 3-0, 3-7 and
  // 7-4, closing both rings.
  for (uint32_t i = 0; i < m; ++i) {
    const uint32_t next = i + 1 == m ? 0 : i + 1;
    if (!mesh.AddEdge(i, next) || !mesh.AddEdge(i, m + i) || !mesh.AddEdge(m + i, m + next))
      return kResultOutOfMemory;
  }
  return kResultOK;
}
