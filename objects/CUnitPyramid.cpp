/*
 * Intersects lines with the pyramid's five faces, tests points against it, and bounds and draws it
 * from its corners. CrossFace decides whether a line meets one face and at which t; FirstHit keeps
 * the nearest accepted face, while Crossings takes the first two in part order. Both then pass t
 * and the part to Finish, which works out the record. A caller's floor replaces kBase for a query
 * and must reach CrossFace and Finish alike, or the base point would get the wrong height.
 */
#include "objects/CUnitPyramid.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "quorl/QuorlResults.h"
#include "scene/CPreviewMesh.h"

namespace {

constexpr double kPyramidParallel = 1e-6;
constexpr CShapeFloor kBase{-0.5, true};

struct Side {
  C3dVector normal;
  int along;   // the axis whose extent is tested against the floor's half-width
  int across;  // the axis whose extent must stay within the section's half-width
};
// Indexed by part - 1, so the order must stay that of parts 1 to 4.
const Side kSides[4] = {
    {C3dVector(0.0, CUnitPyramid::kA, -CUnitPyramid::kB), 2, 0},
    {C3dVector(-CUnitPyramid::kB, CUnitPyramid::kA, 0.0), 0, 2},
    {C3dVector(0.0, CUnitPyramid::kA, CUnitPyramid::kB), 2, 0},
    {C3dVector(CUnitPyramid::kB, CUnitPyramid::kA, 0.0), 0, 2},
};

// The crossing of face `part` (0 the base, 1 to 4 the sides), when the line meets it on the face.
bool CrossFace(const C3dVector& o, const C3dVector& d, int part, const CShapeFloor& floor, double& t) {
  // The floor at -0.5 gives 0.5, the full base; a floor at 0 gives 0.25.
  const double limit = (0.5 - floor.y) * 0.5;  // half-width at the floor
  if (part == 0) {
    if (!floor.tested || !(std::fabs(d.y) > kPyramidParallel)) return false;
    t = (floor.y - o.y) / d.y;
    const double x = o.x + t * d.x, z = o.z + t * d.z;
    return x >= -limit && x <= limit && z >= -limit && z <= limit;
  }
  const Side& side = kSides[part - 1];
  const C3dVector& n = side.normal;
  const double denominator = Dot(n, d);
  if (!(std::fabs(denominator) > kPyramidParallel)) return false;
  // All four side planes pass through the apex (0, 0.5, 0), so t is n.(apex - o) / n.d.
  t = (n.x * (0.0 - o.x) + n.y * (0.5 - o.y) + n.z * (0.0 - o.z)) / denominator;
  const C3dVector p(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
  // The section's half-width with its sign turned: at p.y = 0 it is -0.25, and across must lie
  // from h to -h.
  const double h = (p.y - 0.5) * 0.5;
  const double along = p[side.along], across = p[side.across];
  return p.y >= floor.y && p.y <= 0.5 && along >= -limit && along <= limit && across >= h && across <= -h;
}

void Finish(const C3dVector& o, const C3dVector& d, double t, int part, const CShapeFloor& floor,
            bool surface, CLocalHit& hit) {
  C3dVector p(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
  // Puts the point exactly at the floor's height, free of the rounding in o.y + t * d.y.
  if (part == 0) p.y = floor.y;
  hit.t = t;
  hit.part = part;
  hit.closing = false;
  hit.point = p;
  hit.normal = part == 0 ? C3dVector(0.0, 1.0, 0.0) : kSides[part - 1].normal;
  if (!surface) return;
  if (part == 0) {
    hit.u = p.x + 0.5;
    hit.v = p.z + 0.5;
    hit.uDirection = C3dVector(1.0, 0.0, 0.0);
    hit.vDirection = C3dVector(0.0, 0.0, 1.0);
    return;
  }
  const int across = kSides[part - 1].across;
  const double width = 0.5 - p.y;  // twice the half-width; 0 only at the apex itself
  // Scales the shrinking section to 0..1: at p.y = 0.3 the width is 0.2, so across = 0.1 gives u =
  // 1 and across = -0.1 gives u = 0. The apex, where this would divide by zero, takes the middle.
  hit.u = width != 0.0 ? p[across] / width + 0.5 : 0.5;
  hit.v = p.y + 0.5;
  hit.uDirection = across == 0 ? C3dVector(1.0, 0.0, 0.0) : C3dVector(0.0, 0.0, 1.0);
  hit.vDirection = C3dVector(0.0, 1.0, 0.0);
}

}  // namespace

const C3dBox& CUnitPyramid::LocalBox() {
  static const C3dBox box(C3dVector(-0.5), C3dVector(0.5));
  return box;
}

bool CUnitPyramid::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                            CLocalHit& hit, const CShapeFloor* floor) {
  const CShapeFloor& f = floor ? *floor : kBase;
  double best = CLocalHit::kNone;
  int bestPart = -1;
  for (int part = 0; part < 5; ++part) {
    double t;
    // t is set only once CrossFace gets past its parallel test, so the call must stand first in
    // the condition.
    if (CrossFace(o, d, part, f, t) && AcceptsCandidate(t, tMin, tMax, best)) {
      best = t;
      bestPart = part;
    }
  }
  if (bestPart < 0) return false;
  Finish(o, d, best, bestPart, f, surface, hit);
  return true;
}

int CUnitPyramid::Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2],
                            const CShapeFloor* floor) {
  const CShapeFloor& f = floor ? *floor : kBase;
  int found = 0;
  // The order is by part, not by t: straight down from (0.1, 2, 0) with d.y = -1, the base comes
  // first at t = 2.5, then the +x side at about 1.7. Stopping at two also keeps a line that meets
  // more faces, as through an edge, from writing past hits.
  for (int part = 0; part < 5 && found < 2; ++part) {
    double t;
    if (CrossFace(o, d, part, f, t)) Finish(o, d, t, part, f, surface, hits[found++]);
  }
  return found;
}

bool CUnitPyramid::IsInside(const C3dVector& p) {
  if (!(p.y > -0.5 && p.y < 0.5)) return false;
  // Uses the exact slope and the full height; no floor enters here.
  const double w = (0.5 - p.y) / 2.0;
  return p.x > -w && p.x < w && p.z > -w && p.z < w;
}

namespace {

// The base corners in order round the square, then the apex as number 4; kEdges in FillPreviewMesh
// refers to these positions.
const C3dVector kPyramidCorners[5] = {C3dVector(-0.5, -0.5, 0.5), C3dVector(0.5, -0.5, 0.5),
                                      C3dVector(0.5, -0.5, -0.5), C3dVector(-0.5, -0.5, -0.5),
                                      C3dVector(0.0, 0.5, 0.0)};

}  // namespace

void CUnitPyramid::WorldBounds(C3dBox& box, const C3dMatrix& world) {
  box.min = C3dVector(CLocalHit::kNone);
  box.max = C3dVector(-CLocalHit::kNone);
  for (const C3dVector& corner : kPyramidCorners) {
    C3dVector p;
    box.Extend(world.TransformPoint(corner, p));
  }
}

int32_t CUnitPyramid::FillPreviewMesh(CPreviewMesh& mesh, uint32_t) {
  static const uint32_t kEdges[8][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 4}, {2, 4}, {3, 4}};
  mesh.Clear();
  for (const C3dVector& corner : kPyramidCorners)
    if (!mesh.AddVertex(corner)) return kResultOutOfMemory;
  for (const auto& e : kEdges)
    if (!mesh.AddEdge(e[0], e[1])) return kResultOutOfMemory;
  return kResultOK;
}
