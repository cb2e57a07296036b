// The canvas compiler's ramps: the stops land on the first and last lines, the lines between are
// interpolated exactly, several stops share the length evenly, and a box is clipped to its picture.
#include <gtest/gtest.h>

#include <cstdint>

#include "quorl/CCanvasResources.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"

namespace {

class CanvasGradient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(res_.Load(TARNVALE_GRADIENT_CANVAS), kResultOK);
    set_ = res_.PictureSet("ramps under test");
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(set_->Count(), 5);
  }
  uint32_t Rgb(int32_t picture, int32_t x, int32_t y) const {
    return set_->Image(picture)->Pixel(x, y) & 0xFFFFFFu;
  }

  CCanvasResources res_;
  const CIxImage* set_ = nullptr;
};

TEST_F(CanvasGradient, DownwardRampStepsOneGreyPerRow) {
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const uint32_t g = uint32_t(255 - y);
      ASSERT_EQ(Rgb(0, x, y), g * 0x010101u) << "row " << y;
    }
  EXPECT_EQ(set_->Image(0)->Pixel(0, 0) >> 24, 0xFFu) << "opaque colours stay opaque";
}

// Nine columns over four segments: every second column is a stop, the ones between halfway.
TEST_F(CanvasGradient, AcrossRampHitsEachStopEvenly) {
  const uint32_t expected[9] = {0x000000, 0x800000, 0xFF0000, 0x808000, 0x00FF00,
                                0x008080, 0x0000FF, 0x8080FF, 0xFFFFFF};
  for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(Rgb(1, x, 1), expected[x]) << "column " << x;
  for (int32_t x = 0; x < 9; ++x) {
    EXPECT_EQ(Rgb(1, x, 0), 0x102030u) << "rows outside the box keep the fill";
    EXPECT_EQ(Rgb(1, x, 2), 0x102030u);
  }
}

// The box reaches past the picture: the ramp keeps its own scale and only the part inside shows.
TEST_F(CanvasGradient, BoxPastThePictureIsClipped) {
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) {
      const uint32_t g = (x < 3 || y < 3) ? 0x80u : uint32_t((255 * (x - 3) + 4) / 9);
      ASSERT_EQ(Rgb(2, x, y), g * 0x010101u) << x << "," << y;
    }
}

TEST_F(CanvasGradient, OneLineBoxTakesTheFirstStopAndOldFormStillDraws) {
  EXPECT_EQ(Rgb(4, 1, 1), 0xFF0000u);
  EXPECT_EQ(Rgb(3, 0, 0), 0x000000u);
  EXPECT_EQ(Rgb(3, 1, 2), 0xFFFFFFu);
}

}  // namespace
