// The mesh's ray data: one projection record per face and the uniform voxel grid over the bounds
// in which every cell lists the faces that touch it.
#include <algorithm>
#include <cmath>

#include "math/CDynArray.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "objects/mesh/CVoxelWalk.h"
#include "quorl/CHolder.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"

namespace {

// Cells per axis by the face count: finer grids for larger meshes, at most 30³ cells.
int32_t CellsForFaces(uint32_t faces) {
  if (faces < 10) return 1;
  if (faces < 100) return 5;
  if (faces < 500) return 10;
  if (faces < 1000) return 15;
  if (faces < 5000) return 20;
  if (faces < 10000) return 25;
  return 30;
}

// The plane a face is tested in: the axis along which its normal is largest is dropped, the
// later axis when two tie.
void ChooseAxes(const C3dVector& n, int32_t& u, int32_t& v) {
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  if (ax > ay && ax > az) {
    u = 1;
    v = 2;
  } else if (ay >= ax && ay > az) {
    u = 0;
    v = 2;
  } else {
    u = 0;
    v = 1;
  }
}

}  // namespace

int32_t C3dTriMeshType2::PrepareRayData() {
  if (rayDataReady_) return kResultOK;
  GeometryHold geometry(*this, false);
  if (!geometry) return QuorlError_(geometry_ ? geometry_->Error() : kResultOutOfMemory);
  // Faces that name no vertex would send the ray tests outside the arrays.
  if (!FacesNameVertices()) return kResultBadFormat;
  {
    CHolder hold(projections_, true);
    if (!hold.IsHeld()) return kResultOutOfMemory;
    projections_->RemoveAll();
    if (!projections_->Insert(0, nullptr, faceCount_)) return kResultOutOfMemory;
    CMeshProjection* records = projections_->Items();
    for (uint32_t f = 0; f < faceCount_; ++f) {
      const CMeshFace& face = faces_[f];
      CMeshProjection& r = records[f];
      ChooseAxes(face.faceNormal, r.uAxis, r.vAxis);
      const C3dVector& p0 = vertices_[face.vertex[0]];
      const C3dVector e1 = vertices_[face.vertex[1]] - p0;
      const C3dVector e2 = vertices_[face.vertex[2]] - p0;
      r.e1u = MeshAxis(e1, r.uAxis);
      r.e2u = MeshAxis(e2, r.uAxis);
      r.e1v = MeshAxis(e1, r.vAxis);
      r.e2v = MeshAxis(e2, r.vAxis);
    }
  }
  const int32_t built = BuildVoxelGrid();
  rayDataReady_ = built == kResultOK;
  return built;
}

int32_t C3dTriMeshType2::ClearVoxelGrid() {
  cellList_->RemoveAll();
  if (!cellList_->Resize(0, false, false)) return kResultOutOfMemory;
  CHolder hold(cells_, true);
  if (!hold.IsHeld()) return kResultOutOfMemory;
  CMeshCell* cells = cells_->Items();
  for (uint32_t i = 0; i < cells_->Count(); ++i) cells[i] = CMeshCell{0, 0};
  return kResultOK;
}

int32_t C3dTriMeshType2::BuildVoxelGrid() {
  const int32_t n = CellsForFaces(faceCount_);
  const uint32_t total = uint32_t(n * n * n);
  cellsPerAxis_ = 0;
  if (!cells_->Resize(total, false, false)) return kResultOutOfMemory;
  cells_->SetCount(total);
  cellList_->RemoveAll();
  cellsPerAxis_ = n;

  CHolder holdCells(cells_, true);
  CHolder holdList(cellList_, true);
  GeometryHold geometry(*this, false);
  if (!holdCells.IsHeld() || !holdList.IsHeld() || !geometry) return kResultOutOfMemory;
  CMeshCell* cells = cells_->Items();
  for (uint32_t i = 0; i < total; ++i) cells[i] = CMeshCell{0, 0};

  const C3dBox grid = GetLocalBounds();
  const C3dVector size = (grid.max - grid.min) / double(n);
  const auto cellIndex = [n](int32_t x, int32_t y, int32_t z) { return uint32_t(x + n * (y + n * z)); };
  // Every (cell, face) pair that overlaps, keyed by the cell's place in the order the lists are
  // laid out (x outermost, z innermost), faces in increasing order within a cell.
  CDynArray<uint64_t> pairs(CDynParms(0, 4096), CMemPool::Data());
  const auto fail = [&]() {
    for (uint32_t i = 0; i < total; ++i) cells[i] = CMeshCell{0, 0};
    cellList_->RemoveAll();
    return kResultOutOfMemory;
  };
  for (uint32_t f = 0; f < faceCount_; ++f) {
    const CMeshFace& face = faces_[f];
    const C3dVector& p0 = vertices_[face.vertex[0]];
    const C3dVector& p1 = vertices_[face.vertex[1]];
    const C3dVector& p2 = vertices_[face.vertex[2]];
    C3dBox box(p0, p0);
    box.Extend(p1);
    box.Extend(p2);
    int32_t lo[3], hi[3];
    for (int32_t a = 0; a < 3; ++a) {
      lo[a] = CVoxelWalk::CellOf(MeshAxis(box.min, a), MeshAxis(grid.min, a), MeshAxis(grid.max, a), n);
      hi[a] = CVoxelWalk::CellOf(MeshAxis(box.max, a), MeshAxis(grid.min, a), MeshAxis(grid.max, a), n);
    }
    for (int32_t x = lo[0]; x <= hi[0]; ++x) {
      for (int32_t y = lo[1]; y <= hi[1]; ++y) {
        for (int32_t z = lo[2]; z <= hi[2]; ++z) {
          const C3dVector cmin(grid.min.x + x * size.x, grid.min.y + y * size.y, grid.min.z + z * size.z);
          const C3dVector cmax(grid.min.x + (x + 1) * size.x, grid.min.y + (y + 1) * size.y,
                               grid.min.z + (z + 1) * size.z);
          if (!C3dBox(cmin, cmax).OverlapsTriangle(p0, p1, p2)) continue;
          const uint64_t order = (uint64_t(x) * uint64_t(n) + uint64_t(y)) * uint64_t(n) + uint64_t(z);
          const uint64_t pair = (order << 32) | f;
          // Doubling keeps the copies of a growing list linear in its length.
          if (pairs.Count() == pairs.Capacity())
            pairs.SetGrowthStep(std::max<uint32_t>(4096, pairs.Capacity()));
          if (!pairs.Append(&pair, 1)) return fail();
          ++cells[cellIndex(x, y, z)].count;
        }
      }
    }
  }
  // Each cell's list starts where the lists of the cells before it in the layout order end.
  uint32_t running = 0;
  for (int32_t x = 0; x < n; ++x) {
    for (int32_t y = 0; y < n; ++y) {
      for (int32_t z = 0; z < n; ++z) {
        CMeshCell& cell = cells[cellIndex(x, y, z)];
        cell.first = cell.count ? int32_t(running) : 0;
        running += cell.count;
      }
    }
  }
  if (!cellList_->Insert(0, nullptr, running)) return fail();
  uint32_t* list = cellList_->Items();
  // The pairs stand in face order, so filling each cell from its start keeps its faces sorted;
  // the count doubles as the fill cursor and ends where it began.
  for (uint32_t i = 0; i < total; ++i) cells[i].count = 0;
  for (uint32_t i = 0; i < pairs.Count(); ++i) {
    const uint64_t order = pairs[i] >> 32;
    const int32_t z = int32_t(order % uint64_t(n)), y = int32_t((order / uint64_t(n)) % uint64_t(n)),
                  x = int32_t(order / (uint64_t(n) * uint64_t(n)));
    CMeshCell& cell = cells[cellIndex(x, y, z)];
    list[uint32_t(cell.first) + cell.count] = uint32_t(pairs[i] & 0xFFFFFFFFu);
    ++cell.count;
  }
  return kResultOK;
}
