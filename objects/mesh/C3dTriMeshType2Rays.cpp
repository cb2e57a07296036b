// The mesh's ray questions: the nearest hit through a walk of the voxel grid that stops at the
// first cell deciding a hit, and every crossing of the line for boolean groups. Each face is
// tested at most once per ray (test marks) and its plane crossed only once even when it spans
// several cells (plane-hit records). Nothing is allocated per ray.
#include <algorithm>
#include <cmath>
#include <new>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "math/CRay.h"
#include "math/CRenderStats.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "objects/mesh/CVoxelWalk.h"
#include "scene/CHitArray.h"

namespace {

constexpr double kTriangleParallel = 1e-10;
constexpr double kEdgeLow = -1e-8;
constexpr double kEdgeHigh = 1.00000001;
constexpr double kPairGap = 0.00001;
// A cell is widened by 1 % of its size for the test of a plane crossing; an axis of no extent (a
// flat mesh lying in a coordinate plane) by this share of the grid's largest extent, so that a
// crossing rounded off the plane is still taken in its cell.
constexpr double kCellGrowth = 0.01;
constexpr double kFlatGrowth = 1e-9;

// The weights (b1, b2) of corners 1 and 2 of the point at (du, dv) from corner 0 in the face's
// plane; false when the point lies outside the triangle (within the tolerances) or the projected
// triangle has no area.
inline bool InsideTriangle(const CMeshProjection& r, double du, double dv, double& b1, double& b2) {
  if (std::fabs(r.e1u) >= kTriangleParallel) {
    b2 = (r.e1u * dv - r.e1v * du) / (r.e1u * r.e2v - r.e1v * r.e2u);
    if (!(b2 >= kEdgeLow && b2 <= kEdgeHigh)) return false;
    b1 = (du - b2 * r.e2u) / r.e1u;
  } else {
    b2 = du / r.e2u;
    if (!(b2 >= kEdgeLow && b2 <= kEdgeHigh)) return false;
    b1 = (dv - b2 * r.e2v) / r.e1v;
  }
  return b1 >= kEdgeLow && b1 + b2 <= kEdgeHigh;
}

C3dVector MeshUnit(const C3dVector& v) { return v * CMath::sqrtinv_(Dot(v, v)); }

C3dVector MeshWorldNormal(const C3dMatrix& inverseWorld, const C3dVector& local) {
  C3dVector n;
  inverseWorld.TransformNormal(n, local);
  return MeshUnit(n);
}

// Whether a face meets the start face at a corner whose normal the start face smooths: the faces
// its shading normal is smoothed over.
bool AroundSmoothCorner(const CMeshFace& start, const CMeshFace& face) {
  for (int k = 0; k < 3; ++k) {
    if (start.cornerFlags[k] & kMeshCornerFlat) continue;
    for (int m = 0; m < 3; ++m)
      if (start.vertex[k] == face.vertex[m]) return true;
  }
  return false;
}

C3dVector ClampInto(const C3dVector& p, const C3dBox& box) {
  return C3dVector(std::clamp(p.x, box.min.x, box.max.x), std::clamp(p.y, box.min.y, box.max.y),
                   std::clamp(p.z, box.min.z, box.max.z));
}

}  // namespace

// What a hit gives the shader, in object space.
struct C3dTriMeshType2::SurfaceHit {
  C3dVector normal;
  C3dVector shadingNormal;
  bool smooth;
  double u, v;
  C3dVector uDirection, vDirection;
};

// Holds the grid's three tables for one ray question and gives their items.
class C3dTriMeshType2::RayTables {
 public:
  explicit RayTables(const C3dTriMeshType2& mesh) : mesh_(mesh) {
    held_ = mesh.projections_->Hold();
    if (!held_) return;
    if (!mesh.cells_->Hold()) {
      mesh.projections_->Release(false, false);
      held_ = false;
      return;
    }
    if (!mesh.cellList_->Hold()) {
      mesh.cells_->Release(false, false);
      mesh.projections_->Release(false, false);
      held_ = false;
      return;
    }
    projections = mesh.projections_->Items();
    cells = mesh.cells_->Items();
    list = mesh.cellList_->Items();
  }
  ~RayTables() {
    if (!held_) return;
    mesh_.cellList_->Release(false, false);
    mesh_.cells_->Release(false, false);
    mesh_.projections_->Release(false, false);
  }
  explicit operator bool() const { return held_; }

  const CMeshProjection* projections = nullptr;
  const CMeshCell* cells = nullptr;
  const uint32_t* list = nullptr;

 private:
  const C3dTriMeshType2& mesh_;
  bool held_ = false;
};

bool C3dTriMeshType2::IsSolid(const CRay& ray) { return (Scratch(ray).insideCount & 1) != 0; }

void C3dTriMeshType2::Surface(uint32_t f, const C3dVector& q, double b1, double b2, bool wantsUV,
                              SurfaceHit& out) const {
  const CMeshFace& face = faces_[f];
  const double w[3] = {1.0 - (b1 + b2), b1, b2};
  out.normal = face.faceNormal;
  out.smooth = (face.flags & kMeshFaceSmooth) != 0;
  if (out.smooth) {
    C3dVector sum(0.0);
    for (int k = 0; k < 3; ++k) {
      const int32_t i = face.normal[k];
      const bool own = !(face.cornerFlags[k] & kMeshCornerFlat) && i >= 0 && uint32_t(i) < normalCount_;
      sum = sum + (own ? normals_[i] : face.faceNormal) * w[k];
    }
    out.shadingNormal = MeshUnit(sum);
  } else {
    out.shadingNormal = face.faceNormal;
  }
  if (!wantsUV) return;
  if (face.flags & kMeshFaceTextured) {
    double u = 0.0, v = 0.0;
    for (int k = 0; k < 3; ++k) {
      const int32_t i = face.texCoord[k];
      if ((face.cornerFlags[k] & kMeshCornerNoTexture) || i < 0 || uint32_t(i) >= texCoordCount_) continue;
      u += w[k] * texCoords_[i].u;
      v += w[k] * texCoords_[i].v;
    }
    out.u = u;
    out.v = 1.0 - v;
    out.uDirection = C3dVector(0.0);
    out.vDirection = C3dVector(0.0);
  } else {
    // Across the bounds: u along x, v down z (an axis of no extent gives 0).
    const double dx = bounds_.max.x - bounds_.min.x, dz = bounds_.max.z - bounds_.min.z;
    out.u = dx > 0 ? (q.x - bounds_.min.x) / dx : 0.0;
    out.v = dz > 0 ? (bounds_.max.z - q.z) / dz : 0.0;
    out.uDirection = C3dVector(1.0, 0.0, 0.0);
    out.vDirection = C3dVector(0.0, 0.0, -1.0);
  }
}

bool C3dTriMeshType2::NewTraceMemo(std::unique_ptr<CTraceMemo>& memo) const {
  auto* made = dynamic_cast<Memo*>(memo.get());
  if (!made) {
    made = new (std::nothrow) Memo;
    memo.reset(made);
    if (!made) return false;
  }
  // Marks of faces an earlier question left are below every later mark.
  if (made->marks.size() < faceCount_) made->marks.resize(faceCount_);
  return true;
}

namespace {

// Starts a question of the grid in a worker's memo: the question's mark, with a mark per face
// (all cleared when the count wrapped, made anew when the faces grew since the memo was made).
uint32_t NextMark(C3dTriMeshType2::Memo& memo, uint32_t faces) {
  uint32_t mark = ++memo.testCounter;
  if (mark == 0) {  // the counter wrapped: old marks could match again
    std::fill(memo.marks.begin(), memo.marks.end(), CMeshFaceMark{});
    mark = memo.testCounter = 1;
  }
  if (memo.marks.size() < faces) memo.marks.assign(faces, CMeshFaceMark{});
  return mark;
}

}  // namespace

const CMeshFace* C3dTriMeshType2::OwnShadowFace(const CRay& ray) const {
  if (ray.SmoothedTowardsLight() != this) return nullptr;
  const uint32_t f = ray.parent->smoothFacet;
  return f < faceCount_ ? &faces_[f] : nullptr;
}

bool C3dTriMeshType2::FirstHit(CRay& ray) {
  GeometryHold geometry(*this, false);
  if (!geometry) return false;
  CObjectScratch& scratch = Scratch(ray);
  Memo& memo = scratch.memo ? static_cast<Memo&>(*scratch.memo) : ownMemo_;
  const auto miss = [&ray]() {
    if (ray.stats) ++ray.stats->firstHitMisses;
    return false;
  };

  uint32_t found = 0;
  C3dVector q;
  double t = 0.0, b1 = 0.0, b2 = 0.0;
  if (ray.serial == memo.cacheSerial) {
    if (!(ray.tMin < memo.cacheT && memo.cacheT < ray.tMax)) return miss();
    found = memo.cacheFace;
    q = memo.cachePoint;
    t = memo.cacheT;
    b1 = memo.cacheB1;
    b2 = memo.cacheB2;
  } else {
    if (!rayDataReady_) {
      Mailbox(ray) = ray.serial;
      return miss();
    }
    ray.ToObjectSpace(Transform().InverseWorldMatrix());
    double entry = 0.0, exit = 0.0;
    if (!bounds_.IntersectRay(ray, entry, exit, 1) || exit < ray.tMin || entry > ray.limit) {
      Mailbox(ray) = ray.serial;
      return miss();
    }
    RayTables tables(*this);
    if (!tables) return false;
    const uint32_t mark = NextMark(memo, faceCount_);
    CMeshFaceMark* marks = memo.marks.data();

    const C3dVector o = ray.objectOrigin, d = ray.objectDirection;
    const CMeshFace* const origin = OwnShadowFace(ray);
    const C3dVector start = ClampInto(entry > 0 ? o + d * entry : o, bounds_);
    const int32_t n = cellsPerAxis_;
    CVoxelWalk walk;
    walk.Init(bounds_.min, bounds_.max, n, n, n);
    walk.Start(start, d);
    const C3dVector cellSize = (bounds_.max - bounds_.min) / double(n);
    const double flat = kFlatGrowth * std::max({cellSize.x, cellSize.y, cellSize.z}) * double(n);
    const C3dVector grow(std::max(cellSize.x * kCellGrowth, flat), std::max(cellSize.y * kCellGrowth, flat),
                         std::max(cellSize.z * kCellGrowth, flat));
    const double lo = ray.tMin;
    double hi = ray.limit;
    bool have = false;
    int32_t x, y, z;
    while (!have && walk.Next(x, y, z)) {
      const CMeshCell& cell = tables.cells[x + n * (y + n * z)];
      if (cell.count == 0) continue;
      const C3dVector cmin(bounds_.min.x + x * cellSize.x - grow.x, bounds_.min.y + y * cellSize.y - grow.y,
                           bounds_.min.z + z * cellSize.z - grow.z);
      const C3dVector cmax(bounds_.min.x + (x + 1) * cellSize.x + grow.x,
                           bounds_.min.y + (y + 1) * cellSize.y + grow.y,
                           bounds_.min.z + (z + 1) * cellSize.z + grow.z);
      const uint32_t* faces = tables.list + cell.first;
      for (uint32_t i = 0; i < cell.count; ++i) {
        const uint32_t f = faces[i];
        if (origin && AroundSmoothCorner(*origin, faces_[f])) continue;
        const CMeshProjection& r = tables.projections[f];
        CMeshFaceMark& m = marks[f];
        const CMeshFace& face = faces_[f];
        const C3dVector& p0 = vertices_[face.vertex[0]];
        double ft;
        C3dVector fq;
        if (m.testMark != mark) {
          m.testMark = mark;
          const double den = Dot(d, face.faceNormal);
          if (!(std::fabs(den) >= kTriangleParallel)) {
            m.planeHitValid = 0;
            continue;
          }
          ft = Dot(p0 - o, face.faceNormal) / den;
          if (!(lo <= ft && ft <= hi)) {
            m.planeHitValid = 0;
            continue;
          }
          fq = o + d * ft;
        } else {
          if (!m.planeHitValid) continue;
          if (m.planeHitT > hi) {
            m.planeHitValid = 0;
            continue;
          }
          ft = m.planeHitT;
          fq = m.planeHitPoint;
        }
        if (!(fq.x >= cmin.x && fq.x <= cmax.x && fq.y >= cmin.y && fq.y <= cmax.y && fq.z >= cmin.z &&
              fq.z <= cmax.z)) {
          // Decided in the cell that holds the crossing.
          m.planeHitT = ft;
          m.planeHitPoint = fq;
          m.planeHitValid = 1;
          continue;
        }
        double fb1, fb2;
        if (!InsideTriangle(r, MeshAxis(fq, r.uAxis) - MeshAxis(p0, r.uAxis),
                            MeshAxis(fq, r.vAxis) - MeshAxis(p0, r.vAxis), fb1, fb2)) {
          m.planeHitValid = 0;
          continue;
        }
        have = true;
        found = f;
        q = fq;
        t = ft;
        b1 = fb1;
        b2 = fb2;
        hi = ft;
      }
    }
    if (!have) {
      Mailbox(ray) = ray.serial;
      return miss();
    }
    if (t > ray.tMax) {
      memo.cacheSerial = ray.serial;
      memo.cacheFace = found;
      memo.cachePoint = q;
      memo.cacheT = t;
      memo.cacheB1 = b1;
      memo.cacheB2 = b2;
      ray.limit = t;
      return miss();
    }
  }

  SurfaceHit s;
  Surface(found, q, b1, b2, ray.wantsSurfaceParameters != 0, s);
  CObjectTransform& transform = Transform();
  ray.hitT = t;
  ray.hitObject = this;
  ray.hitPart = nullptr;
  ray.objectHitPoint = q;
  ray.objectNormal = s.normal;
  ray.objectShadingNormal = s.shadingNormal;
  if (ray.wantsSurfaceParameters) {
    ray.u = s.u;
    ray.v = s.v;
    ray.uDirection = s.uDirection;
    ray.vDirection = s.vDirection;
  }
  transform.WorldMatrix().TransformPoint(q, ray.hitPoint);
  ray.smoothHitOf = s.smooth ? this : nullptr;
  ray.smoothFacet = found;
  ray.normal = MeshWorldNormal(transform.InverseWorldMatrix(), s.normal);
  ray.shadingNormal =
      s.smooth ? MeshWorldNormal(transform.InverseWorldMatrix(), s.shadingNormal) : ray.normal;
  if (ray.stats) ++ray.stats->firstHitHits;
  return true;
}

bool C3dTriMeshType2::AllHits(CRay& ray, bool pairs) {
  ray.ToObjectSpace(Transform().InverseWorldMatrix());
  double entry = 0.0, exit = 0.0;
  if (!bounds_.IntersectRay(ray, entry, exit, 1)) return true;
  GeometryHold geometry(*this, false);
  if (!geometry) return false;
  if (!rayDataReady_) return true;
  RayTables tables(*this);
  if (!tables) return false;
  CObjectScratch& scratch = Scratch(ray);
  Memo& memo = scratch.memo ? static_cast<Memo&>(*scratch.memo) : ownMemo_;
  const uint32_t mark = NextMark(memo, faceCount_);
  CMeshFaceMark* marks = memo.marks.data();

  CObjectTransform& transform = Transform();
  CHitArray& list = scratch.hits;
  const bool closing = pairs && !(RenderFlags() & kRenderSolid);
  const bool wantsUV = ray.wantsSurfaceParameters != 0;
  const C3dVector o = ray.objectOrigin, d = ray.objectDirection;
  const int32_t n = cellsPerAxis_;
  CVoxelWalk walk;
  walk.Init(bounds_.min, bounds_.max, n, n, n);
  walk.Start(ClampInto(o + d * entry, bounds_), d);
  bool stored = true;
  int32_t x, y, z;
  while (walk.Next(x, y, z)) {
    const CMeshCell& cell = tables.cells[x + n * (y + n * z)];
    const uint32_t* faces = tables.list + cell.first;
    for (uint32_t i = 0; i < cell.count; ++i) {
      const uint32_t f = faces[i];
      const CMeshProjection& r = tables.projections[f];
      if (marks[f].testMark == mark) continue;
      marks[f].testMark = mark;
      const CMeshFace& face = faces_[f];
      const double den = Dot(d, face.faceNormal);
      if (!(std::fabs(den) >= kTriangleParallel)) continue;
      const C3dVector& p0 = vertices_[face.vertex[0]];
      const double t = Dot(p0 - o, face.faceNormal) / den;
      const C3dVector q = o + d * t;
      double b1, b2;
      if (!InsideTriangle(r, MeshAxis(q, r.uAxis) - MeshAxis(p0, r.uAxis),
                          MeshAxis(q, r.vAxis) - MeshAxis(p0, r.vAxis), b1, b2))
        continue;
      SurfaceHit s;
      Surface(f, q, b1, b2, wantsUV, s);
      CHitRecord h{};
      h.distance = t;
      h.object = this;
      transform.WorldMatrix().TransformPoint(q, h.worldPoint);
      h.worldNormal = MeshWorldNormal(transform.InverseWorldMatrix(), s.normal);
      h.worldShadingNormal =
          s.smooth ? MeshWorldNormal(transform.InverseWorldMatrix(), s.shadingNormal) : h.worldNormal;
      if (wantsUV) {
        h.u = s.u;
        h.v = s.v;
        h.uDirection = s.uDirection;
        h.vDirection = s.vDirection;
      }
      h.localPoint = q;
      h.localNormal = s.normal;
      h.localShadingNormal = s.shadingNormal;
      h.realSurface = 1;
      h.source = this;
      h.resolvedBy = this;
      stored = list.Append(&h, 1) && stored;
      if (closing) {
        CHitRecord partner{};
        partner.distance = t + kPairGap;
        partner.object = this;
        partner.realSurface = 0;
        partner.source = this;
        partner.resolvedBy = this;
        stored = list.Append(&partner, 1) && stored;
      }
    }
  }
  if (list.Count() > 1) {
    std::sort(list.Items(), list.Items() + list.Count(),
              [](const CHitRecord& a, const CHitRecord& b) { return a.distance < b.distance; });
  }
  return stored;
}
