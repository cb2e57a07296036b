// The create palette in the real program's window under a virtual X display: a press on its
// sphere button makes a sphere through the document window, and the screenshot shows the palette's
// buttons, the new selected sphere in the view and the palette's shadow over the view.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "SmokeStart.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "objects/C3dSphere.h"
#include "palettes/CCreatePalette.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"

namespace {

struct CreateSmoke : PaletteSmokeState {
  bool clicked = false;
  int32_t clickBeat = 0;
  CImage shot;
  bool shotTaken = false;
  QRect palette{}, sphere{}, view{};
  uint32_t objectsBefore = 0, objectsAfter = 0;
  bool sphereSelected = false;
};

// The view redraws on the heartbeats after the click; the picture is taken some beats later.
constexpr int32_t kBeatsBeforeClick = 10, kBeatsToRedraw = 20;

int32_t CreateSmokeDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<CreateSmoke*>(data);
  auto* p = dynamic_cast<CCreatePalette*>(s->appl->Controller().Canvas(kWordCreatePalette));
  CDocWindow* w = s->peers->Window();
  if (s->done || !p || !w || !p->Visible() || ++s->beats < kBeatsBeforeClick) return 0;
  CConsole& console = s->appl->Console();
  if (!s->clicked) {
    s->clicked = true;
    s->clickBeat = s->beats;
    CElement* button = nullptr;
    p->FindByName("sphere", &button);
    if (!button) {
      s->done = true;
      s->appl->Stop();
      return 0;
    }
    s->palette = p->Location();
    s->sphere = p->LocalToQuorlDesktopRect(button->PhLocation());
    s->view = w->LocalToQuorlDesktopRect(w->ViewArea());
    s->objectsBefore = w->ObjectTable().Count();
    // A click on the button: the press, then the release waiting in the queue.
    const QPoint at{(s->sphere.left + s->sphere.right) / 2, (s->sphere.top + s->sphere.bottom) / 2};
    for (CEvent::Kind kind : {CEvent::kPointerMove, CEvent::kButtonDown, CEvent::kButtonUp}) {
      CEvent e;
      e.kind = kind, e.where = at, e.button = kind == CEvent::kPointerMove ? 0 : 1;
      console.Post(e);
    }
    CEvent down;
    console.TakeEvent(CEvent::Mask(CEvent::kButtonDown), down);
    console.Dispatch(down);
    s->objectsAfter = w->ObjectTable().Count();
    s->sphereSelected =
        w->Model().Selection().Count() == 1 && dynamic_cast<C3dSphere*>(w->Model().Selection()[0]) != nullptr;
    // The pointer rests in the view, so that no button glows in the picture.
    CEvent away;
    away.kind = CEvent::kPointerMove, away.where = {s->view.right - 10, s->view.bottom - 10};
    console.Post(away);
    return 0;
  }
  if (s->beats < s->clickBeat + kBeatsToRedraw) return 0;
  s->done = true;
  console.Update();
  s->shotTaken = s->sdl->ReadScreen(s->shot) == 0;
  s->appl->Stop();
  return 0;
}

TEST(PalettesSmoke, CreatePalette) {
  const std::string dir = SmokeStart::ShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  CreateSmoke s;
  SmokeStart::Run(s, &CreateSmokeDrive);
  ASSERT_TRUE(s.done);
  ASSERT_TRUE(s.shotTaken);
  ASSERT_TRUE(WritePng(s.shot, dir + "/palettes_create_sphere.png"));

  EXPECT_EQ(s.objectsAfter, s.objectsBefore + 1);
  EXPECT_TRUE(s.sphereSelected) << "the new sphere is the selection";
  // The palette in the window: its background around many-coloured buttons.
  ASSERT_GE(s.palette.top, 0);
  ASSERT_LE(s.palette.right, s.shot.Width());
  std::set<uint32_t> colours;
  CountShotPixels(s.shot, s.palette, [&](uint32_t p) { return colours.insert(p).second; });
  EXPECT_GT(colours.size(), 60u) << "pictures of 32 buttons";
  EXPECT_GT(CountShotPixels(s.shot, s.palette, [](uint32_t p) { return p == 0xC9CFD6; }), 2000u);
  EXPECT_GT(CountShotPixels(s.shot, s.sphere, [](uint32_t p) { return p == 0x4C7AB0; }), 60u)
      << "the sphere button's ball, at rest";
  // The new sphere is drawn selected (red, smoothed lines) in the view.
  auto red = [](uint32_t p) { return (p >> 16) > 0xC0 && ((p >> 8) & 0xFF) < 0x90 && (p & 0xFF) < 0x90; };
  EXPECT_GT(CountShotPixels(s.shot, s.view, red), 200u);
  // The strip under the palette is the view darkened, not the palette's own colour.
  const QRect strip{s.palette.left + 20, s.palette.bottom - 3, s.palette.right - 20, s.palette.bottom - 2};
  EXPECT_EQ(CountShotPixels(s.shot, strip, [](uint32_t p) { return p == 0xC9CFD6; }), 0u);
}

}  // namespace
