/*
 * Checks a gradient kept as a table of colours, which is filled range by range and then laid over
 * an image. A later range overwrites the entries it shares with an earlier one, so the order of
 * the SetRange calls decides the expected table.
 */
#include <gtest/gtest.h>

#include "quorl/CSpGradient.h"
#include "quorl/QuorlTypes.h"

namespace {

// The marker of the colour picker: white over the whole range, then alpha stops.
TEST(SpGradient, RangesInterpolateEveryChannelWithExactEnds) {
  CSpGradient g;
  ASSERT_EQ(g.Count(), 513);
  ASSERT_EQ(g.SetRange(0, 512, 0xFFFFFFFFu, 0xFFFFFFFFu), kResultOK);
  ASSERT_EQ(g.SetRange(0, 51, 0x00000000u, 0xFF000000u), kResultOK);
  ASSERT_EQ(g.SetRange(256, 307, 0xFF000000u, 0x7F000000u), kResultOK);
  // Entry 307 ends the range before and starts this one. Both give it 0x7F000000, so the seam has
  // no step.
  ASSERT_EQ(g.SetRange(307, 512, 0x7F000000u, 0x00000000u), kResultOK);
  struct Case {
    int32_t i;
    uint32_t expect;
  };
  const Case cases[] = {
      {0, 0x00000000u},   {51, 0xFF000000u},  {52, 0xFFFFFFFFu}, {255, 0xFFFFFFFFu}, {256, 0xFF000000u},
      {307, 0x7F000000u}, {512, 0x00000000u}, {26, 0x82000000u},  // 255 * 26 / 51 = 130 (rounded)
  };
  for (const Case& c : cases) EXPECT_EQ(g.Entry(c.i), c.expect) << c.i;
  EXPECT_EQ(g.SetRange(600, 700, 0, 0), kResultOutOfRange);
  EXPECT_EQ(g.SetRange(10, 5, 0, 0), kResultOutOfRange);
  EXPECT_EQ(g.SetRange(-10, 0, 0x11223344u, 0x11223344u), kResultOK) << "clipped to the entries";
  EXPECT_EQ(g.Entry(0), 0x11223344u);
  g.ApplyColor(0x00ABCDEFu);
  EXPECT_EQ(g.Entry(256), 0xFFABCDEFu) << "alpha kept, colour replaced";
}

TEST(SpGradient, ImageAlongTheLongerSideWithinTheActiveArea) {
  CSpGradient g(3);
  g.SetRange(0, 2, 0xFF000000u, 0xFF0000FEu);  // blue 0, 127, 254
  CImage bar(5, 2);
  // Five pixels span three entries, so pixel 2 falls on entry 2 x 2 / 4 = 1 and pixel 4 on entry
  // 2.
  ASSERT_EQ(g.ComputeImage(bar), kResultOK);
  EXPECT_EQ(bar.Pixel(0, 1), 0xFF000000u);
  EXPECT_EQ(bar.Pixel(2, 0), 0xFF00007Fu);
  EXPECT_EQ(bar.Pixel(4, 1), 0xFF0000FEu);
  CImage marker(2, 5);
  g.ComputeImage(marker);
  EXPECT_EQ(marker.Pixel(1, 4), 0xFF0000FEu) << "taller than wide: laid from top to bottom";
  CImage box(4, 1);
  box.SetIVs(0xFFFFFFFFu);
  box.SetActiveArea({2, 0, 4, 1});
  box.SetIVs(0xFF00FF00u);
  EXPECT_EQ(box.Pixel(1, 0), 0xFFFFFFFFu) << "fills leave what lies outside the active area";
  EXPECT_EQ(box.Pixel(2, 0), 0xFF00FF00u);
  // The whole gradient is fitted into the two active columns, so column 3 already shows the last
  // entry.
  g.ComputeImage(box);
  EXPECT_EQ(box.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(box.Pixel(3, 0), 0xFF0000FEu);
}

}  // namespace
