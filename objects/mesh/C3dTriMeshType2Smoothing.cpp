// Face normals, smoothed corner normals and the switch between flat and smooth shading. The two
// long operations report their progress, about every hundredth of their faces.
#include <algorithm>
#include <cmath>

#include "math/CDynArray.h"
#include "math/CMath.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "objects/mesh/CVoxelWalk.h"
#include "quorl/CHolder.h"
#include "quorl/CProgress.h"

namespace {

// A progress of one step per face that moves on in steps of a hundredth of the total.
class FaceProgress {
 public:
  FaceProgress(uint32_t total, const char* text)
      : progress_(int32_t(std::min<uint32_t>(total, INT32_MAX)), text),
        interval_(std::max<uint32_t>(1, uint32_t(0.01 * total + 0.5))) {}
  void Step() {
    if (++count_ % interval_ == 0) progress_.Advance(nullptr, int32_t(interval_));
  }

 private:
  CProgress progress_;
  uint32_t interval_;
  uint32_t count_ = 0;
};

bool HasVertex(const CMeshFace& face, int32_t v) {
  return face.vertex[0] == v || face.vertex[1] == v || face.vertex[2] == v;
}

// The faces around each vertex, in face order: what a scan of every face would find, without
// the scan. offsets has vertexCount + 1 entries.
bool BuildVertexFaces(const CMeshFace* faces, uint32_t faceCount, uint32_t vertexCount,
                      CDynArray<uint32_t>& offsets, CDynArray<uint32_t>& around) {
  const uint32_t zero = 0;
  if (!offsets.Append(&zero, vertexCount + 1)) return false;
  for (uint32_t f = 0; f < faceCount; ++f) {
    const CMeshFace& face = faces[f];
    for (int k = 0; k < 3; ++k) {
      const int32_t v = face.vertex[k];
      if (v < 0 || uint32_t(v) >= vertexCount) continue;
      bool repeated = false;
      for (int j = 0; j < k; ++j) repeated = repeated || face.vertex[j] == v;
      if (!repeated) ++offsets[uint32_t(v) + 1];
    }
  }
  for (uint32_t v = 0; v < vertexCount; ++v) offsets[v + 1] += offsets[v];
  if (!around.Append(nullptr, offsets[vertexCount])) return false;
  CDynArray<uint32_t> fill(CDynParms(0, 1), CMemPool::Data());
  if (!fill.Append(&zero, vertexCount)) return false;
  for (uint32_t f = 0; f < faceCount; ++f) {
    const CMeshFace& face = faces[f];
    for (int k = 0; k < 3; ++k) {
      const int32_t v = face.vertex[k];
      if (v < 0 || uint32_t(v) >= vertexCount) continue;
      bool repeated = false;
      for (int j = 0; j < k; ++j) repeated = repeated || face.vertex[j] == v;
      if (!repeated) around[offsets[uint32_t(v)] + fill[uint32_t(v)]++] = f;
    }
  }
  return true;
}

}  // namespace

int32_t C3dTriMeshType2::ComputeFaceNormals() {
  GeometryHold hold(*this);
  if (!hold) return kResultOK;
  FaceProgress progress(faceCount_, "Computing face normals");
  for (uint32_t f = 0; f < faceCount_; ++f) {
    progress.Step();
    CMeshFace& face = faces_[f];
    bool named = true;
    for (int32_t v : face.vertex) named = named && v >= 0 && uint32_t(v) < vertexCount_;
    if (!named) continue;
    const C3dVector& p0 = vertices_[face.vertex[0]];
    const C3dVector n = Cross(vertices_[face.vertex[1]] - p0, vertices_[face.vertex[2]] - p0);
    face.faceNormal = n * CMath::sqrtinv_(Dot(n, n));
  }
  return kResultOK;
}

int32_t C3dTriMeshType2::SmoothNormals(double angle) {
  GeometryHold hold(*this);
  if (!hold) return kResultOK;
  CHolder holdCells(cells_, false);
  CHolder holdList(cellList_, false);
  if (!holdCells.IsHeld() || !holdList.IsHeld()) return kResultOutOfMemory;

  // With the grid, a corner's neighbours are looked for among the faces of the cell that holds
  // its vertex; without it, among every face (through the faces around each vertex, which gives
  // the same faces in the same order).
  const int32_t n = cellsPerAxis_;
  const bool grid = n > 0 && cells_->Count() == uint32_t(n * n * n);
  CDynArray<uint32_t> offsets(CDynParms(0, 1), CMemPool::Data());
  CDynArray<uint32_t> around(CDynParms(0, 1), CMemPool::Data());
  if (!grid && !BuildVertexFaces(faces_, faceCount_, vertexCount_, offsets, around))
    return kResultOutOfMemory;
  const CMeshCell* cells = cells_->Items();
  const uint32_t* list = cellList_->Items();

  // The new normals are gathered aside and take the normal array's place at the end, so that
  // the array grows once, in whole steps.
  CDynArray<C3dVector> made(CDynParms(0, 1), CMemPool::Data());
  CDynArray<int32_t> corners(CDynParms(0, 1), CMemPool::Data());
  if (!corners.Append(nullptr, faceCount_ * 3u)) return kResultOutOfMemory;
  CPointIndex index;
  const double limit = std::cos(angle * 0.01745329251994);
  FaceProgress progress(faceCount_, "Smoothing normals");
  for (uint32_t i = 0; i < faceCount_; ++i) {
    progress.Step();
    const CMeshFace& face = faces_[i];
    const C3dVector& ni = face.faceNormal;
    for (int c = 0; c < 3; ++c) {
      const int32_t v = face.vertex[c];
      C3dVector sum = ni;
      double k = 1.0;
      const auto consider = [&](uint32_t g) {
        if (g == i) return;
        const CMeshFace& other = faces_[g];
        if (!HasVertex(other, v) || !(Dot(ni, other.faceNormal) >= limit)) return;
        sum = sum + other.faceNormal;
        k += 1.0;
      };
      if (v >= 0 && uint32_t(v) < vertexCount_) {
        if (grid) {
          const C3dVector& p = vertices_[v];
          const int32_t x = CVoxelWalk::CellOf(p.x, bounds_.min.x, bounds_.max.x, n);
          const int32_t y = CVoxelWalk::CellOf(p.y, bounds_.min.y, bounds_.max.y, n);
          const int32_t z = CVoxelWalk::CellOf(p.z, bounds_.min.z, bounds_.max.z, n);
          const CMeshCell& cell = cells[x + n * (y + n * z)];
          for (uint32_t j = 0; j < cell.count; ++j) consider(list[uint32_t(cell.first) + j]);
        } else {
          for (uint32_t j = offsets[uint32_t(v)]; j < offsets[uint32_t(v) + 1]; ++j) consider(around[j]);
        }
      }
      const C3dVector mean = sum / k;
      if (!index.CatchUp(made.Items(), made.Count())) return kResultOutOfMemory;
      int64_t at = index.Find(mean, made.Items());
      if (at < 0) {
        if (made.Count() == made.Capacity()) made.SetGrowthStep(std::max<uint32_t>(256, made.Capacity()));
        if (!made.Append(&mean, 1)) return kResultOutOfMemory;
        at = made.Count() - 1;
      }
      corners[i * 3u + uint32_t(c)] = int32_t(at);
    }
  }

  if (made.Count() > normalCapacity_) {
    const uint32_t shortfall = made.Count() - normalCapacity_;
    const uint32_t steps = (shortfall + kNormalGrowth - 1) / kNormalGrowth;
    if (!GrowArray(kNormals, steps * kNormalGrowth)) return kResultOutOfMemory;
  }
  normalCount_ = made.Count();
  if (made.Count()) std::copy(made.Items(), made.Items() + made.Count(), normals_);
  for (uint32_t i = 0; i < faceCount_; ++i)
    for (int c = 0; c < 3; ++c) faces_[i].normal[c] = corners[i * 3u + uint32_t(c)];
  normalIndex_.Clear();
  return kResultOK;
}

int32_t C3dTriMeshType2::SetSmoothing(uint8_t on) {
  GeometryHold hold(*this);
  if (!hold) return kResultOK;
  for (uint32_t f = 0; f < faceCount_; ++f) {
    CMeshFace& face = faces_[f];
    for (uint32_t& flags : face.cornerFlags)
      flags = on == 1 ? flags & ~kMeshCornerFlat : flags | kMeshCornerFlat;
    face.flags = on == 1 ? face.flags | kMeshFaceSmooth : face.flags & ~kMeshFaceSmooth;
  }
  // A mesh the real-time view draws is handed its context again to show the new shading.
  if (void* context = RealtimeContext()) {
    DropRealtimeGeometry();
    SetRealtimeContext(context);
  }
  return kResultOK;
}
