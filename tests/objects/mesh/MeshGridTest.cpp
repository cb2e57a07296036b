// The voxel grid and its walk: the walk against a brute-force test of every cell, the cell lists
// against a brute-force overlap test, the grid's size by face count and the projection planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "MeshTestSupport.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "objects/mesh/CVoxelWalk.h"
#include "quorl/CHolder.h"

namespace {

using Cell = std::tuple<int32_t, int32_t, int32_t>;

// The caller owns the mesh. It starts without faces or a grid, so a test must add geometry and
// have the ray data prepared before it reads the cell tables.
std::unique_ptr<C3dTriMeshType2> NewGridMesh() {
  return std::unique_ptr<C3dTriMeshType2>(static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create()));
}

// The stretch [enter, leave] of the half-line p + t d (t >= 0) inside a box, or false.
bool Stretch(const C3dVector& p, const C3dVector& d, const C3dVector& lo, const C3dVector& hi, double& enter,
             double& leave) {
  // Starting at 0 cuts off whatever lies behind p, and 1e300 stands for no end until an axis sets
  // one.
  enter = 0.0;
  leave = 1e300;
  for (int a = 0; a < 3; ++a) {
    const double o = MeshAxis(p, a), v = MeshAxis(d, a), l = MeshAxis(lo, a), h = MeshAxis(hi, a);
    // A line parallel to these two planes never crosses them, and dividing by zero could give NaN.
    // The origin alone decides, with the planes themselves counted as inside.
    if (v == 0.0) {
      if (o < l || o > h) return false;
      continue;
    }
    double t0 = (l - o) / v, t1 = (h - o) / v;
    // A negative direction meets the high plane first: o = 1, v = -2, l = 0, h = 4 give 0.5 and
    // -1.5, which are swapped to run from -1.5 to 0.5.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  // Equality counts, so touching the box in a single point is a pass.
  return enter <= leave;
}

TEST(MeshGrid, WalkVisitsTheCellsTheLinePasses) {
  meshtest::Rng rng(21);
  int walks = 0;
  for (int i = 0; i < 3000; ++i) {
    const int32_t n[3] = {int32_t(1 + rng.Below(12)), int32_t(1 + rng.Below(12)), int32_t(1 + rng.Below(12))};
    const C3dVector lo = rng.Point(5.0);
    const C3dVector hi = lo + C3dVector(rng.In(0.5, 6), rng.In(0.5, 6), rng.In(0.5, 6));
    // The start always lies inside the box, which is why the walk must give at least one cell.
    const C3dVector p(rng.In(lo.x, hi.x), rng.In(lo.y, hi.y), rng.In(lo.z, hi.z));
    C3dVector d = rng.Direction();
    if (i % 10 == 0) d.y = 0.0;  // lines in a grid plane's direction
    CVoxelWalk walk;
    // Init sets the box and the cell counts, Start the line, and each Next then yields one cell
    // until it returns false.
    walk.Init(lo, hi, n[0], n[1], n[2]);
    walk.Start(p, d);
    std::vector<Cell> walked;
    int32_t x, y, z;
    while (walk.Next(x, y, z)) {
      // A line never turns back on an axis, so it passes at most n0 + n1 + n2 - 2 cells; the
      // looser bound here stops a walk that would not end.
      ASSERT_LE(walked.size(), size_t(n[0] + n[1] + n[2])) << "a walk ends";
      if (!walked.empty()) {
        const auto [px, py, pz] = walked.back();
        // The index differences must sum to 1, which rules out both a repeated cell and a diagonal
        // jump across an edge or corner.
        ASSERT_EQ(std::abs(x - px) + std::abs(y - py) + std::abs(z - pz), 1) << "one index by one per step";
      }
      walked.push_back({x, y, z});
    }
    ASSERT_FALSE(walked.empty());
    const std::set<Cell> visited(walked.begin(), walked.end());
    const C3dVector size((hi.x - lo.x) / n[0], (hi.y - lo.y) / n[1], (hi.z - lo.z) / n[2]);
    // The direction need not have unit length, so this turns a stretch of t into a real distance
    // before it is compared with 1e-7.
    const double scale = std::sqrt(d.LengthSq());
    for (int32_t cx = 0; cx < n[0]; ++cx) {
      for (int32_t cy = 0; cy < n[1]; ++cy) {
        for (int32_t cz = 0; cz < n[2]; ++cz) {
          const C3dVector cmin(lo.x + cx * size.x, lo.y + cy * size.y, lo.z + cz * size.z);
          const C3dVector cmax = cmin + size;
          double enter, leave;
          const bool passes = Stretch(p, d, cmin, cmax, enter, leave);
          const Cell cell{cx, cy, cz};
          // A cell the line runs through for more than a hair must be walked; a walked cell must
          // at least be touched.
          if (passes && (leave - enter) * scale > 1e-7) {
            EXPECT_TRUE(visited.count(cell))
                << "walk " << i << " missed cell " << cx << "," << cy << "," << cz;
          }
          if (visited.count(cell)) {
            // Widening the cell by 1e-7 lets rounding pass for a cell the line only grazes,
            // matching the slack allowed for missed cells above.
            const C3dVector grow(1e-7, 1e-7, 1e-7);
            EXPECT_TRUE(Stretch(p, d, cmin - grow, cmax + grow, enter, leave))
                << "walk " << i << " visited cell " << cx << "," << cy << "," << cz << " the line misses";
          }
        }
      }
    }
    ++walks;
  }
  EXPECT_EQ(walks, 3000);
}

TEST(MeshGrid, WalkCases) {
  const C3dVector lo(0, 0, 0), hi(4, 4, 4);
  // With 4 cells over a length of 4 each cell is a unit cube, so an index is the coordinate
  // rounded down. A start at 4 on the maximum face is the exception and belongs to cell 3.
  const struct {
    const char* what;
    C3dVector p, d;
    std::vector<Cell> cells;
  } cases[] = {
      // clang-format off
      {"along +x from inside", {1.5, 2.5, 0.5}, {1, 0, 0}, {{1, 2, 0}, {2, 2, 0}, {3, 2, 0}}},
      {"along -y", {0.5, 2.5, 3.5}, {0, -1, 0}, {{0, 2, 3}, {0, 1, 3}, {0, 0, 3}}},
      {"start on the maximum face", {4, 4, 4}, {-1, -0.1, -0.1}, {{3, 3, 3}, {2, 3, 3}, {1, 3, 3}, {0, 3, 3}}},
      {"a zero component never steps", {0.5, 0.5, 1.5}, {1, 1, 0}, {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2, 3, 1}, {3, 3, 1}}},
      // clang-format on
  };
  for (const auto& c : cases) {
    CVoxelWalk walk;
    walk.Init(lo, hi, 4, 4, 4);
    walk.Start(c.p, c.d);
    std::vector<Cell> got;
    int32_t x, y, z;
    while (walk.Next(x, y, z)) got.push_back({x, y, z});
    // This diagonal reaches an x plane and a y plane together at t = 0.5, so either index could
    // step first. Only the constant z and the two end cells are checked.
    if (std::string(c.what) == "a zero component never steps") {
      for (const Cell& cell : got) EXPECT_EQ(std::get<2>(cell), 1) << c.what;
      EXPECT_EQ(got.front(), Cell(0, 0, 1)) << c.what;
      EXPECT_EQ(got.back(), Cell(3, 3, 1)) << c.what;
    } else {
      EXPECT_EQ(got, c.cells) << c.what;
    }
  }
}

TEST(MeshGrid, CellsListTheFacesThatTouchThem) {
  meshtest::Rng rng(8);
  // With one face per triangle these counts give 1, 5, 10 and 15 cells per axis, by the steps
  // tested in CellsPerAxisFollowTheFaceCount.
  for (uint32_t triangles : {5u, 40u, 300u, 700u}) {
    auto mesh = NewGridMesh();
    meshtest::BuildSoup(*mesh, rng, triangles, 3.0);
    const int32_t n = mesh->CellsPerAxis();
    const C3dBox box = mesh->GetLocalBounds();
    const C3dVector size = (box.max - box.min) / double(n);
    // The cell table and the face list are held apart from the geometry, so each needs its own
    // hold while its items are read.
    CHolder cells(mesh->CellTable()), list(mesh->CellList());
    C3dTriMeshType2::GeometryHold hold(*mesh, false);
    ASSERT_EQ(mesh->CellTable()->Count(), uint32_t(n * n * n));
    uint32_t listed = 0;
    for (int32_t x = 0; x < n; ++x) {
      for (int32_t y = 0; y < n; ++y) {
        for (int32_t z = 0; z < n; ++z) {
          // The upper corner uses the same expression as the next cell's lower corner, so
          // neighbouring boxes meet without a gap.
          const C3dBox cellBox(
              C3dVector(box.min.x + x * size.x, box.min.y + y * size.y, box.min.z + z * size.z),
              C3dVector(box.min.x + (x + 1) * size.x, box.min.y + (y + 1) * size.y,
                        box.min.z + (z + 1) * size.z));
          std::vector<uint32_t> expected;
          // Faces are tried in ascending order and the vectors are compared element by element, so
          // a cell must list its faces in ascending order, each once.
          for (uint32_t f = 0; f < mesh->FaceCount(); ++f) {
            const CMeshFace& face = mesh->Faces()[f];
            const C3dVector* v = mesh->Vertices();
            if (cellBox.OverlapsTriangle(v[face.vertex[0]], v[face.vertex[1]], v[face.vertex[2]]))
              expected.push_back(f);
          }
          // x runs fastest, then y, then z: with n = 5, cell (1, 2, 3) is item 1 + 5 * (2 + 5 * 3)
          // = 86. Its first is an offset into the one list that all cells share.
          const CMeshCell& cell = mesh->CellTable()->Items()[x + n * (y + n * z)];
          const uint32_t* first = mesh->CellList()->Items() + cell.first;
          ASSERT_EQ(std::vector<uint32_t>(first, first + cell.count), expected)
              << triangles << " triangles, cell " << x << "," << y << "," << z;
          if (cell.count == 0) {
            EXPECT_EQ(cell.first, 0);
          }
          listed += cell.count;
        }
      }
    }
    // The counts must add up to the whole list, so no entry is left outside every cell.
    EXPECT_EQ(listed, mesh->CellList()->Count());
  }
}

// The pairs 9 and 10, 99 and 100, 499 and 500 sit on both sides of a step. Zero faces must also
// prepare without error and give one cell.
TEST(MeshGrid, CellsPerAxisFollowTheFaceCount) {
  const struct {
    uint32_t faces;
    int32_t n;
  } cases[] = {{0, 1},    {9, 1},    {10, 5},    {99, 5},    {100, 10},
               {499, 10}, {500, 15}, {1000, 20}, {5000, 25}, {10000, 30}};
  for (const auto& c : cases) {
    auto mesh = NewGridMesh();
    // A small face far inside the bounds, so that each copy touches one cell.
    const C3dVector p[4] = {{0, 0, 0}, {0.01, 0, 0}, {0, 0.01, 0.01}, {10, 10, 10}};
    // No face uses the fourth point; it only stretches the bounds to -0.1 to 10.1 on each axis.
    // Even at 30 cells one is 10.2 / 30 = 0.34 wide, so the face stays within the first.
    for (const C3dVector& v : p) ASSERT_TRUE(mesh->AddVertex(&v));
    // The same three indices are added again and again; repeated faces are accepted and each
    // counts towards the grid's size.
    for (uint32_t f = 0; f < c.faces; ++f) ASSERT_EQ(mesh->AddFaceByIndices(0, 1, 2), 0);
    // The bounds come first, because the grid is laid over them.
    mesh->ComputeBounds();
    ASSERT_EQ(mesh->PrepareRayData(), 0) << c.faces;
    EXPECT_EQ(mesh->CellsPerAxis(), c.n) << c.faces << " faces";
    if (c.faces == 9) {
      CHolder cells(mesh->CellTable());
      EXPECT_EQ(mesh->CellTable()->Items()[0].count, 9u) << "one cell holds every face";
    }
  }
}

// The two axes kept are stored in ascending order, and when components tie the later axis is
// dropped. For (1, -1, 0) and (0, 0, 1) the normal is (-1, -1, 0), so y goes and x and z remain.
TEST(MeshGrid, ProjectionDropsTheNormalsLargestAxis) {
  const struct {
    C3dVector a, b, c;
    int32_t u, v;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 1},   // normal +z: z dropped
      {{0, 0, 0}, {0, 0, 1}, {1, 1, 0}, 0, 2},   // normal (0.7071, -0.7071, 0): y dropped
      {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 2},   // normal +x: x dropped
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 1},   // all equal: the last axis goes
      {{0, 0, 0}, {1, -1, 0}, {0, 0, 1}, 0, 2},  // |nx| = |ny| > |nz|: y rather than x
  };
  for (const auto& c : cases) {
    auto mesh = NewGridMesh();
    ASSERT_EQ(mesh->AddTriangle(c.a, c.b, c.c), 0);
    mesh->ComputeBounds();
    ASSERT_EQ(mesh->PrepareRayData(), 0);
    CHolder hold(mesh->ProjectionTable());
    const CMeshProjection& r = mesh->ProjectionTable()->Items()[0];
    EXPECT_EQ(r.uAxis, c.u);
    EXPECT_EQ(r.vAxis, c.v);
    // Both edges start at the face's first vertex. The stored values must equal their kept
    // components exactly, without any tolerance.
    const C3dVector e1 = c.b - c.a, e2 = c.c - c.a;
    EXPECT_EQ(r.e1u, MeshAxis(e1, c.u));
    EXPECT_EQ(r.e2v, MeshAxis(e2, c.v));
  }
}

}  // namespace
