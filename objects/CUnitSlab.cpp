/*
 * Intersects lines with the planes y = 1 and y = -1, gives the layer's density, and bounds and
 * draws its finite box. Both ray methods pass t and the plane's height to Finish, which derives
 * the part and the point from them. They differ for a line almost parallel to the planes: FirstHit
 * reports nothing, while Crossings must still tell whether the line runs inside the layer.
 */
#include "objects/CUnitSlab.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "quorl/QuorlResults.h"
#include "scene/CPreviewMesh.h"

namespace {

constexpr double kSlabParallel = 0.0001;

void Finish(const C3dVector& o, const C3dVector& d, double t, double level, bool surface, CLocalHit& hit) {
  hit.t = t;
  // The height also names the part: 1.0 is the top, part 0, and -1.0 the bottom, part 1.
  hit.part = level > 0.0 ? 0 : 1;
  hit.closing = false;
  hit.point = C3dVector(o.x + t * d.x, level, o.z + t * d.z);
  hit.normal = C3dVector(0.0, 1.0, 0.0);
  if (!surface) return;
  hit.u = 0.1 * hit.point.x;
  hit.v = 0.1 * hit.point.z;
  hit.uDirection = C3dVector(1.0, 0.0, 0.0);
  hit.vDirection = C3dVector(0.0, 0.0, 1.0);
}

bool WithinBox(const C3dVector& o, const C3dVector& d, double t) {
  const double x = o.x + t * d.x, z = o.z + t * d.z;
  return x >= -10.0 && x <= 10.0 && z >= -10.0 && z <= 10.0;
}

}  // namespace

const C3dBox& CUnitSlab::LocalBox() {
  static const C3dBox box(C3dVector(-10.0, -1.0, -10.0), C3dVector(10.0, 1.0, 10.0));
  return box;
}

bool CUnitSlab::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool boxed,
                         bool surface, CLocalHit& hit) {
  if (std::fabs(d.y) < kSlabParallel) return false;
  // limit shrinks to each accepted t, so the second plane counts only if strictly nearer. From o.y
  // = 3 with d.y = -1 the top gives 2 and the bottom's 4 is refused; from o.y = 0 with tMin = 0
  // the top's -1 fails and the bottom's 1 is taken.
  double limit = tMax, best = 0.0, level = 0.0;
  bool found = false;
  for (double plane : {1.0, -1.0}) {
    const double t = (plane - o.y) / d.y;
    if (t > tMin && t < limit && (!boxed || WithinBox(o, d, t))) {
      best = limit = t;
      level = plane;
      found = true;
    }
  }
  if (found) Finish(o, d, best, level, surface, hit);
  return found;
}

int CUnitSlab::Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2]) {
  if (std::fabs(d.y) >= kSlabParallel) {
    // Top first whatever the direction: a line rising from o.y = -3 with d.y = 1 gets t = 4, then
    // t = 2.
    Finish(o, d, (1.0 - o.y) / d.y, 1.0, surface, hits[0]);
    Finish(o, d, (-1.0 - o.y) / d.y, -1.0, surface, hits[1]);
    return 2;
  }
  // A line lying in either plane counts as within the layer here, though IsInside leaves the
  // planes out.
  if (!(o.y >= -1.0 && o.y <= 1.0)) return 0;
  // Never leaving the layer: inside from far behind to far ahead. The records only count.
  for (int i = 0; i < 2; ++i) {
    CLocalHit& h = hits[i];
    h = CLocalHit{};
    h.t = i == 0 ? -kFarCrossing : kFarCrossing;
    h.point = o;
    h.normal = C3dVector(0.0, 1.0, 0.0);
    h.closing = true;
  }
  return 2;
}

double CUnitSlab::Density(const C3dVector& p) {
  // At y = 0.25 this is 0.75; at y = -3 it is -2, which the clamp below turns into 0.
  const double density = 1.0 - std::fabs(p.y);
  return density < 0.0 ? 0.0 : density > 1.0 ? 1.0 : density;
}

void CUnitSlab::WorldBounds(C3dBox& box, const C3dMatrix& world) {
  box.min = C3dVector(CLocalHit::kNone);
  box.max = C3dVector(-CLocalHit::kNone);
  const C3dBox& local = LocalBox();
  // Bits 0, 1 and 2 of corner choose max or min for x, y and z: corner 5 is max x, min y, max z.
  for (int corner = 0; corner < 8; ++corner) {
    C3dVector p;
    world.TransformPoint(
        C3dVector((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                  (corner & 4) ? local.max.z : local.min.z),
        p);
    box.Extend(p);
  }
}

int32_t CUnitSlab::FillPreviewMesh(CPreviewMesh& mesh, uint32_t) {
  const C3dBox& box = LocalBox();
  const double sx = (box.max.x - box.min.x) * 0.125, sz = (box.max.z - box.min.z) * 0.125;
  mesh.Clear();
  // Each side adds 8 vertices at exact steps of 2.5 and stops short of its last corner, which the
  // next side adds. A ring thus has 32 vertices with its corners at 0, 8, 16 and 24, and the edges
  // below count on that.
  for (double y : {box.max.y, box.min.y}) {
    // The outline walked round: up the -x side, along +z, down the +x side, back along -z.
    for (double z = box.min.z; z < box.max.z; z += sz)
      if (!mesh.AddVertex(C3dVector(box.min.x, y, z))) return kResultOutOfMemory;
    for (double x = box.min.x; x < box.max.x; x += sx)
      if (!mesh.AddVertex(C3dVector(x, y, box.max.z))) return kResultOutOfMemory;
    for (double z = box.max.z; z > box.min.z; z -= sz)
      if (!mesh.AddVertex(C3dVector(box.max.x, y, z))) return kResultOutOfMemory;
    for (double x = box.max.x; x > box.min.x; x -= sx)
      if (!mesh.AddVertex(C3dVector(x, y, box.min.z))) return kResultOutOfMemory;
  }
  for (uint32_t ring = 0; ring < 2; ++ring) {
    const uint32_t base = 32 * ring;
    // The hatching: the diagonals x + z = constant, then x - z = constant, then the outline.
    for (uint32_t i = 1; i <= 15; ++i)
      if (!mesh.AddEdge(base + i, base + 32 - i)) return kResultOutOfMemory;
    for (uint32_t n = 23; n >= 9; --n) {
      // The partner is 48 - n, wrapped by 32 past the ring's end: 20 pairs with 28, both on x - z
      // = 10, and 9 pairs with 7.
      const uint32_t m = 48 - n > 31 ? 16 - n : 48 - n;
      if (!mesh.AddEdge(base + n, base + m)) return kResultOutOfMemory;
    }
    for (uint32_t k = 0; k < 4; ++k)
      if (!mesh.AddEdge(base + 8 * k, base + 8 * ((k + 1) % 4))) return kResultOutOfMemory;
  }
  for (uint32_t k = 0; k < 4; ++k)
    if (!mesh.AddEdge(8 * k, 32 + 8 * k)) return kResultOutOfMemory;
  return kResultOK;
}
