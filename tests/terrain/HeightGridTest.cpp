// The ray grid of height fields: the hierarchical walk, the flat cell walk and a brute-force test
// of every triangle agree on the nearest hit; the levels, the tie rules and the inside test.
#include "terrain/CHeightGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "terrain/TerrainTestSupport.h"

using namespace terraintest;

namespace {

// Random rays are clipped to the box of the surface, sent through Trace with its last argument
// true and false, and compared with BruteForce over the same samples, slab and interval. Rays are
// made in sample space, where x and z are column and row numbers, and moved to object space before
// Trace. The smaller tests use hand-made maps whose expected values can be worked out on paper.
// The grid is set up in a fixed order: SetSamples, then Build, then the slab and variant, then the
// queries.
struct Interval {
  bool ok;
  double near, far;
};

// The sample-space ray's interval inside the box of the surface: x and z in [0, n - 1], y in
// [bottom, top].
Interval BoxInterval(const C3dVector& o, const C3dVector& d, int32_t n, double bottom, double top) {
  // Slab clipping: the interval starts as the whole line and each axis narrows it. With n = 5, an
  // origin at x = -4 and a direction of 2 give a = 2 and b = 4 for the x axis. Nothing cuts at t =
  // 0, so near may be negative when the origin is inside the box.
  double near = -1e300, far = 1e300;
  const double lo[3] = {0.0, bottom, 0.0}, hi[3] = {double(n - 1), top, double(n - 1)};
  const double oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of planes has no crossing, and dividing by zero could give NaN.
    // It misses if it starts outside them and otherwise leaves the interval as it was.
    if (dd[i] == 0.0) {
      if (oo[i] < lo[i] || oo[i] > hi[i]) return {false, 0, 0};
      continue;
    }
    double a = (lo[i] - oo[i]) / dd[i], b = (hi[i] - oo[i]) / dd[i];
    // A negative direction meets the high plane first, so the two crossings are put in order
    // before narrowing.
    if (a > b) std::swap(a, b);
    near = std::max(near, a);
    far = std::min(far, b);
  }
  return {near <= far, near, far};
}

// A ray in sample space from a point around the map towards a point on or near the surface.
void RandomRay(int32_t n, C3dVector& o, C3dVector& d) {
  const double size = n - 1;
  const C3dVector target(RandomIn(0.0, size), RandomIn(0.0, 65535.0), RandomIn(0.0, size));
  switch (QRand() % 3) {
    case 0:  // from high above, steep
      o = C3dVector(RandomIn(-0.5 * size, 1.5 * size), RandomIn(70000.0, 200000.0),
                    RandomIn(-0.5 * size, 1.5 * size));
      break;
    case 1:  // from the side, shallow, at any height
      o = C3dVector(RandomIn(-2.0 * size, 3.0 * size), RandomIn(-10000.0, 75000.0),
                    RandomIn(-2.0 * size, 3.0 * size));
      break;
    default:  // from below, to meet the underside
      o = C3dVector(RandomIn(0.0, size), RandomIn(-90000.0, -1000.0), RandomIn(0.0, size));
      break;
  }
  // The direction is not normalised, so t = 1 is the target itself. The target lies inside the
  // box, which keeps the box interval around 1 apart from rounding.
  d = target - o;
}

struct Variant {
  const char* name;
  bool symmetric;
  double lo, hi;  // the slab in sample units
};

class HeightGridDifferential : public ::testing::TestWithParam<int32_t> {};

// Runs one side through three slab variants. A fault in the coarse levels shows up as deep
// differing from flat, and a fault shared by both walks as a difference from the brute force.
TEST_P(HeightGridDifferential, HierarchicalFlatAndBruteForceAgree) {
  const int32_t n = GetParam();
  const Variant variants[] = {
      {"plain, default clip", false, -0.00001 * 65535, 1.00001 * 65535},
      {"plain, cut open at 0.6", false, 0.2 * 65535, 0.6 * 65535},
      {"symmetric about 0.4", true, 0.4 * 65535, 0.9 * 65535},
  };
  // The brute force grows with the square of the side: 1024 has 2 x 1023 x 1023 triangles, about
  // two million per ray, so large sides get fewer rays.
  const int rays = n <= 64 ? 120 : n <= 256 ? 40 : 12;
  const std::vector<uint16_t> samples = MakeTerrain(n, 1000 + uint32_t(n));
  CHeightGrid grid;
  grid.SetSamples(samples.data());
  ASSERT_EQ(grid.Build(n), 0);
  int hits = 0;
  for (const Variant& v : variants) {
    grid.SetSymmetric(v.symmetric);
    grid.SetSlab(v.lo, v.hi);
    // The division is done on integers before the conversion, so side 5 gives h = 2 and sample
    // column 2 lies at object x = 0.
    const double h = n / 2, offset = grid.HeightOffset();
    for (int r = 0; r < rays; ++r) {
      C3dVector o, d;
      RandomRay(n, o, d);
      // The symmetric variant also has a mirrored surface below zero, so its box reaches down to
      // -65535.01. The margin of 0.01 keeps heights at the very ends of the range inside the
      // interval despite rounding.
      const Interval box = BoxInterval(o, d, n, v.symmetric ? -65535.01 : -0.01, 65535.01);
      if (!box.ok) continue;
      // Sample and object space differ by a shift alone. The direction and the interval therefore
      // carry over unchanged, and the t values of all three results can be compared directly.
      const C3dVector objectOrigin(o.x - h, o.y - offset, o.z - h);
      CHeightGridWalk deep, flat;
      const bool foundDeep = grid.Trace(objectOrigin, d, box.near, box.far, deep, true);
      const bool foundFlat = grid.Trace(objectOrigin, d, box.near, box.far, flat, false);
      const BruteHit brute = BruteForce(samples, n, o, d, box.near, box.far, v.symmetric, v.lo, v.hi);
      SCOPED_TRACE(::testing::Message() << v.name << ", side " << n << ", ray " << r);
      ASSERT_EQ(foundFlat, brute.found);
      ASSERT_EQ(foundDeep, brute.found);
      if (!brute.found) continue;
      ++hits;
      // The tolerance is relative for t above 1 and absolute below it, so rounding in long rays
      // does not fail the comparison.
      const double tol = 1e-9 * std::max(1.0, std::fabs(brute.t));
      EXPECT_NEAR(deep.best, brute.t, tol);
      EXPECT_NEAR(flat.best, brute.t, tol);
      EXPECT_NEAR(deep.point.x, o.x + brute.t * d.x - h, 1e-6);
      EXPECT_NEAR(deep.point.y, o.y + brute.t * d.y - offset, 1e-4);
      // When the second hit is as near as the first, the ray met an edge where triangles join.
      // Either triangle may then supply the normal, so position is compared but normals are not.
      if (brute.second - brute.t <= 1e-9 * std::max(1.0, brute.t)) continue;  // on a shared edge
      for (const CHeightGridWalk* w : {&deep, &flat}) {
        EXPECT_NEAR(w->normal.x, brute.normal.x, 1e-9);
        EXPECT_NEAR(w->normal.y, brute.normal.y, 1e-9);
        EXPECT_NEAR(w->normal.z, brute.normal.z, 1e-9);
      }
      const C3dVector p(o.x + brute.t * d.x, o.y + brute.t * d.y, o.z + brute.t * d.z);
      const C3dVector smooth = ExpectedSmoothNormal(samples, n, brute.cellX, brute.cellZ, p, brute.kind >= 2);
      EXPECT_NEAR(deep.shadingNormal.x, smooth.x, 1e-6);
      EXPECT_NEAR(deep.shadingNormal.y, smooth.y, 1e-6);
      EXPECT_NEAR(deep.shadingNormal.z, smooth.z, 1e-6);
    }
  }
  // Three tracers that agree on nothing but misses would pass the loop, so a minimum number of
  // hits is required: more than 30 at 120 rays, summed over the three variants.
  EXPECT_GT(hits, rays / 4) << "the rays must mostly meet the terrain for the comparison to mean much";
}

// Sides 2 to 64 without gaps cover maps with no levels and many partial last cells; the four large
// ones lie at or just below powers of two and reach the deepest hierarchy.
std::vector<int32_t> DifferentialSides() {
  std::vector<int32_t> sides;
  for (int32_t n = 2; n <= 64; ++n) sides.push_back(n);
  for (int32_t n : {127, 256, 1023, 1024}) sides.push_back(n);
  return sides;
}

INSTANTIATE_TEST_SUITE_P(Sides, HeightGridDifferential, ::testing::ValuesIn(DifferentialSides()));

// The table fits finest cells of 4 samples, rounded up, and eight times fewer cells per side at
// each further level until one is left. Side 64 has 63 intervals: 63 / 4 gives 16, then 2, then 1.
// Side 5 would need one finest cell only, and such a map gets no levels.
TEST(HeightGrid, LevelsBySide) {
  const struct {
    int32_t n;
    std::vector<int32_t> cells;  // per level, finest first
  } cases[] = {
      {2, {}},      {4, {}},          {5, {}},           {6, {2, 1}},       {17, {4, 1}},
      {18, {5, 1}}, {64, {16, 2, 1}}, {129, {32, 4, 1}}, {256, {64, 8, 1}}, {1024, {256, 32, 4, 1}},
  };
  for (const auto& c : cases) {
    const std::vector<uint16_t> samples = MakeTerrain(c.n, 7);
    CHeightGrid grid;
    grid.SetSamples(samples.data());
    ASSERT_EQ(grid.Build(c.n), 0);
    ASSERT_EQ(grid.LevelCount(), c.cells.size()) << c.n;
    for (uint32_t k = 0; k < grid.LevelCount(); ++k) {
      EXPECT_EQ(grid.Level(k).cells, c.cells[k]) << c.n << " level " << k;
      EXPECT_EQ(grid.Level(k).cellSize, CHeightGrid::kFinestCellSize << (3 * k)) << c.n;
    }
  }
}

// Recomputes each finest cell's minimum and maximum directly from the samples and compares them
// with the stored table.
TEST(HeightGrid, CoarseCellsHoldTheRangeOfTheSamplesTheyCover) {
  const int32_t n = 70;  // the last cells of a row are partial
  const std::vector<uint16_t> samples = MakeTerrain(n, 11);
  CHeightGrid grid;
  grid.SetSamples(samples.data());
  ASSERT_EQ(grid.Build(n), 0);
  const CHeightGridLevel& level = grid.Level(0);
  for (int32_t j = 0; j < level.cells; ++j) {
    for (int32_t i = 0; i < level.cells; ++i) {
      // The range starts inverted, so the first sample replaces both ends.
      uint16_t lo = 65535, hi = 0;
      const int32_t s = CHeightGrid::kFinestCellSize;
      // Both ends are inclusive because the triangles at a cell's edge use the samples on that
      // edge, so neighbouring cells share a row. A range without it could skip a cell the ray
      // really hits. With side 70 the last cell starts at 68 and stops at 69.
      for (int32_t z = j * s; z <= std::min(j * s + s, n - 1); ++z)
        for (int32_t x = i * s; x <= std::min(i * s + s, n - 1); ++x) {
          lo = std::min(lo, samples[size_t(x + z * n)]);
          hi = std::max(hi, samples[size_t(x + z * n)]);
        }
      const CHeightGridRange& r = (*level.table)[uint32_t(i + j * level.cells)];
      EXPECT_EQ(r.min, lo) << i << ", " << j;
      EXPECT_EQ(r.max, hi) << i << ", " << j;
    }
  }
  // The coarsest level is a single cell, so its range must be that of the whole map.
  const CHeightGridRange& top = (*grid.Level(grid.LevelCount() - 1).table)[0];
  EXPECT_EQ(top.min, *std::min_element(samples.begin(), samples.end()));
  EXPECT_EQ(top.max, *std::max_element(samples.begin(), samples.end()));
}

// A flat 4 x 4 map at height 100 with one raised corner sample for the tie rules.
class FlatGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    samples.assign(16, 100);
    grid.SetSamples(samples.data());
    ASSERT_EQ(grid.Build(4), 0);
    grid.SetSlab(0.0, 65535.0);
  }
  // Traces an object-space ray (h = 2, offset 32767.5) over the whole line.
  bool Trace(const C3dVector& sampleOrigin, const C3dVector& d, CHeightGridWalk& w) {
    const C3dVector o(sampleOrigin.x - 2, sampleOrigin.y - 32767.5, sampleOrigin.z - 2);
    return grid.Trace(o, d, 0.0, 1e9, w, true);
  }
  std::vector<uint16_t> samples;
  CHeightGrid grid;
};

TEST_F(FlatGrid, VerticalRayAndTheDiagonalRule) {
  const struct {
    const char* what;
    C3dVector at;
    double expectNx, expectNz;
  } cases[] = {
      {"inside triangle 1", C3dVector(1.2, 0, 1.3), 0.0, 0.0},
      {"on the diagonal: triangle 2", C3dVector(1.5, 0, 1.5), -300.0, -300.0},
  };
  // The sample changes after Build and the rays must still see it, so the grid reads the caller's
  // samples. That works here because a side of 4 has no levels whose stored ranges would become
  // out of date.
  samples[2 + 2 * 4] = 400;  // (2, 2): the far corner of cell (1, 1) tilts triangle 2 only
  for (const auto& c : cases) {
    CHeightGridWalk w;
    ASSERT_TRUE(Trace(C3dVector(c.at.x, 1000.0, c.at.z), C3dVector(0, -1, 0), w)) << c.what;
    // Triangle 2 rises by 300 per column and per row, so its upward normal is (-300, 1, -300)
    // divided by its length.
    const double len = std::sqrt(c.expectNx * c.expectNx + 1.0 + c.expectNz * c.expectNz);
    EXPECT_NEAR(w.normal.x, c.expectNx / len, 1e-12) << c.what;
    EXPECT_NEAR(w.normal.z, c.expectNz / len, 1e-12) << c.what;
  }
}

TEST_F(FlatGrid, UndersideIsHitWithTheUpwardNormal) {
  CHeightGridWalk w;
  // The ray starts at height 10 and climbs 1 per unit of t, so it meets the surface at 100 when t
  // = 90. The normal is not turned to face the ray.
  ASSERT_TRUE(Trace(C3dVector(0.3, 10.0, 0.2), C3dVector(0.001, 1.0, 0.002), w));
  EXPECT_NEAR(w.best, 90.0, 1e-9);
  EXPECT_GT(w.normal.y, 0.99);
}

TEST_F(FlatGrid, RayOutsideTheSlabOrLevelAboveItMisses) {
  grid.SetSlab(0.0, 50.0);  // the surface at 100 is cut away
  CHeightGridWalk w;
  EXPECT_FALSE(Trace(C3dVector(1.3, 1000.0, 1.4), C3dVector(0, -1, 0), w));
  EXPECT_FALSE(Trace(C3dVector(-5, 100.0, 1.4), C3dVector(1, 0, 0), w)) << "a level ray above the slab";
}

TEST(HeightGrid, SampleClampsAndSamplePointKeepsTheColumnAndRowAsGiven) {
  for (const int32_t n : {5, 6}) {
    std::vector<uint16_t> samples(size_t(n) * size_t(n));
    // Each sample gets its own value, so a wrong index shows. The largest, 35 x 1000 for side 6,
    // still fits 16 bits.
    for (size_t k = 0; k < samples.size(); ++k) samples[k] = uint16_t(1000 * k);
    CHeightGrid grid;
    grid.SetSamples(samples.data());
    ASSERT_EQ(grid.Build(n), 0);
    const int32_t h = n / 2, last = n - 1;
    const struct {
      int32_t x, z, sx, sz;
    } cases[] = {{0, 0, 0, 0}, {2, 3, 2, 3}, {-3, 1, 0, 1}, {n + 4, -1, last, 0}, {last, n, last, last}};
    for (const auto& c : cases) {
      const double expected = samples[size_t(c.sx + c.sz * n)];
      EXPECT_EQ(grid.Sample(c.x, c.z), expected) << n << ": " << c.x << "," << c.z;
      C3dVector p;
      // The height comes from the clamped sample while x and z stay unclamped. For side 5, (-3, 1)
      // reads sample (0, 1) = 5000 and gives the point (-5, -27767.5, -1).
      grid.SamplePoint(c.x, c.z, p);
      EXPECT_EQ(p.x, double(c.x - h));
      EXPECT_EQ(p.y, expected - 32767.5);
      EXPECT_EQ(p.z, double(c.z - h));
    }
  }
}

TEST(HeightGrid, IsBelowSurface) {
  // The four corners lie in one plane, 100 + 100x + 200z, so the expected heights are easy to
  // check: 175 at (0.25, 0.25) and 325 at (0.75, 0.75).
  std::vector<uint16_t> samples = {100, 200, 300, 400};  // one cell: h00 100, h10 200, h01 300, h11 400
  CHeightGrid grid;
  grid.SetSamples(samples.data());
  ASSERT_EQ(grid.Build(2), 0);
  // The slab bottom at 50 lies under the whole surface, so a point at height 40 is below the
  // surface yet outside the slab, and the testSlab flag alone decides its result.
  grid.SetSlab(50.0, 1000.0);
  const struct {
    const char* what;
    bool symmetric;
    double x, y, z;
    bool testSlab, inside;
  } cases[] = {
      {"below every corner", false, 0.5, 90, 0.5, true, true},
      {"on the surface counts as below", false, 0.25, 100 + 0.25 * 100 + 0.25 * 200, 0.25, true, true},
      {"just above the surface", false, 0.25, 175.001, 0.25, true, false},
      {"triangle 2", false, 0.75, 200 + 0.75 * 200 + 0.25 * -100 - 0.001, 0.75, true, true},
      {"below the slab", false, 0.5, 40, 0.5, true, false},
      {"below the slab without the slab test", false, 0.5, 40, 0.5, false, true},
      {"within 1e-10 of the slab bottom", false, 0.5, 50 - 0.5e-10, 0.5, true, true},
      {"outside the columns", false, 1.01, 60, 0.5, true, false},
      {"symmetric: between surface and mirror", true, 0.5, 0.0, 0.5, true, true},
      {"symmetric: under the mirror image", true, 0.1, -110.0, 0.1, false, false},
  };
  for (const auto& c : cases) {
    grid.SetSymmetric(c.symmetric);
    EXPECT_EQ(grid.IsBelowSurface(c.x, c.y, c.z, c.testSlab), c.inside) << c.what;
  }
}

}  // namespace
