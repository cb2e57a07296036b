// The bare-grid operations: transfer curves, normalising, resampling, smoothing, blending,
// kernels, positional effects and region zooms, against hand-worked values.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "math/Random.h"
#include "terrain/TerrainGridOps.h"

namespace {

using Grid = std::vector<uint16_t>;

Grid Filled(int32_t n, uint16_t v) { return Grid(size_t(n) * size_t(n), v); }

// Row r, column c = r * 100 + c: every sample tells where it came from.
Grid Positional(int32_t n) {
  Grid g(size_t(n) * size_t(n));
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < n; ++c) g[size_t(r * n + c)] = uint16_t(r * 100 + c);
  return g;
}

std::vector<uint16_t> IdentityProfile() {
  std::vector<uint16_t> p(128);
  for (int32_t i = 0; i < 128; ++i) p[size_t(i)] = uint16_t(i * 65535 / 127);
  return p;
}

TEST(MapHeights, KindsOnHandWorkedSamples) {
  const auto ramp = IdentityProfile();
  struct Case {
    int32_t kind;
    int32_t n, r, c;
    uint16_t before;
    int32_t lo, hi;
    uint16_t after;
  };
  const Case cases[] = {
      {0, 4, 1, 1, 1000, 5000, 6000, 64535},  // inversion ignores the band
      {1, 4, 0, 0, 65535, 0, 65535, 65535},
      {1, 4, 0, 0, 516, 0, 65535, 0},        // no interpolation between points
      {1, 4, 0, 0, 40000, 0, 30000, 40000},  // outside the band
      {3, 8, 4, 4, 50000, 0, 65535, 50000},  // the dome's centre keeps its height
      {3, 8, 0, 0, 50000, 0, 65535, 2038},   // 50000 * exp(-6.4 * 32 / 64)
      {5, 4, 1, 2, 0, 0, 0, 8256},           // row 1: point 32 = 16512, averaged in
      {5, 4, 3, 0, 0, 0, 0, 24769},          // row 3: point 96 = 49538
      {6, 4, 2, 1, 0, 0, 0, 8191},           // column 1: p = 31.75 rounds to 32, f = -0.25
      {7, 4, 1, 0, 60000, 0, 0, 65535},      // added, capped
      {8, 4, 0, 1, 1000, 0, 0, 9191},        // column 1: (16512 - 129) / 2 added
  };
  for (const Case& t : cases) {
    Grid g = Filled(t.n, t.before);
    MapHeights(g.data(), t.n, ramp.data(), t.kind, t.lo, t.hi);
    EXPECT_EQ(g[size_t(t.r * t.n + t.c)], t.after) << "kind " << t.kind << " at " << t.r << "," << t.c;
  }
}

TEST(MapHeights, ProfileKindsWithoutPointsChangeNothing) {
  for (int32_t kind : {1, 5, 6, 7, 8, 2, 4, 9}) {
    Grid g = Positional(6);
    const Grid before = g;
    MapHeights(g.data(), 6, nullptr, kind, 0, 65535);
    EXPECT_EQ(g, before) << kind;
  }
}

TEST(NormalizeHeights, StretchesToFullRangeAndLeavesEqualGridsAlone) {
  for (uint16_t v : {uint16_t(0), uint16_t(1234)}) {
    Grid g = Filled(5, v);
    NormalizeHeights(g.data(), 5);
    EXPECT_EQ(g, Filled(5, v));
  }
  Grid g = {100, 200, 300, 400};
  NormalizeHeights(g.data(), 2);
  EXPECT_EQ(g, (Grid{0, 21845, 43690, 65535}));
}

TEST(ResampleHeights, SameSideReproducesAndGrowthAverages) {
  QSrand(3);
  Grid s(16 * 16);
  for (auto& v : s) v = uint16_t(QRand() * 2);
  Grid d(16 * 16);
  ResampleHeights(s.data(), d.data(), 16, 16);
  EXPECT_EQ(d, s);

  const Grid two = {0, 100, 200, 400};
  Grid three(9);
  ResampleHeights(two.data(), three.data(), 2, 3);
  EXPECT_EQ(three, (Grid{0, 50, 100, 100, 175, 250, 200, 300, 400}));

  // Odd sides: corners land on corners.
  const Grid src = Positional(5);
  Grid seven(49);
  ResampleHeights(src.data(), seven.data(), 5, 7);
  EXPECT_EQ(seven[0], 0);
  EXPECT_EQ(seven[6], 4);
  EXPECT_EQ(seven[42], 400);
  EXPECT_EQ(seven[48], 404);
}

TEST(SmoothHeights, SpikeSpreadsAndBandKeepsExcludedSample) {
  struct Case {
    int32_t hi;
    Grid inner;  // rows 1..3, columns 1..3 afterwards
  };
  const Case cases[] = {
      {65535, {62, 125, 62, 125, 250, 125, 62, 125, 62}},
      {999, {62, 250, 62, 125, 1000, 125, 62, 250, 62}},
  };
  for (const Case& t : cases) {
    Grid g = Filled(5, 0);
    g[12] = 1000;
    ASSERT_TRUE(SmoothHeights(g.data(), 5, 0, t.hi));
    Grid inner;
    for (int32_t r = 1; r <= 3; ++r)
      for (int32_t c = 1; c <= 3; ++c) inner.push_back(g[size_t(r * 5 + c)]);
    EXPECT_EQ(inner, t.inner) << t.hi;
    for (int32_t k = 0; k < 5; ++k) {
      EXPECT_EQ(g[size_t(k)], 0);
      EXPECT_EQ(g[size_t(20 + k)], 0);
      EXPECT_EQ(g[size_t(k * 5)], 0);
      EXPECT_EQ(g[size_t(k * 5 + 4)], 0);
    }
  }
}

TEST(BlendHeightGrids, WeightsAndBand) {
  struct Case {
    int32_t weight;
    uint16_t inBand, outOfBand;
  };
  // source 1000 (in band) and 9000 (outside), other 3000
  const Case cases[] = {
      {256, 3000, 9000}, {0, 1000, 9000}, {128, 2000, 9000}, {-256, 0, 9000}, {512, 5000, 9000}};
  for (const Case& t : cases) {
    const Grid source = {1000, 9000, 1000, 9000};
    Grid other = {3000, 3000, 3000, 3000};
    // The destination may be the other grid itself.
    BlendHeightGrids(source.data(), other.data(), other.data(), 2, t.weight, 0, 5000);
    EXPECT_EQ(other, (Grid{t.inBand, t.outOfBand, t.inBand, t.outOfBand})) << t.weight;
  }
}

TEST(ApplyGridKernel, KernelsFillsAndInversions) {
  struct Case {
    int32_t kind;
    uint16_t source;
    uint16_t inner;  // an interior sample afterwards
  };
  const Case cases[] = {
      {1, 1000, 1015},  // 8 x 30 + 20 = 260 / 256
      {2, 1000, 1023},  // 3286 - 8 x 378 = 262 / 256
      {3, 1000, 1245},  // weights sum to 2551, shift 11
      {5, 1000, 0},     {6, 1000, 0}, {7, 1000, 64535},
      {8, 1000, 64535}, {4, 1000, 7},  // unknown kind: the destination is left as it was
  };
  for (const Case& t : cases) {
    const Grid src = Filled(8, t.source);
    Grid dst = Filled(8, 7);
    EXPECT_EQ(ApplyGridKernel(src.data(), dst.data(), 8, t.kind), 0);
    EXPECT_EQ(dst[size_t(3 * 8 + 3)], t.inner) << t.kind;
    if (t.kind <= 3) {  // the kernels never write the border columns
      EXPECT_EQ(dst[size_t(3 * 8)], 7);
      EXPECT_EQ(dst[size_t(3 * 8 + 7)], 7);
    }
  }
}

TEST(ApplyGridKernel, ClampsNormalisesAndRefusesOtherSides) {
  Grid src = Filled(8, 0);
  src[size_t(3 * 8 + 3)] = 65535;
  Grid dst = Filled(8, 5);
  ApplyGridKernel(src.data(), dst.data(), 8, 2);
  EXPECT_EQ(dst[size_t(3 * 8 + 3)], 65535);  // 3286 x 65535 / 256 capped
  EXPECT_EQ(dst[size_t(3 * 8 + 4)], 0);      // negative neighbours floor at 0

  Grid ramp = {0};
  ramp = Positional(8);
  ApplyGridKernel(src.data(), ramp.data(), 8, 9);  // normalises the destination
  EXPECT_EQ(ramp.front(), 0);
  EXPECT_EQ(ramp.back(), 65535);

  for (int32_t n : {48, 4, 2048 / 2 + 1}) {
    const Grid s = Filled(n, 1000);
    Grid d = Filled(n, 3);
    ApplyGridKernel(s.data(), d.data(), n, 8);
    EXPECT_EQ(d, Filled(n, 3)) << n;
  }
}

TEST(ApplyGridEffect, CentreEdgeAndCornerValues) {
  constexpr int32_t n = 16;  // half 8, shift 3
  struct Case {
    int32_t kind, dx;
    uint16_t source;
    int32_t r, c;
    uint16_t after;
  };
  const Case cases[] = {
      {0, 0, 20000, 8, 8, 20000},                          // round edges: the centre keeps its height
      {0, 0, 20000, 0, 0, 0},                              // and the corners drop to 0
      {1, 1, 0, 8, 8, 0},                                  // raise edges: the centre stays
      {1, 1, 0, 8, 0, 32767},                              // the edge rises by (65535 x 4) >> 3
      {2, 0, 20000, 8, 8, 20000},                          // square edges
      {2, 0, 20000, 8, 0, 0},     {3, 0, 0, 8, 8, 65535},  // blob maker peaks at the centre
      {3, 0, 0, 8, 0, 0},                                  // and is 0 from the radius on
      {3, 5, 0, 8, 13, 24575},  // the drag moves the blob and shrinks its radius to 3
      {4, 5, 0, 8, 13, 65535},  // bubble ridge keeps the radius half whatever the drag
      {7, 1, 1000, 3, 3, 992},  // posterize to multiples of 16
      {7, 0, 1000, 3, 3, 1000},   {8, 0, 100, 8, 3, 100},     // cross ridge: the centre lines stay
      {8, 0, 100, 0, 0, 65535},                               // the corners rise fully
      {9, 0, 100, 8, 3, 65535},                               // cross ridge 2: the other way round
      {9, 0, 100, 0, 0, 100},     {12, 3, 1234, 5, 5, 1234},  // unknown kinds copy
  };
  for (const Case& t : cases) {
    const Grid src = Filled(n, t.source);
    Grid dst = Filled(n, 1);
    ApplyGridEffect(src.data(), dst.data(), n, t.kind, 100 + t.dx, 50, 100, 50);
    EXPECT_EQ(dst[size_t(t.r * n + t.c)], t.after) << "kind " << t.kind << " at " << t.r << "," << t.c;
  }
}

TEST(ApplyGridEffect, PixelateNoiseAndRefusedSides) {
  const Grid src = Positional(16);
  Grid dst(16 * 16);
  ApplyGridEffect(src.data(), dst.data(), 16, 5, 3, 0, 0, 0);  // blocks of 3
  EXPECT_EQ(dst[size_t(4 * 16 + 5)], src[size_t(3 * 16 + 3)]);
  EXPECT_EQ(dst[size_t(15 * 16 + 15)], src[size_t(15 * 16 + 15)]);

  // Noise with no drag draws one number per sample and changes nothing.
  QSrand(11);
  ApplyGridEffect(src.data(), dst.data(), 16, 6, 0, 0, 0, 0);
  EXPECT_EQ(dst, src);
  const int next = QRand();
  QSrand(11);
  for (int k = 0; k < 256; ++k) QRand();
  EXPECT_EQ(QRand(), next);

  // With a drag of 2 the noise stays within two steps of the drag's amplitude and reaches past one.
  ApplyGridEffect(src.data(), dst.data(), 16, 6, 2, 0, 0, 0);
  int32_t changed = 0, pastOneStep = 0;
  for (size_t k = 0; k < dst.size(); ++k) {
    const int32_t d = std::abs(int32_t(dst[k]) - int32_t(src[k]));
    EXPECT_LE(d, 2 * kNoisePerDragPixel);
    changed += d != 0;
    pastOneStep += d > kNoisePerDragPixel;
  }
  EXPECT_GT(changed, 100);
  EXPECT_GT(pastOneStep, 10);

  const Grid s = Filled(12, 100);
  Grid d = Filled(12, 1);
  ApplyGridEffect(s.data(), d.data(), 12, 3, 0, 0, 0, 0);
  EXPECT_EQ(d, Filled(12, 1));
}

TEST(Regions, StretchShowsTheRegionAndShrinkDrawsIntoIt) {
  constexpr int32_t n = 16;
  // The region's rows count from the bottom of the picture, which is grid row 0: rows 8 to 15 are
  // the top half.
  Grid src = Filled(n, 0);
  for (int32_t r = 8; r < n; ++r)
    for (int32_t c = 0; c < 8; ++c) src[size_t(r * n + c)] = 5000;
  Grid dst(size_t(n * n));
  ASSERT_TRUE(StretchRegion(src.data(), dst.data(), n, {8, 0, 16, 8}));
  EXPECT_EQ(dst, Filled(n, 5000));

  // The whole grid kept is the grid itself, not a smoothed copy; a kept half spreads its samples
  // evenly over the grid, each kept sample still where its share of the grid puts it.
  const Grid pos = Positional(n);
  ASSERT_TRUE(StretchRegion(pos.data(), dst.data(), n, {0, 0, n, n}));
  EXPECT_EQ(dst, pos);
  ASSERT_TRUE(StretchRegion(pos.data(), dst.data(), n, {10, 0, 16, 6}));
  // Rows 15..10 and columns 0..5 are kept: output sample k lies at 5k/15 = k/3 of a step.
  EXPECT_EQ(dst[size_t(15 * n + 0)], pos[size_t(15 * n + 0)]);
  EXPECT_EQ(dst[size_t(15 * n + 15)], pos[size_t(15 * n + 5)]);
  EXPECT_EQ(dst[size_t(0 * n + 0)], pos[size_t(10 * n + 0)]);
  EXPECT_EQ(dst[size_t(12 * n + 6)], pos[size_t(14 * n + 2)]);
  EXPECT_EQ(dst[size_t(15 * n + 1)], 1500);  // a third of the way from 1500 to 1501, rounded
  EXPECT_EQ(dst[size_t(15 * n + 2)], 1501);

  ASSERT_TRUE(ShrinkToRegion(pos.data(), dst.data(), n, {8, 0, 16, 8}));
  struct Expect {
    int32_t r, c;
    uint16_t v;
  };
  const Expect expects[] = {{15, 0, 1500}, {15, 7, 1514}, {14, 3, 1406}, {13, 0, 1200},
                            {8, 1, 202},   {7, 0, 0},     {15, 8, 0},    {0, 0, 0}};
  for (const Expect& e : expects) EXPECT_EQ(dst[size_t(e.r * n + e.c)], e.v) << e.r << "," << e.c;

  const TerrainRegion bad[] = {{0, -1, 8, 8}, {0, 8, 8, 8}, {10, 0, 8, 8}, {0, 0, 17, 8}, {0, 10, 8, 17}};
  for (const TerrainRegion& region : bad) {
    Grid d = Filled(n, 9);
    EXPECT_FALSE(StretchRegion(src.data(), d.data(), n, region) &&
                 ShrinkToRegion(src.data(), d.data(), n, region));
  }
}

TEST(ResampleGrid, SidesAreMultiplesOfSixteenInsideTheBlock) {
  struct Case {
    int32_t side, target;
    size_t capacity;
    int32_t result, newSide;
  };
  const Case cases[] = {
      {64, 40, 64 * 64, 0, 32}, {64, 8, 64 * 64, 0, 16},       {64, 64, 64 * 64, 0, 64},
      {8, 16, 8 * 8, 9, 8},     {100, 128, 100 * 100, 9, 100}, {33, 48, 48 * 48, 0, 48},
  };
  for (const Case& t : cases) {
    Grid g = Positional(t.side);
    g.resize(std::max(g.size(), t.capacity), 77);
    const Grid before = g;
    int32_t side = t.side;
    EXPECT_EQ(ResampleGrid(g.data(), t.capacity, side, t.target), t.result) << t.side << "->" << t.target;
    EXPECT_EQ(side, t.newSide);
    if (t.result != 0 || t.side == t.target) {
      EXPECT_EQ(g, before);
    } else {
      EXPECT_EQ(g[0], before[0]);
      EXPECT_EQ(g[size_t(side * side - 1)], before[size_t(t.side * t.side - 1)]);  // corner onto corner
    }
  }
}

}  // namespace
