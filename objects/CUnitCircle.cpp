/*
 * Answers ray, bounds and preview queries for a flat disc. Both ray tests get the plane crossing
 * from CrossDisc and let SetCrossing fill the hit; FirstHit also holds it to the caller's
 * interval. The closing variant of Crossings derives its second hit from the first. Nothing is
 * kept between calls but the constant local box.
 */
#include "objects/CUnitCircle.h"

#include <algorithm>
#include <cmath>

#include "math/CMath.h"
#include "scene/CPreviewMesh.h"
#include "objects/RoundBounds.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr double kCircleParallel = 1e-5;

// The negated comparison also turns away a NaN d.y. From o = (0.5, 2, 0) along d = (0, -4, 0), t
// is 0.5 and x = 0.5, z = 0 lies on the disc. After false, t, x and z may be unset.
bool CrossDisc(const C3dVector& o, const C3dVector& d, double& t, double& x, double& z) {
  if (!(std::fabs(d.y) > kCircleParallel)) return false;
  t = -o.y / d.y;
  x = o.x + t * d.x;
  z = o.z + t * d.z;
  return x * x + z * z <= 1.0;
}

void SetCrossing(CLocalHit& hit, double t, double x, double z, bool surface) {
  hit.t = t;
  hit.part = 0;
  hit.closing = false;
  hit.point = C3dVector(x, 0.0, z);
  hit.normal = C3dVector(0.0, 1.0, 0.0);
  if (surface) CUnitCircle::SurfaceAt(hit);
}

}  // namespace

const C3dBox& CUnitCircle::LocalBox() {
  static const C3dBox box(C3dVector(-1.0, 0.0, -1.0), C3dVector(1.0, 0.0, 1.0));
  return box;
}

bool CUnitCircle::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                           CLocalHit& hit) {
  double t, x, z;
  if (!CrossDisc(o, d, t, x, z) || !AcceptsCandidate(t, tMin, tMax, CLocalHit::kNone)) return false;
  SetCrossing(hit, t, x, z, surface);
  return true;
}

int CUnitCircle::Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2]) {
  double t, x, z;
  if (!CrossDisc(o, d, t, x, z)) return 0;
  SetCrossing(hits[0], t, x, z, surface);
  return 1;
}

int CUnitCircle::Crossings(const C3dVector& o, const C3dVector& d, bool surface, bool closing,
                           CLocalHit hits[2]) {
  const int n = Crossings(o, d, surface, hits);
  if (n == 0 || !closing) return n;
  // The closing crossing lies just behind the surface, its point computed in full.
  CLocalHit& back = hits[1];
  back = hits[0];
  // The offset is in units of t, so the gap in space scales with the length of d.
  back.t = hits[0].t + kClosingOffset;
  back.point = C3dVector(o.x + back.t * d.x, o.y + back.t * d.y, o.z + back.t * d.z);
  back.closing = true;
  if (surface) SurfaceAt(back);
  return 2;
}

void CUnitCircle::SurfaceAt(CLocalHit& hit) {
  const double x = hit.point.x, z = hit.point.z;
  const double rho = CMath::sqrt_(x * x + z * z);
  if (rho > 0.0) {
    // Rounding may push the ratio just past 1, where acos would give NaN.
    const double c = std::clamp(z / rho, -1.0, 1.0);
    hit.u = std::acos(c) / CMath::_2pi_;
    // acos covers only half a turn, so negative x takes the other half: (1, 0, 0) gives u = 0.25
    // and (-1, 0, 0) gives 0.75.
    if (x < 0.0) hit.u = 1.0 - hit.u;
    hit.uDirection = C3dVector(z / rho, 0.0, -x / rho);
    hit.vDirection = C3dVector(x / rho, 0.0, z / rho);
  } else {
    hit.u = 0.0;  // the centre has no angle
    hit.uDirection = C3dVector(z, 0.0, -x);
    hit.vDirection = C3dVector(x, 0.0, z);
  }
  hit.v = 1.0 - rho;
}

void CUnitCircle::WorldBounds(C3dBox& box, const C3dMatrix& world) {
  // The box starts inverted, so the first extension sets both ends.
  box.min = C3dVector(CLocalHit::kNone);
  box.max = C3dVector(-CLocalHit::kNone);
  ExtendByUnitDisc(box, world, 0.0);
}

int32_t CUnitCircle::FillPreviewMesh(CPreviewMesh& mesh, uint32_t level) {
  mesh.Clear();
  uint32_t m;
  if (!mesh.AddRingVertices(level, 0.0, &m) || !mesh.AddRingEdges(0, m)) return kResultOutOfMemory;
  return kResultOK;
}
