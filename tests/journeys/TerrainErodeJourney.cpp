// The terrain editor's Erode as a user tries it on a new terrain: one click shows its work on the
// 2D map (bright is high, dark is low), and a press held for seconds wears the terrain down into
// valleys without turning it into a black field of needles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "journeys/DialogSteps.h"

namespace {

constexpr const char* kErodeEditor = "terrain editor";

// The grey level of a pixel of the 2D map (its channels' mean).
int32_t ErodeMapLevel(uint32_t pixel) {
  return int32_t(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
}

// The map without its one-pixel frame.
QRect ErodeMapInside(const QRect& map) { return {map.left + 2, map.top + 2, map.right - 2, map.bottom - 2}; }

// What the map tells of the surface: its mean level (material moved along, not lost), the share
// of specks (a pixel far brighter than every pixel two away: a needle left standing; a sample
// covers 2 x 2 pixels of the map) and the mean step between side by side pixels (how rough the
// surface is).
struct SurfaceReading {
  double mean = 0;
  double specks = 0;
  double roughness = 0;
};

SurfaceReading ReadSurface(const CImage& screen, const QRect& map) {
  SurfaceReading r;
  const QRect inside{map.left + 3, map.top + 3, map.right - 3, map.bottom - 3};
  for (int32_t y = inside.top; y < inside.bottom; ++y) {
    for (int32_t x = inside.left; x < inside.right; ++x) {
      const int32_t v = ErodeMapLevel(screen.Pixel(x, y));
      r.mean += v;
      int32_t around = 0;
      for (int32_t d = -2; d <= 2; ++d) {
        around = std::max(
            {around, ErodeMapLevel(screen.Pixel(x + d, y - 2)), ErodeMapLevel(screen.Pixel(x + d, y + 2)),
             ErodeMapLevel(screen.Pixel(x - 2, y + d)), ErodeMapLevel(screen.Pixel(x + 2, y + d))});
      }
      r.specks += v > around + 40 ? 1 : 0;
      r.roughness += std::abs(ErodeMapLevel(screen.Pixel(x + 1, y)) - v);
    }
  }
  const double count = double(inside.Width()) * inside.Height();
  r.mean /= count;
  r.specks /= count;
  r.roughness /= count;
  return r;
}

// The share of the map's pixels whose level moved by more than `levels` between two screens.
double ErodedShare(const CImage& a, const CImage& b, const QRect& map, int32_t levels) {
  const QRect inside = ErodeMapInside(map);
  double moved = 0;
  for (int32_t y = inside.top; y < inside.bottom; ++y)
    for (int32_t x = inside.left; x < inside.right; ++x)
      moved += std::abs(ErodeMapLevel(a.Pixel(x, y)) - ErodeMapLevel(b.Pixel(x, y))) > levels ? 1 : 0;
  return moved / (double(inside.Width()) * inside.Height());
}

}  // namespace

TEST(Journey, ErodeShowsOnAClickAndAHeldPressKeepsTheSurface) {
  Journey j("terrain_erode");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "terrain"));
  {
    const CImage before = j.Screen();
    ASSERT_TRUE(j.MenuCommand("Objects", "Edit Object"));
    ASSERT_TRUE(WaitForDialog(j, kErodeEditor, before));
  }
  const QRect editor = j.Canvas(kErodeEditor);
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const QRect map = j.Element(kErodeEditor, "2d preview");
  const QRect erode = j.Element(kErodeEditor, "elev erode");
  const CImage opened = j.Screen();
  const SurfaceReading start = ReadSurface(opened, map);
  ASSERT_GT(start.mean, 16) << "the new terrain's map is black already";
  j.Shot("1-opened");

  // One click: channels show on the map.
  j.Click(Journey::Centre(erode));
  EXPECT_TRUE(j.WaitFor(map, [&](const CImage& s) { return ErodedShare(opened, s, map, 3) > 0.012; }))
      << "a click on Erode did not show: " << ErodedShare(opened, j.Screen(), map, 3) << " of the map moved";
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("2-one-click");
  const CImage clicked = j.Screen();

  // A press held for seconds: the map goes on changing while the button is down.
  j.Press(Journey::Centre(erode));
  EXPECT_FALSE(j.WaitUntilStill(map, 2000, 4000)) << "erosion stopped while Erode was held";
  j.Release(Journey::Centre(erode));
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("3-held");
  const CImage held = j.Screen();
  const SurfaceReading worn = ReadSurface(held, map);
  EXPECT_GT(ErodedShare(clicked, held, map, 3), 0.05) << "the held press hardly eroded";
  EXPECT_GT(worn.mean, start.mean * 0.85) << "the held press eroded the terrain down to black";
  EXPECT_LT(worn.specks, start.specks + 0.0005) << "the held press left needles standing";
  EXPECT_LT(worn.roughness, start.roughness * 1.5) << "the held press turned the surface into spikes";

  const CImage open = j.Screen();
  j.Click(kErodeEditor, "cancel");
  EXPECT_TRUE(WaitForDialogGone(j, kErodeEditor, open)) << "the terrain editor stayed";
  EXPECT_EQ(j.Quit(), 0);
}
