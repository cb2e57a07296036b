// Erosion: path tracing, deepening, carving, the whole erosion and the eroded-fractal generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "math/CMath.h"
#include "math/Random.h"
#include "quorl/QuorlClock.h"
#include "terrain/TerrainErosion.h"
#include "tests/terrain/TerrainTestChecksum.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

using Grid = std::vector<uint16_t>;

// Tests erosion from its smallest step up to whole passes. A start point, packed here with the row
// in the upper and the column in the lower 16 bits, is traced downhill into a path; the path is
// deepened, then carved into the grid, and the material taken can be settled again by
// DepositSediment. ErodeTerrain and ErodedFractalTerrain are then tested as a whole. Results
// depend on the QRand sequence and on a shared seed set from the clock, so tests needing
// repeatable results call QSrand first, and those running whole passes also use the fixture's
// virtual clock.
uint32_t Start(int32_t x, int32_t y) { return (uint32_t(uint16_t(y)) << 16) | uint16_t(x); }

// A terrain falling along +x with a little jitter: long downhill paths.
Grid Slope(int32_t n, uint32_t seed) {
  // Draws from the same generator as the code under test, so callers seed again after building the
  // terrain.
  QSrand(seed);
  Grid g(size_t(n) * size_t(n));
  // At side 64 a column drops by about 781, far more than the jitter of at most 63, so stepping
  // along +x leads down. The lowest possible sample is 60000 - 49218 - 1260 = 9522, so nothing
  // wraps below zero.
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c)
      g[size_t(r * n + c)] = uint16_t(60000 - c * 50000 / n - r * 20 + QRand() % 64);
  return g;
}

// Holds the clock at a fixed time, because ErodeTerrain takes its shared seed from it. The real
// clock is put back after each test, so that later tests do not inherit the frozen one.
class ErosionTest : public ::testing::Test {
 protected:
  void SetUp() override { QuorlClock::UseVirtual(4321); }
  void TearDown() override { QuorlClock::UseReal(); }
};

TEST(StepToNeighbour, DirectionsWrapOnOddSides) {
  constexpr int32_t n = 5;
  Grid g(n * n);
  // Each sample holds its own index, so the height read back proves which sample was visited:
  // direction 5 ends at (4, 4), which holds 24.
  for (size_t k = 0; k < g.size(); ++k) g[k] = uint16_t(k);
  struct Case {
    int32_t direction, x, y;
  };
  // From the corner (0, 0): every move off the grid comes back on the opposite border.
  const Case cases[] = {{0, 1, 0}, {1, 1, 1}, {2, 0, 1}, {3, 4, 1},
                        {4, 4, 0}, {5, 4, 4}, {6, 0, 4}, {7, 1, 4}};
  for (const Case& t : cases) {
    ErosionPoint p{0, 0, 0};
    StepToNeighbour(g.data(), n, p, t.direction);
    EXPECT_EQ(p.x, t.x) << t.direction;
    EXPECT_EQ(p.y, t.y) << t.direction;
    EXPECT_EQ(p.height, t.y * n + t.x) << t.direction;
  }
}

TEST(TraceErosionPath, FlatGridStopsAtTheSixthLevelStep) {
  Grid g(32 * 32, 30000);
  ErosionPath path;
  QSrand(5);
  TraceErosionPath(g.data(), 32, Start(16, 16), path, 0, 65535);
  // The last field is an index, not a count: the start and five level steps make six points, and
  // the sixth level step is not recorded.
  EXPECT_EQ(path.last, 5);
  for (int32_t i = 0; i <= path.last; ++i) EXPECT_EQ(path.points[i].height, 30000);
}

TEST(TraceErosionPath, StartOutsideTheBandRecordsOnlyItself) {
  struct Case {
    uint16_t height;
    int32_t lo, hi;
  };
  // The first start lies above hi. The second equals lo, which already counts as outside: the band
  // leaves out its floor.
  const Case cases[] = {{40000, 0, 30000}, {1000, 1000, 65535}};
  for (const Case& t : cases) {
    Grid g(16 * 16, t.height);
    g[size_t(8 * 16 + 8)] = t.height;
    ErosionPath path;
    TraceErosionPath(g.data(), 16, Start(8, 8), path, t.lo, t.hi);
    EXPECT_EQ(path.last, 0);
    EXPECT_EQ(path.points[0].x, 8);
    EXPECT_EQ(path.points[0].height, t.height);
  }
}

TEST(TraceErosionPath, PathsNeverClimbAndStepOneSample) {
  constexpr int32_t n = 64;
  Grid g = Slope(n, 17);
  int32_t longest = 0;
  QSrand(99);
  for (int32_t k = 0; k < 300; ++k) {
    ErosionPath path;
    TraceErosionPath(g.data(), n, Start(QRand() % n, QRand() % n), path, 0, 65535);
    longest = std::max(longest, path.last);
    ASSERT_LE(path.last, ErosionPath::kMaxLast);
    for (int32_t i = 1; i <= path.last; ++i) {
      const ErosionPoint& a = path.points[i - 1];
      const ErosionPoint& b = path.points[i];
      ASSERT_LE(b.height, a.height);
      // The path carries the height of the sample it stands on, and tracing leaves the grid
      // unchanged.
      ASSERT_EQ(b.height, g[size_t(b.y * n + b.x)]);
      const int32_t dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
      // A difference of n - 1 is a single step across the border, since paths wrap round. The sum
      // rules out a step that stays in place.
      ASSERT_TRUE((dx == 1 || dx == n - 1 || dx == 0) && (dy == 1 || dy == n - 1 || dy == 0) && dx + dy > 0);
    }
  }
  EXPECT_GT(longest, 8);  // the terrain is rough enough for real paths
}

// In the second case the step is larger than any height. Points 1 to 4 still fall by only 60000 -
// 51808 = 8192, while points 5 to 8 go all the way down and stop at 0 instead of turning negative.
// The small step of 24 lowers points by 32 or 64.
TEST(DeepenErosionPath, FirstHalfLimitedSecondHalfNot) {
  struct Case {
    int32_t start, step;
    std::vector<int32_t> heights;  // points 0..10 afterwards
  };
  const Case cases[] = {
      {10000, 24, {9968, 9968, 9968, 9936, 9936, 9936, 9936, 9936, 9968, 9968, 0}},
      {60000, 100000, {59968, 51808, 51808, 51808, 51808, 0, 0, 0, 0, 9984, 0}},
  };
  for (const Case& t : cases) {
    ErosionPath path;
    path.last = 10;
    for (int32_t i = 0; i < 10; ++i) path.points[i].height = t.start;
    // The end point already lies at 0 and is expected to stay there in both cases.
    path.points[10].height = 0;
    DeepenErosionPath(path, t.step);
    std::vector<int32_t> got;
    for (int32_t i = 0; i <= 10; ++i) got.push_back(path.points[i].height);
    EXPECT_EQ(got, t.heights) << t.step;
  }
}

TEST(CarveErosionPath, LongPathsPullTheirNeighbours) {
  constexpr int32_t n = 64;
  // 20 and 21 pin the limit: a path pulls its neighbours only when its last index is above 20.
  for (int32_t last : {20, 21, 40}) {
    Grid g(n * n, 0);
    ErosionPath path;
    path.last = last;
    // Points 0 to 4 have columns -5 to -1 and must be passed over without a write; point 5 is the
    // first on the grid.
    for (int32_t i = 0; i <= last; ++i) path.points[i] = {i - 5, 10, 1000};  // starts off the grid
    CarveErosionPath(g.data(), n - 1, n - 1, path);
    for (int32_t x = 0; x <= std::min(last - 5, n - 1); ++x) EXPECT_EQ(g[size_t(10 * n + x)], 1000);
    for (int32_t i = 5; i <= last && i - 5 < n; ++i) {
      const int32_t x = i - 5;
      int32_t expected = 0;
      // From point 10 on, the rows beside the path move toward its height by a share that grows
      // with the index, up to 0.75. Point 21 gives 11 / 54 of 1000, truncated to 203; point 40
      // gives 30 / 54, so 555. Up to point 10 the share is 0.
      if (last > 20 && i >= 10) expected = int32_t(std::min((i - 10) / 54.0, 0.75) * 1000);
      EXPECT_EQ(g[size_t(11 * n + x)], expected) << "last " << last << " point " << i;
      EXPECT_EQ(g[size_t(9 * n + x)], expected) << "last " << last << " point " << i;
    }
  }
}

// The answer is a net amount: samples raised count against those lowered. The path with last = 12
// is too short to pull neighbours, so it takes 13 * (5000 - 1000) = 52000. The one with last = 40
// also passes the low sample beside column 20 and has to subtract what it adds there.
TEST(CarveErosionPath, AnswersTheMaterialItTookAway) {
  constexpr int32_t n = 64;
  for (int32_t last : {12, 40}) {
    Grid g(n * n, 5000);
    g[size_t(11 * n + 20)] = 900;  // a neighbour below the path is pulled up: material added
    ErosionPath path;
    path.last = last;
    for (int32_t i = 0; i <= last; ++i) path.points[i] = {i + 5, 10, 1000};
    int64_t before = 0, after = 0;
    for (uint16_t h : g) before += h;
    const int64_t taken = CarveErosionPath(g.data(), n - 1, n - 1, path);
    for (uint16_t h : g) after += h;
    EXPECT_EQ(taken, before - after) << last;
    EXPECT_GT(taken, 0);
  }
}

// The material fills the window from its lowest sample upward, and samples at the same level share
// it: 300 over two samples at 200 lifts both to 350. The level stops at the window's highest
// sample or at hi, whichever is lower, and material left over is not forced in. Zero or negative
// amounts change nothing.
TEST(DepositSediment, SettlesLikeStillWaterInsideTheWindowAndTheBand) {
  constexpr int32_t n = 8;
  struct Cell {
    int32_t x, y, height;
  };
  struct Case {
    const char* what;
    std::vector<Cell> set;  // on a grid of 1000
    int32_t x, y;           // the window's centre
    int64_t amount;
    int32_t lo, hi;
    std::vector<Cell> expect;  // every other sample stays 1000
  };
  // Around (4, 4) the window takes in columns 3 and 5 but not (7, 7). Around (0, 0) it does not
  // reach (3, 3). An amount of 1 << 30 is more than a window can hold, so those cases show the
  // ceiling and not the amount.
  const Case cases[] = {
      {"the lowest fills first", {{4, 4, 200}, {5, 4, 600}}, 4, 4, 300, 0, 65535, {{4, 4, 500}, {5, 4, 600}}},
      {"two at one level rise together",
       {{4, 4, 200}, {5, 4, 200}},
       4,
       4,
       300,
       0,
       65535,
       {{4, 4, 350}, {5, 4, 350}}},
      {"never above the window's highest", {{4, 4, 200}}, 4, 4, 1 << 30, 0, 65535, {{4, 4, 1000}}},
      {"a peak outside the window is no ceiling",
       {{4, 4, 200}, {7, 7, 3000}},
       4,
       4,
       1 << 30,
       0,
       65535,
       {{4, 4, 1000}, {7, 7, 3000}}},
      {"nothing to lay down", {{4, 4, 200}}, 4, 4, 0, 0, 65535, {{4, 4, 200}}},
      {"material owed is no cut", {{4, 4, 200}}, 4, 4, -500, 0, 65535, {{4, 4, 200}}},
      {"samples at or below lo stay",
       {{4, 4, 50}, {3, 4, 500}},
       4,
       4,
       200,
       100,
       65535,
       {{4, 4, 50}, {3, 4, 700}}},
      {"the level stops at hi", {{4, 4, 200}}, 4, 4, 1 << 30, 0, 600, {{4, 4, 600}}},
      {"a corner window is cut at the border",
       {{0, 0, 200}, {3, 3, 200}},
       0,
       0,
       1 << 30,
       0,
       65535,
       {{0, 0, 1000}, {3, 3, 200}}},
  };
  for (const Case& t : cases) {
    Grid g(n * n, 1000);
    for (const Cell& c : t.set) g[size_t(c.y * n + c.x)] = uint16_t(c.height);
    Grid expected(n * n, 1000);
    for (const Cell& c : t.expect) expected[size_t(c.y * n + c.x)] = uint16_t(c.height);
    DepositSediment(g.data(), n, t.x, t.y, t.amount, t.lo, t.hi);
    // The whole grid is compared, so a write outside the window fails too.
    for (int32_t k = 0; k < n * n; ++k)
      EXPECT_EQ(g[size_t(k)], expected[size_t(k)]) << t.what << ": sample (" << k % n << ", " << k / n << ")";
  }
}

TEST_F(ErosionTest, ReseedsTheSharedSeedFromTheClock) {
  Grid g(16 * 16, 30000);
  // Starting values unlike the expected ones, so the checks below cannot pass on a seed left
  // untouched.
  CMath::gs() = CRndSeed{7, 7, 7};
  ErodeTerrain(g.data(), 16, nullptr, 10, 24, 0, 65535);
  EXPECT_EQ(CMath::gs().value, 4321u);
  EXPECT_EQ(CMath::gs().counter, 1u);
  EXPECT_EQ(CMath::gs().accumulator, 1u);
  EXPECT_EQ(g, Grid(16 * 16, 30000));  // a flat terrain has no path long enough to carve
}

TEST_F(ErosionTest, CarvesOnlyDownhillInsideTheBand) {
  constexpr int32_t n = 64;
  // The slope falls through 20000 at about column 51, so the grid has samples on both sides of the
  // band's floor.
  const Grid before = Slope(n, 23);
  Grid g = before;
  QSrand(1);
  ErodeTerrain(g.data(), n, nullptr, 500, 200, 20000, 65535);
  int32_t lowered = 0;
  for (size_t k = 0; k < g.size(); ++k) {
    lowered += g[k] < before[k];
    // Samples at or below lo are never a path's point; neighbours pulled toward a path may
    // move, but never below the band's floor.
    if (before[k] <= 20000) {
      // Here before[k] is at most 20000, so the minimum is before[k] itself: such a sample may
      // rise but not sink.
      EXPECT_GE(g[k], std::min<uint16_t>(before[k], 20000)) << k;
    }
  }
  // Without real carving the loop above would hold trivially.
  EXPECT_GT(lowered, 50);
}

// Erosion run again and again (a held button) keeps a surface when the material is laid down:
// the mean height stays, and hardly a sample is left standing as a needle above all of its
// neighbours. Washed away, the same passes dig the terrain down into a field of needles (the
// fixture is worth the check).
TEST_F(ErosionTest, RepeatedErosionLayingMaterialDownKeepsTheSurface) {
  constexpr int32_t n = 64;
  const Grid start = Slope(n, 9);
  auto mean = [](const Grid& g) {
    double sum = 0;
    for (uint16_t h : g) sum += h;
    return sum / double(g.size());
  };
  // Counts inner samples standing more than 2048 above the highest of their eight neighbours. The
  // border is left out because its samples lack some of them.
  auto needles = [&](const Grid& g) {
    int32_t count = 0;
    for (int32_t r = 1; r < n - 1; ++r)
      for (int32_t c = 1; c < n - 1; ++c) {
        int32_t around = 0;
        for (int32_t dr = -1; dr <= 1; ++dr)
          for (int32_t dc = -1; dc <= 1; ++dc)
            if (dr || dc) around = std::max<int32_t>(around, g[size_t((r + dr) * n + c + dc)]);
        count += g[size_t(r * n + c)] > around + 2048;
      }
    return count;
  };
  ASSERT_EQ(needles(start), 0);
  // Both runs begin with the same terrain and the same seed, so the choice of sediment is what
  // sets them apart.
  Grid laid = start, washed = start;
  QSrand(8);
  for (int32_t pass = 0; pass < 300; ++pass)
    ErodeTerrain(laid.data(), n, nullptr, 500, 24, 0, 65535, ErosionSediment::kLaidDown);
  QSrand(8);
  // Without the last argument the carved material is washed away.
  for (int32_t pass = 0; pass < 300; ++pass) ErodeTerrain(washed.data(), n, nullptr, 500, 24, 0, 65535);
  EXPECT_NE(laid, start);
  EXPECT_GT(mean(laid), mean(start) * 0.97) << "laid down, the material was lost";
  EXPECT_LT(mean(washed), mean(start) * 0.97) << "washed away, the passes should dig";
  // The carve itself may leave a sample between two channels; washed away there are hundreds.
  EXPECT_LT(needles(laid), n * n / 200);
  // With 4096 samples the limits are 20 needles for the laid grid and 81 for the washed one, far
  // enough apart to tell the two apart clearly.
  EXPECT_GT(needles(washed), n * n / 50);
}

TEST_F(ErosionTest, GoldenChecksums) {
  struct Case {
    int32_t side;
    bool near;
    uint32_t checksum;
  };
  // Side 61 covers a grid that is not a power of two, and the last case passes a near point. The
  // numbers are tied to the exact order of random draws, so a change in that order alters them
  // even if the terrain looks alike.
  const Case cases[] = {{64, false, 871117808u}, {61, false, 2654422502u}, {128, true, 2639587672u}};
  for (const Case& t : cases) {
    Grid g = terraintest::MakeTerrain(t.side, 31);
    // Seeded right before the erosion, so the checksum does not depend on what was drawn earlier.
    QSrand(2024);
    const ErosionNearPoint near{20, 30};
    ErodeTerrain(g.data(), t.side, t.near ? &near : nullptr, 1500, 24, 0, 65535);
    EXPECT_EQ(terraintest::GridChecksum(g, t.side), t.checksum) << t.side;
  }
}

TEST_F(ErosionTest, ErodedFractalGrowsFromAQuarterAndRefusesBlocksTooSmall) {
  struct Case {
    int32_t side;
    int32_t result, finalSide;
    uint32_t checksum;
  };
  // Sides that are not sixteen times a power of two grow back to themselves too (checksum 0: not
  // pinned).
  const Case cases[] = {{128, 0, 128, 47381987u},
                        {64, 0, 64, 2809794491u},
                        {8, 0, 8, 0u},
                        {100, 0, 100, 0u},
                        {200, 0, 200, 0u}};
  for (const Case& t : cases) {
    Grid g = terraintest::MakeTerrain(t.side, 41);
    const Grid before = g;
    QSrand(77);
    // The operation takes the side by reference and may change it, so it gets a copy and t.side
    // stays for comparison.
    int32_t side = t.side;
    EXPECT_EQ(ErodedFractalTerrain(g.data(), side, 0, 65535), t.result) << t.side;
    EXPECT_EQ(side, t.finalSide);
    if (t.result != 0) {
      EXPECT_EQ(g, before);  // refused before anything was written
    }
    if (t.result == 0) {
      if (t.checksum != 0) {
        EXPECT_EQ(terraintest::GridChecksum(g, side), t.checksum) << t.side;
      }
      const auto [lowest, highest] = std::minmax_element(g.begin(), g.begin() + side * side);
      // Holds for the unpinned sides as well: the result must span almost half of the 16-bit
      // range, which a flat or barely grown grid would not.
      EXPECT_GT(*highest - *lowest, 30000);
    }
  }
}

}  // namespace
