// The edit palette's buttons, menus and hover: alignment through the transform tool, what the
// option menus send, the conversion list's choice, the tabs, and the help of the hovered element.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EditPaletteFixture.h"
#include "app/Cursors.h"
#include "objects/C3dSphere.h"
#include "palettes/EditPaletteZones.h"

namespace {

// The zone is the pixel's top byte and the colour below it plays no part: 0x07C9CFD6 is zone 7.
// The two ends of the range, 0 and 255, both mean no zone, which leaves 254 as the highest.
TEST(EditPaletteZones, AlphaOneTo254IsTheZone) {
  const struct {
    uint32_t pixel;
    int32_t zone;
  } cases[] = {{0x00FFFFFFu, 0},   {0x01000000u, 1}, {0x07C9CFD6u, 7},
               {0xFE123456u, 254}, {0xFF000000u, 0}, {0xFFFFFFFFu, 0}};
  for (const auto& c : cases) EXPECT_EQ(ZoneOfPixel(c.pixel), c.zone) << std::hex << c.pixel;
  // Every pixel carries alpha 3. In a 4 x 2 picture {3, 1} is the last pixel and {4, 1} the first
  // one past the row, so the checks sit on both sides of the edge. A missing picture answers 0
  // like a point outside.
  CImage map(4, 2);
  map.SetIVs(0x03112233u);
  EXPECT_EQ(ZoneAtPixel(&map, {3, 1}), 3);
  EXPECT_EQ(ZoneAtPixel(&map, {4, 1}), 0) << "outside the picture";
  EXPECT_EQ(ZoneAtPixel(&map, {-1, 0}), 0);
  EXPECT_EQ(ZoneAtPixel(nullptr, {0, 0}), 0);
}

// A cube's world box.
C3dBox Box(C3dObject* o) { return o->GetWorldBounds(); }

TEST(EditPaletteAlign, ButtonsMoveTheOthersOntoTheFirstInOneUndo) {
  // `axis` and `which` say what the button should line up, and edge() below turns them into a
  // coordinate. Axis 3 makes the check loop compare all three axes.
  const struct {
    const char* button;
    int axis;   // 0 x, 1 y, 2 z, 3 all centres
    int which;  // 0 smallest, 1 centre, 2 largest
  } cases[] = {
      {"align x left", 0, 0},   {"align x right", 0, 2}, {"align y top", 1, 2},
      {"align z center", 2, 1}, {"align all", 3, 1},
  };
  // Picks one coordinate of a box: for an x range of 3 to 7, which = 0 gives 3, 1 gives 5 and 2
  // gives 7. The axis passed in is 0 to 2; the 3 of "align all" is resolved by the caller's loop.
  auto edge = [](const C3dBox& b, int axis, int which) {
    const double lo = axis == 0 ? b.min.x : axis == 1 ? b.min.y : b.min.z;
    const double hi = axis == 0 ? b.max.x : axis == 1 ? b.max.y : b.max.z;
    return which == 0 ? lo : which == 2 ? hi : (lo + hi) / 2;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    EditPaletteProgram program;
    C3dBox first{}, second{}, before{};
    uint32_t undos = 0;
    // Stays 0 if the palette never handles a message with the button's name, which then fails the
    // check for 26.
    int32_t answer = 0;
    program.RunEdit([&](RecordingEditPalette& p, CDocWindow& w) {
      // Selection order matters: the first cube added is the one the other is aligned to.
      C3dObject* a = EditPaletteProgram::AddCube(w, C3dVector(0.0, 0.0, 0.0), C3dVector(2.0, 2.0, 2.0));
      // Place and size differ from the first cube's on every axis, so lining up the low edges, the
      // centres or the high edges takes a different move each time, and a button using the wrong
      // one fails.
      C3dObject* b = EditPaletteProgram::AddCube(w, C3dVector(5.0, 1.0, 3.0), C3dVector(4.0, 1.0, 3.0));
      ASSERT_TRUE(a && b);
      before = Box(b);
      const CUndoAction* index = EditPaletteProgram::Last(w);
      const QPoint at = EditPaletteProgram::At(p, c.button);
      // A real click at the button's place, so the check covers the way from the pointer to the
      // palette's handler as well as the alignment.
      program.Script().WaitMs(20).MoveTo(at).PressAt(at).WaitMs(40).Release().WaitMs(40).Then(
          [&, a, b, index](CConsole&) {
            first = Box(a);
            second = Box(b);
            undos = EditPaletteProgram::Pushed(w, index);
            // Looks the answer up by name, since the handler may have recorded other messages
            // around the click.
            for (const auto& h : p.handled)
              if (h.name == c.button) answer = h.answer;
          });
    });
    EXPECT_EQ(answer, 26);
    EXPECT_EQ(undos, 1u);
    // On the aligned axes the chosen edge has to match the first cube's. On the others the low
    // edge is compared with its place before the click, so a button that moves the cube along a
    // further axis fails.
    for (int axis = 0; axis < 3; ++axis) {
      if (c.axis == 3 || axis == c.axis)
        EXPECT_NEAR(edge(second, axis, c.which), edge(first, axis, c.which), 1e-9) << axis;
      else
        EXPECT_NEAR(edge(second, axis, 0), edge(before, axis, 0), 1e-9) << "axis " << axis << " stays";
    }
  }
}

// With one object selected there is nothing else to move onto it. The message still counts as
// handled, so the answer is the same 26 as for a real alignment.
TEST(EditPaletteAlign, OneSelectedObjectStaysAndTheAnswerIs26) {
  EditPaletteProgram program;
  C3dVector before{}, after{};
  int32_t answer = 0;
  program.RunEdit([&](RecordingEditPalette& p, CDocWindow& w) {
    C3dObject* a = EditPaletteProgram::AddCube(w, C3dVector(3.0, 2.0, 1.0), C3dVector(2.0, 2.0, 2.0));
    ASSERT_NE(a, nullptr);
    a->GetWorldPosition(before);
    // Sent straight to the handler instead of through a scripted click, so the position can be
    // read right before and right after the call.
    CElementMessage m(CElementMessage::kUsed, "align x left", nullptr, CEditPalette::kCanvasName, 0);
    answer = p.HandleElementMessage(m);
    a->GetWorldPosition(after);
  });
  EXPECT_EQ(answer, 26);
  EXPECT_NEAR(after.x, before.x, 1e-12);
  EXPECT_NEAR(after.y, before.y, 1e-12);
  EXPECT_NEAR(after.z, before.z, 1e-12);
}

// Chooses an item of an options menu; what the palette sent along the bus afterwards.
struct Sent {
  // One message, reduced to its name, its group and the first of its data values.
  std::string name, group;
  intptr_t data;
  // Compares all three fields; the vector comparisons in the menu test depend on it.
  bool operator==(const Sent&) const = default;
};
// Opens a menu by message with the answer already queued, and returns what was sent in order.
// Items count from 1. The function returns a value, so its check has to be an EXPECT: gtest's
// ASSERT macros need a void function.
std::vector<Sent> Choose(EditPaletteProgram& program, RecordingEditPalette& p, const char* menu,
                         int32_t item) {
  // Drops what earlier set-up sent, such as the edit space message, so that only this choice's
  // messages are looked at.
  program.recorder->messages.clear();
  // Has to be queued before the message below, because the menu is answered while that call is
  // running.
  program.headless->QueueAnswer(item);
  CElementMessage m(CElementMessage::kUsed, menu, nullptr, CEditPalette::kCanvasName, 0);
  m.point1 = {300, 300};
  EXPECT_EQ(p.HandleElementMessage(m), 26);
  std::vector<Sent> out;
  // What the window does in turn (such as telling of a new key) is not the palette's.
  for (const auto& r : program.recorder->messages)
    if (r.kind == CElementMessage::kUsed && (r.GroupIs("doc window") || r.GroupIs("edit palette")))
      out.push_back({r.elementName, r.groupName, r.data[0]});
  return out;
}

TEST(EditPaletteMenus, WhatEachChoiceSends) {
  const intptr_t grid = MakeFourCC("grid"), reset = MakeFourCC("uscl"), turnSize = MakeFourCC("rnd7");
  // An empty `sent` means the choice must stay silent. The data value depends on the choice: an
  // edit space sends its item number, '3dtr' sends 0, 1 or 2 according to the menu it was chosen
  // from, and the window's commands and the randomize modes send their four-character code.
  const struct {
    const char* what;
    const char* menu;
    int32_t item;
    std::vector<Sent> sent;
  } cases[] = {
      {"the checked edit space (world) sends nothing", "resize options", 2, {}},
      {"object space", "rotate options", 1, {{"edit space", "doc window", 1}}},
      {"camera space", "reposition options", 3, {{"edit space", "doc window", 3}}},
      {"'3dtr' opens the resize page", "resize options", 5, {{"3d transformation", "edit palette", 0}}},
      {"'3dtr' opens the rotate page", "rotate options", 5, {{"3d transformation", "edit palette", 1}}},
      {"'3dtr' opens the reposition page",
       "reposition options",
       5,
       {{"3d transformation", "edit palette", 2}}},
      {"another code goes to the window", "resize options", 7, {{"resize options", "doc window", reset}}},
      {"'e2dP' to the controller", "materials options", 1, {{"edit 2d picture", "edit palette", 0}}},
      {"'e3dT' to the controller", "materials options", 2, {{"edit 3d texture", "edit palette", 0}}},
      {"an align choice to the window", "align options", 1, {{"align options", "doc window", grid}}},
      {"a randomize mode", "randomize options", 8, {{"doc window", "edit palette", turnSize}}},
      {"the checked randomize mode sends nothing", "randomize options", 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditPaletteProgram program;
    std::vector<Sent> sent;
    int32_t mode = -1;
    program.RunEdit([&](RecordingEditPalette& p, CDocWindow& w) {
      // The world edit space: its item 2 is the checked one.
      CElementMessage space(CElementMessage::kUsed, "edit space", nullptr, "doc window", 0);
      // The cases are written for world space as the checked one. Item 2 selects it and the window
      // then reports 0, one less than the item; without this the "sends nothing" case would depend
      // on the window's starting state.
      space.data[0] = 2;
      w.HandleElementMessage(space);
      ASSERT_EQ(w.EditSpace(), 0);
      sent = Choose(program, p, c.menu, c.item);
      mode = p.RandomizeMode();
    });
    EXPECT_EQ(sent, c.sent);
    if (std::string(c.menu) == "randomize options") {
      // Items count from 1 and modes from 0: item 8 gives mode 7. Item 1 is mode 0, which is
      // already set, so it sends nothing and the mode stays.
      EXPECT_EQ(mode, c.item - 1);
    }
  }
}

// Item 3 becomes edit space 2 in the window, while the palette keeps the choice as a code. Both
// are read straight after Choose, so the message has to arrive within that call.
TEST(EditPaletteMenus, AnEditSpaceChoiceReachesTheWindowAndIsRemembered) {
  EditPaletteProgram program;
  int32_t space = -1;
  FourCC last = 0;
  program.RunEdit([&](RecordingEditPalette& p, CDocWindow& w) {
    Choose(program, p, "rotate options", 3);
    space = w.EditSpace();
    last = p.LastEditSpaceCode();
  });
  EXPECT_EQ(space, 2) << "camera space";
  EXPECT_EQ(last, MakeFourCC("cams"));
}

// Moves the pointer onto the middle of a palette's element, as the user's hand does.
void MoveOnto(CConsole& console, RecordingEditPalette& p, CImElement* element) {
  // Worked out at the time of the call, so an element that has moved or been opened is met where
  // it is now.
  const QRect r = p.LocalToQuorlDesktopRect(element->PhLocation());
  CEvent e;
  e.kind = CEvent::kPointerMove;
  e.where = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // Only posts the event; callers wait in the script before they read what the movement did.
  console.Post(e);
}

// The convert button held down on a selected sphere: the button, its cube choice and the button's
// place before the press.
struct HeldConvertButton {
  // Both point at elements of the palette and are not owned here.
  CImElement* button = nullptr;
  CImElement* cube = nullptr;
  QRect buttonBefore{};
};

// Adds and selects a sphere and scripts a press held on the convert button; the script goes on
// after the press. `held.cube` is null when the sphere or the palette's images are missing.
CScriptDriver HoldConvertButton(EditPaletteProgram& program, RecordingEditPalette& p, CDocWindow& w,
                                HeldConvertButton& held) {
  // The sphere goes into the model and the object lists are rebuilt before it is selected, the
  // same order as in AddCube. The elements are looked up only if that worked.
  C3dObject* sphere = C3dSphere::Create();
  if (sphere && w.Model().Elements().Add(sphere) == 0) {
    w.RebuildObjectLists(true);
    w.Selection().Add(sphere, false);
    held.button = EditPaletteProgram::Image(p, "convert object");
    held.cube = held.button ? EditPaletteProgram::Image(p, "convert to cube") : nullptr;
  }
  // Read before the press, because the open list makes the button wider; the tests compare against
  // it to see that the list has closed.
  if (held.button) held.buttonBefore = held.button->Location();
  const QPoint press = EditPaletteProgram::At(p, "convert object");
  // Handed back with the button still down, so the caller has to script the release.
  CScriptDriver script = program.Script();
  script.WaitMs(20).MoveTo(press).PressAt(press).WaitMs(20);
  return script;
}

TEST(EditPaletteConvertList, TheChoiceUnderTheReleaseGoesToThePalette) {
  EditPaletteProgram program;
  std::vector<RecordingEditPalette::Handled> handled;
  bool openDuring = false, choiceShownDuring = false, choiceHiddenAfter = false;
  QRect buttonAfter{};
  int32_t indexAfter = -1;
  std::vector<FourCC> selectedKinds;
  // Declared outside the step lambda, because the script callbacks still use it after that lambda
  // has returned.
  HeldConvertButton held;
  program.RunEdit([&](RecordingEditPalette& p, CDocWindow& w) {
    CScriptDriver script = HoldConvertButton(program, p, w, held);
    ASSERT_TRUE(held.cube) << "no sphere or no convert list";
    script
        .Then([&](CConsole& console) {
          // Index 2 is the picture of the open list, which is wider than the closed button; both
          // together show that the press opened it.
          openDuring =
              held.button->Index() == 2 && held.button->Location().Width() > held.buttonBefore.Width();
          // The choice is aimed at only now, with the list open, so that the pointer goes to the
          // place where it is shown.
          MoveOnto(console, p, held.cube);
        })
        .WaitMs(20)
        .Then([&](CConsole&) { choiceShownDuring = held.cube->IsShown(); })
        .Release()
        .WaitMs(20)
        .Then([&](CConsole&) {
          choiceHiddenAfter = !held.cube->IsShown();
          buttonAfter = held.button->Location();
          indexAfter = held.button->Index();
          // Copied while the program is still running, so the checks after RunEdit do not touch
          // the palette.
          handled = p.handled;
          uint32_t cursor = 0;
          while (C3dObject* o = w.Selection().Next(cursor)) selectedKinds.push_back(o->GetKind());
        });
  });
  EXPECT_TRUE(openDuring);
  EXPECT_TRUE(choiceShownDuring);
  EXPECT_TRUE(choiceHiddenAfter);
  EXPECT_EQ(buttonAfter, held.buttonBefore);
  EXPECT_EQ(indexAfter, 0);
  // Exactly one message: opening the list and moving over it must not reach the handler, only the
  // release on a choice.
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_EQ(handled[0].name, "convert to cube");
  // The choice names itself as the element and the convert button as its class, which is how the
  // message shows the list it came from.
  EXPECT_EQ(handled[0].cls, "convert object");
  EXPECT_EQ(handled[0].group, "edit palette");
  EXPECT_EQ(handled[0].answer, 26);
  EXPECT_EQ(selectedKinds, std::vector<FourCC>{MakeFourCC("cube")}) << "the sphere became a selected cube";
}

// Escape while the list is held open leaves it as a menu does: the list closes at once, the release
// over a kind converts nothing, and the key is spent there rather than switching the view behind it.
TEST(EditPaletteConvertList, EscapeWhileHeldClosesTheListWithoutConverting) {
  EditPaletteProgram program;
  std::vector<RecordingEditPalette::Handled> handled;
  // Both start at the failing value, so a callback that never runs cannot pass.
  bool closedBeforeRelease = false, escapeLeftQueued = true;
  QRect buttonAfter{};
  std::vector<FourCC> selectedKinds;
  HeldConvertButton held;
  program.RunEdit([&](RecordingEditPalette& p, CDocWindow& w) {
    CScriptDriver script = HoldConvertButton(program, p, w, held);
    ASSERT_TRUE(held.cube) << "no sphere or no convert list";
    // The pointer rests on the cube choice before the key goes down, so the later release is over
    // a kind that would otherwise be converted to.
    script.Then([&](CConsole& console) { MoveOnto(console, p, held.cube); })
        .WaitMs(20)
        .KeyDown(kVkEscape)
        .WaitMs(20)
        .Then([&](CConsole& console) {
          // Read before the release is played, so that the closing can only be the key's doing.
          closedBeforeRelease = held.button->Location() == held.buttonBefore && held.button->Index() == 0;
          CEvent key;
          // Looks for a key-down still waiting in the queue. One found here would go on to
          // whatever handles keys next.
          escapeLeftQueued = console.PeekEvent(CEvent::Mask(CEvent::kKeyDown), key);
        })
        .KeyUp(kVkEscape)
        .Release()
        .WaitMs(20)
        .Then([&](CConsole&) {
          buttonAfter = held.button->Location();
          handled = p.handled;
          uint32_t cursor = 0;
          while (C3dObject* o = w.Selection().Next(cursor)) selectedKinds.push_back(o->GetKind());
        });
  });
  EXPECT_TRUE(closedBeforeRelease) << "the list closes at the key, not at the release";
  EXPECT_FALSE(escapeLeftQueued) << "the Escape is the list's, not the window's";
  EXPECT_EQ(buttonAfter, held.buttonBefore);
  EXPECT_TRUE(handled.empty()) << "no conversion is sent";
  EXPECT_EQ(selectedKinds, std::vector<FourCC>{MakeFourCC("sphr")}) << "the sphere stays a sphere";
}

TEST(EditPaletteTabs, TheEditTabBringsItUpAndTheOthersSendTheirNames) {
  EditPaletteProgram program;
  std::vector<std::string> sent;
  bool shown = false;
  program.RunEdit([&](RecordingEditPalette& p, CDocWindow&) {
    // Hidden first, so that showing it again can only come from the tab's message.
    p.Hide();
    CElementMessage hidden(CElementMessage::kUsed, "align x left", nullptr, CEditPalette::kCanvasName, 0);
    EXPECT_EQ(p.HandleElementMessage(hidden), 0) << "a hidden palette answers nothing";
    // Unlike the align message above, this one has to be answered while the palette is hidden,
    // otherwise its tab could not bring it back.
    CElementMessage tab(CElementMessage::kUsed, "edit text", nullptr, "create palette", 0);
    EXPECT_EQ(p.HandleElementMessage(tab), 26);
    shown = p.Visible();
    const QPoint at = EditPaletteProgram::At(p, "sky&fog text");
    program.Script().WaitMs(20).MoveTo(at).PressAt(at).WaitMs(20).Release().WaitMs(20).Then([&](CConsole&) {
      // The messages above went straight to the handler and not along the bus, so the click on the
      // other tab is the only one expected here.
      for (const auto& m : program.recorder->messages)
        if (m.kind == CElementMessage::kUsed) sent.push_back(m.elementName);
    });
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(sent, std::vector<std::string>{"sky&fog text"});
}

// The help lines the palette sent along the bus, as "first|second".
std::vector<std::string> HelpLineTexts(const PaletteRecorder& r) {
  std::vector<std::string> out;
  for (const auto& m : r.messages)
    if (m.kind == CElementMessage::kHelpLine) out.push_back(std::string(m.elementName) + "|" + m.className);
  return out;
}

TEST(EditPaletteHover, TheHoveredElementsHelpCursorAndHighlight) {
  EditPaletteProgram program;
  std::vector<std::string> help;
  CElement* hoveredOnRotate = nullptr;
  const CElement* rotate = nullptr;
  // A marker that is neither null nor a real element and is never dereferenced: a null at the end
  // then has to come from the palette.
  CElement* hoveredAfter = reinterpret_cast<CElement*>(1);
  int32_t rotateValue = -1, cursorOnAlignY = -1, cursorOnResizeZ = -1;
  program.RunEdit(
      [&](RecordingEditPalette& p, CDocWindow&) {
        rotate = EditPaletteProgram::Image(p, "rotate");
        // Two points on the same control in different zones: the help has to change between them
        // although the hovered element stays the same.
        const QPoint yRing = EditPaletteProgram::At(p, "rotate", {6, 21});
        const QPoint xRing = EditPaletteProgram::At(p, "rotate", {21, 5});
        const QPoint alignY = EditPaletteProgram::At(p, "align y top");
        const QPoint resizeZ = EditPaletteProgram::At(p, "resize", {35, 7});
        // Above the palette: the bare desktop, where no other canvas writes help.
        const QPoint away = p.LocalToQuorlDesktop({p.Local().Width() / 2, -60});
        // The waits add up to 520 ms, inside the 700 ms run. Each rest of 100 ms gives the palette
        // time to notice the pointer and send its help before the next move.
        program.Script()
            .WaitMs(20)
            .MoveTo(yRing)
            .WaitMs(100)
            .Then([&](CConsole&) {
              hoveredOnRotate = p.Hovered();
              rotateValue = int32_t(p.Hovered() ? p.Hovered()->Value(0) : -1);
            })
            .MoveTo(xRing)
            .WaitMs(100)
            .MoveTo(alignY)
            .WaitMs(100)
            .Then([&](CConsole&) { cursorOnAlignY = RememberedCursorKind(); })
            .MoveTo(resizeZ)
            .WaitMs(100)
            .Then([&](CConsole&) { cursorOnResizeZ = RememberedCursorKind(); })
            .MoveTo(away)
            .WaitMs(100)
            .Then([&](CConsole&) {
              hoveredAfter = p.Hovered();
              help = HelpLineTexts(*program.recorder);
            });
      },
      700);
  EXPECT_EQ(hoveredOnRotate, rotate);
  EXPECT_EQ(rotateValue, 1) << "zone 1's picture";
  EXPECT_EQ(cursorOnAlignY, CEditPalette::kCursorAxisY);
  EXPECT_EQ(cursorOnResizeZ, CEditPalette::kCursorAxisZ);
  EXPECT_EQ(hoveredAfter, nullptr);
  const std::vector<std::string> expected = {
      "12Rotate|10Drag sideways; Shift turns in eighths",  // the rotate control came under the pointer
      "12Rotate|10About the x axis",                       // its zone changed to 2
      "12Align Y Top|10Onto the first selected object",
      "12Resize|10Depth, from the back face",  // the resize control names its zone at once
  };
  // There must be at least one line beyond the four expected, for the clearing checked last; this
  // also keeps begin() + 4 inside the vector.
  ASSERT_GT(help.size(), expected.size());
  // Only the first four are compared in order, because later lines may come from other windows.
  EXPECT_EQ(std::vector<std::string>(help.begin(), help.begin() + 4), expected);
  // Leaving the palette clears the line once (the window under the pointer writes its own).
  EXPECT_EQ(std::count(help.begin() + 4, help.end(), "|"), 1);
}

// Its neighbours open on a click, the convert list only while held: the line under it has to say so,
// or a click that shows nothing reads as a dead button.
TEST(EditPaletteHover, TheConvertListsHelpSaysToHoldIt) {
  EditPaletteProgram program;
  std::vector<std::string> help;
  program.RunEdit(
      [&](RecordingEditPalette& p, CDocWindow&) {
        const QPoint convert = EditPaletteProgram::At(p, "convert object");
        program.Script().WaitMs(20).MoveTo(convert).WaitMs(100).Then(
            [&](CConsole&) { help = HelpLineTexts(*program.recorder); });
      },
      700);
  // Stops here on an empty list, since front() below needs an element.
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.front(), "12Convert|10Hold, then release on the new kind");
}

}  // namespace

namespace {

TEST(EditPaletteDocument, ANewDocumentWindowIsThePalettesFromThenOn) {
  EditPaletteProgram program;
  CDocWindow* first = nullptr;
  CDocWindow* atStart = nullptr;
  CDocWindow* after = nullptr;
  CPaletteCanvas* current = nullptr;
  program.RunEdit([&](RecordingEditPalette& p, CDocWindow& w) {
    first = &w;
    atStart = dynamic_cast<CDocWindow*>(p.DocWindow());
    // The fixture gives the palette its window only when the canvas is created, so a change seen
    // after this call has to come from opening the document.
    ASSERT_EQ(program.appl.Controller().NewDocument({480, 360}, {480, 360}, 0, 0), 0);
    after = dynamic_cast<CDocWindow*>(p.DocWindow());
    current = program.appl.Controller().DocWindow();
  });
  EXPECT_EQ(atStart, first);
  // Kept as a pointer to compare with; the first window is not used through it here.
  EXPECT_NE(after, first);
  // The palette and the controller have to agree on the same window, not merely on a different
  // one.
  EXPECT_EQ(after, current);
}

}  // namespace

namespace {

// Whether two rectangles share a pixel.
bool Overlap(const QRect& a, const QRect& b) {
  // Right and bottom edges are exclusive: spans 0 to 10 and 10 to 20 only touch, since 10 < 10 is
  // false, and do not count as overlapping.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(EditPaletteCanvas, ShownElementsLieInsideWithoutOverlapping) {
  EditPaletteProgram program;
  std::vector<std::string> outside, overlapping;
  program.RunEdit([&](RecordingEditPalette& p, CDocWindow&) {
    CElement* background = nullptr;
    p.FindByName("edit palette background", &background);
    ASSERT_NE(background, nullptr);
    const QRect body = background->PhLocation();
    std::vector<CElement*> shown;
    for (int32_t i = 0; i < p.Elements().Count(); ++i) {
      CElement* e = nullptr;
      p.Elements().Element(i, &e);
      // The root and the background lie under everything else and would overlap it all; hidden
      // elements take up no visible place.
      if (!e || e == p.Root() || e == background || !e->Visible()) continue;
      if (e->Name().find("shadow") != std::string::npos) continue;  // the canvas's own strips
      shown.push_back(e);
      const QRect r = e->PhLocation();
      if (r.left < body.left || r.top < body.top || r.right > body.right || r.bottom > body.bottom)
        outside.push_back(e->Name());
    }
    // Starting j at i + 1 visits each pair once and never compares an element with itself.
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const CElement* a = shown[i];
        const CElement* b = shown[j];
        // Only elements with the same parent are compared, since a child normally lies on top of
        // its parent.
        if (a->Parent() != b->Parent() || !Overlap(a->PhLocation(), b->PhLocation())) continue;
        // A tab behind and its label lit over it share their place.
        const std::string pair = a->Name() + "|" + b->Name();
        // The names are joined in element order, so these exceptions match only while each tab
        // comes before its text in the list.
        if (pair == "create tab|create text" || pair == "sky&fog tab|sky&fog text") continue;
        overlapping.push_back(pair);
      }
  });
  // gtest builds the message only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(outside.empty()) << outside.front();
  EXPECT_TRUE(overlapping.empty()) << overlapping.front();
}

TEST(EditPaletteCanvas, TheOpenListNamesEveryChoiceInItsPlace) {
  EditPaletteProgram program;
  std::vector<std::string> blank;
  size_t choices = 0;
  program.RunEdit([&](RecordingEditPalette& p, CDocWindow&) {
    CImElement* button = EditPaletteProgram::Image(p, "convert object");
    ASSERT_NE(button, nullptr);
    // The picture shown while the list is open, the same index the convert list test sees during a
    // press.
    const CImage* list = button->Pictures().Image(2);
    ASSERT_NE(list, nullptr);
    // The choices are placed in the open list, whose corner is the picture's.
    for (CElement* choice : button->Descendency()) {
      ++choices;
      const QRect r = choice->Location();
      size_t ink = 0;
      for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
          const uint32_t v = list->Pixel(x, y);
          // Counts a pixel as ink when red, green and blue are all below 128. A mid blue such as
          // 0x6A8AB0 does not count, as its green is 0x8A.
          ink += ((v >> 16) & 0xFF) < 0x80 && ((v >> 8) & 0xFF) < 0x80 && (v & 0xFF) < 0x80;
        }
      // Fewer than 10 dark pixels means there is no caption in the choice's place. A choice
      // reaching past the picture's right or bottom edge is reported the same way.
      if (ink < 10 || r.right > list->Width() || r.bottom > list->Height()) blank.push_back(choice->Name());
    }
  });
  // Without this count a button with no choices would pass, as the loop would find nothing blank.
  EXPECT_EQ(choices, 16u);
  EXPECT_TRUE(blank.empty()) << blank.front();
}

}  // namespace
