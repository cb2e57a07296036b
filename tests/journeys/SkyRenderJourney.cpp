// What the sky shows in a render: the clouds of the sky presets and of the default sky, the sun
// where its direction meets the view, and a night sky with its stars and a landscape the moon
// lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "journeys/DialogSteps.h"

namespace {

int32_t SkyRed(uint32_t p) { return int32_t((p >> 16) & 0xFF); }

// Pixels dark enough to be text on the dialogs' light faces.
bool PresetNameInk(uint32_t p) {
  return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60;
}

// The sky presets open beside the control palette, not in the middle.
QRect SkyPresetsPlace(const Journey& j) {
  const QRect control = j.Canvas("control palette"), middle = j.Canvas("skyfogpresets");
  return QOffset(middle, control.right + 15 - middle.left, control.top + 5 - middle.top);
}

QRect InSkyPresets(const Journey& j, const std::string& element) {
  return ElementIn(j, "skyfogpresets", element, SkyPresetsPlace(j));
}

// Chooses the sky preset in well `n` of the library beside the Sky & Fog tab and takes it by OK.
bool ChooseSkyPreset(Journey& j, int32_t n) {
  if (!ShowSkyFogPalette(j)) return false;
  const QRect place = SkyPresetsPlace(j);
  const CImage before = j.Screen();
  j.Click("sky&fog palette", "sky&fog plopup");
  if (!WaitForDialogAt(j, place, before)) return false;
  // The chosen preset's name shows once the library has taken the click (its wells fill in
  // after the dialog comes up, so a click may come too early: it is given again).
  const QRect name = InSkyPresets(j, "preset name");
  auto named = [&](const CImage& s) { return ShareOf(s, name, PresetNameInk) > 0.02; };
  bool chosen = false;
  for (int32_t attempt = 0; attempt < 3 && !chosen; ++attempt) {
    j.Click(Journey::Centre(InSkyPresets(j, "well" + std::to_string(n))));
    chosen = j.WaitFor(name, named, 5000);
  }
  if (!chosen) {
    ADD_FAILURE() << "the sky preset in well " << n << " was not chosen";
    return false;
  }
  j.WaitUntilStill(place);
  j.Shot("preset-" + std::to_string(n));
  const CImage up = j.Screen();
  j.Click(Journey::Centre(InSkyPresets(j, "ok")));
  return WaitForDialogGoneAt(j, place, up) && j.WaitUntilStill();
}

int32_t SkyGreen(uint32_t p) { return int32_t((p >> 8) & 0xFF); }
int32_t SkyBlue(uint32_t p) { return int32_t(p & 0xFF); }

// The sun's disc in a rendered view: the middle of its nearly white pixels, or (-1, -1) when the
// view shows none.
QPoint SunInView(const CImage& s, const QRect& view) {
  int64_t sx = 0, sy = 0, n = 0;
  for (int32_t y = view.top; y < view.bottom; ++y)
    for (int32_t x = view.left; x < view.right; ++x) {
      const uint32_t p = s.Pixel(x, y);
      if (SkyRed(p) > 245 && SkyGreen(p) > 235 && SkyBlue(p) > 200) sx += x, sy += y, ++n;
    }
  if (n < 6) return {-1, -1};
  return {int32_t(sx / n), int32_t(sy / n)};
}

// Sets the view camera's rotation about its x axis (its tilt) in its editor, by OK.
bool TiltViewCamera(Journey& j, const std::string& degrees) {
  constexpr int32_t kEditCameraRow = 3;  // "Edit Camera" of the camera options popup
  const CImage before = SettledView(j);
  if (!ChooseFromPopup(j, "control palette", "camera options menu", kEditCameraRow)) return false;
  if (!WaitForDialog(j, "edit camera", before)) return false;
  TypeInto(j, "edit camera", "rotate x", degrees);
  j.Shot("camera-tilt-" + degrees);
  return CloseAndSeeGone(j, "edit camera", Closing::kOk, j.Screen()) && j.WaitUntilStill();
}

int32_t SkyBrightness(uint32_t p) { return (SkyRed(p) + SkyGreen(p) + SkyBlue(p)) / 3; }

// Stars: points brighter than the sky a few pixels to either side of them.
int32_t StarsIn(const CImage& s, const QRect& area) {
  int32_t stars = 0;
  for (int32_t y = area.top + 3; y < area.bottom - 3; ++y)
    for (int32_t x = area.left + 3; x < area.right - 3; ++x) {
      const int32_t v = SkyBrightness(s.Pixel(x, y));
      if (v < 45) continue;
      const int32_t around = std::max({SkyBrightness(s.Pixel(x - 3, y)), SkyBrightness(s.Pixel(x + 3, y)),
                                       SkyBrightness(s.Pixel(x, y - 3)), SkyBrightness(s.Pixel(x, y + 3))});
      if (v > around + 25) ++stars;
    }
  return stars;
}

double MeanBrightness(const CImage& s, const QRect& area) {
  int64_t sum = 0, n = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) sum += SkyBrightness(s.Pixel(x, y)), ++n;
  return n ? double(sum) / double(n) : 0.0;
}

// How much a picture area varies from pixel to pixel along its rows: the mean difference of
// brightness between pixels four apart. A clear sky's gradient hardly varies along a row; clouds
// and the texture previews of clouds do.
double RowVariation(const CImage& s, const QRect& area) {
  int64_t sum = 0, n = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x + 4 < area.right; ++x)
      sum += std::abs(SkyBrightness(s.Pixel(x, y)) - SkyBrightness(s.Pixel(x + 4, y))), ++n;
  return n ? double(sum) / double(n) : 0.0;
}

// The horizon of a rendered view: the first row, from the top, whose brightness over the view's
// width falls below the middle between the top row's and the bottom row's.
int32_t HorizonRow(const CImage& s, const QRect& view) {
  auto row = [&](int32_t y) {
    int64_t sum = 0, n = 0;
    for (int32_t x = view.left; x < view.right; x += 4) sum += SkyBrightness(s.Pixel(x, y)), ++n;
    return double(sum) / double(n);
  };
  const double middle = (row(view.top) + row(view.bottom - 1)) / 2.0;
  for (int32_t y = view.top; y < view.bottom; ++y)
    if (row(y) < middle) return y;
  return -1;
}

// Whether a file holds the text anywhere in its bytes.
bool FileHoldsText(const std::string& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find(text) != std::string::npos;
}

}  // namespace

TEST(Journey, SkyPresetCloudsShowInTheRender) {
  Journey j("sky_preset_clouds");
  ASSERT_TRUE(j.StartAndEndSplash());
  const struct {
    int32_t well;
    const char* name;
    double variation;  // how much the clouds at least vary along the sky's rows
  } presets[] = {{1, "fair-weather", 0.9}, {4, "dusk", 0.9}, {5, "overcast", 0.9}, {7, "storm", 0.9}};
  for (const auto& p : presets) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(ChooseSkyPreset(j, p.well));
    CImage picture;
    ASSERT_TRUE(RenderInWindow(j, picture));
    j.Shot(p.name);
    const QRect view = j.ViewArea();
    const QRect sky{view.left, view.top, view.right, (view.top + view.bottom) / 2 - 8};
    EXPECT_GT(RowVariation(picture, sky), p.variation) << "the sky shows no clouds";
  }
  EXPECT_EQ(j.Quit(), 0);
}

// The sun stands where its direction meets the view: a camera tilted by ten degrees sees it move
// across the picture with the horizon, not stay on its pixel.
TEST(Journey, TheSunMovesInThePictureWhenTheCameraTilts) {
  Journey j("sun_and_tilt");
  ASSERT_TRUE(j.StartAndEndSplash());
  // The rendered picture, clear of the palettes' edges and shadows along the view's sides.
  const QRect area = j.ViewArea();
  const QRect view{area.left + 10, area.top + 10, area.right - 10, area.bottom - 10};
  ASSERT_TRUE(ChooseSkyPreset(j, 3));  // "Dawn": the sun just above the horizon
  QPoint sun[2];
  int32_t horizon[2] = {-1, -1};
  const char* tilts[2] = {"0", "10"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(tilts[i]);
    ASSERT_TRUE(TiltViewCamera(j, tilts[i]));
    CImage picture;
    ASSERT_TRUE(RenderInWindow(j, picture));
    j.Shot(std::string("rendered-tilt-") + tilts[i]);
    sun[i] = SunInView(picture, view);
    horizon[i] = HorizonRow(picture, view);
    ASSERT_GE(sun[i].x, 0) << "the render shows no sun";
    EXPECT_LT(sun[i].y, horizon[i]) << "the sun stands below the horizon";
  }
  const int32_t horizonMoved = horizon[1] - horizon[0], sunMoved = sun[1].y - sun[0].y;
  EXPECT_GT(std::abs(horizonMoved), 25) << "the tilt did not move the horizon";
  // The sun goes the horizon's way, by about as much (the horizon's row is found less exactly).
  EXPECT_GT(sunMoved * horizonMoved, 0) << "the sun did not move with the horizon";
  EXPECT_GT(std::abs(sunMoved), std::abs(horizonMoved) / 2) << "the sun stayed near its pixel";
  EXPECT_LT(std::abs(sun[1].x - sun[0].x), 10) << "a tilt moved the sun sideways";
  EXPECT_EQ(j.Quit(), 0);
}

namespace {
// How much a picture area's brightness spreads: 0 when every pixel is one colour.
double BrightnessSpread(const CImage& s, const QRect& area) {
  const double mean = MeanBrightness(s, area);
  double sum = 0.0;
  int64_t n = 0;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) {
      const double d = SkyBrightness(s.Pixel(x, y)) - mean;
      sum += d * d, ++n;
    }
  return n ? std::sqrt(sum / double(n)) : 0.0;
}
}  // namespace

// "Moonlit Night" keeps its promise: stars in the sky, and a landscape the moon and the night sky
// light enough to be seen: a sphere on the ground stands out from it.
TEST(Journey, TheMoonlitNightShowsStarsAndALitLandscape) {
  Journey j("moonlit_night");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const CImage empty = j.Screen();
  j.Click("create palette", "sphere");
  ASSERT_TRUE(j.WaitForChange(empty, view));
  ASSERT_TRUE(ChooseSkyPreset(j, 8));
  CImage picture;
  ASSERT_TRUE(RenderInWindow(j, picture));
  j.Shot("rendered");
  // The director looks level: the sky fills the upper half of the view, the ground the lower.
  const int32_t horizon = (view.top + view.bottom) / 2;
  const QRect sky{view.left, view.top, view.right, horizon - 8};
  const QRect ground{view.left, horizon + 20, view.right, view.bottom};
  EXPECT_GE(StarsIn(picture, sky), 5) << "the night sky shows no stars";
  // Clear of the palettes' edges along the view's sides.
  const QRect inner{ground.left + 10, ground.top, ground.right - 10, ground.bottom - 10};
  EXPECT_GT(MeanBrightness(picture, ground), 25.0) << "the ground is left black";
  // The moon low before the camera lights the sphere from behind: its shaded side and its shadow
  // are dark on the moonlit ground, where a sun below the horizon left all one colour.
  EXPECT_GT(BrightnessSpread(picture, inner), 1.0) << "below the horizon all is one flat colour";
  EXPECT_EQ(j.Quit(), 0);
}

// The default sky's clouds: both layers on at a cover of 70 show clouds in the editor's layer
// previews and in the render.
TEST(Journey, TheDefaultSkysCloudLayersShowCloudsInTheirPreviewsAndTheRender) {
  Journey j("default_clouds");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const QRect sky{view.left, view.top, view.right, (view.top + view.bottom) / 2 - 8};
  CImage clear;
  ASSERT_TRUE(RenderInWindow(j, clear));
  j.Shot("1-clear");
  const double clearVariation = RowVariation(clear, sky);

  ASSERT_TRUE(ShowSkyFogEditor(j));
  const CImage tabOne = j.Screen();
  j.Click("edit skyfog", "tab 2");
  ASSERT_TRUE(j.WaitForChange(tabOne, j.Canvas("edit skyfog")));
  for (const char* layer : {"cloud check stratus", "cloud check cumulus"}) {
    const QRect check = j.Element("edit skyfog", layer);
    const CImage unchecked = j.Screen();
    j.Click(Journey::Centre(check));
    ASSERT_TRUE(j.WaitForChange(unchecked, check)) << layer;
  }
  TypeInto(j, "edit skyfog", "cloud text density", "70");
  j.Key("Tab");
  for (const char* name : {"cloud preview stratus", "cloud preview cumulus"}) {
    SCOPED_TRACE(name);
    const QRect preview = j.Element("edit skyfog", name);
    // The previews render a slice at a time: once still, they are done.
    ASSERT_TRUE(j.WaitUntilStill(preview, 600));
    EXPECT_GT(RowVariation(j.Screen(), preview), 3.0) << "the layer's preview is plain";
  }
  j.Shot("2-clouds-tab");
  ASSERT_TRUE(CloseAndSeeGone(j, "edit skyfog", Closing::kOk, j.Screen()));
  ASSERT_TRUE(j.WaitUntilStill());

  CImage cloudy;
  ASSERT_TRUE(RenderInWindow(j, cloudy));
  j.Shot("3-cloudy");
  EXPECT_LT(SameShare(clear, cloudy, sky), 0.5) << "the clouds left most of the sky as it was";
  EXPECT_GT(RowVariation(cloudy, sky), 0.3 * clearVariation) << "the sky shows no clouds";
  EXPECT_EQ(j.Quit(), 0);
}

// A sky preset lights the document's own sun: saved, the file holds the sun by its name, and the
// document opened again renders the picture it rendered before the save (skies without clouds:
// cloud layers come back a little different, a fault of their own).
TEST(Journey, ASkyPresetSavedAndOpenedAgainRendersTheSamePicture) {
  Journey j("sky_preset_reopen");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string folder = j.Folder() + "/home";
  // The rendered picture, clear of the palettes' edges and shadows along the view's sides.
  const QRect area = j.ViewArea();
  const QRect view{area.left + 10, area.top + 10, area.right - 10, area.bottom - 10};
  const struct {
    int32_t well;
    const char* name;
  } presets[] = {{0, "clear-noon"}, {6, "morning-fog"}};
  for (const auto& p : presets) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(ChooseSkyPreset(j, p.well));
    CImage rendered;
    ASSERT_TRUE(RenderInWindow(j, rendered));
    j.Shot(std::string(p.name) + "-1-rendered");
    const std::string path = folder + "/" + p.name + ".tn3";
    // Save As: after the first preset the document has a file of its own.
    ASSERT_TRUE(SaveTyped(j, folder + "/" + p.name, path, true));
    EXPECT_TRUE(FileHoldsText(path, "sunlight")) << "the file holds no sun of the document's";

    const CImage saved = j.Screen();
    j.Key("o", Journey::kCtrl);
    ASSERT_TRUE(ChooseByTypedPath(j, saved, path));
    const QRect dialog = FileDialogRect(j);
    ASSERT_TRUE(j.WaitFor(dialog, [&](const CImage& s) {
      return ShareOf(s, dialog, [](uint32_t p) { return (p & 0xFFFFFF) == (kDialogFace & 0xFFFFFF); }) < 0.2;
    })) << "the file dialog stayed";
    ASSERT_TRUE(j.WaitUntilStill());
    CImage reopened;
    ASSERT_TRUE(RenderInWindow(j, reopened));
    j.Shot(std::string(p.name) + "-2-reopened");
    EXPECT_GT(SameShare(rendered, reopened, view), 0.99) << "the opened document renders another picture";
  }
  EXPECT_EQ(j.Quit(), 0);
}
