// The test palette built from its resource file, driven by a script as a user would: a press on a
// button, a drag of a slider drawn by its procedure with the pointer hidden and warped, a key and
// a menu choice. Element events and pixels are checked.
#include <gtest/gtest.h>

#include "ConsoleFixture.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CHoCanvas.h"
#include "quorl/CImElement.h"
#include "quorl/CMenuWindow.h"
#include "quorl/CNativeMenu.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr int32_t kPressed = 1, kDragged = 2, kKeyed = 3, kMenuChosen = 4;
constexpr uint32_t kKnob = 0xFF2E4154u;

// The procedures are plain functions, so they share this with the test bodies through the
// element's user data. In `lastCommand`, -1 means that no menu has been tracked, and 0 that one
// was dismissed or could not be built.
struct PaletteState {
  const CCanvasResources* res = nullptr;
  uint32_t pixelWhileHeld = 0;
  int32_t lastCommand = -1;
};
// Valid only for the elements whose slot 0 SetUp filled; the cast checks nothing.
PaletteState* StateOf(CElement* e) { return reinterpret_cast<PaletteState*>(e->UserData(0)); }

// A button: the pressed picture while the button is held, the normal one after.
int32_t ButtonProc(CElement* e, CElement** out, QPoint, const CEvent&) {
  *out = e;
  auto* im = static_cast<CImElement*>(e);
  CConsole& c = *CConsole::Console();
  im->SetIndex(1);
  while (c.ButtonStillDown()) c.Update();
  im->SetIndex(0);
  c.FlushQueue();
  return e->Notification(kPressed);
}

// Warping the pointer back to the centre after each horizontal move makes every reading a distance
// from the last one, so a long drag does not run out at the console's edge. Moves of 30 and then
// 12 read x as 350 and 332 and take the value from 0 to 42. Vertical motion is never used.
int32_t SliderProc(CElement* e, CElement** out, QPoint, const CEvent&) {
  *out = e;
  CConsole& c = *CConsole::Console();
  const QPoint centre{320, 240};
  c.HidePointer();
  c.MoveCursorTo(centre);
  while (c.ButtonStillDown()) {
    const QPoint p = c.PointerLoc();
    if (p.x != centre.x) {
      e->SetValue(0, std::clamp(e->Value(0) + (p.x - centre.x), 0.0, 196.0));
      e->Invalidated();
      c.MoveCursorTo(centre);
    }
    c.Update();
  }
  c.ShowPointer();
  c.FlushQueue();
  return e->Notification(kDragged);
}

// Paints only what falls inside `area`. The track comes first because the knob crosses it; in the
// other order the track would cover the knob's middle rows. At the greatest value, 196, the
// 4-pixel knob ends 200 pixels from the left.
int32_t SliderDraw(CElement* e, CImage& dest, const QRect& area) {
  const QRect r = e->PhLocation();
  QRect track = QIntersect({r.left, r.top + 13, r.right, r.top + 17}, area);
  dest.SetIVs(0xFFB8BEC5u, &track);
  const int32_t x = r.left + int32_t(e->Value(0));
  QRect knob = QIntersect({x, r.top + 5, x + 4, r.bottom - 5}, area);
  dest.SetIVs(kKnob, &knob);
  return 0;
}

int32_t OptionsProc(CElement* e, CElement** out, QPoint where, const CEvent&) {
  *out = e;
  // The menu is built anew for each press, and one that cannot be built counts as dismissed, with
  // command 0. `Track` takes desktop coordinates, while `where` is local to the canvas.
  auto menu = CNativeMenu::FromRes(*StateOf(e)->res, 128);
  int32_t command = menu ? menu->Track(e->Canvas()->LocalToQuorlDesktop(where)) : 0;
  StateOf(e)->lastCommand = command;
  return e->Notification(kMenuChosen, &command);
}

int32_t OptionsKey(CElement* e, CElement** out, QPoint, const CEvent& ev) {
  *out = e;
  return ev.key == kVkEscape ? e->Notification(kKeyed) : 0;
}

class TestPalette : public ConsoleFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(res.Load(TARNVALE_TEST_CANVAS), kResultOK);
    state.res = &res;
    ASSERT_EQ(palette.SetupFromRes(res, "test palette"), kResultOK);
    for (const char* n : {"ok button", "cancel button", "slider", "options"})
      El(n)->SetUserData(0, reinterpret_cast<intptr_t>(&state));
    El("ok button")->SetButtonDownProc(ButtonProc);
    El("cancel button")->SetButtonDownProc(ButtonProc);
    El("slider")->SetButtonDownProc(SliderProc);
    El("slider")->SetDrawProc(SliderDraw);
    El("options")->SetButtonDownProc(OptionsProc);
    El("options")->SetKeyDownProc(OptionsKey);
    palette.Show();
  }
  CElement* El(const char* name) {
    CElement* e = nullptr;
    palette.FindByName(name, &e);
    return e;
  }
  QPoint Centre(const char* name) {
    const QRect r = El(name)->PhLocation();
    return palette.LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  std::vector<std::pair<std::string, int32_t>> Events() const {
    std::vector<std::pair<std::string, int32_t>> v;
    for (const auto& e : headless->Log()) v.push_back({e.element, e.kind});
    return v;
  }

  // Members are destroyed in reverse order, so the palette goes before the state its elements
  // point to, and the state before the resources it points to.
  CCanvasResources res;
  PaletteState state;
  CHoCanvas palette{"test palette"};
};

TEST_F(TestPalette, ScriptedSessionGivesEventsAndPixels) {
  const QPoint ok = Centre("ok button");
  const QPoint probe{ok.x, ok.y + 6};  // inside the button, below its caption
  const uint32_t normal = script->ConsolePixel(probe);
  // The Then step comes before Release, so it runs while ButtonProc is still in its loop. It
  // updates the console first, so that the pixel read is the pressed picture's.
  script->PressAt(palette, "ok button")
      .Wait(11)
      .Then([&](CConsole& c) { state.pixelWhileHeld = (c.Update(), c.ReadPixel(probe)); })
      .Release()
      .Wait(2);
  script->PressAt(palette, "slider").Wait(2).MoveBy(30, 4).Wait(2).MoveBy(12, -9).Wait(11).Release().Wait(2);
  script->Key(kVkEscape, 27).Wait(2);
  // AnswerNext makes the coming menu return this command without the pointer choosing an item, so
  // it has to precede the press that opens the menu.
  script->AnswerNext(MakeFourCC("shrp")).PressAt(palette, "options").Release();
  RunScript();

  // The pressed picture showed while held and the normal one after.
  EXPECT_EQ(CImVector(state.pixelWhileHeld), CImVector(res.PictureSet("button")->Image(1)->Pixel(40, 18)));
  EXPECT_EQ(CImVector(normal), CImVector(res.PictureSet("button")->Image(0)->Pixel(40, 18)));
  EXPECT_EQ(script->ConsolePixel(probe), normal);

  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"ok button", kPressed}, {"slider", kDragged}, {"options", kKeyed}, {"options", kMenuChosen}};
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(state.lastCommand, MakeFourCC("shrp"));

  // The slider moved by the horizontal motion only, and its procedure drew the knob there.
  EXPECT_EQ(El("slider")->Value(0), 42.0);
  // The slider starts at x 10, y 80: with value 42 the knob covers x 52 to 55, and 53 lies in it.
  // Row 15 is inside the track too, so at the knob's old place, x 11, the track must show again.
  const QPoint knob = palette.LocalToQuorlDesktop({10 + 42 + 1, 80 + 15});
  EXPECT_EQ(script->ConsolePixel(knob), kKnob);
  EXPECT_NE(script->ConsolePixel(palette.LocalToQuorlDesktop({10 + 1, 80 + 15})), kKnob);
  EXPECT_TRUE(headless->PointerVisible());
}

TEST_F(TestPalette, TextAndPicturesAreDrawn) {
  console->Update();
  const QRect title = El("title")->PhLocation();
  int ink = 0;
  for (int y = title.top; y < title.bottom; ++y)
    for (int x = title.left; x < title.left + 60; ++x)
      if (CImVector(palette.Destination().Pixel(x, y)).Red() < 0x90) ++ink;
  EXPECT_GT(ink, 20) << "the title text is drawn";
  // The swatch: opaque on its left half, zone code 200 on its right half.
  auto* swatch = static_cast<CImElement*>(El("swatch"));
  // TestOpacity passes when the code at the point is at least the second argument: 200 passes at
  // 200 but not at 250. Outside the element it fails even at 0.
  const QRect s = swatch->PhLocation();
  EXPECT_TRUE(swatch->TestOpacity({s.left + 5, s.top + 5}, 250));
  EXPECT_FALSE(swatch->TestOpacity({s.left + 25, s.top + 5}, 250));
  EXPECT_TRUE(swatch->TestOpacity({s.left + 25, s.top + 5}, 200));
  EXPECT_FALSE(swatch->TestOpacity({s.left - 1, s.top + 5}, 0)) << "outside the element";
  // Element x 5 now shows picture x 25, in the zone part, and element x 25 would show picture x
  // 45, where there is no picture.
  swatch->SetImLogicalOrigin({20, 0});  // the picture scrolled: its zone part at the left
  EXPECT_FALSE(swatch->TestOpacity({s.left + 5, s.top + 5}, 250));
  EXPECT_FALSE(swatch->TestOpacity({s.left + 25, s.top + 5}, 1)) << "past the picture";
  EXPECT_TRUE(El("spare")->IsShown() == false);
}

TEST_F(TestPalette, MenuChosenByPointerAndDismissed) {
  struct Case {
    const char* what;
    int item;
    bool release;
    int32_t expect;
  };
  const Case cases[] = {
      {"release on an item", 1, true, MakeFourCC("shrp")},
      {"release on a greyed item", 3, true, 0},  // stays open; the script ends, so dismissed
      {"press outside", -1, false, 0},
  };
  for (const Case& c : cases) {
    // The menu never answers -1, so a case that expects 0 passes only if OptionsProc ran.
    state.lastCommand = -1;
    const QPoint at = Centre("options");
    script->PressAt(at).Wait(3);
    if (c.item >= 0) {
      // Items are 20 pixels high below a 2-pixel edge; separators 7.
      int y = 2;
      // For item 3 this adds 20, 20 and 7 to the edge of 2, giving 49; 10 more is the middle of
      // the item, 59 below the press.
      for (int i = 0; i < c.item; ++i)
        y += (i == 2) ? CMenuWindow::kSeparatorHeight : CMenuWindow::kItemHeight;
      script->MoveTo({at.x + 30, at.y + y + 10}).Wait(2).Release();
    } else {
      script->Release().Wait(2).PressAt({5, 400}).Release();
    }
    RunScript();
    EXPECT_EQ(state.lastCommand, c.expect) << c.what;
  }
  auto menu = CNativeMenu::FromRes(res, 128);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->FindCommand(MakeFourCC("shrp"))->checked);
  EXPECT_FALSE(menu->FindCommand(MakeFourCC("gray"))->enabled);
  EXPECT_NE(menu->FindCommand(MakeFourCC("rset")), nullptr) << "submenus are built";
  script->AnswerNext(MakeFourCC("gray"));
  EXPECT_EQ(menu->Track({10, 10}), 0) << "a greyed command is never answered";
}

TEST_F(TestPalette, ElementsMadeFromResourcesLaterAndTheRefusalBeep) {
  // The caller owns what CreateFromRes returns, along with its children; the result is null when
  // the canvas or the element is unknown.
  std::unique_ptr<CElement> made(CElement::CreateFromRes(res, "test palette", "sliders"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Location(), (QRect{10, 80, 310, 110}));
  ASSERT_EQ(made->Descendency().size(), 1u);
  EXPECT_EQ(made->Descendency()[0]->Name(), "slider");
  EXPECT_EQ(made->Canvas(), nullptr) << "not part of a canvas until added";
  std::unique_ptr<CElement> picture(CElement::CreateFromRes(res, "test palette", "ok button"));
  ASSERT_NE(dynamic_cast<CImElement*>(picture.get()), nullptr);
  EXPECT_EQ(static_cast<CImElement*>(picture.get())->PictureCount(), 2);
  EXPECT_EQ(CElement::CreateFromRes(res, "test palette", "nothing"), nullptr);
  EXPECT_EQ(CElement::CreateFromRes(res, "no canvas", "slider"), nullptr);
  // Adding hands the element to the palette, so the unique_ptr must let go of it first or it would
  // be deleted twice.
  CElement* added = made.release();
  palette.Root()->AddDescendent(added);
  EXPECT_EQ(added->Group(), "test palette");
  QuorlBeep_();
  EXPECT_EQ(headless->Beeps(), 1);
}

}  // namespace
