// The control palette in the real program's window under a virtual X display: its controls with a
// rendered nano preview, and again after a three-step drag on the XY pad. ctest's
// "palettes_smoke_xvfb" gives it the display and the folder for the screenshots; anywhere else it
// is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "support/ShotPixels.h"
#include "../docwindow/DocWindowFixture.h"
#include "../quorl/PngWriter.h"
#include "SmokeStart.h"
#include "app/CUICommandFunction.h"
#include "palettes/CControlPalette.h"
#include "palettes/CPaletteProgramPeers.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/sdl/CSdlBackend.h"

namespace {

struct PaletteSmoke : PaletteSmokeState {
  QRect palette{}, preview{}, pad{};
  int32_t steps = 0, ends = 0;
  bool pointerShownAfter = false;
  int32_t padIndexAfter = -1;
  std::string helpTop;
  QRect help{};
};

void SmokePost(CConsole& console, CEvent::Kind kind, QPoint where) {
  CEvent e;
  e.kind = kind, e.where = where, e.button = kind == CEvent::kPointerMove ? 0 : 1;
  console.Post(e);
}

// A user's hand on the pad: each message of the drag moves the pointer 12 pixels right and 6 down
// from the press point (where the palette puts it back), three times, then lets go. It is first on
// the bus and keeps the drag from the window, which would ask for the steps itself.
int32_t SmokeHand(void* data, CCFEntryParms* parms) {
  auto* s = static_cast<PaletteSmoke*>(data);
  auto& m = *static_cast<CElementMessage*>(parms);
  if (!m.NameIs("camera XY control")) return 0;
  CConsole& console = s->appl->Console();
  if (m.kind == CElementMessage::kDragEnd) ++s->ends;
  if (m.kind == CElementMessage::kDragEnd) return 26;
  if (m.kind == CElementMessage::kNotify) ++s->steps;
  if (m.kind != CElementMessage::kDragBegin && m.kind != CElementMessage::kNotify) return 0;
  const QPoint p = console.PointerLoc();
  if (s->steps < 3)
    SmokePost(console, CEvent::kPointerMove, {p.x + 12, p.y + 6});
  else
    SmokePost(console, CEvent::kButtonUp, p);
  return 26;
}

int32_t SmokeDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<PaletteSmoke*>(data);
  CControlPalette* p = s->peers->ControlPalette();
  if (s->done || !p || !p->Visible() || ++s->beats < 10) return 0;
  s->done = true;
  CElement* preview = nullptr;
  CElement* pad = nullptr;
  p->FindByName("nano preview", &preview);
  p->FindByName("camera XY control", &pad);
  if (!preview || !pad) {
    s->appl->Stop();
    return 0;
  }
  s->palette = p->Location();
  s->preview = p->LocalToQuorlDesktopRect(preview->PhLocation());
  s->pad = p->LocalToQuorlDesktopRect(pad->PhLocation());
  p->RenderPreviewNow();
  s->Shoot("palettes_control");

  // The pointer resting on the XY pad's middle: its help in the help line.
  CConsole& hand = s->appl->Console();
  const QPoint rest{(s->pad.left + s->pad.right) / 2, (s->pad.top + s->pad.bottom) / 2};
  // On a busy machine the window's own line may still come after the first pulse: the help
  // must win within a few pulses with the pointer resting there. The window's clock is the real
  // one here, so each try really waits (an advance of the clock would not move it).
  for (int32_t tries = 0; tries < 40 && p->TopText()->TxString() != std::string("Move Across and Up");
       ++tries) {
    SmokePost(hand, CEvent::kPointerMove, rest);
    hand.FlushQueue();
    QuorlClock::SleepMilliseconds(100);
    p->Pulse();
  }
  s->helpTop = p->TopText()->TxString();
  // The help area: the container above the time display.
  if (CElement* container = p->TopText()->Parent()) {
    s->help = p->LocalToQuorlDesktopRect(container->PhLocation());
    s->help.bottom = p->LocalToQuorlDesktopRect(p->TimeDisplay()->PhLocation()).top;
  }
  s->Shoot("palettes_control_hover");

  CConsole& console = s->appl->Console();
  const QPoint press{(s->pad.left + s->pad.right) / 2, (s->pad.top + s->pad.bottom) / 2};
  SmokePost(console, CEvent::kPointerMove, press);
  SmokePost(console, CEvent::kButtonDown, press);
  CEvent down;
  console.TakeEvent(CEvent::Mask(CEvent::kButtonDown), down);
  console.Dispatch(down);
  s->pointerShownAfter = !console.PointerHidden();
  s->padIndexAfter = static_cast<CImElement*>(pad)->Index();
  p->RenderPreviewNow();
  s->Shoot("palettes_control_after_pad_drag");
  s->appl->Stop();
  return 0;
}

size_t ColoursIn(const CImage& shot, const QRect& r) {
  std::set<uint32_t> seen;
  CountShotPixels(shot, r, [&](uint32_t p) { return seen.insert(p).second; });
  return seen.size();
}

TEST(PalettesSmoke, TheControlPaletteWithARenderedPreviewAndAfterAPadDrag) {
  const std::string dir = SmokeStart::ShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  PaletteSmoke s;
  SmokeStart::Run(s, &SmokeDrive, [&s](CUIController& c) { AddCommandMember(c.Function(), &s, &SmokeHand); });
  ASSERT_TRUE(s.done);
  ASSERT_EQ(s.shots.size(), 3u);
  for (const auto& [name, shot] : s.shots) ASSERT_TRUE(WritePng(shot, dir + "/" + name + ".png"));

  for (const auto& [name, shot] : s.shots) {
    SCOPED_TRACE(name);
    // The palette lies inside the window, in its background colour around its controls.
    ASSERT_GE(s.palette.left, 0);
    ASSERT_LE(s.palette.bottom, shot.Height());
    const size_t background = CountShotPixels(shot, s.palette, [](uint32_t p) { return p == 0xC9CFD6; });
    EXPECT_GT(background, size_t(s.palette.Width() * s.palette.Height() / 5));
    EXPECT_GT(ColoursIn(shot, s.palette), 40u) << "buttons, pads, texts";
    // The ray-traced preview: a sky and a ground in many shades, not one flat colour.
    EXPECT_GT(ColoursIn(shot, s.preview), 30u);
    const QRect pad = s.pad;
    EXPECT_GT(CountShotPixels(shot, pad, [](uint32_t p) { return p == 0x4C6A90; }), 100u)
        << "the pad's middle, at rest";
  }
  // The help line of the pad: dark text on the palette's background inside the help area.
  EXPECT_EQ(s.helpTop, "Move Across and Up");
  const CImage& hover = s.shots[1].second;
  auto dark = [](uint32_t p) { return (p & 0xFF) < 0x70 && ((p >> 8) & 0xFF) < 0x70 && (p >> 16) < 0x70; };
  EXPECT_GT(CountShotPixels(hover, s.help, dark), 150u) << "two lines of text";
  EXPECT_GT(CountShotPixels(hover, s.help, [](uint32_t p) { return p == 0xC9CFD6; }),
            size_t(s.help.Width()) * 10u);
  EXPECT_EQ(s.steps, 3);
  EXPECT_EQ(s.ends, 1);
  EXPECT_TRUE(s.pointerShownAfter);
  EXPECT_EQ(s.padIndexAfter, 0);
}

}  // namespace
