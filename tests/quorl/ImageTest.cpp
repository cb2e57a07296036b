/*
 * Checks the colour word, the picture class and the navigator that reaches into a picture's
 * pixels. Small pictures are filled with flat colours or with words that tell their position, one
 * operation is applied and single pixels are compared. Copies and blends are clipped to the
 * pictures, and a blend is also placed by the target's origin. A navigator works on the picture's
 * own pixels, so what is written through it shows in the picture.
 */
#include <gtest/gtest.h>

#include "quorl/CImNavigator.h"
#include "quorl/CImage.h"
#include "quorl/QuorlTypes.h"

namespace {

// Each pixel's word made from its coordinates, so a misplaced copy shows.
void Number(CImage& im) {
  // Pixel (2, 1) gets 1 x 100 + 2 = 102, so an expected value reads as row, then column. The words
  // differ only while the picture is at most 100 wide.
  for (int y = 0; y < im.Height(); ++y)
    for (int x = 0; x < im.Width(); ++x) im.SetPixel(x, y, 0xFF000000u | uint32_t(y * 100 + x));
}

TEST(ImVector, BlendRGBFloorsBothWays) {
  struct Case {
    uint8_t own, other;
    int32_t w;
    uint8_t expect;
  };
  const Case cases[] = {
      {0, 255, 256, 255}, {0, 255, 128, 127},  // floor(255*128/256) = 127
      {255, 0, 128, 127},                      // 255 + floor(-127.5) = 127
      {10, 11, 128, 10},  {11, 10, 128, 10},   // +0.5 floors to 0, -0.5 floors to -1
      {100, 200, 0, 100},
  };
  for (const Case& c : cases) {
    CImVector v(c.own, c.own, c.own, 77);
    v.BlendRGB_(c.w, CImVector(c.other, c.other, c.other, 3));
    EXPECT_EQ(v.Red(), c.expect) << int(c.own) << "->" << int(c.other) << " w " << c.w;
    EXPECT_EQ(v.Blue(), c.expect);
    EXPECT_EQ(v.Alpha(), 77) << "alpha must stay";
  }
  CImVector set;
  // Set with three values makes the colour opaque: the top byte becomes FF.
  set.Set(1, 2, 3);
  EXPECT_EQ(set.v, 0xFF010203u);
}

TEST(Image, CreateResizeAndRefusals) {
  CImage im;
  EXPECT_FALSE(im.IsValid());
  EXPECT_EQ(im.Create(-1, 4), kResultOutOfRange);
  // The product is 2^40 pixels, which would wrap to 0 in 32 bits, so the refusal depends on the
  // size being judged without such a wrap.
  EXPECT_EQ(im.Create(1 << 20, 1 << 20), kResultOutOfMemory);
  ASSERT_EQ(im.Create(3, 2), kResultOK);
  Number(im);
  ASSERT_EQ(im.Resize(4, 3), kResultOK);
  EXPECT_EQ(im.Pixel(2, 1), 0xFF000000u | 102u);
  EXPECT_EQ(im.Pixel(3, 2), 0u) << "new pixels start at 0";
  EXPECT_EQ(im.Pixel(-1, 0), 0u);
  // With false the old pixels are dropped: (1, 1) held 101 and now reads 0. The active area
  // becomes the whole of the new size.
  ASSERT_EQ(im.Resize(2, 2, false), kResultOK);
  EXPECT_EQ(im.Pixel(1, 1), 0u);
  EXPECT_EQ(im.ActiveArea(), (QRect{0, 0, 2, 2}));
  // The area is cut to the 2 x 2 picture: top -5 becomes 0 and right 9 becomes 2.
  im.SetActiveArea({1, -5, 9, 1});
  EXPECT_EQ(im.ActiveArea(), (QRect{1, 0, 2, 1}));
}

TEST(Image, BlitClipsOnBothSides) {
  struct Case {
    QRect src;
    int dx, dy;
    int px, py;
    uint32_t expect;
  };
  // Clipping must not shift the rest. With a source corner of (-1, -1) placed at (0, 0), source
  // pixel (1, 1), word 101, still lands at (2, 2). With a target of (-2, -2), the first pixel
  // shown is source (2, 2), word 202.
  const Case cases[] = {
      {{0, 0, 2, 2}, 1, 1, 2, 2, 101},  // plain copy
      {{-1, -1, 2, 2}, 0, 0, 1, 1, 0},  // source clipped: (-1,-1) maps to (0,0)
      {{-1, -1, 2, 2}, 0, 0, 2, 2, 101}, {{0, 0, 4, 4}, -2, -2, 0, 0, 202},  // destination clipped
      {{2, 1, 4, 3}, 3, 3, 3, 3, 102},
  };
  for (const Case& c : cases) {
    CImage src(4, 4), dst(4, 4);
    Number(src);
    dst.Blit(src, c.src, c.dx, c.dy);
    uint32_t got = dst.Pixel(c.px, c.py);
    // An expected 0 means source pixel (0, 0), whose colour is 0 under an alpha of FF, so that
    // case compares the low 24 bits only.
    EXPECT_EQ(c.expect ? got : got & 0xFFFFFFu, c.expect ? (0xFF000000u | c.expect) : 0u)
        << c.dx << "," << c.dy << " at " << c.px << "," << c.py;
  }
  CImage self(4, 1);
  Number(self);
  // Copied left to right in place, column 0 would be repeated along the row. The result 0, 1, 2
  // needs each pixel read before it is overwritten.
  self.Blit(self, {0, 0, 3, 1}, 1, 0);  // overlapping move to the right
  EXPECT_EQ(self.Pixel(1, 0) & 0xFFFF, 0u);
  EXPECT_EQ(self.Pixel(2, 0) & 0xFFFF, 1u);
  EXPECT_EQ(self.Pixel(3, 0) & 0xFFFF, 2u);
}

TEST(Image, SetIVsAndStateByte) {
  CImage im(3, 3);
  im.SetIVs(0x80112233u);
  QRect r{1, 1, 9, 9};
  im.SetIVs(0xFF000000u, &r);
  EXPECT_EQ(im.Pixel(0, 0), 0x80112233u);
  EXPECT_EQ(im.Pixel(2, 2), 0xFF000000u);
  im.SetIVsA(0);
  EXPECT_EQ(im.Pixel(0, 0), 0x00112233u) << "colours stay when the state byte is cleared";
}

TEST(Image, BlendByAlphaLevelAndOrigin) {
  CImage dst(4, 4), src(2, 2);
  dst.SetIVs(CImVector(0, 0, 0, 10).v);
  src.SetIVs(CImVector(200, 100, 0, 255).v);
  src.SetPixel(1, 1, CImVector(200, 100, 0, 0).v);  // transparent corner
  dst.SetOrigin({-1, -2});                          // source (0,0) lands at (1,2)
  ASSERT_EQ(dst.BlendIVs(src, 128), kResultOK);
  // An opaque source at level 128 gives 200 x 128 / 256 = 100 and 100 x 128 / 256 = 50, while the
  // target keeps its alpha of 10.
  EXPECT_EQ(CImVector(dst.Pixel(1, 2)), CImVector(100, 50, 0, 10));
  EXPECT_EQ(CImVector(dst.Pixel(2, 3)), CImVector(0, 0, 0, 10)) << "alpha 0 leaves it";
  EXPECT_EQ(CImVector(dst.Pixel(0, 0)), CImVector(0, 0, 0, 10)) << "outside untouched";

  CImage base(2, 1), other(2, 1);
  base.SetIVs(CImVector(0, 0, 0, 5).v);
  other.SetIVs(CImVector(255, 255, 255, 0).v);  // RGB blending ignores the source alpha
  ASSERT_EQ(base.BlendIVsRGB(other, 64), kResultOK);
  // 255 x 64 / 256 = 63.75 is floored to 63.
  EXPECT_EQ(CImVector(base.Pixel(1, 0)), CImVector(63, 63, 63, 5));
  EXPECT_NE(base.BlendIVsRGB(CImage(), 64), kResultOK);
}

TEST(Image, CopyIVsTakesSizeAndRefusesInvalid) {
  CImage src(3, 2), dst(1, 1);
  Number(src);
  ASSERT_EQ(dst.CopyIVs(src), kResultOK);
  EXPECT_EQ(dst.Width(), 3);
  EXPECT_EQ(dst.Pixel(2, 1), src.Pixel(2, 1));
  EXPECT_EQ(dst.CopyIVs(CImage()), kResultOutOfMemory);
  EXPECT_EQ(dst.Width(), 3) << "a failed copy leaves the picture alone";
}

TEST(Image, ResampleKeepsFlatAreasAndInterpolates) {
  CImage im(2, 1);
  im.SetPixel(0, 0, CImVector(0, 0, 0, 255).v);
  im.SetPixel(1, 0, CImVector(255, 255, 255, 255).v);
  ASSERT_EQ(im.Resample(4, 2), kResultOK);
  ASSERT_EQ(im.Width(), 4);
  EXPECT_EQ(CImVector(im.Pixel(0, 0)).Red(), 0);
  EXPECT_EQ(CImVector(im.Pixel(3, 1)).Red(), 255);
  // Column 1 of 4 lies nearer the black pixel than the white one, so its value must stay in the
  // lower half.
  int mid = CImVector(im.Pixel(1, 0)).Red();
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 128);
  EXPECT_EQ(CImVector(im.Pixel(1, 0)).Alpha(), 255);
  EXPECT_EQ(im.Resample(0, 3), kResultOutOfRange);

  // Weights that did not add up to one would change a flat colour. 5 x 7 to 2 x 3 is no whole
  // ratio in either direction.
  CImage flat(5, 7);
  flat.SetIVs(0x80402010u);
  ASSERT_EQ(flat.Resample(2, 3), kResultOK);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(flat.Pixel(x, y), 0x80402010u);
}

TEST(ImNavigator, RowsOfWholeAndPart) {
  CImage im(4, 3);
  Number(im);
  CImNavigator all(im);
  EXPECT_EQ(all.LastColumn(), 3);
  EXPECT_EQ(all.LastRow(), 2);
  EXPECT_EQ(all.PixelCount(), 12);
  EXPECT_EQ(all.RowBytes(), 16);
  // The part is cut to columns 1 to 3, hence width 3. PixelAt counts from the part's corner, so
  // (0, 0) is picture pixel (1, 1) and (2, 1) is (3, 2); a column past the end gives null.
  QRect r{1, 1, 9, 3};
  CImNavigator part(im, &r);
  ASSERT_TRUE(part.IsValid());
  EXPECT_EQ(part.Width(), 3);
  EXPECT_EQ(*part.PixelAt(0, 0) & 0xFFFF, 101u);
  EXPECT_EQ(part.PixelAt(3, 0), nullptr);
  *part.PixelAt(2, 1) = 7;
  EXPECT_EQ(im.Pixel(3, 2), 7u);
  QRect outside{10, 10, 12, 12};
  EXPECT_FALSE(CImNavigator(im, &outside).IsValid());
}

}  // namespace
