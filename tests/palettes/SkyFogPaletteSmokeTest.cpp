// The sky & fog palette in the real program's window under a virtual X display, brought to the
// front by its tab with a custom sky, after the sun was dragged across the ball by the drag's own
// steps; then the colour picker opened over it from the sun's swatch. ctest's
// "palettes_smoke_xvfb" gives it the display and the screenshot folder.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../quorl/PngWriter.h"
#include "SmokeStart.h"
#include "docwindow/CDocWindow.h"
#include "palettes/CColorPicker.h"
#include "palettes/CSkyFogPalette.h"
#include "palettes/ColorSwatch.h"
#include "quorl/CImElement.h"
#include "support/ShotPixels.h"

namespace {

struct SkySmoke : PaletteSmokeState {
  CImage shot, pickerShot;
  QRect palette{}, ball{}, dial{}, strip{}, picker{};
  QPoint ballCentre{};
  C3dVector sun{};
  bool pickerShown = false;
};

int32_t SkySmokeDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<SkySmoke*>(data);
  CMainAppl* appl = s->appl;
  auto* p = dynamic_cast<CSkyFogPalette*>(appl->Controller().Canvas(kWordSkyFogPalette));
  CDocWindow* doc = s->peers->Window();
  if (s->done || !p || !doc || ++s->beats < 10) return 0;
  s->done = true;
  CElementMessage tab(CElementMessage::kUsed, "sky&fog text", nullptr, "create palette",
                      CElementMessage::kBroadcast);
  appl->Controller().Function().Broadcast(tab);
  SkyFogSettings& r = p->Record();
  r.skyMode = kSkyModeCustom;
  r.colours[SkyFogSettings::kHaloColour] = 0xF0E0A0;
  r.colours[SkyFogSettings::kBaseColour] = 0x3060C0;
  r.colours[SkyFogSettings::kHorizonColour] = 0xC0D8F0;
  r.colours[SkyFogSettings::kDiscColour] = 0xFFD040;
  r.sunDirection = {0.0, 1.0, 0.0};
  r.shadowIntensity = 60;
  r.fogIntensity = 50;
  r.fogHeight = 40;
  p->WriteSky(true);
  // The drag's steps: 60 pixels right and 30 up in twelve pointer moves, then its write.
  for (int i = 0; i < 12; ++i) p->MoveSun(5, -3);
  p->DrawSunControl();
  p->WriteSky(true);
  s->sun = r.sunDirection;
  CElement* ball = nullptr;
  CElement* dial = nullptr;
  CElement* strip = nullptr;
  CElement* sunSwatch = nullptr;
  p->FindByName("sun light control", &ball);
  p->FindByName("sky mode", &dial);
  p->FindByName("sky mode picker", &strip);
  p->FindByName("sun picker", &sunSwatch);
  if (!ball || !dial || !strip || !sunSwatch) {
    appl->Stop();
    return 0;
  }
  s->palette = p->Location();
  s->ball = p->LocalToQuorlDesktopRect(ball->PhLocation());
  s->ballCentre = {s->ball.left + p->SunBall().Centre().x, s->ball.top + p->SunBall().Centre().y};
  s->dial = p->LocalToQuorlDesktopRect(dial->PhLocation());
  s->strip = p->LocalToQuorlDesktopRect(strip->PhLocation());
  appl->Console().Update();
  s->sdl->ReadScreen(s->shot);
  // The picker over the palette, opened as Alt on the sun's swatch opens it.
  OpenPickerForSwatch(sunSwatch, {sunSwatch->PhLocation().left + 2, sunSwatch->PhLocation().top + 2});
  if (CColorPicker* picker = CColorPicker::Current(); picker && picker->Visible()) {
    s->pickerShown = true;
    s->picker = picker->Location();
  }
  appl->Console().Update();
  s->sdl->ReadScreen(s->pickerShot);
  appl->Stop();
  return 0;
}

size_t SkySmokeColours(const CImage& shot, const QRect& r) {
  std::set<uint32_t> seen;
  CountShotPixels(shot, r, [&](uint32_t p) { return seen.insert(p).second; });
  return seen.size();
}

TEST(PalettesSmoke, SkyFogPaletteAfterSunDragAndPicker) {
  const std::string dir = SmokeStart::ShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  SkySmoke s;
  SmokeStart::Run(s, &SkySmokeDrive);
  ASSERT_TRUE(s.done);
  const CImage& shot = s.shot;
  ASSERT_TRUE(shot.IsValid());
  ASSERT_TRUE(WritePng(shot, dir + "/palettes_skyfog.png"));
  ASSERT_TRUE(s.pickerShot.IsValid());
  ASSERT_TRUE(WritePng(s.pickerShot, dir + "/palettes_skyfog_picker.png"));
  ASSERT_GE(s.palette.top, 0);
  ASSERT_LE(s.palette.right, shot.Width());
  // The sun went 0.3 east and 0.18 north of overhead.
  EXPECT_NEAR(s.sun.x, 0.3, 1e-9);
  EXPECT_NEAR(s.sun.z, 0.18, 1e-9);
  // The palette's background and panels.
  const size_t background =
      CountShotPixels(shot, s.palette, [](uint32_t p) { return p == 0xC9CFD6 || p == 0xB6BEC8; });
  EXPECT_GT(background, size_t(s.palette.Width() * s.palette.Height() / 5));
  EXPECT_GT(SkySmokeColours(shot, s.palette), 80u) << "sliders, pads, dial, swatches, ball";
  // The ball: its highlight lies right of and above the centre; a warm golden shade.
  int32_t brightest = -1;
  QPoint at{};
  const int32_t inside = (s.ball.Width() >> 1) - 2;
  for (int32_t y = s.ball.top; y < s.ball.bottom; ++y)
    for (int32_t x = s.ball.left; x < s.ball.right; ++x) {
      const int32_t dx = x - s.ballCentre.x, dy = y - s.ballCentre.y;
      if (dx * dx + dy * dy > inside * inside) continue;
      const uint32_t p = shot.Pixel(x, y);
      const int32_t sum = int32_t((p >> 16) & 0xFF) + int32_t((p >> 8) & 0xFF) + int32_t(p & 0xFF);
      if (sum > brightest) brightest = sum, at = {x, y};
    }
  EXPECT_GT(at.x, s.ballCentre.x + 3);
  EXPECT_LT(at.y, s.ballCentre.y - 1);
  const size_t golden = CountShotPixels(shot, s.ball, [](uint32_t p) {
    const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 60 && r > b + 30 && g > b;
  });
  EXPECT_GT(golden, 800u);
  // The custom sky's strip: halo, zenith and horizon colours side by side.
  EXPECT_GT(CountShotPixels(shot, s.strip, [](uint32_t p) { return p == 0x3060C0; }), 60u);
  EXPECT_GT(CountShotPixels(shot, s.strip, [](uint32_t p) { return p == 0xC0D8F0; }), 60u);
  // The dial's caption: light text on the custom picture.
  EXPECT_GT(CountShotPixels(shot, s.dial, [](uint32_t p) { return p == 0xF4F5F7; }), 20u);
  // The picker came up over the palette's window.
  EXPECT_TRUE(s.pickerShown);
  EXPECT_GT(SkySmokeColours(s.pickerShot, s.picker), 100u);
}

}  // namespace
