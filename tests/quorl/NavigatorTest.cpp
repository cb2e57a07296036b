/*
 * Checks the row view over a block or raw pixels: row addresses, clipping to a rectangle and
 * refusal of buffers that are too small. Also checks that rectangle sizes saturate at the 32-bit
 * limits.
 */
#include <gtest/gtest.h>

#include <climits>

#include "quorl/CMemBlock.h"
#include "quorl/CNavigator.h"

namespace {

TEST(Navigator, SquareGridRowsAndSubRectangle) {
  CMemBlock block(4 * 4 * 2);
  auto* s = reinterpret_cast<uint16_t*>(block.Bytes());
  // Each sample holds its own index, so row r, column c reads 4r + c: row 2, column 3 is 11.
  for (int i = 0; i < 16; ++i) s[i] = uint16_t(i);

  CNavigator all(&block, 2, 4);
  ASSERT_TRUE(all.IsValid());
  EXPECT_EQ(all.RowBytes(), 8);
  EXPECT_EQ(all.RowAs<uint16_t>(2)[3], 11);
  EXPECT_EQ(all.Row(4), nullptr);
  EXPECT_EQ(all.Row(-1), nullptr);

  QRect r{1, 1, 3, 9};  // clipped to the grid: rows 1..3, columns 1..2
  CNavigator part(&block, 2, 4, &r);
  EXPECT_EQ(part.Width(), 2);
  EXPECT_EQ(part.Height(), 3);
  EXPECT_EQ(part.RowAs<uint16_t>(0)[0], 5);
  EXPECT_EQ(part.RowAs<uint16_t>(2)[1], 14);
}

// Sizes come from stored edges: they must keep their sign and never wrap, whatever the edges.
TEST(Rect, WidthAndHeightNeverWrap) {
  struct Case {
    QRect r;
    int32_t width, height;
  };
  // Edges are left, top, right, bottom: -3 to 4 is 7 wide, and 5 to 2 is -3 high.
  const Case cases[] = {
      {{-3, 5, 4, 2}, 7, -3},
      {{INT32_MAX, INT32_MAX, INT32_MIN + 6, INT32_MIN}, INT32_MIN, INT32_MIN},
      {{INT32_MIN, 0, INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX},
      {{INT32_MIN, INT32_MIN, -1, 0}, INT32_MAX, INT32_MAX},
      {{-1, 0, INT32_MAX - 1, 1}, INT32_MAX, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.r.Width(), c.width) << c.r.left << ".." << c.r.right;
    EXPECT_EQ(c.r.Height(), c.height) << c.r.top << ".." << c.r.bottom;
  }
}

TEST(Navigator, RefusesBuffersTooSmallForTheirShape) {
  CMemBlock small(10);
  // Four rows of four 2-byte samples need 32 bytes; this block has 10.
  EXPECT_FALSE(CNavigator(&small, 2, 4).IsValid());
  uint32_t pixels[4];
  EXPECT_FALSE(CNavigator(pixels, 2, 2, 4, 4).IsValid());  // row shorter than its samples
  EXPECT_TRUE(CNavigator(pixels, 2, 2, 8, 4).IsValid());
}

}  // namespace
