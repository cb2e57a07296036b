// The colour picker in the real program's window under a virtual X display, opened by the display
// palette's "Colour..." background: in the HSV model, with a hue typed into its first field.
// ctest's "palettes_smoke_xvfb" gives it the display and the folder for the screenshot; anywhere
// else it is skipped.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "SmokeStart.h"
#include "palettes/CColorPicker.h"
#include "palettes/CDisplayPalette.h"

namespace {

struct PickerSmoke : PaletteSmokeState {
  QRect picker{}, box{}, hueBar{}, buttons{};
  uint32_t color = 0;
};

QRect PickerRect(CColorPicker& p, const char* name) {
  CElement* e = nullptr;
  p.FindByName(name, &e);
  return e ? p.LocalToQuorlDesktopRect(e->PhLocation()) : QRect{};
}

int32_t PickerDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<PickerSmoke*>(data);
  auto* d = dynamic_cast<CDisplayPalette*>(s->appl->Controller().Canvas(kWordDisplayPalette));
  CColorPicker* p = CColorPicker::Current();
  if (s->done || !d || !d->Visible() || !p || ++s->beats < 10) return 0;
  s->done = true;
  d->ChooseBackground(MakeFourCC("bclr"));
  CElementMessage hsv(CElementMessage::kUsed, "hsv button", nullptr, CColorPicker::kCanvasName, 0);
  p->HandleElementMessage(hsv);
  // A hue of 40 (about 56 degrees, a yellow) and a saturation of 200 typed into their fields.
  for (const auto& [field, value] : {std::pair{0, 40}, std::pair{2, 200}}) {
    const std::string name = "bar text " + std::to_string(field);
    CElementMessage typed(CElementMessage::kUsed, name.c_str(), CColorPicker::kTextEditClass,
                          CColorPicker::kCanvasName, 0);
    typed.data[0] = value;
    p->HandleElementMessage(typed);
    p->Field(field)->SetInteger(value);
  }
  p->Repaint(nullptr);
  s->picker = p->Location();
  s->box = PickerRect(*p, "color box");
  s->hueBar = PickerRect(*p, "bar image 0");
  s->buttons = PickerRect(*p, "ok");
  s->color = p->Color();
  s->Shoot("palettes_color_picker");
  p->EndModal();
  s->appl->Stop();
  return 0;
}

TEST(PalettesSmoke, ColorPicker) {
  const std::string dir = SmokeStart::ShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  PickerSmoke s;
  SmokeStart::Run(s, &PickerDrive);
  ASSERT_TRUE(s.done);
  ASSERT_EQ(s.shots.size(), 1u);
  const CImage& shot = s.shots[0].second;
  ASSERT_TRUE(WritePng(shot, dir + "/palettes_color_picker.png"));
  ASSERT_GE(s.picker.left, 0);
  ASSERT_LE(s.picker.right, shot.Width());
  // The dialog's light face around its controls.
  const size_t face = CountShotPixels(shot, s.picker, [](uint32_t p) { return p == 0xF4F5F7; });
  EXPECT_GT(face, size_t(s.picker.Width()) * size_t(s.picker.Height()) / 4);
  // The colour box: the start grey on the left, the typed hue on the right.
  const QRect left{s.box.left, s.box.top, s.box.left + s.box.Width() / 2 - 1, s.box.bottom};
  const QRect right{s.box.left + s.box.Width() / 2 + 1, s.box.top, s.box.right, s.box.bottom};
  EXPECT_GT(CountShotPixels(shot, left, [](uint32_t p) { return p == 0xCACACA; }), size_t(left.Width()) * 70);
  EXPECT_GT(CountShotPixels(shot, right, [&s](uint32_t p) { return p == s.color; }),
            size_t(right.Width()) * 70);
  EXPECT_NE(s.color, 0xCACACAu);
  // The hue ring: many colours along the first bar.
  std::set<uint32_t> hues;
  CountShotPixels(shot, s.hueBar, [&hues](uint32_t p) { return hues.insert(p).second; });
  EXPECT_GT(hues.size(), 100u);
  // "OK" in dark letters on its button.
  EXPECT_GT(CountShotPixels(shot, s.buttons, IsDarkText), 20u);
}

}  // namespace
