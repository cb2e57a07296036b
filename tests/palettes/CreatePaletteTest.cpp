// The create palette in the headless program: the plane buttons' click, Alt click and held menu,
// a button that makes its object through the document window, the tab labels that show only
// under the pointer, the "create text" message, the glow and the pulse's hover and help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "app/Cursors.h"
#include "objects/C3dSphere.h"
#include "palettes/CCreatePalette.h"
#include "quorl/CConsole.h"
#include "quorl/QuorlClock.h"

namespace {

// The names are looked up in the palette as they stand, so each must match its element's name
// exactly, capitals and spaces included.
constexpr const char* kCreationNames[] = {"water plane",
                                          "cloud plane",
                                          "ground plane",
                                          "terrain",
                                          "stone",
                                          "sym lattice",
                                          "sphere",
                                          "ellipsoid",
                                          "squashed sphere",
                                          "torus",
                                          "tuboid",
                                          "cylinder",
                                          "squashed cylinder",
                                          "stretched cylinder",
                                          "cube",
                                          "brickoid",
                                          "stretched cube",
                                          "pyramid",
                                          "squashed pyramid",
                                          "stretched pyramid",
                                          "cone",
                                          "stretched cone",
                                          "squashed cone",
                                          "2d Hdisk",
                                          "2d Vdisk",
                                          "2d pict",
                                          "2d Hface",
                                          "2d Vface",
                                          "radial light",
                                          "spotlight",
                                          "square spotlight",
                                          "parallel light"};

// Null when the canvas is missing or is of another type; RunCreate checks for it before any step
// runs.
CCreatePalette* CreatePaletteOf(PaletteProgram& program) {
  return dynamic_cast<CCreatePalette*>(program.appl.Controller().Canvas(kWordCreatePalette));
}

// Null when no element has the name or the one found is not a CImElement. Most callers use the
// result at once, so a name passed here has to exist in the palette.
CImElement* CreateElement(CCreatePalette& p, const char* name) {
  CElement* e = nullptr;
  p.FindByName(name, &e);
  return dynamic_cast<CImElement*>(e);
}

// Desktop centre of a palette element.
QPoint CentreOf(CCreatePalette& p, const char* name) {
  // An unknown name gives the point 0,0 instead of a crash, so a script would then press in the
  // desktop's corner.
  CImElement* e = CreateElement(p, name);
  if (!e) return {};
  // PhLocation is in the palette's own coordinates, while the script's pointer works in desktop
  // ones, so the centre is converted at the end.
  const QRect r = e->PhLocation();
  return p.LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// Runs `steps` on the create palette once the program is up.
void RunCreate(PaletteProgram& program, const std::function<void(CCreatePalette&, CDocWindow&)>& steps,
               uint32_t ms = 300) {
  // If one of the checks fails, only this callback returns and `steps` is skipped. The test then
  // goes on to its own checks, so the values it collects should start as something those checks
  // reject.
  program.RunPalette(
      [&](CControlPalette&, CDocWindow& w) {
        CCreatePalette* p = CreatePaletteOf(program);
        ASSERT_NE(p, nullptr) << "no create palette";
        ASSERT_TRUE(p->IsSetUp());
        ASSERT_TRUE(p->Visible());
        steps(*p, w);
      },
      ms);
}

std::vector<CElementMessage> HelpLines(const PaletteRecorder& r) {
  // Picked by kind and not by name, so the clearing lines, whose name is empty, are kept too and
  // in the order they were recorded.
  std::vector<CElementMessage> out;
  for (const auto& m : r.messages)
    if (m.kind == CElementMessage::kHelpLine) out.push_back(m);
  return out;
}

TEST(CreatePalette, EveryCreationNameIsAButtonWithItsPictures) {
  PaletteProgram program;
  RunCreate(program, [&](CCreatePalette& p, CDocWindow&) {
    for (const char* name : kCreationNames) {
      SCOPED_TRACE(name);
      CImElement* button = CreateElement(p, name);
      ASSERT_NE(button, nullptr);
      // Two is the least that allows a resting picture and a glowing one; a button may have more,
      // such as the pressed picture at index 2.
      EXPECT_GE(button->PictureCount(), 2) << "at rest and glowing";
      // Only the top left corner is tested, so this shows that the button starts inside the
      // palette, not that all of it fits.
      EXPECT_TRUE(QContains(p.Local(), {button->PhLocation().left, button->PhLocation().top}));
    }
  });
  EXPECT_EQ(program.runResult, 0);
}

// The time held decides between a click and a menu. Let go after 4 ticks, the button goes by Alt
// alone; at 12 ticks or more the menu opens and its answer decides, so holding with Alt and
// choosing nothing still gives the flat plane.
TEST(CreatePalette, PlaneButtonsByClickAltClickAndHeldMenu) {
  const struct {
    const char* what;
    bool alt;
    uint32_t holdTicks;
    int32_t menuAnswer;  // -1: no menu expected (an answer waits for one all the same)
    int32_t variant;
  } cases[] = {
      {"a quick click: the flat plane", false, 4, -1, 0},
      {"a quick Alt click: the slab", true, 4, -1, 1},
      {"held 12 ticks, no choice: the flat plane", false, 12, 0, 0},
      {"held, 'srfc' chosen: the flat plane", false, 12, 1, 0},
      {"held, the other item: the slab", false, 12, 2, 1},
      {"held with Alt, no choice: the flat plane", true, 14, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PaletteProgram program;
    int32_t pressedIndex = -1, indexAfter = -1, glowAfter = 0;
    RunCreate(
        program,
        [&](CCreatePalette& p, CDocWindow&) {
          // The window would otherwise make the plane; here only the message and its variant
          // matter.
          program.recorder->swallow = {"cloud plane"};
          const QPoint at = CentreOf(p, "cloud plane");
          CScriptDriver s = program.Script();
          s.WaitMs(20).MoveTo(at).WaitMs(50);
          if (c.alt) s.KeyDown(0x12, 0, kModOption).WaitMs(5);
          // An answer is queued even where no menu is due. It is 2, the slab, so a menu opened by
          // mistake would use it up and, on the plain click, also change the variant from 0 to 1.
          s.AnswerNext(c.menuAnswer >= 0 ? c.menuAnswer : 2);
          // Looked at two ticks into the press, before any of the cases lets go, so the picture is
          // the one shown while held.
          s.PressAt(at).Wait(2).Then(
              [&](CConsole&) { pressedIndex = CreateElement(p, "cloud plane")->Index(); });
          // The two ticks already waited are taken off, so a hold of 12 waits 10 more. The count
          // is unsigned, so holdTicks must not be below 2.
          s.Wait(c.holdTicks - 2).Release().WaitMs(30);
          if (c.alt) s.KeyUp(0x12, 0);
          s.WaitMs(5).Then([&](CConsole&) {
            indexAfter = CreateElement(p, "cloud plane")->Index();
            glowAfter = p.GlowLevel();
          });
        },
        800);
    const auto sent = program.recorder->Named("cloud plane");
    // One message for the whole press, whether the choice came from a click or from the menu.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, CElementMessage::kUsed);
    EXPECT_EQ(sent[0].Variant(), c.variant);
    EXPECT_TRUE(sent[0].GroupIs(CCreatePalette::kCanvasName));
    EXPECT_EQ(pressedIndex, 2) << "the pressed picture while held";
    EXPECT_EQ(indexAfter, 0);
    EXPECT_GE(glowAfter, 0);
    // Only a held button's menu takes the answer waiting for a menu.
    int32_t leftOver = 0;
    // True means that the answer was still waiting. With menuAnswer -1 it must be left over; with
    // 0, 1 or 2 the menu must have taken it.
    EXPECT_EQ(program.headless->TakeScriptedAnswer(leftOver), c.menuAnswer < 0);
  }
}

// Nothing is swallowed here, so the message reaches the window and a real object comes of it. The
// object count and the selection are read before the program ends.
TEST(CreatePalette, ButtonsMakeTheirObjectsThroughTheWindow) {
  const struct {
    const char* name;
    bool sphere;
  } cases[] = {{"sphere", true}, {"cube", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PaletteProgram program;
    uint32_t before = 0, after = 0;
    bool oneSelected = false, isSphere = false;
    int32_t pressedIndex = -1;
    RunCreate(
        program,
        [&](CCreatePalette& p, CDocWindow& w) {
          // The document need not start empty, so the new object is told by the count going up by
          // one.
          before = w.ObjectTable().Count();
          const QPoint at = CentreOf(p, c.name);
          program.Script()
              .WaitMs(20)
              .PressAt(at)
              .Wait(1)
              .Then([&](CConsole&) { pressedIndex = CreateElement(p, c.name)->Index(); })
              .WaitMs(30)
              .Release()
              .WaitMs(50)
              .Then([&](CConsole&) {
                after = w.ObjectTable().Count();
                oneSelected = w.Model().Selection().Count() == 1;
                // The cast is tried only with exactly one object selected, so the selection is not
                // indexed when empty. For the cube it must fail, which shows that the button's
                // name decides the kind of object.
                isSphere = oneSelected && dynamic_cast<C3dSphere*>(w.Model().Selection()[0]) != nullptr;
              });
        },
        400);
    EXPECT_EQ(pressedIndex, 2);
    EXPECT_TRUE(oneSelected) << "the new object is selected";
    EXPECT_EQ(isSphere, c.sphere);
    EXPECT_EQ(after, before + 1);
    const auto sent = program.recorder->Named(c.name);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Variant(), 0);
  }
}

// One pixel of the label is followed through rest, hover and leaving, and then the tab is pressed.
// The label's opacity is 0 both before and during the hover, so what shows is judged by pixels.
TEST_F(PaletteTest, TabLabelsShowOnlyUnderThePointerAndSendOnRelease) {
  uint32_t before = 0, hovered = 0, left = 0, tabPixel = 0;
  double opacityHovered = -1;
  RunCreate(
      *this,
      [&](CCreatePalette& p, CDocWindow&) {
        CImElement* label = CreateElement(p, "edit text");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->ImOpacity(), 0.0) << "invisible at rest";
        const QRect r = label->PhLocation();
        // Three pixels in from the label's left edge, at half its height. The same offset is used
        // below to read the tab's own picture.
        const QPoint probe{r.left + 3, (r.top + r.bottom) / 2};
        // Redrawn first, so that the pixel read next is the palette at rest and not something left
        // from set-up.
        p.Invalidate();
        p.Console()->Update();
        before = CScriptDriver::CanvasPixel(p, probe);
        // This takes the label's corner as the corner of the tab's picture, so 3 and probe.y -
        // r.top name the same spot as the probe. The mask drops the top byte and leaves the
        // colour.
        tabPixel = CreateElement(p, "edit tab")->Image()->Pixel(3, probe.y - r.top) & 0xFFFFFF;
        const QPoint at = CentreOf(p, "edit text");
        Script()
            .WaitMs(20)
            .MoveTo(at)
            .WaitMs(100)
            .Then([&, probe, label](CConsole&) {
              hovered = CScriptDriver::CanvasPixel(p, probe);
              // Read together with the pixel: the label is on the canvas although its opacity is
              // already back at 0, so the next redraw will leave it out.
              opacityHovered = label->ImOpacity();
            })
            .MoveTo(p.LocalToQuorlDesktop({p.Local().right - 20, p.Local().bottom - 12}))
            .WaitMs(100)
            .Then([&, probe](CConsole&) { left = CScriptDriver::CanvasPixel(p, probe); })
            .PressAt(at)
            .WaitMs(30)
            .Release()
            .WaitMs(20);
      },
      400);
  // At rest the palette shows exactly the tab picture's colour at that spot, so the label adds
  // nothing to it.
  EXPECT_EQ(before & 0xFFFFFF, tabPixel) << "only the inactive tab shows";
  EXPECT_NE(hovered & 0xFFFFFF, before & 0xFFFFFF) << "the label shows under the pointer";
  EXPECT_EQ(opacityHovered, 0.0) << "and vanishes at the next redraw";
  EXPECT_EQ(left & 0xFFFFFF, before & 0xFFFFFF) << "gone once the pointer left";
  // The pointer passed over the label before it was pressed, and the one message shows that
  // hovering alone sends nothing.
  EXPECT_EQ(recorder->Named("edit text").size(), 1u) << "the tab sends on release";
}

// The handler's result tells whether the palette took the message: 26 when it did and 0 when it
// let it pass. Both the name and the kind must fit, so "create text" sent as kNotify leaves a
// hidden palette hidden.
TEST(CreatePalette, TheCreateTextMessageShowsThePalette) {
  const struct {
    const char* what;
    bool hidden;
    const char* name;
    int32_t kind;
    int32_t result;
    bool visibleAfter;
  } cases[] = {
      {"\"create text\" shows a hidden palette", true, "create text", CElementMessage::kUsed, 26, true},
      {"\"create text\" keeps a shown one", false, "create text", CElementMessage::kUsed, 26, true},
      {"other messages pass a hidden palette by", true, "sphere", CElementMessage::kUsed, 0, false},
      {"a drag message of the name is not the tab", true, "create text", CElementMessage::kNotify, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PaletteProgram program;
    int32_t result = -1;
    // Starts as the opposite of what is expected, so the check fails if the callback did not get
    // as far as reading it.
    bool visible = !c.visibleAfter;
    RunCreate(program, [&](CCreatePalette& p, CDocWindow&) {
      if (c.hidden) p.Hide();
      // Handed straight to the palette's handler, so its return value can be read, which a message
      // sent through the program would not give.
      CElementMessage m(c.kind, c.name, nullptr, "edit palette", 0);
      result = p.HandleElementMessage(m);
      visible = p.Visible();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(visible, c.visibleAfter);
  }
}

// The glow level is sampled every 50 ms for three seconds. It must hold at 140 until the delay is
// over, then fall to 0 and rise again. The waits come to 3120 ms, inside the 3600 given to the
// run.
TEST_F(PaletteTest, TheGlowWaitsASecondThenBlendsBackAndForth) {
  struct Sample {
    uint32_t tick;
    int32_t level;
    uint32_t pixel;
  };
  std::vector<Sample> samples;
  uint32_t start = 0, normalPixel = 0, restPixel = 0;
  // A marker that is compared but not followed. It is not null, so the check for no hovered
  // element fails unless the last step ran.
  CElement* hoveredAfter = reinterpret_cast<CElement*>(1);
  RunCreate(
      *this,
      [&](CCreatePalette& p, CDocWindow&) {
        CImElement* sphere = CreateElement(p, "sphere");
        // A resting pixel to compare with: a sample that differs from it shows glow, and an equal
        // one at the end shows the plain picture.
        normalPixel = sphere->Pictures().Image(0)->Pixel(2, 2);
        CScriptDriver s = Script();
        // Ticks are counted from the moment the pointer arrives, since that is when the wait
        // before the pulse begins.
        s.WaitMs(20).MoveTo(CentreOf(p, "sphere")).Then([&](CConsole&) { start = QuorlClock::Ticks(); });
        for (int32_t i = 0; i < 60; ++i)
          s.WaitMs(50).Then([&, sphere](CConsole&) {
            samples.push_back({QuorlClock::Ticks() - start, p.GlowLevel(), sphere->Image()->Pixel(2, 2)});
          });
        s.MoveTo({CentreOf(p, "sphere").x, CentreOf(p, "sphere").y + 200})
            .WaitMs(100)
            .Then([&, sphere](CConsole&) {
              hoveredAfter = p.HoveredElement();
              restPixel = sphere->Image()->Pixel(2, 2);
            });
      },
      3600);
  ASSERT_FALSE(samples.empty());
  bool fell = false, rose = false, reachedZero = false;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    SCOPED_TRACE(s.tick);
    EXPECT_GE(s.level, 0);
    EXPECT_LE(s.level, 256);
    // Three ticks are left free on each side of the delay, as a sample can fall just before or
    // after the change. Samples in that gap are only checked for the range 0 to 256.
    if (s.tick + 3 < CPaletteHover::kPulseDelayTicks) {
      EXPECT_EQ(s.level, 140) << "one blend on entering, then a pause";
      EXPECT_NE(s.pixel, normalPixel) << "the glow shows";
    }
    reachedZero |= s.level == 0;
    // Each level is compared with the one before it, so the first sample has nothing to compare
    // with and is passed over.
    if (i > 0 && s.tick > CPaletteHover::kPulseDelayTicks + 3) {
      fell |= s.level < samples[i - 1].level;
      rose |= s.level > samples[i - 1].level;
    }
  }
  // The three flags are gathered over all the samples, so the test does not depend on the exact
  // tick at which the level turns.
  EXPECT_TRUE(fell);
  EXPECT_TRUE(reachedZero);
  EXPECT_TRUE(rose) << "bounces at 0";
  EXPECT_EQ(hoveredAfter, nullptr);
  EXPECT_EQ(restPixel, normalPixel) << "picture 0 again once left";
}

// The script enters the sphere button, holds Space for its cursor, then leaves below the palette.
// The pulse has to notice each of these, as nothing is pressed.
TEST_F(PaletteTest, ThePulseShowsHelpAndClearsItWhenThePointerLeaves) {
  CElement* hovered = nullptr;
  // Not null at the start, so the check for no hovered element cannot pass without the step that
  // reads it.
  CElement* afterLeaving = reinterpret_cast<CElement*>(1);
  int32_t spaceCursor = -1;
  CElement* sphere = nullptr;
  RunCreate(
      *this,
      [&](CCreatePalette& p, CDocWindow&) {
        sphere = CreateElement(p, "sphere");
        // The first help line after this must be the sphere's own, since help[0] is compared
        // below.
        recorder->messages.clear();
        Script()
            .WaitMs(20)
            .MoveTo(CentreOf(p, "sphere"))
            .WaitMs(100)
            .Then([&](CConsole&) { hovered = p.HoveredElement(); })
            .KeyDown(kVkSpace, ' ')
            .WaitMs(60)
            .Then([&](CConsole&) { spaceCursor = RememberedCursorKind(); })
            .KeyUp(kVkSpace)
            .WaitMs(20)
            .MoveTo(p.LocalToQuorlDesktop({p.Local().right / 2, p.Local().bottom + 40}))
            .WaitMs(100)
            .Then([&](CConsole&) { afterLeaving = p.HoveredElement(); });
      },
      400);
  EXPECT_EQ(hovered, sphere);
  EXPECT_EQ(spaceCursor, CCreatePalette::kCursorSpaceDrag);
  EXPECT_EQ(afterLeaving, nullptr);
  const auto help = HelpLines(*recorder);
  // One line for the sphere and at least one for leaving; more may come from the window.
  ASSERT_GE(help.size(), 2u);
  EXPECT_STREQ(help[0].elementName, "12Sphere");
  EXPECT_STREQ(help[0].className, "10Click to add one");
  // The window under the palette shows its own lines too once the pointer is on it.
  size_t cleared = 0;
  // Counts the lines that have an empty name and also go to everyone. Each comparison adds 0 or 1,
  // and the loop starts at 1 because help[0] is the sphere's line.
  for (size_t i = 1; i < help.size(); ++i) cleared += help[i].elementName[0] == 0 && help[i].IsBroadcast();
  EXPECT_EQ(cleared, 1u) << "cleared once when the pointer left";
  EXPECT_EQ(RememberedCursorKind(), kCursorArrow);
}

// The button sends one message to everyone instead of to a named group. By 20 ms after the release
// it must be back at full opacity, with the glow at its starting level.
TEST_F(PaletteTest, APlopupButtonAsksForItsLibraryDimmed) {
  double opacityAfter = -1;
  int32_t glow = 0;
  RunCreate(*this, [&](CCreatePalette& p, CDocWindow&) {
    Script()
        .WaitMs(20)
        .MoveTo(CentreOf(p, "sky&fog plopup"))
        .WaitMs(60)
        .PressAt(CentreOf(p, "sky&fog plopup"))
        .WaitMs(20)
        .Release()
        .WaitMs(20)
        .Then([&](CConsole&) {
          // Starts at -1 outside, so 1.0 can only come from this reading.
          opacityAfter = CreateElement(p, "sky&fog plopup")->ImOpacity();
          glow = p.GlowLevel();
        });
  });
  const auto sent = recorder->Named("sky&fog plopup");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, CElementMessage::kUsed);
  EXPECT_TRUE(sent[0].IsBroadcast());
  EXPECT_EQ(opacityAfter, 1.0);
  EXPECT_EQ(glow, CPaletteHover::kHoverStart) << "the hover reset the glow";
}

// What the console shows of a strip pixel: the colour beneath keeping mask / 255 of each channel.
uint32_t Darkened(uint32_t beneath, uint32_t keep) {
  // Multiplied before it is divided, and rounded down: 0x80 with a keep of 127 gives 128 * 127 /
  // 255 = 63. A keep of 255 leaves the channel as it was and 0 makes it black.
  const uint32_t r = ((beneath >> 16) & 0xFF) * keep / 255, g = ((beneath >> 8) & 0xFF) * keep / 255,
                 b = (beneath & 0xFF) * keep / 255;
  return (r << 16) | (g << 8) | b;
}

// The strip's pixels in the console's picture are compared with the view's own pixels darkened by
// the mask, once as the view stands and once after it has drawn something new there.
TEST_F(PaletteTest, TheShadowUnderThePaletteFollowsTheViewBeneath) {
  size_t checked = 0, wrong = 0, wrongAfter = 0;
  RunCreate(*this, [&](CCreatePalette& p, CDocWindow& w) {
    const CImage* mask = p.BottomShadowMask();
    ASSERT_NE(mask, nullptr);
    CConsole& console = *p.Console();
    // Only the view lies beneath here: the tabbed palettes behind it (they share its place) and
    // the display palette beside the view go.
    for (int32_t word : {kWordEditPalette, kWordSkyFogPalette, kWordDisplayPalette})
      if (CPaletteCanvas* behind = appl.Controller().Canvas(word)) behind->Hide();
    const QRect loc = p.Location();
    // The shadow fills the lowest rows of the palette's own rectangle, as many as the mask is
    // high, so strip.left and strip.top match the mask's pixel 0,0.
    const QRect strip{loc.left, loc.bottom - mask->Height(), loc.right, loc.bottom};
    // Clear of the control palette's own shadow at the left end.
    const QRect probed{strip.left + 10, strip.top, strip.right, strip.bottom};
    auto compare = [&](size_t& mismatches) {
      // The console's picture must be brought up to date first, or the second pass would compare
      // against the strip as it was before the view changed.
      console.Update();
      for (int32_t y = probed.top; y < probed.bottom; ++y)
        for (int32_t x = probed.left; x < probed.right; ++x) {
          // Left out are pixels where another canvas is on top or the window does not lie beneath,
          // since there the colour under the shadow is not the view's.
          if (console.CanvasAt({x, y}) != &p || !QContains(w.Location(), {x, y})) continue;
          const QPoint local = w.QuorlDesktopToLocal({x, y});
          const uint32_t beneath = w.Destination().Pixel(local.x, local.y) & 0xFFFFFF;
          // How much is kept differs from pixel to pixel. The mask is addressed from the strip's
          // corner, not from that of the narrower probed area.
          const uint32_t keep = mask->Pixel(x - strip.left, y - strip.top) & 0xFF;
          // Counts over both passes, so the total at the end is for the two together.
          ++checked;
          mismatches += (console.Image().Pixel(x, y) & 0xFFFFFF) != Darkened(beneath, keep);
        }
    };
    compare(wrong);
    // The view draws something new beneath the strip.
    const QRect under = w.QuorlDesktopToLocalRect(strip);
    w.Destination().SetIVs(0xFF336699u, &under);
    // Filling the pixels alone tells the console nothing; this reports the changed area, so that
    // the next Update puts the shadow over the new colour.
    w.Drawn(under);
    compare(wrongAfter);
  });
  // Without this the test would pass with no mismatches even if every pixel had been skipped.
  EXPECT_GT(checked, 2000u) << "the strip lies over the view";
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(wrongAfter, 0u);
}

}  // namespace
