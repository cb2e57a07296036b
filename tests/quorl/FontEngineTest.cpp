/*
 * Checks character conversion, text measuring and text drawing, the last by looking at the pixels
 * left in an image. The metrics from Measure give the box that the ink from Draw must stay in,
 * placed around the baseline point passed to Draw. The drawing tests use the one engine that
 * Engine() returns, so what one draw leaves in it can affect the next. They also need a sans-serif
 * font that fontconfig can find.
 */
#include <gtest/gtest.h>

#include "quorl/CFontEngine.h"
#include "quorl/QuorlTypes.h"

namespace {

// Starts from an inside-out rectangle, so the first differing pixel sets all four sides. Right and
// bottom lie one past the ink: columns 10 to 14 give left 10 and right 15. A picture without ink
// returns the inside-out rectangle, which fails the callers' minimum width checks.
QRect InkBounds(const CImage& im, uint32_t background) {
  QRect r{im.Width(), im.Height(), 0, 0};
  for (int y = 0; y < im.Height(); ++y)
    for (int x = 0; x < im.Width(); ++x)
      if (im.Pixel(x, y) != background) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return r;
}

TEST(FontEngine, WindowsCharactersBecomeUnicode) {
  struct Case {
    uint8_t in;
    char32_t out;
  };
  // 0x80, 0x85 and 0x99 are where Windows-1252 departs from Latin-1: euro sign, ellipsis and trade
  // mark sign. 0x81 has no character there and becomes U+FFFD, the replacement character.
  const Case cases[] = {{'A', U'A'},    {0x80, 0x20AC}, {0x85, 0x2026},
                        {0x99, 0x2122}, {0xE9, 0xE9},   {0x81, 0xFFFD}};
  for (const Case& c : cases) EXPECT_EQ(CFontEngine::WindowsToUnicode(c.in), c.out) << int(c.in);
}

TEST(FontEngine, DrawsWithinMeasuredBoxAndClip) {
  CFontEngine& fe = CFontEngine::Engine();
  ASSERT_FALSE(fe.FontFile("sans-serif", false).empty()) << "no font found through fontconfig";
  CFontEngine::Metrics m;
  ASSERT_EQ(fe.Measure("sans-serif", false, 16, "Hello", m), kResultOK);
  EXPECT_GT(m.width, 20);
  EXPECT_GT(m.ascent, 8);
  // The bold face has heavier, wider strokes on the same line height.
  CFontEngine::Metrics bold;
  ASSERT_EQ(fe.Measure("sans-serif", true, 16, "Hello", bold), kResultOK);
  EXPECT_GT(bold.width, m.width);
  // The upper limit catches a bold face measured at a wrong size, which the check above would
  // accept.
  EXPECT_LT(bold.width, m.width * 3 / 2);
  EXPECT_NEAR(bold.ascent, m.ascent, 2);
  EXPECT_NEAR(bold.descent, m.descent, 2);
  CFontEngine::Metrics longer;
  ASSERT_EQ(fe.Measure("sans-serif", false, 16, "Hello world", longer), kResultOK);
  EXPECT_GT(longer.width, m.width);

  CImage im(100, 40);
  const uint32_t white = 0xFFFFFFFFu;
  im.SetIVs(white);
  // {10, 25} is the start of the baseline, not a corner, so ink may rise above row 25 by the
  // ascent and fall below it by the descent.
  ASSERT_EQ(fe.Draw(im, "sans-serif", false, 16, "Hello", {10, 25}, 0xFF000000u, im.Bounds()), kResultOK);
  QRect ink = InkBounds(im, white);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + m.width + 1);
  EXPECT_GE(ink.top, 25 - m.ascent);
  EXPECT_LE(ink.bottom, 25 + m.descent);
  EXPECT_GT(ink.Width(), m.width / 2) << "the text must actually be drawn";

  // Clipped, the same text leaves exactly the unclipped pixels inside the clip and nothing outside.
  CImage clipped(100, 40);
  clipped.SetIVs(white);
  const QRect clip{0, 0, 20, 40};
  ASSERT_EQ(fe.Draw(clipped, "sans-serif", false, 16, "Hello", {10, 25}, 0xFF000000u, clip), kResultOK);
  // Counted so that the comparison cannot pass on blank pixels alone: with no ink inside the clip
  // in either picture, every pixel would match.
  int inked = 0;
  for (int y = 0; y < clipped.Height(); ++y)
    for (int x = 0; x < clipped.Width(); ++x) {
      const bool inside = x < clip.right;
      ASSERT_EQ(clipped.Pixel(x, y), inside ? im.Pixel(x, y) : white) << x << "," << y;
      inked += inside && clipped.Pixel(x, y) != white;
    }
  EXPECT_GT(inked, 10) << "the part inside the clip must be drawn";
}

// Glyphs are kept per face and size once made: a text drawn again after other sizes and weights
// must come out as it did the first time, and each size must still draw at its own size.
TEST(FontEngine, EachSizeAndWeightKeepsItsOwnGlyphs) {
  CFontEngine& fe = CFontEngine::Engine();
  ASSERT_FALSE(fe.FontFile("sans-serif", false).empty()) << "no font found through fontconfig";
  struct Look {
    CFontEngine::Metrics metrics;
    CImage picture{120, 48};
  };
  // The checks are EXPECT because a gtest ASSERT cannot be used in a function that returns a
  // value. The byte \xE9 ends the literal, since a hex escape would take in any hex digit after
  // it.
  auto draw = [&](int32_t size, bool bold) {
    Look look;
    EXPECT_EQ(fe.Measure("sans-serif", bold, size, "Hag\xE9", look.metrics), kResultOK);
    look.picture.SetIVs(0xFFFFFFFFu);
    EXPECT_EQ(fe.Draw(look.picture, "sans-serif", bold, size, "Hag\xE9", {4, 36}, 0xFF203040u,
                      look.picture.Bounds()),
              kResultOK);
    return look;
  };
  // Loops over the size of the first picture only, which is enough because Look makes every
  // picture 120 x 48.
  auto same = [](const Look& a, const Look& b) {
    if (a.metrics.width != b.metrics.width || a.metrics.ascent != b.metrics.ascent ||
        a.metrics.descent != b.metrics.descent)
      return false;
    for (int y = 0; y < a.picture.Height(); ++y)
      for (int x = 0; x < a.picture.Width(); ++x)
        if (a.picture.Pixel(x, y) != b.picture.Pixel(x, y)) return false;
    return true;
  };
  const Look first = draw(14, false);
  const Look larger = draw(28, false);
  const Look bold = draw(14, true);
  ASSERT_GT(InkBounds(first.picture, 0xFFFFFFFFu).Width(), 10) << "the text must actually be drawn";
  // 28 is twice 14, so the width should about double; one and a half times leaves room for
  // rounding.
  EXPECT_GT(larger.metrics.width, first.metrics.width * 3 / 2);
  EXPECT_GT(larger.metrics.ascent, first.metrics.ascent);
  EXPECT_GT(InkBounds(larger.picture, 0xFFFFFFFFu).Height(), InkBounds(first.picture, 0xFFFFFFFFu).Height());
  EXPECT_FALSE(same(bold, first)) << "the bold face drew as the regular one";
  EXPECT_TRUE(same(draw(14, false), first)) << "the regular 14 changed after other sizes were drawn";
  EXPECT_TRUE(same(draw(28, false), larger));
  EXPECT_TRUE(same(draw(14, true), bold));
}

}  // namespace
