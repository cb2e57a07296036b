// The random terrain of a new height field and the fractal steps behind it: growth, in-place
// resampling inside the caller's block, displacement, the Gaussian mask, the zero border and
// normalising.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/Random.h"
#include "quorl/CAppl.h"
#include "terrain/HeightMapTestSupport.h"
#include "terrain/TerrainTestChecksum.h"

using namespace terraintest;

namespace {

class HeightMapGeneration : public ::testing::Test {
 protected:
  CAppl appl;
};

TEST_F(HeightMapGeneration, NewFractalMakesA128TerrainWithZeroBorderAndFullRange) {
  for (const bool symmetric : {false, true}) {
    auto field = MakeField(symmetric);
    QSrand(1234);
    ASSERT_EQ(field->NewFractal(), 0);
    EXPECT_EQ(field->Side(), 128);
    const std::vector<uint16_t> s = MapSamples(*field);
    ASSERT_EQ(s.size(), 128u * 128u);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), 0);
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 65535);
    for (int32_t k = 0; k < 128; ++k) {
      EXPECT_EQ(s[size_t(k)], 0);
      EXPECT_EQ(s[size_t(127 * 128 + k)], 0);
      EXPECT_EQ(s[size_t(k * 128)], 0);
      EXPECT_EQ(s[size_t(k * 128 + 127)], 0);
    }
    EXPECT_DOUBLE_EQ(field->GetLocalBounds().max.x, 64.01);
    EXPECT_DOUBLE_EQ(field->GetLocalBounds().min.z, -64.01);
    const C3dVector& scale = field->Transform().OriginParams().scale;
    EXPECT_DOUBLE_EQ(scale.x, 1.0 / 128);
    EXPECT_DOUBLE_EQ(scale.y, symmetric ? 1.0 / 131070 : 1.0 / 65535);
    EXPECT_EQ(field->Grid().LevelCount(), 3u);
    EXPECT_FALSE(field->GridIsStale());
    // The same seed gives the same terrain on every machine.
    EXPECT_EQ(GridChecksum(s, 128), 4226259269u) << "golden value of seed 1234";
  }
}

TEST_F(HeightMapGeneration, NewFractalNeverWritesAMapSharedWithOthers) {
  auto field = MakeField();
  const std::vector<uint16_t> flat(128 * 128, 777);
  GiveMap(*field, 128, flat);
  auto copy = MakeField();
  ASSERT_EQ(field->CopyTo(copy.get()), 0);
  ASSERT_EQ(copy->HeightMap().Block(), field->HeightMap().Block());
  QSrand(5);
  ASSERT_EQ(field->NewFractal(), 0);
  EXPECT_NE(copy->HeightMap().Block(), field->HeightMap().Block());
  EXPECT_EQ(MapSamples(*copy), flat);
}

TEST_F(HeightMapGeneration, ResampleGridGoesToMultiplesOf16InsideTheBlock) {
  const struct {
    int32_t side, blockSide, target, result, newSide;
  } cases[] = {
      {64, 64, 40, 0, 32},      // down to the multiple of 16 below
      {64, 64, 8, 0, 16},       // never below 16
      {16, 64, 64, 0, 64},      // up inside a block made for it
      {48, 48, 48, 0, 48},      // the side asked for: nothing happens
      {100, 100, 200, 9, 100},  // 192 x 192 does not fit a block of 100 x 100
      {16, 20, 32, 9, 16},      // nor 32 x 32 one of 20 x 20
  };
  for (const auto& c : cases) {
    auto field = MakeField();
    const std::vector<uint16_t> block =
        MapOf(c.blockSide, [](int32_t x, int32_t z) { return 100 * x + 7 * z; });
    GiveMap(*field, c.blockSide, block);
    field->HeightMap().SetGridSize(c.side);
    int32_t side = c.side;
    EXPECT_EQ(field->ResampleGrid(side, c.target), c.result) << c.side << " -> " << c.target;
    EXPECT_EQ(side, c.newSide);
    EXPECT_EQ(field->Side(), c.newSide);
    if (c.result != 0 || c.side == c.target) {
      EXPECT_EQ(MapSamples(*field, block.size()), block) << "nothing written";
    }
  }
}

TEST_F(HeightMapGeneration, ResampleGridInterpolatesBilinearlyAndKeepsTheCorners) {
  auto field = MakeField();
  // Plane heights: bilinear resampling reproduces them up to the truncation.
  const int32_t n = 17;
  const std::vector<uint16_t> plane = MapOf(n, [](int32_t x, int32_t z) { return 3000 * x + 500 * z; });
  std::vector<uint16_t> block(32 * 32, 0);
  std::copy(plane.begin(), plane.end(), block.begin());
  GiveMap(*field, 32, block);
  field->HeightMap().SetGridSize(n);
  int32_t side = n;
  ASSERT_EQ(field->ResampleGrid(side, 32), 0);
  ASSERT_EQ(side, 32);
  const std::vector<uint16_t> s = MapSamples(*field);
  for (int32_t i = 0; i < 32; ++i) {
    for (int32_t j = 0; j < 32; ++j) {
      const double x = j * 16.0 / 31.0, z = i * 16.0 / 31.0;
      EXPECT_NEAR(s[size_t(j + 32 * i)], 3000 * x + 500 * z, 1.0) << j << "," << i;
    }
  }
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[32 * 32 - 1], 3000 * 16 + 500 * 16);
}

TEST_F(HeightMapGeneration, GrowFractalStopsWithTheResampleErrorWhenTheBlockIsTooSmall) {
  const struct {
    int32_t blockSide, target, result, side;
  } cases[] = {
      {128, 128, 0, 128},
      {64, 64, 0, 64},
      {100, 100, 9, 64},  // the step to 128 would run past a block of 100 x 100
      {8, 8, 9, 8},       // even the first step to 16 does not fit
  };
  for (const auto& c : cases) {
    auto field = MakeField();
    GiveMap(*field, c.blockSide, std::vector<uint16_t>(size_t(c.blockSide * c.blockSide), 30000));
    QSrand(9);
    int32_t side = 8;
    field->HeightMap().SetGridSize(8);
    EXPECT_EQ(field->GrowFractal(side, c.target), c.result) << c.blockSide;
    EXPECT_EQ(side, c.side);
    if (c.result == 0) {
      const std::vector<uint16_t> s = MapSamples(*field);
      EXPECT_EQ(*std::max_element(s.begin(), s.end()), 65535) << "normalised";
      EXPECT_EQ(*std::min_element(s.begin(), s.end()), 0);
    }
  }
}

TEST_F(HeightMapGeneration, DisplaceMovesEachSampleByItsOwnDrawAndClamps) {
  struct Case {
    uint16_t h;
    int32_t amplitude;
    int32_t e;  // the half range of the move
  } cases[] = {
      {30000, 0, 1},          // at least 1
      {0, 32767, 8192},       // (0 + 32767 - 16383) >> 1
      {65535, 32767, 24575},  // (32767 + 32767 - 16383) >> 1
      {20000, 4095, 1648},    // (1249 + 4095 - 2047) >> 1
  };
  for (const Case& c : cases) {
    auto field = MakeField();
    GiveMap(*field, 8, std::vector<uint16_t>(64, c.h));
    QSrand(77);
    ASSERT_EQ(field->Displace(8, 8, c.amplitude), 0);
    const std::vector<uint16_t> s = MapSamples(*field);
    QSrand(77);
    for (size_t k = 0; k < s.size(); ++k) {
      const double r = QRand();
      const int64_t expected = int64_t(c.h) + int64_t(r / 32767.0 * 2.0 * c.e + 0.5) - c.e;
      EXPECT_EQ(s[k], std::clamp<int64_t>(expected, 0, 65535)) << c.h << " sample " << k;
    }
  }
}

TEST_F(HeightMapGeneration, MaskBorderAndNormalizeOnSmallGrids) {
  auto field = MakeField();
  // Gaussian mask of a 4 x 4 grid of 65535: the centre (2, 2) keeps its height, (0, 0) lies 8
  // away (squared) and falls by exp(-6.4 / 16 * 8).
  GiveMap(*field, 4, std::vector<uint16_t>(16, 65535));
  ASSERT_EQ(field->GaussianMask(4, 4), 0);
  std::vector<uint16_t> s = MapSamples(*field);
  EXPECT_EQ(s[2 + 4 * 2], 65535);
  EXPECT_EQ(s[0], uint16_t(65535 * std::exp(-3.2)));
  EXPECT_EQ(s[3 + 4 * 2], uint16_t(65535 * std::exp(-0.4)));

  // The border of a 4 wide, 3 high block of rows: only the two inner samples stay.
  GiveMap(*field, 4, std::vector<uint16_t>(16, 7));
  ASSERT_EQ(field->ZeroEdges(4, 3), 0);
  s = MapSamples(*field);
  const std::vector<uint16_t> edged = {0, 0, 0, 0, 0, 7, 7, 0, 0, 0, 0, 0, 7, 7, 7, 7};
  EXPECT_EQ(s, edged);

  const struct {
    std::vector<uint16_t> in, out;
  } normalised[] = {
      {{1000, 3000, 5000, 1000}, {0, 32767, 65535, 0}},
      {{9, 9, 9, 9}, {0, 0, 0, 0}},  // no range: all 0
      {{0, 65535, 1, 65534}, {0, 65535, 1, 65534}},
  };
  for (const auto& c : normalised) {
    GiveMap(*field, 2, c.in);
    ASSERT_EQ(field->Normalize(2, 2), 0);
    EXPECT_EQ(MapSamples(*field), c.out);
  }
}

TEST_F(HeightMapGeneration, StepsRefuseRowsBeyondTheMap) {
  auto field = MakeField();
  EXPECT_EQ(field->Normalize(4, 4), 6) << "no map";
  int32_t side = 8;
  EXPECT_EQ(field->ResampleGrid(side, 16), 6);
  GiveMap(*field, 4, std::vector<uint16_t>(16, 5));
  const struct { int32_t w, h; } bad[] = {{5, 4}, {4, 5}, {0, 4}, {4, -1}};
  for (const auto& b : bad) {
    EXPECT_EQ(field->Displace(b.w, b.h, 100), 16);
    EXPECT_EQ(field->GaussianMask(b.w, b.h), 16);
    EXPECT_EQ(field->ZeroEdges(b.w, b.h), 16);
    EXPECT_EQ(field->Normalize(b.w, b.h), 16);
  }
  EXPECT_EQ(MapSamples(*field), std::vector<uint16_t>(16, 5));
}

}  // namespace
