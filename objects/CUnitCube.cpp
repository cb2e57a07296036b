#include "objects/CUnitCube.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "scene/CLocalHit.h"
#include "scene/CPreviewMesh.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr double kCubeParallel = 1e-6;
constexpr CShapeFloor kCubeFloor{-0.5, true};

// The crossing of the line with the face at level s on axis k, when it lies on the face; the
// faces reach down to the floor's height.
bool CrossFace(const C3dVector& o, const C3dVector& d, int k, double s, double floorY, double& t) {
  t = (s - o[k]) / d[k];
  const int a = (k + 1) % 3, b = (k + 2) % 3;
  const double pa = o[a] + t * d[a], pb = o[b] + t * d[b];
  return pa >= (a == 1 ? floorY : -0.5) && pa <= 0.5 && pb >= (b == 1 ? floorY : -0.5) && pb <= 0.5;
}

// The level of face s of axis k: the bottom face is the floor. False when the face is not tested.
bool FaceLevel(int k, double s, const CShapeFloor& floor, double& level) {
  level = (k == 1 && s < 0.0) ? floor.y : s;
  return k != 1 || s > 0.0 || floor.tested;
}

// Offers visit(k, t, level) each face crossing in face order x+, x-, y+, y-, z+, z- until it
// answers false; k is the face's axis and level its level.
template <class Visit>
void WalkFaceCrossings(const C3dVector& o, const C3dVector& d, const CShapeFloor& floor, Visit visit) {
  for (int k = 0; k < 3; ++k) {
    if (!(std::fabs(d[k]) > kCubeParallel)) continue;
    for (double s : {0.5, -0.5}) {
      double t, level;
      if (FaceLevel(k, s, floor, level) && CrossFace(o, d, k, level, floor.y, t) && !visit(k, t, level))
        return;
    }
  }
}

// The unit vector along axis k.
C3dVector AxisVector(int k) { return C3dVector(k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0); }

void Finish(const C3dVector& o, const C3dVector& d, double t, int k, double level, bool surface,
            CLocalHit& hit) {
  // The axes along which u and v run on the faces of each axis.
  static constexpr int kUAxis[3] = {2, 0, 0};
  static constexpr int kVAxis[3] = {1, 2, 1};
  hit.t = t;
  hit.part = k;
  hit.closing = false;
  C3dVector p(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
  (&p.x)[k] = level;  // exactly on the face
  hit.point = p;
  hit.normal = AxisVector(k);
  if (!surface) return;
  hit.u = p[kUAxis[k]] + 0.5;
  hit.v = p[kVAxis[k]] + 0.5;
  hit.uDirection = AxisVector(kUAxis[k]);
  hit.vDirection = AxisVector(kVAxis[k]);
}

}  // namespace

const C3dBox& CUnitCube::LocalBox() {
  static const C3dBox box(C3dVector(-0.5), C3dVector(0.5));
  return box;
}

bool CUnitCube::FirstHit(const C3dVector& o, const C3dVector& d, double tMin, double tMax, bool surface,
                         CLocalHit& hit, const CShapeFloor* floor) {
  double best = CLocalHit::kNone, bestLevel = 0.0;
  int bestAxis = -1;
  WalkFaceCrossings(o, d, floor ? *floor : kCubeFloor, [&](int k, double t, double level) {
    if (AcceptsCandidate(t, tMin, tMax, best)) {
      best = t;
      bestAxis = k;
      bestLevel = level;
    }
    return true;
  });
  if (bestAxis < 0) return false;
  Finish(o, d, best, bestAxis, bestLevel, surface, hit);
  return true;
}

int CUnitCube::Crossings(const C3dVector& o, const C3dVector& d, bool surface, CLocalHit hits[2],
                         const CShapeFloor* floor) {
  int found = 0;
  double t[2], level[2];
  int axis[2];
  WalkFaceCrossings(o, d, floor ? *floor : kCubeFloor, [&](int k, double at, double faceLevel) {
    t[found] = at;
    axis[found] = k;
    level[found] = faceLevel;
    return ++found < 2;
  });
  if (found < 2) return 0;  // a line that only grazes an edge has no inside
  for (int i = 0; i < 2; ++i) Finish(o, d, t[i], axis[i], level[i], surface, hits[i]);
  return 2;
}

bool CUnitCube::IsInside(const C3dVector& p) {
  return p.x > -0.5 && p.x < 0.5 && p.y > -0.5 && p.y < 0.5 && p.z > -0.5 && p.z < 0.5;
}

void CUnitCube::WorldBounds(C3dBox& box, const C3dMatrix& world) {
  box.min = C3dVector(CLocalHit::kNone);
  box.max = C3dVector(-CLocalHit::kNone);
  const C3dBox& local = LocalBox();
  for (int corner = 0; corner < 8; ++corner) {
    C3dVector p;
    world.TransformPoint(
        C3dVector((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                  (corner & 4) ? local.max.z : local.min.z),
        p);
    box.Extend(p);
  }
}

int32_t CUnitCube::FillPreviewMesh(CPreviewMesh& mesh, uint32_t) {
  static const uint32_t kEdges[48][2] = {
      {0, 1},   {1, 2},   {0, 3},   {1, 4},   {2, 5},   {3, 4},   {4, 5},   {3, 6},   {4, 7},   {5, 8},
      {6, 7},   {7, 8},   {9, 10},  {10, 11}, {11, 14}, {14, 17}, {17, 16}, {16, 15}, {15, 12}, {12, 9},
      {18, 19}, {19, 20}, {18, 21}, {19, 22}, {20, 23}, {21, 22}, {22, 23}, {21, 24}, {22, 25}, {23, 26},
      {24, 25}, {25, 26}, {0, 9},   {1, 10},  {2, 11},  {3, 12},  {5, 14},  {6, 15},  {7, 16},  {8, 17},
      {9, 18},  {10, 19}, {11, 20}, {12, 21}, {14, 23}, {15, 24}, {16, 25}, {17, 26}};
  static const double kXZ[3] = {-0.5, 0.0, 0.5};
  static const double kY[3] = {0.5, 0.0, -0.5};  // top row first
  mesh.Clear();
  for (int iz = 0; iz < 3; ++iz)
    for (int iy = 0; iy < 3; ++iy)
      for (int ix = 0; ix < 3; ++ix)
        if (!mesh.AddVertex(C3dVector(kXZ[ix], kY[iy], kXZ[iz]))) return kResultOutOfMemory;
  for (const auto& e : kEdges)
    if (!mesh.AddEdge(e[0], e[1])) return kResultOutOfMemory;
  return kResultOK;
}
