// The control palette in the program on the headless backend: what its controls send to the
// document window, scripted as a user would press, drag and type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "quorl/CTxElement.h"

namespace {

// The "view control" messages the palette sent the window.
std::vector<intptr_t> ViewSlots(const PaletteRecorder& r) {
  // Same-named messages addressed to another group are left out, so the count is of what the
  // window was sent. The result holds data[0], which is the control's index less one, with 7
  // standing for index 0.
  std::vector<intptr_t> out;
  for (const auto& m : r.Named("view control"))
    if (m.GroupIs("doc window")) out.push_back(m.data[0]);
  return out;
}

// The callback looks at the palette once the program is up, and the checks after RunPalette look
// at what the recorder kept from set-up. An ASSERT that fails inside the callback returns from the
// callback alone, so the checks below it still run.
TEST_F(PaletteTest, StartsSetUpAndShownWithItsDefaults) {
  RunPalette([](CControlPalette& p, CDocWindow&) {
    EXPECT_TRUE(p.Visible());
    EXPECT_EQ(p.PreviewMode(), MakeFourCC("full"));
    EXPECT_EQ(p.PreviewCameraCode(), MakeFourCC("curv"));
    EXPECT_EQ(p.TrackballMode(), MakeFourCC("trak"));
    EXPECT_TRUE(p.AutoUpdate());
    // The picture must exist before its width is read, so this one is an ASSERT and ends the
    // callback on null.
    ASSERT_NE(p.PreviewPicture(), nullptr);
    EXPECT_EQ(p.PreviewPicture()->Width(), 120);
  });
  EXPECT_EQ(runResult, 0);
  ASSERT_NE(recorder, nullptr);
  // Set-up tells the window the report flag.
  const auto options = recorder->Named("render options menu");
  // front() on an empty vector is undefined, so the test stops here if set-up sent nothing.
  ASSERT_FALSE(options.empty());
  EXPECT_EQ(FourCC(options.front().data[0]), MakeFourCC("rprt"));
  EXPECT_EQ(options.front().Variant(), 1);
}

// One press on the view control: the index it starts from, where it is pressed, how it is dragged,
// and the index expected after the release.
struct ViewCase {
  const char* what;
  uint32_t start;
  std::vector<int32_t> moves;  // horizontal steps while held; none is a click
  QPoint at;                   // offset in the control
  uint32_t index;
};

// A drag clamps the index to 0..7, while a click steps by one and wraps. Five moves of -6 from
// index 2 stop at 0, yet a click on the left half at 0 goes to 7. The third case moves 4, -4 and 4
// pixels, ends 4 from the press and still counts as a click; its x of 60 falls on the left side,
// so 3 becomes 2.
TEST_F(PaletteTest, ViewControlDragStopsAtTheEndsAndClicksWrap) {
  const ViewCase cases[] = {
      {"drag left past 0", 2, {-6, -6, -6, -6, -6}, {60, 11}, 0},
      {"drag right past 7", 5, {6, 6, 6, 6, 6}, {60, 11}, 7},
      {"moves of 4 pixels are a click", 3, {4, -4, 4}, {60, 11}, 2},
      {"click left of the middle at 0", 0, {}, {20, 11}, 7},
      {"click right of the middle at 7", 7, {}, {100, 11}, 0},
      {"click left of the middle at 4", 4, {}, {20, 11}, 3},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a program and recorder of its own, so the count of messages below starts from
    // nothing.
    PaletteProgram program;
    // 99 lies outside 0..7, so a script that did not reach its last step fails the comparison with
    // c.index.
    uint32_t shown = 99;
    program.RunPalette(
        [&](CControlPalette& p, CDocWindow&) {
          // The recorder is not cleared after this, so the single message expected below also
          // demands that setting the start index sends the window nothing.
          p.SetViewIndex(c.start, true);
          CScriptDriver s = program.Script();
          s.WaitMs(20).PressAt(PaletteProgram::At(p, "view control", c.at));
          // Each step is a move relative to the last, with a wait before it so that the control
          // sees the moves one by one. An empty list goes straight from press to release.
          for (int32_t dx : c.moves) s.WaitMs(20).MoveBy(dx, 0);
          // The index is read 40 ms after the release, inside the script, because the palette
          // belongs to the running program; only the number is carried out.
          s.WaitMs(20).Release().WaitMs(40).Then([&](CConsole&) { shown = p.ViewIndex(); });
        },
        500);
    EXPECT_EQ(shown, c.index);
    const auto slots = ViewSlots(*program.recorder);
    // However many steps the drag passed through, the window hears once. The size must be right
    // before slots[0] is read.
    ASSERT_EQ(slots.size(), 1u);
    // Index 0 is sent as 7 and any other index as one less, so index 7 sends 6 and index 2 sends
    // 1. The cast comes before the subtraction to keep the arithmetic signed.
    EXPECT_EQ(slots[0], c.index == 0 ? 7 : intptr_t(c.index) - 1);
  }
}

}  // namespace

namespace {

// The choices are made while the old window is current, then a new document replaces it. What the
// palette chose must carry over, and what it reads from a window must come from the new one.
TEST_F(PaletteTest, ANewDocumentKeepsTheChoicesAndThePreviewFollowsTheNewWindow) {
  RunPalette([&](CControlPalette& p, CDocWindow& old) {
    // Index 3 differs from the 0 expected later, so the check after NewDocument shows that the
    // control moved to the new window's camera and did not merely start there.
    p.SetViewIndex(3, false);
    // The answer has to be queued before the message is handled, since the handling opens the menu
    // that takes it.
    headless->QueueAnswer(3);  // the wireframe preview
    // The message is built by hand and given straight to the palette's handler, so no press on the
    // preview menu is scripted.
    CElementMessage menu(CElementMessage::kUsed, "nano preview options menu", nullptr,
                         CControlPalette::kCanvasName, 0);
    p.HandleElementMessage(menu);
    ASSERT_EQ(appl.Controller().NewDocument({480, 360}, {480, 360}, 0, 0), 0);
    CDocWindow* fresh = peers.Window();
    ASSERT_NE(fresh, nullptr);
    // The old window is only compared by address from here on; nothing is read through the
    // reference.
    ASSERT_NE(fresh, &old);
    // The view control shows the new window's view camera (the director: index 0).
    ASSERT_EQ(fresh->ViewCamera(), fresh->Camera(CDocWindow::kDirectorCamera));
    EXPECT_EQ(p.ViewIndex(), 0u);
    EXPECT_EQ(p.PreviewMode(), MakeFourCC("wire"));
    // The wireframe choice was made before this window existed, so its flag can only be set here
    // if the palette passed the choice on.
    EXPECT_TRUE(fresh->DocumentFlags() & CDocWindow::kWirePreview) << "the choice pushed to the new window";
    EXPECT_EQ(p.PreviewCamera(), fresh->ViewCamera());
    // The preview job keeps a pointer to an object table. It must point at the new window's table,
    // or the drawing below would work from the old document's objects.
    EXPECT_EQ(p.Job().objects, &fresh->ObjectTable());
    EXPECT_EQ(p.DrawWireframePreview(true), 0);
  });
  EXPECT_EQ(runResult, 0);
}

}  // namespace

namespace {

TEST_F(PaletteTest, TheFlyThroughButtonShowsItsPictureUntilTheViewComesBack) {
  RunPalette(
      [&](CControlPalette& p, CDocWindow&) {
        // A swallowed message is still recorded, which is why it can be counted below, but it goes
        // no further.
        recorder->swallow.insert("fly through control");  // no fly-around in this test
        p.SetViewIndex(2, true);
        CImElement* view = Image(p, "view control");
        // The fly-through picture is one more picture of the view control itself, kept at its own
        // index beside those of the views.
        const CImage* flying = view->Pictures().Image(int32_t(CControlPalette::kFlyThroughIndex));
        ASSERT_NE(flying, nullptr);
        const QPoint at = At(p, "fly through control");
        // The two pointers are copied into the step, so they stay good even after this callback
        // has returned and its locals are gone.
        Script().WaitMs(20).PressAt(at).WaitMs(20).Release().WaitMs(20).Then([&, view, flying](CConsole&) {
          EXPECT_EQ(recorder->Named("fly through control").size(), 1u);
          // Only the picture changes: the chosen view is still 2, and that is what lets the sync
          // below find the way back.
          EXPECT_EQ(p.ViewIndex(), 2u);
          ASSERT_NE(view->Image(), nullptr);
          EXPECT_EQ(view->Image()->Pixel(60, 11), flying->Pixel(60, 11)) << "the fly-through picture";
          // The sync takes the picture from the unchanged index, so the control shows picture 2
          // again, this time compared by pointer.
          p.SyncViewFromControl();
          EXPECT_EQ(view->Image(), view->Pictures().Image(2)) << "the view's picture again";
        });
      },
      300);
}

// Textures pressed renders without them, Preview pressed renders the quick preview: the two
// toggles of one row read opposite ways, so the help line says what the pressed look means.
TEST_F(PaletteTest, TheTexturesToggleSaysItsPressedLookLeavesThemOut) {
  // The starting text holds none of the words searched for below, so a help line that did not
  // arrive fails the checks and shows up in their output.
  std::string second = "(no help line)";
  RunPalette(
      [&](CControlPalette& p, CDocWindow&) {
        Script().WaitMs(20).MoveTo(At(p, "textures on/off button")).WaitMs(200).Then([&](CConsole&) {
          const auto help = recorder->Named("12Textures");
          // The second help line travels in className. It may be null, and building a std::string
          // from null is undefined, hence the test. back() takes the latest line.
          if (!help.empty()) second = help.back().className ? help.back().className : "";
        });
      },
      300);
  EXPECT_NE(second.find("Pressed"), std::string::npos) << second;
  EXPECT_NE(second.find("without"), std::string::npos) << second;
  // The sky goes too (a flat colour in its place), not only the clouds' texture.
  EXPECT_NE(second.find("sky"), std::string::npos) << second;
}

// The Render button marks the whole picture and renders it at once, where Ctrl+R keeps a framed
// patch: its help line says so, with Alt's movie, and the palette shows that line uncut.
TEST_F(PaletteTest, TheRenderButtonSaysItRendersTheWholePictureOnALineThatFits) {
  // The two starting texts cannot match once "10" is put before the second, so the comparison
  // below fails if the scripted step did not run.
  std::string second = "(no help line)", shown = "(nothing shown)";
  int32_t textWidth = -1, placeWidth = -1;
  RunPalette(
      [&](CControlPalette& p, CDocWindow&) {
        Script().WaitMs(20).MoveTo(At(p, "render all button")).WaitMs(200).Then([&](CConsole&) {
          const auto help = recorder->Named("12Render");
          if (!help.empty()) second = help.back().className ? help.back().className : "";
          // The cast gives null both for a missing element and for one that is not a text element;
          // either ends the step before it is used.
          auto* bottom = dynamic_cast<CTxElement*>(FindSubElement(p.Root(), "bottom multiplex text"));
          ASSERT_NE(bottom, nullptr);
          shown = bottom->TxString();
          // The width is measured in the element's own style, so it is the width of the text as
          // this element would draw it.
          textWidth = bottom->TxStyle().Bounds(shown).Width();
          placeWidth = bottom->Location().Width();
        });
      },
      300);
  EXPECT_NE(second.find("whole picture"), std::string::npos) << second;
  EXPECT_NE(second.find("Alt"), std::string::npos) << second;
  EXPECT_NE(second.find("movie"), std::string::npos) << second;
  // The message carries "10" before its text and the palette shows the text without it, so the
  // prefix is put back before comparing.
  EXPECT_EQ("10" + shown, second) << "the palette's help line shows another line";
  EXPECT_LE(textWidth, placeWidth) << "the line is cut: " << shown;
}

// The script visits two regions of one control, then another control, then a point off the
// palette. Its waits come to 820 ms, inside the 1200 given to the run.
TEST_F(PaletteTest, HoveringShowsHelpRegionsAndGlowAndLeavingClearsThem) {
  RunPalette(
      [&](CControlPalette& p, CDocWindow&) {
        CImElement* pad = Image(p, "camera XY control");
        CImElement* trackball = Image(p, "trackball control");
        // Both points lie on the same control: x 24 is in its middle region, 3, and x 6 in its
        // arm, region 1.
        const QPoint middle = At(p, "camera XY control", {24, 24}), arm = At(p, "camera XY control", {6, 24});
        Script()
            .WaitMs(20)
            .MoveTo(middle)
            .WaitMs(200)
            .Then([&, pad](CConsole&) {
              EXPECT_EQ(p.HoveredElement(), pad);
              EXPECT_EQ(int32_t(pad->Value(0)), 3) << "the middle's region";
              // The help went along the bus (the window, under the palette, shows its own lines too).
              EXPECT_FALSE(recorder->Named("12Move Across and Up").empty());
              // Without this the help from the middle region would still be recorded and would
              // satisfy the check for the arm.
              recorder->messages.clear();
            })
            .MoveTo(arm)
            .WaitMs(200)
            .Then([&, pad](CConsole&) {
              EXPECT_EQ(int32_t(pad->Value(0)), 1);
              EXPECT_FALSE(recorder->Named("12Move Across and Up").empty())
                  << "a new region shows the help again";
            })
            .MoveTo(At(p, "trackball control"))
            .WaitMs(200)
            .Then([&, trackball](CConsole&) {
              EXPECT_EQ(p.HoveredElement(), trackball);
              ASSERT_NE(trackball->Image(), nullptr);
              // Picture 0 is the resting one, so a glow is told by the control showing some other
              // image.
              EXPECT_NE(trackball->Image(), trackball->Pictures().Image(0)) << "glowing";
            })
            .Then([&](CConsole&) { recorder->messages.clear(); })
            .MoveTo({1000, 760})
            .WaitMs(200)
            .Then([&](CConsole&) {
              EXPECT_EQ(p.HoveredElement(), nullptr);
              // A help line with an empty name is the one that clears. Other help may arrive from
              // the window under the pointer, so the whole list is searched for one such message.
              bool cleared = false;
              for (const auto& m : recorder->messages)
                cleared |= m.kind == CElementMessage::kHelpLine && m.elementName[0] == 0;
              EXPECT_TRUE(cleared) << "leaving the palette clears its help";
            });
      },
      1200);
}

}  // namespace

namespace {

// One button, three meanings: which message goes out depends on Alt and on a second press. The
// picture is read before and after the highlight is cleared by hand.
TEST(PaletteButtons, RenderButtonsByClickAltAndDoubleClick) {
  const struct {
    const char* what;
    uint32_t modifiers;
    bool twice;
    const char* sent;  // the message that went out
    bool highlighted;  // the pressed picture stays until the render ends
  } cases[] = {
      {"a click renders", 0, false, "clear & render button", true},
      {"Alt makes a movie", kModOption, false, "make movie", false},
      {"a double click opens the document set-up", 0, true, "doc setup", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PaletteProgram program;
    bool pressed = false;
    int32_t index = -1;
    program.RunPalette(
        [&](CControlPalette& p, CDocWindow&) {
          // With these three held back no render, movie or dialog starts, so the pressed picture
          // is still there when the script looks at it.
          program.recorder->swallow = {"clear & render button", "make movie", "doc setup"};
          const QPoint at = PaletteProgram::At(p, "clear & render button");
          CScriptDriver s = program.Script();
          s.WaitMs(20).MoveTo(at).WaitMs(100);  // the pointer comes to rest on the button first
          // Alt goes down before the press and comes up after the check, so it is held for the
          // whole click.
          if (c.modifiers) s.WaitMs(5).KeyDown(0x12, 0, c.modifiers);
          s.WaitMs(20).PressAt(at).WaitMs(20).Release();
          // The second press comes 80 ms after the first, 20 held and 60 released, at the same
          // point.
          if (c.twice) s.WaitMs(60).PressAt(at).WaitMs(20).Release();
          s.WaitMs(5).Then([&](CConsole&) {
            pressed = p.RenderButtonsPressed();
            index = PaletteProgram::Image(p, "clear & render button")->Index();
            // No render runs here to end the highlight, so it is cleared directly, which must also
            // bring picture 0 back.
            p.ClearRenderButtonHighlight();
            EXPECT_FALSE(p.RenderButtonsPressed());
            EXPECT_EQ(PaletteProgram::Image(p, "clear & render button")->Index(), 0);
          });
          if (c.modifiers) s.WaitMs(5).KeyUp(0x12, 0);
        },
        300);
    EXPECT_EQ(program.recorder->Named(c.sent).size(), 1u);
    EXPECT_EQ(pressed, c.highlighted);
    if (c.highlighted) {
      EXPECT_EQ(index, 2) << "the pressed picture";
    }
  }
}

// The button procedures are called directly with a made-up press, so neither the pointer nor
// hovering takes part.
TEST_F(PaletteTest, TogglesAndThePerspectiveToggle) {
  RunPalette([&](CControlPalette& p, CDocWindow&) {
    recorder->messages.clear();
    CEvent press;
    press.kind = CEvent::kButtonDown, press.button = 1;
    CImElement* textures = Image(p, "textures on/off button");
    const int32_t before = int32_t(textures->Value(0));
    CElement* out = nullptr;
    textures->ButtonDownProc()(textures, &out, {}, press);
    // The two states are 0 and 2. The expected one is worked out from the state found, so the test
    // does not depend on how the toggle starts.
    EXPECT_EQ(int32_t(textures->Value(0)), before == 2 ? 0 : 2);
    EXPECT_EQ(textures->Index(), int32_t(textures->Value(0)));
    const auto sent = recorder->Named("textures on/off button");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].GroupIs("doc window"));
    EXPECT_EQ(sent[0].data[0], intptr_t(textures->Value(0)));
    // The perspective toggle flips between the camera (data 0) and the director (data 7), from
    // the one shown, and the camera choice names the one it went to.
    p.SetViewIndex(1, false);
    CImElement* toggle = Image(p, "perspective toggle");
    ASSERT_TRUE(toggle->IsShown());
    recorder->messages.clear();
    std::vector<uint32_t> shown;
    toggle->ButtonDownProc()(toggle, &out, {}, press);
    shown.push_back(p.ViewIndex());
    toggle->ButtonDownProc()(toggle, &out, {}, press);
    shown.push_back(p.ViewIndex());
    std::vector<intptr_t> views;
    for (const auto& m : recorder->Named("view control")) views.push_back(m.data[0]);
    // Starting at index 1, the first press goes to the director, index 0, sent as 7; the second
    // goes back to index 1, sent as 0.
    EXPECT_EQ(views, (std::vector<intptr_t>{7, 0}));
    EXPECT_EQ(shown, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Image(p, "view control")->Index(), 1) << "the camera's name is shown";
    // Orthographic views hide it and switch the camera controls off.
    p.SetViewIndex(2, false);
    EXPECT_FALSE(toggle->IsShown());
    EXPECT_FALSE(Image(p, "trackball control")->IsActive());
    // Picture 2 is the pad's look while it is switched off, and 0 its look once the camera view is
    // back.
    EXPECT_EQ(Image(p, "camera XY control")->Index(), 2);
    p.SetViewIndex(1, false);
    EXPECT_TRUE(Image(p, "camera XY control")->IsActive());
    EXPECT_EQ(Image(p, "camera XY control")->Index(), 0);
  });
}

// A toggle keeps its state when the pointer leaves the palette between clicks, as a user's does.
TEST_F(PaletteTest, TogglesSwitchEveryClickWhenThePointerLeavesBetween) {
  // Both toggles go through the same script, and the two lists are fresh for each name.
  for (const char* name : {"textures on/off button", "preview mode button"}) {
    SCOPED_TRACE(name);
    std::vector<int32_t> shown, sent;
    RunPalette(
        [&](CControlPalette& p, CDocWindow&) {
          CImElement* toggle = Image(p, name);
          const QPoint on = At(p, name), away{1000, 760};
          const int32_t start = toggle->Index();
          shown.push_back(start);
          CScriptDriver s = Script();
          // Cleared as the script's first step, so messages from set-up are not taken for clicks.
          s.Then([&](CConsole&) { recorder->messages.clear(); });
          for (int click = 0; click < 3; ++click) {
            s.WaitMs(20).MoveTo(on).WaitMs(60).PressAt(on).WaitMs(20).Release().WaitMs(60);
            // The state is read with the pointer 120 ms off the palette, so a hover that put the
            // resting picture back over a pressed toggle would show here.
            s.MoveTo(away).WaitMs(120).Then([&, toggle](CConsole&) { shown.push_back(toggle->Index()); });
          }
          s.Then([&](CConsole&) {
            for (const auto& m : recorder->Named(name))
              if (m.GroupIs("doc window")) sent.push_back(int32_t(m.data[0]));
          });
        },
        1500);
    ASSERT_EQ(shown.size(), 4u);
    const int32_t start = shown[0], other = start == 2 ? 0 : 2;
    // Three clicks give four readings. From 0 they run 0, 2, 0, 2, and the messages carry 2, 0, 2,
    // the state each click led to.
    EXPECT_EQ(shown, (std::vector<int32_t>{start, other, start, other}));
    EXPECT_EQ(sent, (std::vector<int32_t>{other, start, other}));
  }
}

}  // namespace
