// The terrain brush: its falloff profile, the stroke walk and the behaviours.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "terrain/CTerrainBrush.h"

namespace {

using Grid = std::vector<uint16_t>;

TEST(TerrainBrush, ProfileCentreAndFalloff) {
  struct Case {
    double flow, hardness;
    int32_t centre;
  };
  const Case cases[] = {{0.6, 1.0, 9830}, {0.1, 2.0, 3276}, {0.01, 1.0, 655}, {0.5, 10.0, 65535}};
  for (const Case& t : cases) {
    CTerrainBrush brush;
    brush.flow = t.flow;
    brush.hardness = t.hardness;
    ASSERT_TRUE(brush.BuildProfile(20));
    EXPECT_EQ(brush.Weight(20, 20), t.centre) << t.flow << " " << t.hardness;
    EXPECT_EQ(brush.Weight(0, 20), 0);   // at the radius
    EXPECT_EQ(brush.Weight(40, 40), 0);  // beyond it, in the corners
    EXPECT_GT(brush.Weight(20, 10), 0);
    EXPECT_LT(brush.Weight(20, 10), t.centre);
  }
}

// A brush whose square is 3 x 3 with weight only at its centre: every stamp shows as one sample.
CTerrainBrush PointBrush(int32_t behavior) {
  CTerrainBrush brush;
  brush.SetBehavior(behavior);
  brush.flow = 4.0;  // k = 1: the centre weight is 65535
  brush.size = 20;   // three steps between stamps
  EXPECT_TRUE(brush.BuildProfile(1));
  return brush;
}

TEST(TerrainBrush, StrokesStampEveryFewStepsAndNotAtTheirEnd) {
  constexpr int32_t n = 40;
  struct Case {
    int32_t x0, y0, x1, y1;
    std::vector<std::pair<int32_t, int32_t>> stamps;  // (column, row)
  };
  const Case cases[] = {
      {5, 10, 25, 10, {{5, 10}, {8, 10}, {11, 10}, {14, 10}, {17, 10}, {20, 10}, {23, 10}}},
      {25, 10, 5, 10, {{5, 10}, {8, 10}, {11, 10}, {14, 10}, {17, 10}, {20, 10}, {23, 10}}},
      {10, 5, 10, 25, {{10, 25}, {10, 22}, {10, 19}, {10, 16}, {10, 13}, {10, 10}, {10, 7}}},
      {5, 5, 5, 5, {}},
  };
  for (const Case& t : cases) {
    CTerrainBrush brush = PointBrush(CTerrainBrush::kLevel);
    Grid g(n * n, 0);
    brush.Stamp(g.data(), n, false, t.x1, t.y1, t.x0, t.y0);
    Grid expected(n * n, 0);
    for (auto [c, r] : t.stamps) expected[size_t(r * n + c)] = 65534;  // (65535 x 65535) >> 16
    EXPECT_EQ(g, expected) << t.x0 << "," << t.y0 << " -> " << t.x1 << "," << t.y1;
  }
}

TEST(TerrainBrush, BehavioursAndTheModifier) {
  constexpr int32_t n = 8;
  struct Case {
    int32_t behavior;
    bool modifier;
    uint16_t low, high;  // the stamped sample afterwards, from 1000 and from 60000
  };
  // Level 30000, centre weight 9830 (flow 0.6, hardness 1).
  const Case cases[] = {
      {CTerrainBrush::kLevel, false, 5349, 55500},  // toward 30000
      {CTerrainBrush::kLevel, true, 6180, 56330},   // toward 35535
      {CTerrainBrush::kDig, false, 1000, 55500},    // only down
      {CTerrainBrush::kDig, true, 5349, 60000},     // fill
      {CTerrainBrush::kFill, false, 5349, 60000},  {CTerrainBrush::kFill, true, 1000, 55500},
      {CTerrainBrush::kErode, false, 1000, 60000},  // the editor erodes instead
  };
  for (const Case& t : cases) {
    for (uint16_t start : {uint16_t(1000), uint16_t(60000)}) {
      CTerrainBrush brush;
      brush.SetBehavior(t.behavior);
      brush.level = 30000;
      ASSERT_TRUE(brush.BuildProfile(2));
      Grid g(n * n, start);
      brush.Stamp(g.data(), n, t.modifier, 5, 4, 4, 4);
      EXPECT_EQ(g[size_t(4 * n + 4)], start == 1000 ? t.low : t.high)
          << "behaviour " << t.behavior << " modifier " << t.modifier << " from " << start;
    }
  }
}

TEST(TerrainBrush, SnapshotsAreTargetsAndFollowTheTerrainSide) {
  CTerrainBrush brush = PointBrush(CTerrainBrush::kToCurrent);
  Grid g(16 * 16, 0);
  brush.Stamp(g.data(), 16, false, 9, 4, 4, 4);
  EXPECT_EQ(g, Grid(16 * 16, 0));  // no snapshot: nothing happens

  const Grid reference(8 * 8, 20000);
  const Grid current(8 * 8, 40000);
  ASSERT_EQ(brush.SaveReferenceHeights(reference.data(), 8), 0);
  ASSERT_EQ(brush.SaveCurrentHeights(current.data(), 8), 0);
  struct Case {
    int32_t behavior;
    bool modifier;
    uint16_t expected;
  };
  const Case cases[] = {{CTerrainBrush::kToCurrent, false, 39999},
                        {CTerrainBrush::kToCurrent, true, 19999},
                        {CTerrainBrush::kToReference, false, 19999},
                        {CTerrainBrush::kToReference, true, 39999}};
  for (const Case& t : cases) {
    brush.SetBehavior(t.behavior);
    Grid terrain(16 * 16, 0);
    brush.Stamp(terrain.data(), 16, t.modifier, 9, 4, 4, 4);
    EXPECT_EQ(terrain[size_t(4 * 16 + 4)], t.expected) << t.behavior << " " << t.modifier;
    EXPECT_EQ(brush.ReferenceSide(), 16);  // both resampled to the terrain's side first
    EXPECT_EQ(brush.CurrentSide(), 16);
  }
  EXPECT_EQ(brush.SaveReferenceHeights(nullptr, 8), 9);
}

TEST(TerrainBrush, SquaresPastTheGridEndTheStrokeOrAreSkipped) {
  constexpr int32_t n = 16;
  CTerrainBrush brush = PointBrush(CTerrainBrush::kLevel);
  Grid g(n * n, 0);
  // Leaves the grid to the right: stamps until the square's left column passes n - 1.
  brush.Stamp(g.data(), n, false, 30, 8, 10, 8);
  int32_t stamped = 0;
  for (uint16_t v : g) stamped += v != 0;
  EXPECT_EQ(stamped, 2);  // columns 10 and 13; 16 is off the grid, 17 (left column 16) ends it
  // A stroke above the grid (negative rows) is skipped square by square and then comes on.
  Grid h(n * n, 0);
  brush.Stamp(h.data(), n, false, 4, 5, 4, -20);
  stamped = 0;
  for (uint16_t v : h) stamped += v != 0;
  EXPECT_GT(stamped, 0);
  for (int32_t r = 0; r < n; ++r) EXPECT_EQ(h[size_t(r * n + 5)], 0);
}

}  // namespace
