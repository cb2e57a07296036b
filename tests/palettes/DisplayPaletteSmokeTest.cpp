// The display palette in the real program's window under a virtual X display: graph paper chosen
// behind the wireframe and the palette's tools shown with the pointer over it. ctest's
// "palettes_smoke_xvfb" gives it the display and the folder for the screenshot; anywhere else it
// is skipped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "SmokeStart.h"
#include "docwindow/CDocWindow.h"
#include "palettes/CDisplayPalette.h"

namespace {

struct DisplaySmoke : PaletteSmokeState {
  int32_t awayBeats = 0;
  bool away = false;
  QRect palette{}, tools{}, imageMode{}, view{};
  int32_t choice = -1;
  bool toolsShown = false;
};

QRect DesktopRectOf(CDisplayPalette& d, const char* name) {
  CElement* e = nullptr;
  d.FindByName(name, &e);
  return e ? d.LocalToQuorlDesktopRect(e->PhLocation()) : QRect{};
}

int32_t DisplayDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<DisplaySmoke*>(data);
  auto* d = dynamic_cast<CDisplayPalette*>(s->appl->Controller().Canvas(kWordDisplayPalette));
  CDocWindow* doc = s->peers->Window();
  if (s->done || !d || !d->Visible() || !doc || !doc->Visible() || ++s->beats < 10) return 0;
  if (s->away) {
    // The pointer stayed away: the tools fade into the palette's strip (about two seconds).
    if (d->FadeLevel() < CDisplayPalette::kFadeComplete && ++s->awayBeats < 5000) return 0;
    s->done = true;
    s->Shoot("palettes_display_faded");
    s->appl->Stop();
    return 0;
  }
  d->ChooseBackground(MakeFourCC("bgrd"));
  s->choice = d->BackgroundChoice();
  s->palette = d->Location();
  s->tools = DesktopRectOf(*d, "tools background");
  s->imageMode = DesktopRectOf(*d, "image mode");
  s->view = doc->DocImageDesktopRect();
  // The pointer comes over the palette: above its lower tools, then onto the image mode button.
  CConsole& console = s->appl->Console();
  console.MoveCursorTo({(s->tools.left + s->tools.right) / 2, s->tools.top + 4});
  d->Pulse();
  console.MoveCursorTo({(s->imageMode.left + s->imageMode.right) / 2, s->imageMode.top + 4});
  d->Pulse();
  CElement* upper = nullptr;
  d->FindByName("tools background", &upper);
  s->toolsShown = upper && upper->IsShown();
  s->Shoot("palettes_display");
  console.MoveCursorTo({5, 5});
  s->away = true;
  return 0;
}

TEST(PalettesSmoke, DisplayPalette) {
  const std::string dir = SmokeStart::ShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  DisplaySmoke s;
  SmokeStart::Run(s, &DisplayDrive);
  ASSERT_TRUE(s.done);
  ASSERT_EQ(s.shots.size(), 2u);
  for (const auto& [name, picture] : s.shots) ASSERT_TRUE(WritePng(picture, dir + "/" + name + ".png"));
  const CImage& shot = s.shots[0].second;
  EXPECT_EQ(s.choice, 102);
  EXPECT_TRUE(s.toolsShown);
  // The palette lies right of the view, inside the window.
  ASSERT_GE(s.palette.left, s.view.right);
  ASSERT_LE(s.palette.right, shot.Width());
  // Graph paper behind the wires: its paper and both kinds of its lines.
  const size_t area = size_t(s.view.Width()) * size_t(s.view.Height());
  EXPECT_GT(CountShotPixels(shot, s.view, [](uint32_t p) { return p == 0xDCE6EA; }), area / 3);
  EXPECT_GT(CountShotPixels(shot, s.view, [](uint32_t p) { return p == 0xCBDAE1; }), area / 40);
  EXPECT_GT(CountShotPixels(shot, s.view, [](uint32_t p) { return p == 0xB4C8D2; }), area / 80);
  // The switches' panel shows over the palette's plain strip, with their plates' dark captions.
  const size_t tools = size_t(s.tools.Width()) * size_t(s.tools.Height());
  EXPECT_LT(CountShotPixels(shot, s.tools, [](uint32_t p) { return p == 0xB4BCC6; }), tools / 20);
  EXPECT_GT(CountShotPixels(shot, s.tools, IsDarkText), 200u);
  // The image mode button shows the plain wireframe: its grey with the darker box.
  EXPECT_GT(CountShotPixels(shot, s.imageMode, [](uint32_t p) { return p == 0xCACACA; }), 600u);
  EXPECT_GT(CountShotPixels(shot, s.imageMode, [](uint32_t p) { return p == 0x555555; }), 60u);
  // Faded: the switches' panel is gone to the plain strip, the controls stay (the image mode
  // button still shows its box), the view keeps its paper.
  const CImage& faded = s.shots[1].second;
  EXPECT_GT(CountShotPixels(faded, s.tools, [](uint32_t p) { return p == 0xB4BCC6; }), tools * 9 / 10);
  EXPECT_GT(CountShotPixels(faded, s.imageMode, [](uint32_t p) { return p == 0x555555; }), 60u);
  EXPECT_GT(CountShotPixels(faded, s.view, [](uint32_t p) { return p == 0xDCE6EA; }), area / 3);
}

}  // namespace
