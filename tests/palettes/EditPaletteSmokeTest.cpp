// The edit palette in the real program's window under a virtual X display, brought to the front
// by its tab with a sphere converted to a cube and selected, and the pointer resting on the rotate control's
// y ring. ctest's "palettes_smoke_xvfb" gives it the display and the screenshot folder.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "support/ShotPixels.h"
#include "../quorl/PngWriter.h"
#include "SmokeStart.h"
#include "docwindow/CDocWindow.h"
#include "palettes/CControlPalette.h"
#include "palettes/CEditPalette.h"
#include "quorl/CImElement.h"
#include "scene/C3dObject.h"

namespace {

struct EditSmoke : PaletteSmokeState {
  CImage shot;
  QRect palette{}, control{}, rotate{}, captions{};
  uint32_t selected = 0;
  int32_t converted = -1;
  FourCC selectedKind = 0;
  int32_t rotateShown = -1;
};

int32_t EditSmokeDrive(void* data, CCFEntryParms*) {
  auto* s = static_cast<EditSmoke*>(data);
  CMainAppl* appl = s->appl;
  auto* p = dynamic_cast<CEditPalette*>(appl->Controller().Canvas(kWordEditPalette));
  CDocWindow* doc = s->peers->Window();
  if (s->done || !p || !doc || ++s->beats < 10) return 0;
  s->done = true;
  doc->CreateSphere();
  s->selected = doc->Selection().Count();
  CElementMessage tab(CElementMessage::kUsed, "edit text", nullptr, "create palette",
                      CElementMessage::kBroadcast);
  appl->Controller().Function().Broadcast(tab);
  // The sphere becomes a cube through the convert list's message.
  CElementMessage convert(CElementMessage::kUsed, "convert to cube", "convert object", "edit palette", 0);
  s->converted = p->HandleElementMessage(convert);
  uint32_t cursor = 0;
  if (C3dObject* o = doc->Selection().Next(cursor)) s->selectedKind = o->GetKind();
  doc->UpdateView(true);
  CElement* rotate = nullptr;
  CElement* first = nullptr;
  CElement* last = nullptr;
  p->FindByName("rotate", &rotate);
  p->FindByName("resize options", &first);
  p->FindByName("randomize options", &last);
  if (!rotate || !first || !last) {
    appl->Stop();
    return 0;
  }
  s->palette = p->Location();
  // The control palette's rightmost controls (its right margin may lie under its neighbours).
  CElement* menu = nullptr;
  if (CPaletteCanvas* control = appl->Controller().Canvas(kWordControlPalette);
      control && control->FindByName("camera options menu", &menu) == 0)
    s->control = control->LocalToQuorlDesktopRect(menu->PhLocation());
  s->rotate = p->LocalToQuorlDesktopRect(rotate->PhLocation());
  s->captions = p->LocalToQuorlDesktopRect(first->PhLocation());
  s->captions.right = p->LocalToQuorlDesktopRect(last->PhLocation()).right;
  // The pointer rests on the ring about y: it lights, and the palette's beat names it.
  CEvent move;
  move.kind = CEvent::kPointerMove;
  move.where = {s->rotate.left + 6, s->rotate.top + 21};
  appl->Console().Post(move);
  appl->Console().Dispatch(move);
  appl->Console().FlushQueue();
  p->Heartbeat();
  s->rotateShown = int32_t(rotate->Value(0));
  appl->Console().Update();
  s->sdl->ReadScreen(s->shot);
  appl->Stop();
  return 0;
}

size_t EditSmokeColours(const CImage& shot, const QRect& r) {
  std::set<uint32_t> seen;
  CountShotPixels(shot, r, [&](uint32_t p) { return seen.insert(p).second; });
  return seen.size();
}

TEST(PalettesSmoke, EditPalette) {
  const std::string dir = SmokeStart::ShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  EditSmoke s;
  SmokeStart::Run(s, &EditSmokeDrive);
  ASSERT_TRUE(s.done);
  const CImage& shot = s.shot;
  ASSERT_TRUE(shot.IsValid());
  ASSERT_TRUE(WritePng(shot, dir + "/palettes_edit.png"));
  EXPECT_EQ(s.selected, 1u) << "the sphere";
  EXPECT_EQ(s.converted, 26);
  EXPECT_EQ(s.selectedKind, MakeFourCC("cube")) << "the sphere converted to a selected cube";
  EXPECT_EQ(s.rotateShown, 1) << "the y ring lit";
  // Inside the window, beside the control palette, not over its controls.
  ASSERT_GE(s.palette.top, 0);
  ASSERT_LE(s.palette.right, shot.Width());
  EXPECT_GE(s.palette.left, s.control.right);
  // The palette's background and the panels of its groups around the controls.
  const size_t background =
      CountShotPixels(shot, s.palette, [](uint32_t p) { return p == 0xC9CFD6 || p == 0xB6BEC8; });
  EXPECT_GT(background, size_t(s.palette.Width() * s.palette.Height() / 4));
  EXPECT_GT(EditSmokeColours(shot, s.palette), 60u) << "controls, buttons, captions";
  // The lit ring about y and the resting one about x.
  EXPECT_GT(CountShotPixels(shot, s.rotate, [](uint32_t p) { return p == 0x6A8AB0; }), 100u);
  EXPECT_GT(CountShotPixels(shot, s.rotate, [](uint32_t p) { return p == 0x4C6A90; }), 60u);
  // The option buttons' captions: dark text on light buttons.
  EXPECT_GT(CountShotPixels(shot, s.captions, IsDarkText), 150u);
}

}  // namespace
