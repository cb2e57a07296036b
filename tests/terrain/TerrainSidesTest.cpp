// Every grid operation over sides from 2 to 1024, odd ones included: nothing outside the grid
// is touched (the sanitizer build watches the reads), the border rules hold, and the in-place
// generators either fit their block or refuse without writing past it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "math/Random.h"
#include "quorl/QuorlClock.h"
#include "terrain/TerrainErosion.h"
#include "terrain/TerrainGenerators.h"
#include "terrain/TerrainGridOps.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

using Grid = std::vector<uint16_t>;

// Side 2 leaves no interior, since each of its four samples lies on the border.
constexpr int32_t kSides[] = {2, 3, 5, 8, 9, 17, 31, 64, 100, 129, 256, 513, 1024};

// A guard band after the grid catches writes past its end.
constexpr size_t kGuard = 64;
constexpr uint16_t kGuardValue = 0xBEEF;

// The grid operations get only a pointer and n, so the guard is invisible to them. For n = 2 the
// vector holds 68 samples: terrain at indices 0 to 3, guard from 4 on.
Grid Guarded(int32_t n, uint32_t seed) {
  Grid g = terraintest::MakeTerrain(n, seed);
  g.resize(g.size() + kGuard, kGuardValue);
  return g;
}

// A failed ASSERT here leaves only this helper, and the calling test goes on.
void ExpectGuardIntact(const Grid& g, int32_t n, const char* what) {
  for (size_t k = size_t(n) * size_t(n); k < g.size(); ++k)
    ASSERT_EQ(g[k], kGuardValue) << what << " side " << n;
}

TEST(TerrainSides, SmoothingAndKernelsKeepBordersAndStayInside) {
  for (int32_t n : kSides) {
    Grid g = Guarded(n, uint32_t(n));
    // Smoothing works in place, so the border can only be compared with a copy taken beforehand.
    const Grid before = g;
    ASSERT_TRUE(SmoothHeights(g.data(), n, 0, 65535));
    // Compares the first row and the last column; for n = 3 those are indices 0, 1, 2 and 2, 5, 8.
    for (int32_t k = 0; k < n; ++k) {
      ASSERT_EQ(g[size_t(k)], before[size_t(k)]) << n;
      ASSERT_EQ(g[size_t(k) * size_t(n) + size_t(n - 1)], before[size_t(k) * size_t(n) + size_t(n - 1)]) << n;
    }
    Grid d = Guarded(n, 1);
    const Grid profile(128, 30000);
    // The results pile up in d from kind to kind; only the guards are checked afterwards, not the
    // heights.
    for (int32_t kind = 0; kind <= 11; ++kind) {
      ApplyGridKernel(g.data(), d.data(), n, kind);
      ApplyGridEffect(g.data(), d.data(), n, kind, 7, 3, 2, 9);
      MapHeights(d.data(), n, profile.data(), kind, 0, 65535);
    }
    NormalizeHeights(d.data(), n);
    // d is both an input and the output here, and weight 300 goes beyond the full result at 256.
    BlendHeightGrids(g.data(), d.data(), d.data(), n, 300, 0, 65535);
    ExpectGuardIntact(g, n, "smoothing");
    ExpectGuardIntact(d, n, "kernels");
  }
}

TEST(TerrainSides, ErosionAndGeneratorsStayInsideTheirBlock) {
  QuorlClock::UseVirtual(1);
  for (int32_t n : kSides) {
    Grid g = Guarded(n, uint32_t(n) + 3);
    // Reseeding makes the erosion's draws independent of how many MakeTerrain used.
    QSrand(uint32_t(n));
    ErodeTerrain(g.data(), n, nullptr, 200, 24, 0, 65535);
    const ErosionNearPoint near{int16_t(n - 1), 0};
    ErodeTerrain(g.data(), n, &near, 50, 24, 0, 65535);
    // A braced list in a range-for needs one common type, so the operations are grouped by
    // signature.
    for (auto op : {SpikesOnFlats, SawtoothWaves, HeightNoise}) ASSERT_EQ(op(g.data(), n), 0) << n;
    for (auto op : {SubPlateaus, SubContours, SlopeNoise}) ASSERT_EQ(op(g.data(), n, 0, 65535), 0) << n;
    ExpectGuardIntact(g, n, "erosion and noises");
    int32_t side = n;
    const int32_t fractal = FractalTerrain(g.data(), side);
    ASSERT_TRUE(fractal == 0 || fractal == 9) << n;
    ASSERT_LE(size_t(side) * size_t(side), size_t(n) * size_t(n)) << n;
    // Each generator starts from the full side again, whatever the previous call left in it.
    side = n;
    const int32_t eroded = ErodedFractalTerrain(g.data(), side, 0, 65535);
    ASSERT_TRUE(eroded == 0 || eroded == 9) << n;
    side = n;
    const int32_t mounds = Mounds(g.data(), side, 0, 65535);
    ASSERT_TRUE(mounds == 0 || mounds == 9) << n;
    ExpectGuardIntact(g, n, "generators");
  }
  QuorlClock::UseReal();
}

}  // namespace
