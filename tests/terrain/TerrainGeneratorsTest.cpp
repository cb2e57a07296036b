// Whole-terrain generators and noises and their building blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/Random.h"
#include "terrain/TerrainGenerators.h"
#include "tests/terrain/TerrainTestChecksum.h"
#include "tests/terrain/TerrainTestSupport.h"

namespace {

using Grid = std::vector<uint16_t>;

// Sample k holds the value k in row-major order, so a value names the cell it came from. The cast
// keeps that true up to 65536 samples, a side of 256; beyond that, values repeat.
Grid Increasing(int32_t n) {
  Grid g(size_t(n) * size_t(n));
  for (size_t k = 0; k < g.size(); ++k) g[k] = uint16_t(k);
  return g;
}

// Every side grows back to itself inside its own block, sides between two levels and below
// sixteen included.
TEST(FractalTerrain, GrowsThroughSixteenToTheSideAndSpansTheRange) {
  struct Case {
    int32_t side, result, finalSide;
  };
  const Case cases[] = {{128, 0, 128}, {16, 0, 16}, {64, 0, 64}, {100, 0, 100}, {200, 0, 200}, {8, 0, 8}};
  for (const Case& t : cases) {
    Grid g = terraintest::MakeTerrain(t.side, 5);
    const Grid before = g;
    QSrand(12);
    // The side goes in a variable because the generator can write to it; the later checks read
    // this variable, not the case's own side.
    int32_t side = t.side;
    EXPECT_EQ(FractalTerrain(g.data(), side), t.result) << t.side;
    EXPECT_EQ(side, t.finalSide) << t.side;
    if (t.result != 0) {
      EXPECT_EQ(g, before);
      continue;
    }
    const auto [lo, hi] = std::minmax_element(g.begin(), g.end());
    EXPECT_EQ(*lo, 0);
    EXPECT_EQ(*hi, 65535);
    for (int32_t k = 0; k < side; ++k) {  // the border was zeroed at the last level
      EXPECT_EQ(g[size_t(k)], 0);
      // The index k * side + side - 1 walks down the last column, so together with the line above
      // the loop covers the top row and the right edge.
      EXPECT_EQ(g[size_t(k) * size_t(side) + size_t(side - 1)], 0);
    }
  }
}

TEST(FractalTerrain, SixteenMakesOneDisplacementPass) {
  // One pass draws one number per sample of the 16 x 16 grid and nothing else.
  Grid g = terraintest::MakeTerrain(16, 9);
  // The position in the random sequence is checked through the next number drawn. Replaying the
  // same seed and discarding 16 x 16 = 256 numbers must lead to that same number; one draw more or
  // fewer would shift it.
  QSrand(3);
  int32_t side = 16;
  ASSERT_EQ(FractalTerrain(g.data(), side), 0);
  const int next = QRand();
  QSrand(3);
  for (int k = 0; k < 256; ++k) QRand();
  EXPECT_EQ(QRand(), next);
}

TEST(ScatterBlobsAndSpikes, SmallGridsStayClearedAndValuesComeFromTheTable) {
  for (int32_t n : {7, 10}) {
    // The fill of 999 shows that the grid is really cleared, and not just left untouched, when it
    // is too small to take a blob.
    Grid g(size_t(n) * size_t(n), 999);
    ScatterBlobs(g.data(), n);
    EXPECT_EQ(g, Grid(g.size(), 0)) << n;
  }
  Grid spikes(7 * 7, 999);
  ScatterSpikes(spikes.data(), 7);
  EXPECT_EQ(spikes, Grid(spikes.size(), 0));

  QSrand(4);
  // The starting value 1 is not among the values accepted below, so a sample that is never written
  // fails the check.
  Grid big(64 * 64, 1);
  ScatterSpikes(big.data(), 64);
  int32_t peaks = 0;
  for (uint16_t v : big) {
    EXPECT_TRUE(v == 0 || v == 65535 || v == 63487 || v == 32767 || v == 31743) << v;
    peaks += v == 65535;
  }
  EXPECT_GT(peaks, 0);
  QSrand(4);
  ScatterBlobs(big.data(), 64);
  // Accepted values are 0 to 512 and 65024 to 65535. The grid still holds the spikes from before,
  // so a leftover 63487, 32767 or 31743 would fail here.
  for (uint16_t v : big) EXPECT_TRUE(v == 0 || v >= 65535 - 511 || v <= 512) << v;
}

TEST(RandomMaxFilter, TakesOneQuadrantMaximumLessTwelve) {
  constexpr int32_t n = 20;
  const Grid src = Increasing(n);
  // The 7 marks samples the filter does not write; the border must still hold it.
  Grid dst(n * n, 7);
  QSrand(8);
  RandomMaxFilter(src.data(), dst.data(), n);
  int32_t seen[4] = {};
  for (int32_t r = 0; r < n; ++r) {
    for (int32_t c = 0; c < n; ++c) {
      const int32_t v = dst[size_t(r * n + c)];
      if (r == 0 || c == 0 || r == n - 1 || c == n - 1) {
        EXPECT_EQ(v, 7);
        continue;
      }
      // On an increasing grid the maximum of a quadrant is its corner away from the sample.
      const int32_t self = r * n + c;
      // Adding 12 back to the result must give the largest value of one of the four quadrants. For
      // row 1, column 1 the sample is 21, the candidates are 21, 22, 41 and 42, and the stored
      // value is 9, 10, 29 or 30. As 21 is the smallest candidate on the grid, the subtraction
      // never goes below zero.
      const int32_t corners[4] = {self, self + 1, self + n, self + n + 1};
      const int32_t* hit = std::find(corners, corners + 4, v + 12);
      // This has to stop the test: a miss leaves hit at corners + 4, and the count below would
      // then be written past the end of seen.
      ASSERT_NE(hit, corners + 4) << r << "," << c;
      ++seen[hit - corners];
    }
  }
  // The 18 x 18 = 324 inner samples would give about 81 per quadrant if the choice were even, so
  // more than 20 each shows that all four are used.
  for (int32_t q = 0; q < 4; ++q) EXPECT_GT(seen[q], 20) << q;
}

TEST(AddOnFlats, AddsOnlyWhereCurvatureIsSmallAndKeepsTheLastRowAndColumn) {
  constexpr int32_t n = 4;
  Grid terrain(n * n, 1000);
  terrain[size_t(1 * n + 2)] = 5000;  // a bump: its neighbours above and left are curved
  Grid other(n * n, 65535);
  AddOnFlats(terrain.data(), other.data(), n, 16384);
  // The curvature e is the right neighbour plus the one below, less twice the sample. Here it is
  // 1000 + 1000 - 2000 = 0, so the amount is added. The last row and column lack one of those
  // neighbours.
  EXPECT_EQ(terrain[0], 1000 + 16384);
  EXPECT_EQ(terrain[size_t(1 * n + 1)], 1000);  // e = 5000 + 1000 - 2000
  EXPECT_EQ(terrain[size_t(0 * n + 2)], 1000);  // e = 1000 + 5000 - 2000
  // A strongly negative e, here -8000, blocks the addition just as the positive 4000 of the two
  // samples above does.
  EXPECT_EQ(terrain[size_t(1 * n + 2)], 5000);  // e = 1000 + 1000 - 10000
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_EQ(terrain[size_t((n - 1) * n + k)], 1000);
    EXPECT_EQ(terrain[size_t(k * n + n - 1)], 1000);
  }
}

TEST(MarkSteepSamples, ClearsSamplesWithASteepRowOrColumn) {
  constexpr int32_t n = 5;
  Grid src(n * n, 100);
  src[size_t(2 * n + 2)] = 5000;
  Grid dst(n * n, 7);
  MarkSteepSamples(src.data(), dst.data(), n, 960);
  // Row neighbours of the peak and column neighbours of it are steep; the peak itself is not.
  EXPECT_EQ(dst[size_t(2 * n + 1)], 0);
  EXPECT_EQ(dst[size_t(2 * n + 3)], 0);
  // Along its row this sample is level, so the 0 can only come from the column difference.
  EXPECT_EQ(dst[size_t(1 * n + 2)], 0);
  EXPECT_EQ(dst[size_t(3 * n + 2)], 0);
  // Both neighbours of the peak are 100 in either direction, so its differences are 0 and its
  // height is copied.
  EXPECT_EQ(dst[size_t(2 * n + 2)], 5000);
  EXPECT_EQ(dst[size_t(1 * n + 1)], 100);
  EXPECT_EQ(dst[size_t(0 * n + 0)], 7);  // row pass skips the first column; column pass copies nothing
}

TEST(SlopeMagnitude, SumsFourDifferencesAndWraps) {
  Grid flat(6 * 6, 4000);
  Grid out(6 * 6, 1);
  SlopeMagnitude(flat.data(), out.data(), 6);
  // The output started at 1 and is compared whole, so the border must be written as well.
  EXPECT_EQ(out, Grid(out.size(), 0));

  Grid check(6 * 6);
  for (int32_t r = 0; r < 6; ++r)
    for (int32_t c = 0; c < 6; ++c) check[size_t(r * 6 + c)] = ((r + c) & 1) ? 65535 : 0;
  // A 0 sample between 65535 samples: both row and column differences are 0, both diagonals
  // 0 too, while a ramp row gives the sum of its steps.
  SlopeMagnitude(check.data(), out.data(), 6);
  EXPECT_EQ(out[size_t(2 * 6 + 2)], 0);
  Grid ramp(3 * 3);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) ramp[size_t(r * 3 + c)] = uint16_t(c * 20000 + r * 5000);
  Grid o3(9);
  SlopeMagnitude(ramp.data(), o3.data(), 3);
  // 40000 + 10000 + 50000 + 30000 = 130000, stored modulo 65536
  EXPECT_EQ(o3[4], 130000 % 65536);
}

TEST(Noises, HeightNoiseNeverLowersAndSlopeNoiseLeavesFlatAlone) {
  Grid g = terraintest::MakeTerrain(33, 3);
  const Grid before = g;
  QSrand(6);
  ASSERT_EQ(HeightNoise(g.data(), 33), 0);
  int32_t raised = 0;
  for (size_t k = 0; k < g.size(); ++k) {
    // A sum that wrapped past 65535 would come out lower than before and fail here.
    EXPECT_GE(g[k], before[k]);
    EXPECT_LE(g[k] - before[k], 641);
    raised += g[k] > before[k];
  }
  EXPECT_GT(raised, 100);

  Grid flat(33 * 33, 12345);
  ASSERT_EQ(SlopeNoise(flat.data(), 33, 0, 65535), 0);
  EXPECT_EQ(flat, Grid(flat.size(), 12345));
  // This runs on the grid the slope noise has just left, which works because that grid is still
  // level.
  ASSERT_EQ(SubContours(flat.data(), 33, 0, 65535), 0);
  EXPECT_EQ(flat, Grid(flat.size(), 12345));
}

TEST(Generators, BordersSpikesAndPlateaus) {
  constexpr int32_t n = 37;
  Grid g = terraintest::MakeTerrain(n, 13);
  const Grid before = g;
  QSrand(1);
  ASSERT_EQ(SpikesOnFlats(g.data(), n), 0);
  for (int32_t k = 0; k < n; ++k) {
    // The last row and column stay as they were, the same edges that AddOnFlats keeps; SubPlateaus
    // below keeps the first row and column instead.
    EXPECT_EQ(g[size_t((n - 1) * n + k)], before[size_t((n - 1) * n + k)]);
    EXPECT_EQ(g[size_t(k * n + n - 1)], before[size_t(k * n + n - 1)]);
  }
  EXPECT_NE(g, before);

  g = before;
  ASSERT_EQ(SubPlateaus(g.data(), n, 0, 65535), 0);
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_EQ(g[size_t(k)], before[size_t(k)]);
    EXPECT_EQ(g[size_t(k * n)], before[size_t(k * n)]);
  }
}

TEST(Mounds, ReducesLargeTerrainsToSixtyFourFirst) {
  struct Case {
    int32_t side, finalSide;
  };
  // The sides lie below, at and above 64, with 100 not a power of two. Whatever happens inside,
  // the caller must get its own side back.
  const Case cases[] = {{40, 40}, {64, 64}, {128, 128}, {100, 100}};
  for (const Case& t : cases) {
    Grid g = terraintest::MakeTerrain(t.side, 21);
    int32_t side = t.side;
    QSrand(2);
    EXPECT_EQ(Mounds(g.data(), side, 0, 65535), 0);
    EXPECT_EQ(side, t.finalSide) << t.side;
  }
}

// Golden checksums under fixed seeds: every generator and noise on an even and an odd side.
TEST(Generators, GoldenChecksums) {
  struct Case {
    const char* name;
    int32_t side;
    uint32_t checksum;
  };
  // The side is taken by reference so that a generator that sets it can pass the new value on to
  // the checksum.
  auto run = [](const char* name, uint16_t* g, int32_t& side) -> int32_t {
    const std::string op = name;
    if (op == "fractal") return FractalTerrain(g, side);
    if (op == "mounds") return Mounds(g, side, 0, 65535);
    if (op == "spikes") return SpikesOnFlats(g, side);
    if (op == "plateaus") return SubPlateaus(g, side, 0, 60000);
    if (op == "contours") return SubContours(g, side, 0, 65535);
    if (op == "sawtooth") return SawtoothWaves(g, side);
    if (op == "height") return HeightNoise(g, side);
    // Any name not matched above lands here, so a misspelt case name would run the slope noise and
    // show up only as a wrong checksum.
    return SlopeNoise(g, side, 0, 65535);
  };
  const Case cases[] = {
      {"fractal", 128, 1132541089u}, {"mounds", 128, 655196350u},   {"mounds", 45, 2352415707u},
      {"spikes", 64, 3883122396u},   {"spikes", 45, 845113639u},    {"plateaus", 64, 3893475547u},
      {"plateaus", 45, 98304022u},   {"contours", 64, 391052364u},  {"contours", 45, 3804727085u},
      {"sawtooth", 64, 4199299945u}, {"sawtooth", 45, 1049131253u}, {"height", 64, 2611523937u},
      {"height", 45, 1347783035u},   {"slope", 64, 4124483847u},    {"slope", 45, 3206523124u},
  };
  for (const Case& t : cases) {
    Grid g = terraintest::MakeTerrain(t.side, 101);
    // Seeding inside the loop makes each checksum independent of the other cases and their order.
    // A generator that draws more numbers, or draws them in another order, will still change its
    // own.
    QSrand(555);
    int32_t side = t.side;
    ASSERT_EQ(run(t.name, g.data(), side), 0) << t.name;
    EXPECT_EQ(terraintest::GridChecksum(g, side), t.checksum) << t.name << " " << t.side;
  }
}

}  // namespace
