// The filter panel's transfer curve: its identity ramp, smoothing, application to a grid, its
// picture and the curve read back from a picture.
#include "terrain/CFilterProfile.h"

#include <gtest/gtest.h>

#include <vector>

#include "quorl/CImVector.h"
#include "quorl/CImage.h"
#include "terrain/TerrainGridOps.h"

namespace {

TEST(FilterProfile, IdentityRampSmoothingAndApply) {
  CFilterProfile profile;
  EXPECT_EQ(profile.Point(0), 0);
  EXPECT_EQ(profile.Point(1), 516);
  EXPECT_EQ(profile.Point(64), 33025);
  EXPECT_EQ(profile.Point(127), 65535);

  // Without interpolation: 128 output levels.
  std::vector<uint16_t> grid = {65535, 516, 515, 1032, 30000, 20000, 0, 65000, 40000};
  profile.Apply(grid.data(), 3, 0, 30000);
  const std::vector<uint16_t> applied = {65535, 0, 0, 516, 29929, 19608, 0, 65000, 40000};
  EXPECT_EQ(grid, applied) << "516 falls to point 0; samples outside the band 0..30000 stay";

  // A spike and a step: inner points take (p[i-1] + 2 p[i] + p[i+1]) >> 2 of the old points.
  for (int32_t i = 0; i < CFilterProfile::kPoints; ++i) profile.SetPoint(i, i < 64 ? 0 : 1000);
  profile.SetPoint(0, 4000);
  profile.SetPoint(127, 3);
  profile.Smooth();
  const struct {
    int32_t i;
    uint16_t value;
  } smoothed[] = {{0, 4000}, {1, 1000}, {2, 0}, {63, 250}, {64, 750}, {65, 1000}, {126, 750}, {127, 3}};
  for (const auto& c : smoothed) EXPECT_EQ(profile.Point(c.i), c.value) << c.i;
  profile.Reset();
  EXPECT_EQ(profile.Point(1), 516);
}

TEST(FilterProfile, DrawsGreyAboveTheCurveAndTheColumnColourBelow) {
  CFilterProfile profile;
  for (int32_t i = 0; i < CFilterProfile::kPoints; ++i) profile.SetPoint(i, uint16_t(i < 64 ? 16384 : 65535));
  CImage picture(4, 8);
  const CFilterColumn columns[4] = {{0x00FF0000u, 0}, {0x0000FF00u, 0}, {0x000000FFu, 0}, {0x00123456u, 0}};
  ASSERT_TRUE(profile.Draw(&picture, columns, 4, 0));
  // Columns 0 and 1 read points 0 and 31 (height a quarter): grey down to row trunc(8 x 0.75) = 5.
  // Columns 2 and 3 read points 63 and 95: point 63 is a quarter too, 95 full height.
  const int32_t greyRows[4] = {5, 5, 5, 0};
  for (int32_t x = 0; x < 4; ++x) {
    for (int32_t y = 0; y < 8; ++y) {
      EXPECT_EQ(picture.Pixel(x, y), y < greyRows[x] ? 0x7F7F7Fu : columns[x].colour) << x << "," << y;
    }
  }
  ASSERT_TRUE(profile.Draw(&picture, nullptr, 0, CFilterProfile::kModeBlack));
  EXPECT_EQ(picture.Pixel(0, 7), 0u);
  EXPECT_EQ(picture.Pixel(0, 0), 0x7F7F7Fu);
  EXPECT_FALSE(profile.Draw(&picture, columns, 3, 0)) << "fewer colours than columns";
  EXPECT_FALSE(profile.Draw(nullptr, columns, 4, 0));
  CImage empty;
  EXPECT_FALSE(profile.Draw(&empty, columns, 4, 0));
}

TEST(FilterProfile, SetFromImageReadsTheFirstRowBackwards) {
  CFilterProfile profile;
  CImage picture(300, 2);
  for (int32_t x = 0; x < 300; ++x) {
    picture.SetPixel(x, 0, CImVector(uint8_t(x), 9, 9).v);
    picture.SetPixel(x, 1, CImVector(200, 200, 200).v);  // only the first row counts
  }
  ASSERT_TRUE(profile.SetFromImage(&picture));
  EXPECT_EQ(profile.Point(127), 0);
  EXPECT_EQ(profile.Point(1), 126 * 256);
  EXPECT_EQ(profile.Point(0), (299 & 255) * 256) << "pixels from 128 on land on point 0, the last winning";
  CImage narrow(3, 1);
  narrow.SetIVs(CImVector(255, 0, 0).v);
  ASSERT_TRUE(profile.SetFromImage(&narrow));
  EXPECT_EQ(profile.Point(127), 65280);
  EXPECT_EQ(profile.Point(125), 65280);
  EXPECT_EQ(profile.Point(124), 3 * 256) << "untouched: pixel 3 of the wide picture";
  EXPECT_FALSE(profile.SetFromImage(nullptr));
  CImage empty;
  EXPECT_FALSE(profile.SetFromImage(&empty));
}

}  // namespace
