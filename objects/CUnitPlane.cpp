/*
 * Intersects lines with the plane y = 0 and bounds and draws its 20 x 20 square. FirstHit and
 * Crossings both solve for t from the y components alone and leave the record to SetCrossing, so
 * their hits agree. Only FirstHit looks at the interval and the square; Crossings reports the
 * whole line.
 */
#include "objects/CUnitPlane.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "scene/CPreviewMesh.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr double kPlaneParallel = 0.0001;

// y is the height of the plane that was met, stored as given instead of as o.y + t * d.y, so
// rounding cannot move the point off it. Without surface, u, v and their directions stay
// untouched.
void SetCrossing(const C3dVector& o, const C3dVector& d, double t, double y, bool surface, CLocalHit& hit) {
  hit.t = t;
  hit.part = 0;
  hit.closing = false;
  hit.point = C3dVector(o.x + t * d.x, y, o.z + t * d.z);
  hit.normal = C3dVector(0.0, 1.0, 0.0);
  if (!surface) return;
  hit.u = hit.point.x * 0.1;
  hit.v = hit.point.z * 0.1;
  hit.uDirection = C3dVector(1.0, 0.0, 0.0);
  hit.vDirection = C3dVector(0.0, 0.0, 1.0);
}

}  // namespace

const C3dBox& CUnitPlane::LocalBox() {
  static const C3dBox box(C3dVector(-10.0, 0.0, -10.0), C3dVector(10.0, 0.0, 10.0));
  return box;
}

bool CUnitPlane::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool bounded,
                          bool surface, CLocalHit& hit) {
  if (!(std::fabs(d.y) >= kPlaneParallel)) return false;
  const double t = -o.y / d.y;
  if (!AcceptsCandidate(t, tMin, tMax, CLocalHit::kNone)) return false;
  if (bounded) {
    const double x = o.x + t * d.x, z = o.z + t * d.z;
    if (!(x >= -10.0 && x <= 10.0 && z >= -10.0 && z <= 10.0)) return false;
  }
  SetCrossing(o, d, t, 0.0, surface, hit);
  return true;
}

int CUnitPlane::Crossings(const C3dVector& o, const C3dVector& d, bool surface, bool closing,
                          CLocalHit hits[2]) {
  if (!(std::fabs(d.y) >= kPlaneParallel)) return 0;
  SetCrossing(o, d, -o.y / d.y, 0.0, surface, hits[0]);
  if (!closing) return 1;
  // From o.y = 5 with d.y = -1 the two t are 5 and 1000005; with d.y = 1 they are -5 and -1000005,
  // so a rising line gets them in descending order.
  SetCrossing(o, d, (kClosingDepth - o.y) / d.y, kClosingDepth, surface, hits[1]);
  // Must follow SetCrossing, which clears the flag.
  hits[1].closing = true;
  return 2;
}

void CUnitPlane::WorldBounds(C3dBox& box, const C3dMatrix& world) {
  box.min = C3dVector(CLocalHit::kNone);
  box.max = C3dVector(-CLocalHit::kNone);
  const double corners[4][2] = {{-10.0, 10.0}, {-10.0, -10.0}, {10.0, -10.0}, {10.0, 10.0}};
  for (const auto& c : corners) {
    C3dVector p;
    box.Extend(world.TransformPoint(C3dVector(c[0], 0.0, c[1]), p));
  }
}

int32_t CUnitPlane::FillPreviewMesh(CPreviewMesh& mesh, uint32_t) {
  const C3dBox& box = LocalBox();
  // 20 / 8 = 2.5 is exact in binary, so x and z land on 10.0 itself and <= admits the ninth line.
  const double step = (box.max.x - box.min.x) / 8.0;
  mesh.Clear();
  uint32_t n = 0;
  for (double x = box.min.x; x <= box.max.x; x += step, n += 2)
    if (!mesh.AddVertex(C3dVector(x, 0.0, box.min.z)) || !mesh.AddVertex(C3dVector(x, 0.0, box.max.z)) ||
        !mesh.AddEdge(n, n + 1))
      return kResultOutOfMemory;
  for (double z = box.min.z; z <= box.max.z; z += step, n += 2)
    if (!mesh.AddVertex(C3dVector(box.min.x, 0.0, z)) || !mesh.AddVertex(C3dVector(box.max.x, 0.0, z)) ||
        !mesh.AddEdge(n, n + 1))
      return kResultOutOfMemory;
  return kResultOK;
}
