// Texts that the palettes draw over their own pictures are readable: their colour contrasts with
// the picture behind them (the contrast ratio of relative luminances, at least 4.5).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "quorl/CCanvasResources.h"
#include "quorl/CImVector.h"

namespace {

double Luminance(uint32_t rgb) {
  auto channel = [](uint32_t c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) +
         0.0722 * channel(rgb & 0xFF);
}

double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(PaletteTextContrast, TextsDrawnOverPalettePicturesAreReadable) {
  struct Case {
    const char* file;
    int32_t style;
    const char* picture;  // what lies behind the text
  };
  const Case cases[] = {
      {"timepalette.dat", 5, "progress back"},  // the movie's status line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(" style ") + std::to_string(c.style));
    CCanvasResources res;
    ASSERT_EQ(res.Load(std::string(TARNVALE_DATA_DIR) + "/" + c.file), 0);
    const CFoStyle* style = res.Style(c.style);
    const CIxImage* set = res.PictureSet(c.picture);
    ASSERT_NE(style, nullptr);
    ASSERT_NE(set, nullptr);
    const CImage* back = set->Image(0);
    ASSERT_NE(back, nullptr);
    // Every pixel of the picture, so that a gradient's ends count.
    double worst = 1e9;
    for (int32_t y = 0; y < back->Height(); ++y)
      for (int32_t x = 0; x < back->Width(); ++x)
        worst = std::min(worst, Contrast(style->color & 0xFFFFFF, back->Pixel(x, y) & 0xFFFFFF));
    EXPECT_GE(worst, 4.5);
  }
}

}  // namespace
