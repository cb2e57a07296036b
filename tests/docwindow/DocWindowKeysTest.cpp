// The document window's keys, Edit commands, edit-menu enabling and help, in the program on the
// headless backend. Held keys are scripted on the virtual clock; the transform tool is a fake
// that notes its edit cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "app/CMenuBar.h"
#include "docwindow/tools/CTransformTool.h"
#include "editing/CUndoRing.h"
#include "docwindow/tools/CTrackball.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "quorl/CMessageBox.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/animation/CAnimTrack.h"

namespace {

// The script's next step from now on (its cursor stays where the start-up left it).
CScriptDriver& FromNow(CScriptDriver& script) {
  // With the clock at 120 and the script's end at 100 this adds a wait of 20 ms. A script that
  // already ends later than now gets 0, so steps queued in a row follow each other and the
  // unsigned subtraction cannot wrap.
  const uint32_t now = QuorlClock::Milliseconds();
  return script.WaitMs(now > script.EndTime() ? now - script.EndTime() : 0);
}

// Fixture for the key tests. A test sets up the document in the window callback, then either calls
// HandleKeyDown directly and has the answer at once, or scripts keys that are played later on the
// virtual clock. Values needed after the run go into variables of the test itself, which outlive
// the callback.
class DocKeys : public DocWindowTest {
 protected:
  // The lists are rebuilt before the cube is selected. Selecting with false keeps what is already
  // selected, so several calls build up a selection; true would replace it.
  C3dObject* AddCube(CDocWindow& w, bool select = true) {
    C3dObject* cube = C3dCube::Create();
    EXPECT_EQ(w.Model().Elements().Add(cube), 0);
    EXPECT_EQ(w.RebuildObjectLists(true), 0);
    if (select) w.Selection().Add(cube, false);
    return cube;
  }
  // A press with no release after it. Handed straight to HandleKeyDown it counts as one press,
  // with no scripted hold and no repeat.
  static CEvent KeyEvent(int32_t vk, uint32_t character, uint32_t modifiers = 0) {
    CEvent e;
    e.kind = CEvent::kKeyDown;
    e.key = vk;
    e.character = character;
    e.modifiers = modifiers;
    return e;
  }
  // Notes the message box showing 30 ms after the last step (caption: message) and dismisses it.
  void NoteMessageBox(std::vector<std::string>& seen) {
    // The vector is captured by reference and filled when the step runs, so it must be declared
    // outside the window callback. The look comes 5 ms before the Return, since that key closes
    // the box and its text could then no longer be read.
    FromNow(script).WaitMs(30).Then([&seen](CConsole& c) {
      for (CCanvas* canvas : c.ZOrder())
        if (auto* box = dynamic_cast<CMessageBox*>(canvas); box && box->Visible())
          seen.push_back(box->Caption() + ": " + box->Message());
    });
    script.WaitMs(5).Key(kVkReturn, 13);
  }
  static C3dVector Position(C3dObject* o) {
    C3dVector p;
    o->GetWorldPosition(p);
    return p;
  }
};

// One nudge is 0.5. The press gives the first, the second comes at 500 ms, the third at 550 ms,
// and the release at 580 ms comes before the one due at 600 ms. The probes at 250, 525, 575 and
// 700 ms therefore read 0.5, 1.0, 1.5 and 1.5.
TEST_F(DocKeys, HoldingRightNudgesAtOnceThenAfterHalfASecondThenEvery50msAsOneUndo) {
  // Where the cube is (x moved) at times after the press; the key is up at 580 ms.
  const uint32_t probes[] = {250, 525, 575, 700};
  std::vector<double> moved;
  double undone = -1.0;
  RunWithWindow(
      [&](CDocWindow& w) {
        C3dObject* cube = AddCube(w);
        const double x0 = Position(cube).x;
        FromNow(script).WaitMs(10).KeyDown(kVkRight);
        const uint32_t pressed = script.EndTime();
        // cube and x0 are captured by value because they are locals of this callback, which has
        // returned by the time the probes run; moved belongs to the test and can be held by
        // reference.
        for (uint32_t at : probes)
          headless->Schedule(pressed + at,
                             [&, cube, x0](CConsole&) { moved.push_back(Position(cube).x - x0); });
        script.WaitMs(580).KeyUp(kVkRight);
        // Runs 50 ms after the last probe, so it cannot change a reading. The hold moved the cube
        // by 1.5 in three nudges, and a single undo must bring that to 0.
        headless->Schedule(pressed + 750, [&, cube, x0](CConsole&) {
          EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
          undone = Position(cube).x - x0;
        });
      },
      1000);
  ASSERT_EQ(moved.size(), std::size(probes));
  EXPECT_NEAR(moved[0], 0.5, 1e-6) << "at once";
  EXPECT_NEAR(moved[1], 1.0, 1e-6) << "500 ms after the press";
  EXPECT_NEAR(moved[2], 1.5, 1e-6) << "50 ms later";
  EXPECT_NEAR(moved[3], 1.5, 1e-6) << "nothing after the release";
  EXPECT_NEAR(undone, 0.0, 1e-6) << "one undo takes back the whole hold";
}

// Undo (Ctrl+Z) is offered while the document holds an edit to take back or make again; after an
// edit without an undo of its own, and before any edit, it is greyed and Ctrl+Z takes nothing.
TEST_F(DocKeys, UndoIsGreyedWhileThereIsNoEditToTakeBack) {
  std::vector<bool> offered;
  double afterKey = -1.0;
  RunWithWindow([&](CDocWindow& w) {
    // Refreshes the enabling first, as the answer comes from the state of the menu items and would
    // otherwise be that of an earlier moment. The command code is compared too, so another item
    // found for the same key does not pass as undo.
    auto undoOffered = [&] {
      appl.Controller().UpdateMenuCommands();
      intptr_t code = 0;
      return appl.Controller().MenuBar().FindKeyEquivalent('Z', code, true, false, false) &&
             code == MakeFourCC("undo");
    };
    ASSERT_EQ(w.ForgetUndo(), 0);
    offered.push_back(undoOffered());
    C3dObject* cube = AddCube(w);
    const double x0 = Position(cube).x;
    // A nudge is an edit with its own undo.
    w.HandleKeyDown(KeyEvent(kVkRight, 0));
    offered.push_back(undoOffered());
    // Plays the edit that has no undo of its own: the nudge stays in the model but can no longer
    // be taken back.
    ASSERT_EQ(w.ForgetUndo(), 0);
    offered.push_back(undoOffered());
    // Ctrl+Z through the controller, as the keyboard sends it: the nudge stays.
    appl.Controller().HandleKey(KeyEvent('Z', 'z', kModControl), false);
    // The nudge moved the cube by 0.5. Still 0.5 here means that Ctrl+Z did nothing; 0 would mean
    // that it reached the nudge.
    afterKey = Position(cube).x - x0;
  });
  EXPECT_EQ(offered, (std::vector<bool>{false, true, false}));
  EXPECT_NEAR(afterKey, 0.5, 1e-6) << "Ctrl+Z took back the nudge that the later edit had left behind";
}

// The modifier picks the length and the key the axis: 0.5 plain, 1.0 with Shift and 1/128 with
// Alt, along z for Up and Down, x for Left, and y for Page Up and Page Down.
TEST_F(DocKeys, NudgeStepsByKeyAndModifier) {
  struct Case {
    int32_t vk;
    uint32_t modifiers;
    C3dVector step;
  };
  const Case cases[] = {
      {kVkUp, kModOption | kModShift, C3dVector(0, 0, 1.0 / 128.0)},  // Alt wins over Shift
      {kVkUp, kModShift, C3dVector(0, 0, 1.0)},
      {kVkDown, 0, C3dVector(0, 0, -0.5)},
      {kVkLeft, kModOption, C3dVector(-1.0 / 128.0, 0, 0)},
      {kVkPageUp, 0, C3dVector(0, 0.5, 0)},
      {kVkPageDown, kModShift, C3dVector(0, -1.0, 0)},
  };
  std::vector<C3dVector> steps;
  RunWithWindow(
      [&](CDocWindow& w) {
        C3dObject* cube = AddCube(w);
        // Holds the position before the next key. It is shared because the steps run after this
        // callback has returned, and each leaves its reading for the following one: z at 1/128 and
        // then at 1 + 1/128 gives the steps 1/128 and 1.
        auto last = std::make_shared<C3dVector>(Position(cube));
        for (const Case& c : cases) {
          // From the second case on the script already ends in the future, so FromNow adds
          // nothing. Each case then takes 40 ms, with the key after 20 ms and the reading 20 ms
          // later.
          FromNow(script).WaitMs(20).Key(c.vk, 0, c.modifiers);
          script.WaitMs(20).Then([&, cube, last](CConsole&) {
            const C3dVector now = Position(cube);
            steps.push_back(now - *last);
            *last = now;
          });
        }
      },
      400);
  ASSERT_EQ(steps.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(steps[i].x, cases[i].step.x, 1e-6);
    EXPECT_NEAR(steps[i].y, cases[i].step.y, 1e-6);
    EXPECT_NEAR(steps[i].z, cases[i].step.z, 1e-6);
  }
}

// The sides go from (1, 2, 3) to (2, 4, 6), back to (1, 2, 3), and with '=' to (2, 2, 2). The
// answer 26 is the value of kResultHandled.
TEST_F(DocKeys, ResizeAndResetKeysEditThroughTheTransformTool) {
  C3dVector doubled, halved, reset;
  int32_t star = -1, slash = -1, equals = -1;
  RunWithWindow([&](CDocWindow& w) {
    C3dObject* cube = AddCube(w);
    cube->SetTransform(C3dVector(0.0, 0.0, 0.0), C3dVector(1.0, 2.0, 3.0), C3dVector(0.0, 0.0, 0.0));
    star = w.HandleKeyDown(KeyEvent(106, '*'));  // the keypad's key
    cube->GetSize(doubled);
    slash = w.HandleKeyDown(KeyEvent(191, '/'));
    cube->GetSize(halved);
    cube->SetTransform(C3dVector(0.5, 0.0, 0.0), C3dVector(1.0, 2.0, 3.0), C3dVector(7.0, 0.0, 0.0));
    equals = w.HandleKeyDown(KeyEvent(187, '='));
    cube->GetSize(reset);
  });
  EXPECT_EQ(star, 26);
  EXPECT_EQ(slash, 26);
  EXPECT_EQ(equals, 26);
  EXPECT_NEAR(doubled.x, 2.0, 1e-9);
  EXPECT_NEAR(doubled.z, 6.0, 1e-9);
  EXPECT_NEAR(halved.x, 1.0, 1e-9);
  EXPECT_NEAR(halved.z, 3.0, 1e-9);
  EXPECT_NEAR(reset.x, 2.0, 1e-9) << "a new object's size";
  EXPECT_NEAR(reset.z, 2.0, 1e-9);
}

// The view camera set before a key decides whether anything moves. Through the main camera
// position and pitch must stay exactly as they were, so they are compared without a tolerance.
TEST_F(DocKeys, CameraKeysMoveOnlyTheDirectorCamera) {
  int32_t throughMain = -1, left = -1, right = -1;
  C3dVector mainBefore, mainAfter, start, afterLeft, afterRight;
  double pitchBefore = 0, pitchAfter = 0;
  RunWithWindow([&](CDocWindow& w) {
    C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
    C3dBaseCamera* director = w.Camera(CDocWindow::kDirectorCamera);
    w.SetViewCamera(main);
    mainBefore = Position(main);
    pitchBefore = main->Pitch();
    throughMain = w.HandleKeyDown(KeyEvent(kVkUp, 0, kModControl));
    mainAfter = Position(main);
    pitchAfter = main->Pitch();

    w.SetViewCamera(director);
    start = Position(director);
    // Adding Alt to Ctrl cuts the step to a tenth, 0.1 * 10.24 = 1.024. Right is sent with the
    // same modifiers, so the two steps cancel.
    left = w.HandleKeyDown(KeyEvent(kVkLeft, 0, kModControl | kModOption));
    afterLeft = Position(director);
    right = w.HandleKeyDown(KeyEvent(kVkRight, 0, kModControl | kModOption));
    afterRight = Position(director);
  });
  EXPECT_EQ(throughMain, 26) << "over the main camera the keys do nothing, and report no failure";
  EXPECT_EQ(pitchAfter, pitchBefore);
  EXPECT_EQ(mainAfter.x, mainBefore.x);
  EXPECT_EQ(mainAfter.z, mainBefore.z);
  EXPECT_EQ(left, 26);
  EXPECT_EQ(right, 26);
  // A sideways step follows the camera's heading and may split over x and z, so its length is
  // measured in the ground plane rather than along one axis.
  const double moved = std::hypot(afterLeft.x - start.x, afterLeft.z - start.z);
  EXPECT_NEAR(moved, 1.024, 1e-9) << "0.1 of a 10.24 step";
  EXPECT_NEAR(afterRight.x, start.x, 1e-9) << "Right takes back the step of Left";
  EXPECT_NEAR(afterRight.z, start.z, 1e-9);
}

// In the Windows key numbering that these codes follow, Delete is 46, which is also the character
// code of '.'. A period has to be told from Delete by its key code, 190 or 110, and must leave the
// object in place.
TEST_F(DocKeys, OnlyTheDeleteKeysDeleteAndAPeriodDoesNot) {
  struct Case {
    const char* name;
    int32_t vk;
    uint32_t character;
    bool deletes;
  };
  const Case cases[] = {
      {"period", 190, '.', false},
      {"keypad period", 110, '.', false},
      {"Delete", kVkDelete, 0, true},
      {"Backspace", kVkBack, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh program for each key, so that a deletion in one case cannot alter the count the next
    // one starts from.
    DocProgram run;
    uint32_t before = 0, after = 0;
    run.RunWithWindow([&](CDocWindow& w) {
      C3dObject* cube = C3dCube::Create();
      w.Model().Elements().Add(cube);
      w.RebuildObjectLists(true);
      w.Selection().Add(cube, false);
      before = w.ObjectTable().Count();
      FromNow(run.script).WaitMs(10).Key(c.vk, c.character);
      run.script.WaitMs(100).Then([&](CConsole&) { after = w.ObjectTable().Count(); });
    });
    EXPECT_EQ(after, c.deletes ? before - 1 : before);
  }
}

// The keys set the modes of the shown selected objects. The undo of them reads objects as the
// attributes dialog does (the editors' tests take it back); a window without that dialog records
// none, and an undo then takes back no older edit in its place.
TEST_F(DocKeys, BooleanModeKeysLeaveHiddenObjectsAndWithoutTheDialogUndoNothing) {
  // The suffix 0 stands for before the key, 1 for after O and 2 for after the undo. a, b and c
  // start with the positive, negative and intersect bits and b is hidden, so O must clear a and c
  // and leave b alone.
  uint32_t a0 = 0, b0 = 0, c0 = 0, a1 = 0, b1 = 0, c1 = 0, a2 = 0, b2 = 0, c2 = 0;
  C3dVector moved, afterUndo;  // sizes
  int32_t result = -1;
  RunWithWindow([&](CDocWindow& w) {
    C3dObject* a = AddCube(w);
    C3dObject* b = AddCube(w);
    C3dObject* c = AddCube(w);
    a->SetRenderFlags(C3dObject::kRenderBoolPositive, true);
    b->SetRenderFlags(C3dObject::kRenderBoolNegative, true);
    c->SetRenderFlags(C3dObject::kRenderBoolIntersect, true);
    b->SetFlags(C3dObject::kInactive, true);
    // An older edit that an undo must not take back after the key.
    EXPECT_EQ(w.HandleKeyDown(KeyEvent('*', '*')), kResultHandled);
    a->GetSize(moved);
    // Keeps the bits 0x08, 0x10 and 0x20, where the modes live, and drops the other render flags
    // from the comparison.
    constexpr uint32_t kBits = 0x38;
    a0 = a->RenderFlags() & kBits, b0 = b->RenderFlags() & kBits, c0 = c->RenderFlags() & kBits;
    result = w.HandleKeyDown(KeyEvent('O', 'o'));
    a1 = a->RenderFlags() & kBits, b1 = b->RenderFlags() & kBits, c1 = c->RenderFlags() & kBits;
    // Answers 0 although nothing is taken back: the modes stay as O left them, and the size stays
    // as '*' made it.
    EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    a2 = a->RenderFlags() & kBits, b2 = b->RenderFlags() & kBits, c2 = c->RenderFlags() & kBits;
    a->GetSize(afterUndo);
    // P sets exactly the positive bit on the shown ones.
    EXPECT_EQ(w.HandleKeyDown(KeyEvent('P', 'p')), 0);
    EXPECT_EQ(c->RenderFlags() & kBits, C3dObject::kRenderBoolPositive);
    EXPECT_EQ(b->RenderFlags() & kBits, C3dObject::kRenderBoolNegative);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(a1, 0u);
  EXPECT_EQ(c1, 0u);
  EXPECT_EQ(b1, b0) << "a hidden object keeps its mode";
  EXPECT_EQ(a2, a1);
  EXPECT_EQ(b2, b1);
  EXPECT_EQ(c2, c1);
  EXPECT_NEAR(afterUndo.x, moved.x, 1e-12);
  EXPECT_NEAR(afterUndo.y, moved.y, 1e-12);
  EXPECT_NEAR(afterUndo.z, moved.z, 1e-12);
}

// Angles, sides, centre and shear all start away from their defaults, so a paste that left one of
// them out would show. They must end at 0, 2, 0 and 0.
TEST_F(DocKeys, PasteMatrixBeforeAnyCopyGivesANewObjectsPlacementAtTheOrigin) {
  C3dVector size, angles, centre, shear;
  C3dVector copiedSize, copiedCentre;
  RunWithWindow([&](CDocWindow& w) {
    C3dObject* cube = AddCube(w);
    cube->SetTransform(C3dVector(0.3, 0.2, 0.1), C3dVector(1.0, 3.0, 5.0), C3dVector(4.0, 5.0, 6.0));
    CObjectTransform& t = cube->Transform();
    // SetTransform takes no shear, so it is written into the parameters by hand. They are brought
    // up to date first and the matrix is rebuilt from them afterwards; without the last step the
    // shear would not reach the matrix.
    t.UpdateParams();
    t.ObjectParams().shear = C3dVector(0.2, 0.0, 0.1);
    t.UpdateMatrix();
    EXPECT_EQ(w.EditCommand(MakeFourCC("pama")), 0);
    cube->GetSize(size);
    cube->GetWorldRotation(angles);
    const C3dBox& box = cube->GetWorldBounds();
    centre = (box.min + box.max) * 0.5;
    t.UpdateParams();
    shear = t.ObjectParams().shear;

    // A copy from another object is what the next paste gives.
    C3dObject* other = AddCube(w, false);
    other->SetTransform(C3dVector(0.0, 0.0, 0.0), C3dVector(1.0, 1.0, 4.0), C3dVector(-3.0, 0.0, 2.0));
    // true replaces the selection, so the copy reads from this object alone; the cube is then
    // selected the same way, so that the paste changes only the cube.
    w.Selection().Add(other, true);
    EXPECT_EQ(w.EditCommand(MakeFourCC("cpma")), 0);
    w.Selection().Add(cube, true);
    EXPECT_EQ(w.EditCommand(MakeFourCC("pama")), 0);
    cube->GetSize(copiedSize);
    const C3dBox& moved = cube->GetWorldBounds();
    copiedCentre = (moved.min + moved.max) * 0.5;
  });
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR((&size.x)[k], 2.0, 1e-9);
    EXPECT_NEAR((&angles.x)[k], 0.0, 1e-9);
    EXPECT_NEAR((&centre.x)[k], 0.0, 1e-9);
    EXPECT_NEAR((&shear.x)[k], 0.0, 1e-12);
  }
  EXPECT_NEAR(copiedSize.z, 4.0, 1e-9);
  EXPECT_NEAR(copiedCentre.x, -3.0, 1e-9);
  EXPECT_NEAR(copiedCentre.z, 2.0, 1e-9);
}

TEST_F(DocKeys, PasteMaterialWithNothingCopiedGivesTheDefaultAndUndoTakesItBack) {
  float before = 0, pasted = 0, undone = 0, standard = 0, copied = 0;
  RunWithWindow([&](CDocWindow& w) {
    C3dObject* cube = AddCube(w);
    C3dBaseMaterial* own = C3dBaseMaterial::Create();
    // Marks the cube's own material. The ASSERT_NE after the run makes sure that the default
    // differs from it, as paste and undo could not be told apart otherwise.
    own->ColorChannel(0).value[0] = 0.123f;
    cube->SetMaterial(own);
    standard = w.CurrentMaterial()->ColorChannel(0).value[0];
    before = cube->Material()->ColorChannel(0).value[0];
    EXPECT_EQ(w.MaterialClipboard(), nullptr);
    EXPECT_EQ(w.EditCommand(MakeFourCC("pamt")), 26);
    pasted = cube->Material()->ColorChannel(0).value[0];
    EXPECT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    undone = cube->Material()->ColorChannel(0).value[0];

    // After a copy, the clipboard's material is pasted.
    C3dObject* other = AddCube(w, false);
    C3dBaseMaterial* red = C3dBaseMaterial::Create();
    red->ColorChannel(0).value[0] = 0.75f;
    other->SetMaterial(red);
    w.Selection().Add(other, true);
    EXPECT_EQ(w.EditCommand(MakeFourCC("cpmt")), 26);
    w.Selection().Add(cube, true);
    EXPECT_EQ(w.EditCommand(MakeFourCC("pamt")), 26);
    copied = cube->Material()->ColorChannel(0).value[0];
  });
  ASSERT_NE(standard, 0.123f);
  EXPECT_EQ(before, 0.123f);
  EXPECT_EQ(pasted, standard);
  EXPECT_EQ(undone, 0.123f);
  EXPECT_EQ(copied, 0.75f);
}

TEST_F(DocKeys, SelectAllInImageModeSelectsTheWholeRenderImage) {
  QRect region{};
  QPoint render{};
  uint32_t selected = 99, selectedInScene = 0;
  RunWithWindow([&](CDocWindow& w) {
    AddCube(w, false);
    // The call flips the mode, so it is made only when the image is not shown yet. The later
    // toggle goes back to the scene, where the same command selects objects instead.
    if (!(w.DisplayMode() & CDocWindow::kRenderDisplay)) w.ToggleImageMode();
    int32_t* area = w.Settings().Record().renderArea;
    // Marks only a part of the picture, so a region covering all of it afterwards must come from
    // the command.
    area[0] = 10, area[1] = 20, area[2] = 30, area[3] = 40;
    EXPECT_EQ(w.EditCommand(MakeFourCC("sela")), 0);
    region = w.RenderRegion();
    render = w.RenderSize();
    selected = w.Selection().Count();
    w.ToggleImageMode();
    w.EditCommand(MakeFourCC("sela"));
    selectedInScene = w.Selection().Count();
  });
  EXPECT_EQ(selected, 0u);
  EXPECT_GT(selectedInScene, 0u);
  EXPECT_EQ(region.left, 0);
  EXPECT_EQ(region.top, 0);
  EXPECT_EQ(region.right, render.x);
  EXPECT_EQ(region.bottom, render.y);
}

// Whether each command is enabled in the menu bar.
std::map<std::string, bool> EnabledCommands(CMenuBar& bar, const std::vector<const char*>& codes) {
  std::map<std::string, bool> out;
  for (const char* code : codes) {
    // Packs the characters with the first in the highest byte: "copy" becomes 0x636F7079. The
    // casts to uint8_t keep a negative char from filling the upper bits.
    const FourCC word = FourCC(uint8_t(code[0])) << 24 | FourCC(uint8_t(code[1])) << 16 |
                        FourCC(uint8_t(code[2])) << 8 | FourCC(uint8_t(code[3]));
    // FindCommand counts from 1 and answers 0 when the menu lacks the command, hence index - 1 for
    // the item. A code found in no menu gets no entry, which the comparison of whole maps also
    // catches.
    for (int32_t m = 0; m < bar.Count(); ++m)
      if (int32_t index = bar.Menu(m)->FindCommand(word)) out[code] = !bar.Menu(m)->Item(index - 1).Greyed();
  }
  return out;
}

// In these cases copying and pasting need a selection, grouping needs two objects, ungrouping a
// group, and reverting a changed document that came from a file. "crep" is on with nothing
// selected and for a keyed cube, and off for the other selections.
TEST_F(DocKeys, EditMenuEnablingFollowsTheSelection) {
  struct Case {
    const char* name;
    int32_t cubes, groups;
    bool keyed, changedFromFile;
    std::map<std::string, bool> expected;
  };
  const std::vector<const char*> codes = {"copy", "pama", "grup", "ugrp", "crep", "rvrt", "edit"};
  const Case cases[] = {
      {"nothing",
       0,
       0,
       false,
       false,
       {{"copy", false},
        {"pama", false},
        {"grup", false},
        {"ugrp", false},
        {"crep", true},
        {"rvrt", false},
        {"edit", false}}},
      {"one cube",
       1,
       0,
       false,
       false,
       {{"copy", true},
        {"pama", true},
        {"grup", false},
        {"ugrp", false},
        {"crep", false},
        {"rvrt", false},
        {"edit", false}}},
      {"two cubes, changed file",
       2,
       0,
       false,
       true,
       {{"copy", true},
        {"pama", true},
        {"grup", true},
        {"ugrp", false},
        {"crep", false},
        {"rvrt", true},
        {"edit", false}}},
      {"a group",
       0,
       1,
       false,
       false,
       {{"copy", true},
        {"pama", true},
        {"grup", false},
        {"ugrp", true},
        {"crep", false},
        {"rvrt", false},
        {"edit", false}}},
      {"a keyed cube",
       1,
       0,
       true,
       false,
       {{"copy", true},
        {"pama", true},
        {"grup", false},
        {"ugrp", false},
        {"crep", true},
        {"rvrt", false},
        {"edit", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocProgram run;
    std::map<std::string, bool> seen;
    run.RunWithWindow([&](CDocWindow& w) {
      for (int32_t i = 0; i < c.cubes; ++i) {
        C3dObject* cube = C3dCube::Create();
        w.Model().Elements().Add(cube);
        w.RebuildObjectLists(true);
        w.Selection().Add(cube, false);
        if (c.keyed) {
          // SetKey is given a time but no value, so the cube is moved between the two calls. This
          // leaves two position keys that differ, at times 0 and 1.
          bool changed = false;
          cube->SetKey(0.0, changed, C3dObject::kParamPosition);
          cube->SetWorldPosition(C3dVector(1.0, 0.0, 0.0));
          cube->SetKey(1.0, changed, C3dObject::kParamPosition);
        }
      }
      for (int32_t i = 0; i < c.groups; ++i) {
        C3dObject* group = C3dGroupType::Create();
        w.Model().Elements().Add(group);
        w.RebuildObjectLists(true);
        w.Selection().Add(group, false);
      }
      // The flags are replaced, not added to: 0x41 sets 0x40 and 0x01 together, and 0 clears
      // whatever the start-up left, so that revert must be off.
      w.SetDocumentFlags(c.changedFromFile ? 0x41u : 0u);
      EXPECT_EQ(w.UpdateEditMenu(), 0);
      seen = EnabledCommands(run.appl.Controller().MenuBar(), codes);
    });
    EXPECT_EQ(seen, c.expected);
  }
}

// A name without the .html ending opens index.html. An absent page answers 6 and a name with a
// folder in it -37, both without calling the opener. An error from the opener is passed on as the
// result, and -43 from it brings the message about a missing viewer instead of the general one.
TEST_F(DocKeys, HelpOpensAPlainPageOfTheDataFolderWithTheViewer) {
  struct Case {
    const char* name;
    int32_t viewer;      // what the opener answers
    const char* opened;  // the page it was given ("" when not called)
    int32_t result;
    const char* warning;  // "" for none
  };
  // Which of the two is missing, and where the pages are.
  const auto missing = [](const std::string& page) {
    // \x93 and \x94 are the curly quotes of Windows-1252, one byte each, so the warning is
    // compared as single-byte text and not as UTF-8.
    return "The help page \x93" + page +
           "\x94 cannot be found. The help pages belong in the \x93help\x94 folder of the program's data "
           "folder; installing the program again brings them back.";
  };
  const auto noViewer = [](const std::string& page) {
    return "No program to show the help pages was found (Help opens them with the desktop's xdg-open). "
           "The pages are in the program's data folder: open \x93" +
           page + "\x94 in a web browser.";
  };
  const std::string failed = "The help cannot be opened.";
  const Case cases[] = {
      {"Tarnvale 3D.hlp", 0, "index.html", 0, ""},
      {"guide", 0, "index.html", 0, ""},
      {"index.html", -43, "index.html", -43, "no viewer"},
      {"index.html", -36, "index.html", -36, "failed"},
      {"absent.html", 0, "", 6, "missing"},
      {"../x", 0, "", -37, "failed"},
      {"sub/index.html", 0, "", -37, "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocProgram run;
    std::vector<std::string> opened, warnings;
    int32_t result = 1;
    std::string dataFolder;
    // On a heartbeat, so that the warning's box sees the script's steps.
    run.RunOnHeartbeat(
        [&](CDocWindow& w) {
          dataFolder = w.DataFolder();
          w.SetHelpOpener([&](const std::string& path) {
            opened.push_back(path);
            return c.viewer;
          });
          // Queued before OpenHelpFile is called, because the box shows during that call and needs
          // its Return. Without a box the key would go to the window, so nothing is queued when no
          // warning is expected.
          if (*c.warning) {
            std::vector<std::string>& seen = warnings;
            FromNow(run.script).WaitMs(5).Then([&seen](CConsole& console) {
              for (CCanvas* canvas : console.ZOrder())
                if (auto* box = dynamic_cast<CMessageBox*>(canvas); box && box->Visible())
                  seen.push_back(box->Message());
            });
            run.script.WaitMs(5).Key(kVkReturn, 13);
          }
          result = w.OpenHelpFile(c.name);
        },
        100);
    EXPECT_EQ(result, c.result);
    if (*c.opened) {
      EXPECT_EQ(opened, std::vector<std::string>{dataFolder + "/help/" + c.opened});
    } else {
      EXPECT_TRUE(opened.empty());
    }
    // The warning names the page that was opened, or the name asked for when the opener was never
    // reached, as with absent.html.
    const std::string page = dataFolder + "/help/" + (*c.opened ? c.opened : c.name);
    const std::string warning = c.warning;
    const std::string expected = warning == "missing"     ? missing(page)
                                 : warning == "no viewer" ? noViewer(page)
                                 : warning == "failed"    ? failed
                                                          : "";
    EXPECT_EQ(warnings, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
  }
}

TEST_F(DocKeys, TheHelpCommandOpensTheIndexAndShiftF1ShowsTheBuild) {
  std::vector<std::string> opened, boxes;
  RunWithWindow(
      [&](CDocWindow& w) {
        w.SetHelpOpener([&](const std::string& path) {
          opened.push_back(path);
          return 0;
        });
        FromNow(script).WaitMs(5).Then(
            [this](CConsole&) { appl.Controller().DoCommand(MakeFourCC("help")); });
        script.WaitMs(5).Key(112, 0, kModShift);
        NoteMessageBox(boxes);
      },
      300);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("/help/index.html"), std::string::npos);
  ASSERT_EQ(boxes.size(), 1u);
  // rfind at position 0 matches only at the start of the string, where NoteMessageBox put the
  // caption and ": ". The date changes with the build, so only its label and the first two digits
  // of the year are looked for.
  EXPECT_EQ(boxes[0].rfind("Tarnvale 3D Build Information: ", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("\nBuild Date: 20"), std::string::npos) << boxes[0];
}

TEST_F(DocKeys, EnterSwitchesTheToolModeAndMakesTheTrackball) {
  int32_t before = -1, after = -1, result = -1;
  bool trackball = false, current = false;
  RunWithWindow([&](CDocWindow& w) {
    before = w.ViewToolMode();
    result = w.HandleKeyDown(KeyEvent(kVkReturn, 13));
    after = w.ViewToolMode();
    trackball = w.Trackball() != nullptr;
    // The null check comes first because two null pointers would also compare equal.
    current = w.CurrentTool() != nullptr && w.CurrentTool() == w.TransformTool();
  });
  EXPECT_EQ(result, 26);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(trackball);
  EXPECT_TRUE(current);
}

// Edit Object (Ctrl+T) with nothing to edit says why in its own words: the selection has no
// editor, or nothing is selected.
TEST_F(DocKeys, EditObjectWithoutAnEditorSaysSoInItsOwnWords) {
  using Make = int32_t (CDocWindow::*)();
  struct Case {
    const char* what;
    Make make;  // null: nothing selected
    const char* warning;
  };
  const std::string noEditor = "The selected object has no editor of its own.";
  const Case cases[] = {
      {"nothing selected", nullptr, "Select an object to edit first."},
      {"a water plane", &CDocWindow::CreateWaterPlane, noEditor.c_str()},
      {"a sphere", &CDocWindow::CreateSphere, noEditor.c_str()},
      {"a cube", &CDocWindow::CreateCube, noEditor.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocProgram run;
    std::vector<std::string> warnings;
    int32_t result = -1;
    run.RunOnHeartbeat([&](CDocWindow& w) {
      // The create call leaves its object selected, which the warning about the selected object
      // relies on. With a null pointer nothing is created and nothing is selected.
      if (c.make) (w.*c.make)();
      // Every box that shows, each closed with Return: one warning and nothing after it.
      std::vector<std::string>& seen = warnings;
      // Used for two looks, 35 ms apart with a Return between them. A second box would add a
      // second entry and fail the comparison with one warning, and the last Return closes it so
      // that the run can go on.
      auto note = [&seen](CConsole& console) {
        for (CCanvas* canvas : console.ZOrder())
          if (auto* box = dynamic_cast<CMessageBox*>(canvas); box && box->Visible())
            seen.push_back(box->Message());
      };
      FromNow(run.script).WaitMs(5).Then(note);
      run.script.WaitMs(5).Key(kVkReturn, 13);
      run.script.WaitMs(30).Then(note);
      run.script.WaitMs(5).Key(kVkReturn, 13);
      // Ctrl+T; the warning said it all: no failure goes on to be reported.
      result = run.appl.Controller().DoCommand(MakeFourCC("edit"));
    });
    EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
    EXPECT_EQ(result, kResultHandled);
  }
}

}  // namespace
