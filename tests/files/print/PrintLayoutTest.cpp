/*
 * Checks the arithmetic that puts a picture on a page, cuts it into bands and picks the paper. The
 * placement and band tests run tables of cases, with a trace naming the failing one. The paper
 * test changes the process environment and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "files/print/PrintLayout.h"

namespace {

struct PlaceCase {
  const char* what;
  int32_t pictureW, pictureH, pageW, pageH;
  double scale;
  bool centre;
  int32_t x, y, w, h;
  // One value serves both axes, since each case passes the same scale for x and y and fitting must
  // keep them equal.
  double fittedScale;
};

TEST(PrintLayout, PlacesAndFitsThePicture) {
  // In the fourth case 4000 x 6000 at 4.0 is 16000 wide; fitting 4800 gives scale 1.2 and height
  // 7200, and fitting 6600 then gives 1.1 and width 4400, centred at x = 200.
  const PlaceCase cases[] = {
      {"150 dpi on 600: too wide, shrunk by 0.8", 1500, 1000, 4800, 6600, 4.0, true, 0, 1700, 4800, 3200,
       3.2},
      {"fits at once: centred", 300, 200, 4800, 6600, 2.0, true, 2100, 3100, 600, 400, 2.0},
      {"too high after the width fits", 1000, 3000, 4800, 6600, 8.0, true, 1300, 0, 2200, 6600, 2.2},
      {"too wide then still too high", 4000, 6000, 4800, 6600, 4.0, true, 200, 0, 4400, 6600, 1.1},
      {"not centred: top-left corner", 300, 200, 4800, 6600, 2.0, false, 0, 0, 600, 400, 2.0},
      {"no rows", 300, 0, 4800, 6600, 2.0, true, 2100, 3300, 600, 0, 2.0},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CPrintPlacement p =
        PlacePicture(c.pictureW, c.pictureH, c.pageW, c.pageH, c.scale, c.scale, c.centre);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.width, c.w);
    EXPECT_EQ(p.height, c.h);
    EXPECT_NEAR(p.scaleX, c.fittedScale, 1e-9);
    EXPECT_NEAR(p.scaleY, c.fittedScale, 1e-9);
    EXPECT_LE(p.x + p.width, c.pageW);
    EXPECT_LE(p.y + p.height, c.pageH);
  }
}

TEST(PrintLayout, BandsCoverEveryRowOnce) {
  const struct {
    int32_t height;
    std::vector<int32_t> bands;
  } cases[] = {
      {300, {128, 128, 44}}, {128, {128}}, {129, {128, 1}}, {1, {1}}, {0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    std::vector<int32_t> bands;
    // Stops at the first result that is not positive, so a height of 0 yields no bands.
    for (int32_t sent = 0, n; (n = NextBandRows(c.height, sent)) > 0; sent += n) bands.push_back(n);
    EXPECT_EQ(bands, c.bands);
  }
}

TEST(PrintLayout, PaperSizesAndTheSystemDefault) {
  EXPECT_EQ(PaperPixels(CPaper::kLetter).width, 5100);
  EXPECT_EQ(PaperPixels(CPaper::kLetter).height, 6600);
  EXPECT_EQ(PaperPixels(CPaper::kA4).width, 4961);
  EXPECT_EQ(PaperPixels(CPaper::kA4).height, 7016);
  EXPECT_EQ(PaperFromName("Letter"), CPaper::kLetter);
  EXPECT_EQ(PaperFromName("a4"), CPaper::kA4);
  // Unknown and null names both fall back to A4.
  EXPECT_EQ(PaperFromName("legal"), CPaper::kA4);
  EXPECT_EQ(PaperFromName(nullptr), CPaper::kA4);

  const char* old = std::getenv("PAPERSIZE");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("PAPERSIZE", "letter", 1);
  EXPECT_EQ(DefaultPaper(), CPaper::kLetter);
  setenv("PAPERSIZE", "a4", 1);
  EXPECT_EQ(DefaultPaper(), CPaper::kA4);
  if (old)
    setenv("PAPERSIZE", saved.c_str(), 1);
  else
    unsetenv("PAPERSIZE");
}

}  // namespace
