// The per-pixel picture operations of the texture and terrain editors: grey, weighted blends and
// scaling of one colour, and the channel copies, negations, mixes and resampling of pictures.
#include <gtest/gtest.h>

#include <functional>

#include "quorl/CImVector.h"
#include "quorl/CImage.h"

namespace {

// Each word holds alpha in its top byte, then red, green and blue. The methods ending in an
// underscore change the vector in place, so their lambdas work on a copy and return it. In every
// case the alpha of the input must come out unchanged.
TEST(ImVectorOperations, GreyBlendAndScaleOfOneColour) {
  struct Case {
    const char* what;
    std::function<CImVector(CImVector)> op;
    uint32_t in, expect;
  };
  const Case cases[] = {
      {"grey of pure red", [](CImVector v) { return v.Gray(); }, 0x11FF0000u, 0x114C4C4Cu},  // 0.299 x 255
      {"grey of pure green", [](CImVector v) { return v.Gray(); }, 0x2200FF00u, 0x22969696u},
      {"grey of pure blue", [](CImVector v) { return v.Gray(); }, 0x330000FFu, 0x331D1D1Du},
      {"grey of white", [](CImVector v) { return v.Gray(); }, 0x00FFFFFFu, 0x00FFFFFFu},
      {"blend none",
       [](CImVector v) {
         // The other colour's alpha is FF against 40 here, so a blend that touched alpha would
         // show.
         v.Blend255_(0, CImVector(0xFFFFFFFFu));
         return v;
       },
       0x40102030u, 0x40102030u},
      {"blend all",
       [](CImVector v) {
         v.Blend255_(255, CImVector(0x00FFFFFFu));
         return v;
       },
       0x40102030u, 0x40FFFFFFu},
      // (0 x 155 + 255 x 100 + 127) / 255 = 100: rounded, not floored.
      {"blend part",
       [](CImVector v) {
         v.Blend255_(100, CImVector(0x00FFFFFFu));
         return v;
       },
       0x7F000000u, 0x7F646464u},
      {"blend weight clamped",
       [](CImVector v) {
         // 900 counts as 255 and gives exactly the other colour. Unclamped, the own colour's
         // weight would be 255 - 900, below zero.
         v.Blend255_(900, CImVector(0x00010203u));
         return v;
       },
       0x7FFFFFFFu, 0x7F010203u},
      {"scale to zero",
       [](CImVector v) {
         v.Scale255RGB_(0);
         return v;
       },
       0x80FF8040u, 0x80000000u},
      {"scale whole",
       [](CImVector v) {
         v.Scale255RGB_(255);
         return v;
       },
       0x80FF8040u, 0x80FF8040u},
      // 255 x 45 / 255 = 45; 128 x 45 / 255 = 22.6 -> 23; 64 x 45 / 255 = 11.3 -> 11.
      {"scale part",
       [](CImVector v) {
         v.Scale255RGB_(45);
         return v;
       },
       0x80FF8040u, 0x802D170Bu},
      {"scale clamped below",
       [](CImVector v) {
         // A weight below 0 counts as 0, which gives black with the alpha kept.
         v.Scale255RGB_(-5);
         return v;
       },
       0x80FF8040u, 0x80000000u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.op(CImVector(c.in)).v, c.expect) << c.what;
}

// A 4 x 3 picture whose every pixel differs in every byte.
CImage Numbered(uint32_t base) {
  // With n = y x 4 + x, the bytes grow by n, 2n, 3n and 4n from the top down, so a mixed-up
  // channel or position shows. n ends at 11, so the low byte grows by at most 44; with the bases
  // used here, such as 0xD0 + 44 = 0xFC, no byte carries into its neighbour.
  CImage im(4, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) im.SetPixel(x, y, base + 0x01020304u * uint32_t(y * 4 + x));
  return im;
}

TEST(ImageOperations, ChannelOperationsKeepToTheActiveAreaAndTheOtherChannels) {
  const CImage source = Numbered(0xA0B0C0D0u);
  struct Case {
    const char* what;
    std::function<void(CImage&)> op;
    std::function<uint32_t(uint32_t own, uint32_t src)> expect;  // inside the active area
  };
  // The lambdas hold the source by reference, so it must outlive this table. The grey case takes
  // its expectation from CImVector's Gray and so shows only that the picture applies it to each
  // pixel; the grey values themselves are checked in the test above.
  const Case cases[] = {
      {"colour copy", [&](CImage& im) { EXPECT_EQ(im.CopyIVsRGB(source), 0); },
       [](uint32_t own, uint32_t src) { return (own & 0xFF000000u) | (src & 0xFFFFFFu); }},
      {"alpha copy", [&](CImage& im) { EXPECT_EQ(im.CopyIVsA(source), 0); },
       [](uint32_t own, uint32_t src) { return (own & 0xFFFFFFu) | (src & 0xFF000000u); }},
      {"colour set", [](CImage& im) { im.SetIVsRGB(0x12345678u); },
       [](uint32_t own, uint32_t) { return (own & 0xFF000000u) | 0x345678u; }},
      {"colour negated", [](CImage& im) { im.NegateIVsRGB(); },
       [](uint32_t own, uint32_t) { return own ^ 0x00FFFFFFu; }},
      {"alpha negated", [](CImage& im) { im.NegateIVsA(); },
       [](uint32_t own, uint32_t) { return own ^ 0xFF000000u; }},
      {"grey", [](CImage& im) { im.DesaturateIVs(); },
       [](uint32_t own, uint32_t) { return CImVector(own).Gray().v; }},
  };
  // Right and bottom are exclusive, so the area is columns 1 and 2 of rows 1 and 2: four of the
  // twelve pixels.
  const QRect active{1, 1, 3, 3};  // left, top, right, bottom
  for (const Case& c : cases) {
    // Every case starts from a fresh picture, so no operation works on the result of another.
    CImage im = Numbered(0x10203040u);
    // Taken before the operation, because it supplies both the input of the expected value and the
    // pixels that must stay outside the area.
    const CImage before = im;
    im.SetActiveArea(active);
    c.op(im);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        const bool inside = x >= active.left && x < active.right && y >= active.top && y < active.bottom;
        const uint32_t want = inside ? c.expect(before.Pixel(x, y), source.Pixel(x, y)) : before.Pixel(x, y);
        EXPECT_EQ(im.Pixel(x, y), want) << c.what << " at " << x << "," << y;
      }
  }
}

TEST(ImageOperations, SourceCopiesFollowTheDrawingOriginAndRefuseAnInvalidSource) {
  const CImage source = Numbered(0x01000000u);
  CImage im(4, 3);
  im.SetOrigin({-2, 0});  // the source's (0, y) lands at (2, y)
  ASSERT_EQ(im.CopyIVsRGB(source), 0);
  // The new picture's alpha is 0 and a colour copy leaves it so, hence the source's alpha is
  // masked off. Column 3 reads source column 3 - 2 = 1 in the same way.
  EXPECT_EQ(im.Pixel(2, 1), source.Pixel(0, 1) & 0xFFFFFFu);
  EXPECT_EQ(im.Pixel(3, 2), source.Pixel(1, 2) & 0xFFFFFFu);
  EXPECT_EQ(im.Pixel(1, 1), 0u) << "left of the placed source nothing changes";
  // A picture made without a size has no pixels to copy; both copies answer 9 for it.
  const CImage none;
  EXPECT_EQ(im.CopyIVsRGB(none), 9);
  EXPECT_EQ(im.CopyIVsA(none), 9);
}

TEST(ImageOperations, TwoSourceBlendWeighsEveryByte) {
  // Pixel 0 mixes white with black in all four bytes. Pixel 1 has a different value in each byte
  // of the first source, so swapped channels show.
  CImage a(2, 1), b(2, 1), out(2, 1);
  a.SetIVs(0xFFFFFFFFu);
  b.SetIVs(0x00000000u);
  a.SetPixel(1, 0, 0x80402010u);
  b.SetPixel(1, 0, 0x00204060u);
  struct Case {
    int32_t amount;
    uint32_t first, second;
  };
  // byte = (A x amount + B x (256 - amount)) / 256, truncated.
  const Case cases[] = {
      {256, 0xFFFFFFFFu, 0x80402010u}, {0, 0x00000000u, 0x00204060u}, {128, 0x7F7F7F7Fu, 0x40303038u},
      {64, 0x3F3F3F3Fu, 0x2028384Cu},   // 0x80 / 4 = 0x20, (0x40 + 3 x 0x20) / 4 = 0x28 ...
      {400, 0xFFFFFFFFu, 0x80402010u},  // clamped to 256
  };
  for (const Case& c : cases) {
    // The same output is used for every amount, so a blend must replace what is there and not add
    // to it. Alpha is weighed like the colours: at 128, pixel 1 gets alpha (0x80 + 0) / 2 = 0x40
    // and blue (0x10 + 0x60) / 2 = 0x38.
    ASSERT_EQ(out.BlendIVs(c.amount, a, b), 0);
    EXPECT_EQ(out.Pixel(0, 0), c.first) << c.amount;
    EXPECT_EQ(out.Pixel(1, 0), c.second) << c.amount;
  }
  EXPECT_EQ(out.BlendIVs(128, a, CImage()), 9);
}

TEST(ImageOperations, ResampleFillsOnlyTheActiveAreaWithTheWholeSource) {
  CImage source(2, 2);
  source.SetPixel(0, 0, 0xFF000000u);
  source.SetPixel(1, 0, 0xFF0000FFu);
  source.SetPixel(0, 1, 0xFF00FF00u);
  source.SetPixel(1, 1, 0xFFFF0000u);
  CImage nearest(6, 6), smooth(6, 6);
  // This word has alpha 0x11 while every source pixel has FF, so an untouched border cannot be
  // mistaken for a resampled pixel.
  nearest.SetIVs(0x11111111u);
  smooth.SetIVs(0x11111111u);
  nearest.SetActiveArea({1, 1, 5, 5});
  smooth.SetActiveArea({1, 1, 5, 5});
  // The second argument chooses the filter: 0 is nearest, 1 is bilinear.
  ASSERT_EQ(nearest.Resample(source, 0), 0);
  ASSERT_EQ(smooth.Resample(source, 1), 0);
  // Nearest: each source pixel becomes a 2 x 2 block of the area.
  EXPECT_EQ(nearest.Pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(nearest.Pixel(2, 2), 0xFF000000u);
  EXPECT_EQ(nearest.Pixel(3, 1), 0xFF0000FFu);
  EXPECT_EQ(nearest.Pixel(4, 4), 0xFFFF0000u);
  // Bilinear: the area's corners keep the source's corners, the middle mixes them.
  EXPECT_EQ(smooth.Pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(smooth.Pixel(4, 4), 0xFFFF0000u);
  // Only the source's top right pixel has any blue, so a value strictly between 0 and 255 proves
  // that it was mixed with others.
  const CImVector mixed(smooth.Pixel(2, 2));
  EXPECT_GT(mixed.Blue(), 0);
  EXPECT_LT(mixed.Blue(), 255);
  for (const CImage* im : {&nearest, &smooth})
    for (int32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(im->Pixel(0, i), 0x11111111u) << "outside the area nothing changes";
      EXPECT_EQ(im->Pixel(5, i), 0x11111111u);
      EXPECT_EQ(im->Pixel(i, 0), 0x11111111u);
    }
  EXPECT_EQ(nearest.Resample(source, 2), 16) << "no such filter";
  EXPECT_EQ(nearest.Resample(CImage(), 1), 9);
  CImage empty(3, 3);
  // Left equals right, so the area has no columns. That is refused with the same code as an
  // unknown filter.
  empty.SetActiveArea({1, 1, 1, 3});
  EXPECT_EQ(empty.Resample(source, 0), 16);
  // A picture resampled into part of itself reads the pixels as they were.
  CImage self(2, 2);
  self.SetPixel(0, 0, 1);
  self.SetPixel(1, 0, 2);
  self.SetPixel(0, 1, 3);
  self.SetPixel(1, 1, 4);
  // The area is one pixel, and that pixel also belongs to the source. Its centre falls at 0.5 x 2
  // = 1 in both directions, which picks source pixel (1, 1), the value 4.
  self.SetActiveArea({1, 0, 2, 1});
  ASSERT_EQ(self.Resample(self, 0), 0);
  EXPECT_EQ(self.Pixel(1, 0), 4u) << "the middle of the 2 x 2 source, as it was";
}

}  // namespace
