// The display palette's presses and heartbeat in the program on the headless backend: the depth
// cue drag, the image mode button and its real-time contexts, the detail menus and the fade.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "app/CMenuTable.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "palettes/CDisplayPalette.h"

namespace {

// Finds the palette among the controller's canvases by its word. The tests here call it inside the
// RunPalette callback, while the program is running.
CDisplayPalette& PressedDisplay(PaletteProgram& program) {
  auto* palette = dynamic_cast<CDisplayPalette*>(program.appl.Controller().Canvas(kWordDisplayPalette));
  EXPECT_NE(palette, nullptr);
  return *palette;
}

// Moves the virtual clock on to a tick.
void AdvanceToTick(uint32_t target) {
  while (QuorlClock::Ticks() < target) QuorlClock::Advance(1);
}

// The element's place is in the palette's own coordinates, so its middle is turned into the
// desktop point that PressAt and MoveCursorTo take. An unknown name gives a default point instead
// of a failure.
QPoint DisplayCentre(CDisplayPalette& p, const char* name) {
  CElement* e = nullptr;
  p.FindByName(name, &e);
  if (!e) return {};
  const QRect r = e->PhLocation();
  return p.LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The control counts in hundredths of the view's strength. From 0.5, a drag of 10 pixels down
// makes 5 steps, 50 to 55, and 3 pixels make only one, 50 to 51, since the odd pixel is not enough
// for a step.
TEST(DisplayPalette, TheDepthCueDragStepsOncePerTwoPixelsWithin0To200) {
  const struct {
    const char* what;
    float start;
    std::vector<int32_t> moves;  // vertical moves while held
    int32_t value;
  } cases[] = {
      {"10 pixels down", 0.5f, {10}, 55},
      {"10 pixels up", 0.5f, {-10}, 45},
      {"one pixel at a time", 0.5f, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 55},
      {"an odd pixel waits", 0.5f, {3}, 51},
      {"clamped at 200", 1.98f, {10}, 200},
      {"clamped at 0", 0.03f, {-10}, 0},
      {"back from the top", 2.0f, {20, -10}, 195},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new program for each case, so the recorder holds only this drag's message and no strength
    // carries over from the case before.
    PaletteProgram program;
    // Both results start outside 0 to 200, so a script that never reached its last step cannot
    // pass.
    float strength = -1.0f;
    double shown = -1.0;
    program.RunPalette(
        [&](CControlPalette&, CDocWindow& w) {
          CDisplayPalette& d = PressedDisplay(program);
          // Only the view is told the starting strength, so the drag has to pick it up from there:
          // 1.98 and 10 pixels down must end at 200.
          w.WireframeView()->SetDepthCueStrength(c.start);
          CScriptDriver s = program.Script();
          s.WaitMs(20).PressAt(DisplayCentre(d, "depth cue control"));
          // The moves add up while the button is held, so ten single pixels must give the same 55
          // as one move of 10. In the last case the 20 pixels past the top are dropped at 200, and
          // the 10 back then give 195; a drag that kept the excess would still show 200.
          for (int32_t dy : c.moves) s.WaitMs(20).MoveBy(0, dy);
          s.WaitMs(20).Release().WaitMs(40).Then([&](CConsole&) {
            strength = w.WireframeView()->DepthCueStrength();
            CElement* e = nullptr;
            d.FindByName("depth cue control", &e);
            shown = e->Value(2);
          });
        },
        600);
    EXPECT_FLOAT_EQ(strength, float(c.value) * 0.01f);
    EXPECT_EQ(shown, double(c.value));
    const auto sent = program.recorder->Named("depth cue control");
    // An assert, because the message's data is read from the first entry just below.
    ASSERT_EQ(sent.size(), 1u) << "one message when the drag ends";
    EXPECT_EQ(sent[0].data[0], c.value);
  }
}

// The event goes straight to DepthCueDrag with no script and no release. The Ctrl modifier alone
// has to divert it: the smooth lines flip from on to off, the strength keeps its default and no
// message is sent.
TEST_F(PaletteTest, ACtrlPressOnTheDepthCueTogglesSmoothLinesOnly) {
  std::vector<bool> smooth;
  RunPalette(
      [&](CControlPalette&, CDocWindow& w) {
        CDisplayPalette& d = PressedDisplay(*this);
        smooth.push_back(w.WireframeView()->AntialiasedLines());
        CEvent press;
        press.kind = CEvent::kButtonDown;
        press.modifiers = kModControl;
        CElement* e = nullptr;
        d.FindByName("depth cue control", &e);
        d.DepthCueDrag(static_cast<CImElement*>(e), press);
        smooth.push_back(w.WireframeView()->AntialiasedLines());
        EXPECT_FLOAT_EQ(w.WireframeView()->DepthCueStrength(), CWireframeView::kDefaultDepthCueStrength);
      },
      100);
  EXPECT_EQ(smooth, (std::vector<bool>{true, false}));
  EXPECT_TRUE(recorder->Named("depth cue control").empty());
}

// Menu 202 sets the interactive detail, 203 the full one and 204 the selected one. The table
// checks the two conversions against each other without a program; the second half checks them
// through the palette and the window.
TEST(DisplayPalette, TheDetailChoicesAndTheirReadBack) {
  const struct {
    int32_t menu, item, value, readBack;
  } cases[] = {
      {202, 1, 8, 1},  {202, 2, 12, 2}, {202, 3, 16, 3}, {202, 4, 24, 4},  {202, 5, 32, 5}, {203, 1, 8, 1},
      {203, 2, 16, 2}, {203, 3, 32, 3}, {203, 4, 64, 4}, {203, 5, 128, 5}, {204, 1, 8, 1},  {204, 5, 128, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.menu) + " item " + std::to_string(c.item));
    EXPECT_EQ(CDisplayPalette::DetailValue(c.menu, c.item), c.value);
    EXPECT_EQ(CDisplayPalette::DetailChoice(c.menu, c.value), c.readBack);
  }
  // Values no item gives: the interactive one by eighths, the others unchanged.
  EXPECT_EQ(CDisplayPalette::DetailChoice(202, 20), 3);
  // A value that no item of this menu gives comes back as it is, so the result of DetailChoice
  // need not be an item number.
  EXPECT_EQ(CDisplayPalette::DetailChoice(203, 20), 20);
  // Item 0, no choice, gives the value 0, the case in which ChooseDetail below leaves the window's
  // detail alone.
  EXPECT_EQ(CDisplayPalette::DetailValue(203, 0), 0);

  // Chosen in the program: the window's details follow and the choice reads back.
  PaletteProgram program;
  std::vector<int32_t> details;
  program.RunPalette([&](CControlPalette&, CDocWindow& w) {
    CDisplayPalette& d = PressedDisplay(program);
    EXPECT_EQ(d.ChooseDetail(202, 4), 0);
    EXPECT_EQ(d.ChooseDetail(203, 5), 0);
    EXPECT_EQ(d.ChooseDetail(204, 1), 0);
    EXPECT_EQ(d.ChooseDetail(203, 0), 0) << "no choice changes nothing";
    CWireframeView* wire = w.WireframeView();
    // Taken before the sync, so these are the values ChooseDetail itself put into the window: item
    // 4 of 202 is 24, item 5 of 203 is 128 and item 1 of 204 is 8.
    details = {wire->InteractiveDetail(), wire->FullDetail(), wire->SelectedDetail()};
    d.SyncWithDocument(false);
    EXPECT_EQ(d.InteractiveChoice(), 4);
    EXPECT_EQ(d.FullChoice(), 5);
    EXPECT_EQ(d.SelectedChoice(), 1);
    // The detail menu with its submenus comes up; a scripted choice on its own items sets nothing.
    program.headless->QueueAnswer(2);
    // The queued answer 2 picks one of the menu's own items, not one of a submenu, so the full
    // choice stays at the 5 set above.
    EXPECT_EQ(d.PopUpDetailMenu({300, 300}), 0);
    EXPECT_EQ(d.FullChoice(), 5);
  });
  EXPECT_EQ(details, (std::vector<int32_t>{24, 128, 8}));
}

TEST(DisplayPalette, AClickOnTheImageModeCyclesTheWindowsDisplay) {
  PaletteProgram program;
  std::vector<int32_t> states;
  std::vector<uint32_t> modes;
  program.RunPalette(
      [&](CControlPalette&, CDocWindow& w) {
        CDisplayPalette& d = PressedDisplay(program);
        CScriptDriver s = program.Script();
        const QPoint at = DisplayCentre(d, "image mode");
        // Each press is held for 50 ms, which counts as a click; the 700 ms press in the context
        // test further down brings up the menu instead. Three clicks go once round the cycle.
        for (int32_t i = 0; i < 3; ++i)
          s.WaitMs(20).PressAt(at).WaitMs(50).Release().WaitMs(60).Then([&](CConsole&) {
            states.push_back(d.ImageMode()->Index());
            // The mask keeps just the three flags that the button switches, so other display flags
            // cannot upset the comparison.
            modes.push_back(w.DisplayMode() & (CDocWindow::kSceneView | CDocWindow::kRenderDisplay |
                                               CDocWindow::kRenderUnderWire));
          });
      },
      600);
  using W = CDocWindow;
  // Wireframe over the render, the render, the wireframe again.
  EXPECT_EQ(states, (std::vector<int32_t>{1, 0, 2}));
  EXPECT_EQ(modes,
            (std::vector<uint32_t>{W::kSceneView | W::kRenderUnderWire, W::kRenderDisplay, W::kSceneView}));
}

// Item 1 is the one marked as long as no real-time context runs, whether or not contexts are on
// offer.
TEST_F(PaletteTest, NoAvailableContextLeavesTheFirstItemMarked) {
  std::vector<int32_t> marked;
  std::vector<int32_t> counts;
  RunPalette([&](CControlPalette&, CDocWindow&) {
    CDisplayPalette& d = PressedDisplay(*this);
    for (bool any : {false, true}) {
      // The query decides which context types are offered: none in the first round, types 0 to 2
      // in the second. That is why the menu grows from 2 items to 5.
      d.SetContextQuery([any](int32_t type) { return any && type <= 2; });
      std::unique_ptr<CMenuTable> menu;
      ASSERT_EQ(CMenuTable::Create(d.Environment(), CDisplayPalette::kContextMenu, menu), 0);
      ASSERT_EQ(menu->BuildPopup(), 0);
      marked.push_back(d.FillContextMenu(*menu));
      counts.push_back(menu->Count());
      EXPECT_TRUE(menu->IsChecked(1));
      if (any) {
        // Numbered from 3, each with the code of its type plus one.
        EXPECT_EQ(menu->ItemCommand(CDisplayPalette::kFirstContextItem - 1), 1);
        // ItemCommand counts from 0 while the item numbers count from 1: index 2 is item 3 with
        // type 0 and code 1, index 4 is item 5 with type 2 and code 3.
        EXPECT_EQ(menu->ItemCommand(CDisplayPalette::kFirstContextItem + 1), 3);
      }
    }
  });
  EXPECT_EQ(marked, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(counts, (std::vector<int32_t>{2, 5}));
}

TEST_F(PaletteTest, ALongPressOnTheImageModeStartsTheChosenContextAndDefaStopsIt) {
  // The starting values are the opposite of what is expected or out of range, so a script step
  // that never ran makes the test fail.
  bool activeAfterChoice = false, activeAfterDefa = true;
  int32_t type = -1, markedWhileActive = 0;
  QRect area{}, image{};
  uint32_t underWire = 1;
  int32_t filledIcon = -1, iconAfterDefa = -1;
  RunPalette(
      [&](CControlPalette&, CDocWindow& w) {
        CDisplayPalette& d = PressedDisplay(*this);
        const QPoint at = DisplayCentre(d, "image mode");
        // Held past the double-click time: the menu; item 4 is the kernel's type 1.
        CScriptDriver s = Script();
        // The answer is queued before the press, so it is waiting when the held button brings up
        // the menu.
        s.WaitMs(20).AnswerNext(4).PressAt(at).WaitMs(700).Release().WaitMs(60).Then([&](CConsole&) {
          activeAfterChoice = CRealtimeView::IsActive();
          type = CRealtimeView::CurrentContext();
          area = CRealtimeView::Instance()->Area();
          image = w.DocImageDesktopRect();
          // The code is the type plus one, so type 1 is kept as 2.
          EXPECT_EQ(d.ContextCode(), FourCC(2));
          std::unique_ptr<CMenuTable> menu;
          // A failed assert leaves only this lambda; the marked item then stays 0 and the check
          // after the run fails too.
          ASSERT_EQ(CMenuTable::Create(d.Environment(), CDisplayPalette::kContextMenu, menu), 0);
          ASSERT_EQ(menu->BuildPopup(), 0);
          markedWhileActive = d.FillContextMenu(*menu);
        });
        // A click fills the surfaces: the button shows the filled icon.
        s.WaitMs(20).PressAt(at).WaitMs(50).Release().WaitMs(60).Then(
            [&](CConsole&) { filledIcon = d.ImageMode()->Index(); });
        // Item 1 ends the running context. The click before it had filled the surfaces, so this
        // step also has to take the render away from under the wires and put the icon back.
        s.WaitMs(20).AnswerNext(1).PressAt(at).WaitMs(700).Release().WaitMs(60).Then([&](CConsole&) {
          activeAfterDefa = CRealtimeView::IsActive();
          underWire = w.DisplayMode() & CDocWindow::kRenderUnderWire;
          iconAfterDefa = d.ImageMode()->Index();
        });
      },
      2000);
  EXPECT_EQ(runResult, 0);
  EXPECT_TRUE(activeAfterChoice);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(area, image);
  EXPECT_EQ(markedWhileActive, 4) << "the running context is marked";
  EXPECT_FALSE(activeAfterDefa);
  EXPECT_EQ(underWire, 0u);
  EXPECT_EQ(filledIcon, CDisplayPalette::kShowRender);
  EXPECT_EQ(iconAfterDefa, CDisplayPalette::kShowWireframe) << "the plain wireframe's icon again";
}

TEST_F(PaletteTest, TheToolsFadeAfter120TicksBy12Per2TicksThenJumpTo256) {
  std::vector<int32_t> levels;
  bool toolsHidden = false, toolsBack = false;
  RunPalette([&](CControlPalette&, CDocWindow&) {
    CDisplayPalette& d = PressedDisplay(*this);
    CElement* bottom = nullptr;
    d.FindByName("display tools bottom", &bottom);
    ASSERT_NE(bottom, nullptr);
    // The pointer over the palette, then away from it.
    // Times count from the tick of the last pulse with the pointer over the palette (what that
    // pulse does may move the clock on).
    appl.Console().MoveCursorTo(DisplayCentre(d, "image mode"));
    const uint32_t inside = QuorlClock::Ticks();
    d.Pulse();
    ASSERT_TRUE(bottom->IsShown()) << "the pointer over the palette shows its tools";
    ASSERT_EQ(d.FadeLevel(), 0);
    appl.Console().MoveCursorTo({5, 5});
    // The limit is strict: at exactly 120 ticks nothing happens, and the tick after it brings the
    // first step to 12 and hides the tools at once.
    AdvanceToTick(inside + 120);
    d.Pulse();
    levels.push_back(d.FadeLevel());  // 120 ticks: not yet
    AdvanceToTick(inside + 121);
    d.Pulse();
    levels.push_back(d.FadeLevel());
    toolsHidden = !bottom->IsShown();
    AdvanceToTick(inside + 123);
    d.Pulse();
    levels.push_back(d.FadeLevel());  // 2 ticks since the step: not yet
    // Pulses 3 ticks apart are just past the 2-tick wait, so each one makes a step: 14 of them
    // lead from 24 to 180, the next jumps to 256.
    for (uint32_t i = 0; i < 16; ++i) {
      AdvanceToTick(inside + 124 + 3 * i);
      d.Pulse();
      levels.push_back(d.FadeLevel());
    }
    // Back over the tools: shown again, the fade reset.
    appl.Console().MoveCursorTo(DisplayCentre(d, "image mode"));
    d.Pulse();
    toolsBack = bottom->IsShown() && d.FadeLevel() == 0;
  });
  std::vector<int32_t> expected{0, 12, 12};
  for (int32_t level = 24; level <= 180; level += 12) expected.push_back(level);
  expected.push_back(256);
  // The second 256 is one more pulse after the fade is complete, which must leave the level where
  // it is.
  expected.push_back(256);
  EXPECT_EQ(levels, expected);
  EXPECT_TRUE(toolsHidden);
  EXPECT_TRUE(toolsBack);
}

}  // namespace
