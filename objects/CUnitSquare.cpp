/*
 * Intersects lines with the flat square from -1 to 1 in x and z at y = 0, and bounds and draws it
 * from its four corners. Cross finds t and checks the edges for both ray methods; Finish then
 * fills the record. FirstHit adds the interval test, while Crossings takes t anywhere on the line
 * and can add a closing record.
 */
#include "objects/CUnitSquare.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "quorl/QuorlResults.h"
#include "scene/CPreviewMesh.h"

namespace {

constexpr double kSquareParallel = 1e-5;

// Neighbours in the list are neighbours on the outline, which FillPreviewMesh relies on when it
// joins k to k + 1.
const C3dVector kSquareCorners[4] = {C3dVector(-1.0, 0.0, 1.0), C3dVector(1.0, 0.0, 1.0),
                                     C3dVector(1.0, 0.0, -1.0), C3dVector(-1.0, 0.0, -1.0)};

// The crossing with the plane y = 0 when it lies on the square.
bool Cross(const C3dVector& o, const C3dVector& d, double& t) {
  // Written as a negation so that a NaN d.y is refused too; t is then left unset, so callers may
  // read it only after true.
  if (!(std::fabs(d.y) > kSquareParallel)) return false;
  t = -o.y / d.y;
  const double x = o.x + t * d.x, z = o.z + t * d.z;
  return x >= -1.0 && x <= 1.0 && z >= -1.0 && z <= 1.0;
}

// point: the crossing's point; flat puts it exactly into the plane.
void Finish(const C3dVector& o, const C3dVector& d, double t, bool flat, bool surface, CLocalHit& hit) {
  C3dVector p(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
  if (flat) p.y = 0.0;
  hit.t = t;
  hit.part = 0;
  hit.closing = !flat;
  hit.point = p;
  hit.normal = C3dVector(0.0, 1.0, 0.0);
  if (!surface) return;
  // Maps -1..1 to 0..1: x = -1 gives 0, x = 0 gives 0.5.
  hit.u = (p.x + 1.0) / 2.0;
  hit.v = (p.z + 1.0) / 2.0;
  hit.uDirection = C3dVector(1.0, 0.0, 0.0);
  hit.vDirection = C3dVector(0.0, 0.0, 1.0);
}

}  // namespace

const C3dBox& CUnitSquare::LocalBox() {
  static const C3dBox box(C3dVector(-1.0, 0.0, -1.0), C3dVector(1.0, 0.0, 1.0));
  return box;
}

bool CUnitSquare::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                           CLocalHit& hit) {
  double t;
  if (!Cross(o, d, t) || !(t > tMin && t < tMax && t < CLocalHit::kNone)) return false;
  Finish(o, d, t, true, surface, hit);
  return true;
}

int CUnitSquare::Crossings(const C3dVector& o, const C3dVector& d, bool surface, bool closing,
                           CLocalHit hits[2]) {
  double t;
  if (!Cross(o, d, t)) return 0;
  Finish(o, d, t, true, surface, hits[0]);
  if (!closing) return 1;
  // Lies further along the same line by kClosingOffset in t, so it is not flat: the point keeps
  // its computed y, and Finish marks it closing.
  Finish(o, d, t + kClosingOffset, false, surface, hits[1]);
  return 2;
}

void CUnitSquare::WorldBounds(C3dBox& box, const C3dMatrix& world) {
  // Starts inside out, so that the first corner sets both ends.
  box.min = C3dVector(CLocalHit::kNone);
  box.max = C3dVector(-CLocalHit::kNone);
  for (const C3dVector& corner : kSquareCorners) {
    C3dVector p;
    box.Extend(world.TransformPoint(corner, p));
  }
}

int32_t CUnitSquare::FillPreviewMesh(CPreviewMesh& mesh, uint32_t) {
  mesh.Clear();
  for (const C3dVector& corner : kSquareCorners)
    if (!mesh.AddVertex(corner)) return kResultOutOfMemory;
  // The remainder closes the outline: the last edge runs from 3 to 0.
  for (uint32_t k = 0; k < 4; ++k)
    if (!mesh.AddEdge(k, (k + 1) % 4)) return kResultOutOfMemory;
  return kResultOK;
}
