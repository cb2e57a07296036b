// The document window's selection commands in the program on the headless backend: landing,
// grouping and ungrouping, duplicate and replicate through the undo ring, matching the cameras,
// centring and the textures switch.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "render/sky/C3dBaseSky.h"

namespace {

// Each test does its work inside the lambda given to RunWithWindow, with a live document window,
// and copies what it sees into locals declared outside. The expectations run after the window has
// closed, once runResult has proved to be 0, so they read plain values rather than objects of the
// document. An ASSERT inside the lambda leaves only the lambda; the locals' starting values, such
// as 1e9 or false, are there to fail the later checks in that case. AddCube builds the scenes, and
// Position, Eye and Near compare places.
class DocSelection : public DocWindowTest {
 protected:
  // A cube whose bottom is at `bottom` (its centre over x, z), optionally selected.
  static C3dObject* AddCube(CDocWindow& w, double x, double bottom, double z, bool select) {
    C3dObject* cube = C3dCube::Create();
    // EXPECT rather than ASSERT here and below, because gtest's ASSERT macros return without a
    // value and so cannot stand in a function that returns a pointer.
    EXPECT_EQ(w.Model().Elements().Add(cube), 0);
    EXPECT_EQ(w.AssignDefaultName(cube), 0);
    const C3dBox& box = cube->GetWorldBounds();
    // Only the height is taken from the bounds, so it does not matter where a new cube starts.
    // With a height of 2, a bottom of 5 gives a centre at y = 6.
    const double half = (box.max.y - box.min.y) * 0.5;
    cube->SetWorldPosition(C3dVector(x, bottom + half, z));
    EXPECT_EQ(w.RebuildObjectLists(true), 0);
    // Adds to the selection without clearing it, so two calls with select set leave both cubes
    // selected. The grouping tests rely on that; a test that wants one object calls Clear first.
    if (select) w.Selection().Add(cube, false);
    return cube;
  }
  static double Bottom(C3dObject* o) { return o->GetWorldBounds().min.y; }
  static double Top(C3dObject* o) { return o->GetWorldBounds().max.y; }
  static C3dVector Position(C3dObject* o) {
    C3dVector p;
    o->GetWorldPosition(p);
    return p;
  }
  // Where a camera's eye is: its pivot moved by its origin offset.
  static C3dVector Eye(C3dObject* o) {
    C3dMatrix eye;
    // The origin offset comes first and the camera's own transform second, so the offset turns
    // with the camera instead of staying along the world's axes.
    C3dMatrix::Multiply(o->Transform().OriginMatrix(), o->Transform().LocalToWorld(), eye);
    return eye.Translation();
  }
  // The tolerance is absolute and per axis. A NaN in either vector makes its comparison false, so
  // a broken position never counts as near.
  static bool Near(const C3dVector& a, const C3dVector& b) {
    return std::fabs(a.x - b.x) < 1e-6 && std::fabs(a.y - b.y) < 1e-6 && std::fabs(a.z - b.z) < 1e-6;
  }
};

TEST_F(DocSelection, LandingDropsOntoTheFirstSurfaceOrRisesFromBelowGround) {
  struct Case {
    const char* name;
    double start;         // bottom of the landing cube
    double blockerStart;  // bottom of an unselected cube under (or over) it; NaN for none
    bool expectOnBlockerTop;
    double expected;  // when not on the blocker's top
  };
  // NaN marks a case without a blocker, because every ordinary number, 0 included, is a possible
  // height. It has to be tested with isnan, as NaN does not equal itself.
  const double none = std::nan("");
  // In the last case the cube starts with its bottom at -10 and ends with it at -6, the height of
  // the blocker's bottom: the bottoms meet, so the cube does not stop underneath. In the second
  // case the expected height is unused, since the blocker's measured top replaces it.
  const Case cases[] = {
      {"above ground, nothing below", 5.0, none, false, 0.0},
      {"above ground, a cube below", 8.0, 1.0, true, 0.0},
      {"below ground, nothing above", -5.0, none, false, 0.0},
      {"below ground, a cube's bottom above", -10.0, -6.0, false, -6.0},
  };
  struct Seen {
    double landed = 1e9, blockerTop = 0.0, afterUndo = 1e9;
  };
  std::vector<Seen> seen(std::size(cases));
  RunWithWindow([&](CDocWindow& w) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const double x = 20.0 * double(i);  // apart, so that no case meets another's cube
      // The cubes of earlier cases stay in the document. Without this the previous case's cube
      // would still be selected and would be landed again along with the new one.
      w.Selection().Clear();
      C3dObject* blocker = std::isnan(c.blockerStart) ? nullptr : AddCube(w, x, c.blockerStart, 0.0, false);
      C3dObject* cube = AddCube(w, x, c.start, 0.0, true);
      ASSERT_EQ(w.LandSelection(), 0) << c.name;
      // Read before the undo below, which moves the same cube back to its start.
      seen[i].landed = Bottom(cube);
      if (blocker) seen[i].blockerTop = Top(blocker);
      ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
      seen[i].afterUndo = Bottom(cube);
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Landing is held to 2e-3 because of that gap, while the undo must bring back the starting
    // height itself and is held to 1e-6.
    const Case& c = cases[i];
    // The ground plane's surface lies a hair above y = 0.
    EXPECT_NEAR(seen[i].landed, c.expectOnBlockerTop ? seen[i].blockerTop : c.expected, 2e-3) << c.name;
    EXPECT_NEAR(seen[i].afterUndo, c.start, 1e-6) << c.name << ": the landing is one undo";
  }
}

// The upper cube starts one unit above the lower one's top at the same x and z. Both ending at 0
// shows that a selected object is no surface for another selected one, even though the two then
// overlap.
TEST_F(DocSelection, TwoStackedSelectedObjectsBothLandOnTheGround) {
  double lower = 1e9, upper = 1e9;
  RunWithWindow([&](CDocWindow& w) {
    w.Selection().Clear();
    C3dObject* a = AddCube(w, 0.0, 1.0, 0.0, true);
    C3dObject* b = AddCube(w, 0.0, Top(a) + 1.0, 0.0, true);
    ASSERT_EQ(w.LandSelection(), 0);
    lower = Bottom(a);
    upper = Bottom(b);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_NEAR(lower, 0.0, 2e-3);
  EXPECT_NEAR(upper, 0.0, 2e-3);
}

TEST_F(DocSelection, GroupingNeedsTwoObjectsKeepsTheirPlacesAndUndoesIntoFreeMembers) {
  int32_t oneResult = -1, twoResult = -1;
  uint32_t countAfterOne = 0, countBefore = 0, countAfterTwo = 0;
  bool groupAloneSelected = false, membersInGroup = false, placesKept = false, freeAfterUndo = false;
  bool carried = false;
  RunWithWindow([&](CDocWindow& w) {
    w.Selection().Clear();
    C3dObject* a = AddCube(w, -3.0, 1.0, 2.0, true);
    countBefore = w.ObjectTable().Count();
    // With a single object selected the command still answers 0, so only the unchanged object
    // count shows that no group was made.
    oneResult = w.GroupSelection();
    countAfterOne = w.ObjectTable().Count();
    C3dObject* b = AddCube(w, 4.0, 2.0, -1.0, true);
    const C3dVector pa = Position(a), pb = Position(b);
    // Sent as a document command, where the call above went straight to the window, so the route
    // from the command code to the grouping is covered too.
    twoResult = peers.DocumentCommand(MakeFourCC("grup"));
    countAfterTwo = w.ObjectTable().Count();
    CDynArray<C3dObject*>& selected = w.Model().Selection();
    C3dObject* group = selected.Count() == 1 ? selected[0] : nullptr;
    groupAloneSelected = group && group->IsGroup();
    // Being in the group means more than having it as parent: the member's kRenderLinked flag must
    // also be clear.
    membersInGroup = groupAloneSelected && a->GetParent() == group && b->GetParent() == group &&
                     !(a->RenderFlags() & C3dObject::kRenderLinked);
    placesKept = Near(Position(a), pa) && Near(Position(b), pb);
    if (group) {
      const C3dVector g = Position(group);
      // Moves only the group, by 10 along x. The first cube, placed at x = -3, must then be found
      // at x = 7 without having been touched itself.
      group->SetWorldPosition(C3dVector(g.x + 10.0, g.y, g.z));
      carried = Near(Position(a), C3dVector(pa.x + 10.0, pa.y, pa.z));
      // Put back before the undo, so that the places compared afterwards do not depend on how undo
      // treats this direct move.
      group->SetWorldPosition(g);
    }
    ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    // The group pointer is not used after the undo; the members are asked for their parent
    // instead, which must be null.
    freeAfterUndo = !a->GetParent() && !b->GetParent() && Near(Position(a), pa) && Near(Position(b), pb);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(oneResult, 0);
  EXPECT_EQ(countAfterOne, countBefore) << "one object is not grouped";
  EXPECT_EQ(twoResult, 0);
  EXPECT_EQ(countAfterTwo, countBefore + 2) << "the second cube and the group";
  EXPECT_TRUE(groupAloneSelected);
  EXPECT_TRUE(membersInGroup);
  EXPECT_TRUE(placesKept);
  EXPECT_TRUE(carried) << "moving the group moves its members";
  EXPECT_TRUE(freeAfterUndo);
}

TEST_F(DocSelection, UngroupingNeedsOneGroupFreesItsMembersSelectedAndCannotBeUndone) {
  int32_t twoResult = -1, ungroupResult = -1;
  bool groupKeptWithTwo = false, membersFree = false, membersSelected = false, groupGone = false;
  bool placesKept = false, undoChangesNothing = false;
  RunWithWindow([&](CDocWindow& w) {
    w.Selection().Clear();
    C3dObject* a = AddCube(w, -3.0, 1.0, 2.0, true);
    C3dObject* b = AddCube(w, 4.0, 2.0, -1.0, true);
    C3dObject* group = nullptr;
    ASSERT_EQ(w.GroupSelection(&group), 0);
    ASSERT_NE(group, nullptr);
    const C3dVector pa = Position(a), pb = Position(b);
    // Grouping left the group selected, so this cube makes a selection of two and the command
    // below must leave the group alone while still answering 0.
    C3dObject* c = AddCube(w, 9.0, 0.0, 0.0, true);  // now two are selected
    twoResult = peers.DocumentCommand(MakeFourCC("ugrp"));
    groupKeptWithTwo = a->GetParent() == group && b->GetParent() == group;
    w.Selection().Remove(c);
    // Taken after the extra cube was added. It is only deselected, not removed, so it counts on
    // both sides and the difference of one is the group.
    const uint32_t before = w.ObjectTable().Count();
    ungroupResult = w.UngroupSelection();
    membersFree = !a->GetParent() && !b->GetParent();
    membersSelected = a->IsSelected() && b->IsSelected() && w.Model().Selection().Count() == 2;
    groupGone = w.ObjectTable().Count() == before - 1;
    placesKept = Near(Position(a), pa) && Near(Position(b), pb);
    ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
    // The undo command itself succeeds, yet the members must stay without a parent and the count
    // must stay one lower: the group does not come back.
    undoChangesNothing = !a->GetParent() && !b->GetParent() && w.ObjectTable().Count() == before - 1;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(twoResult, 0);
  EXPECT_TRUE(groupKeptWithTwo) << "two selected objects are not ungrouped";
  EXPECT_EQ(ungroupResult, 0);
  EXPECT_TRUE(membersFree);
  EXPECT_TRUE(membersSelected);
  EXPECT_TRUE(groupGone);
  EXPECT_TRUE(placesKept);
  EXPECT_TRUE(undoChangesNothing);
}

TEST_F(DocSelection, DuplicateAndReplicateSelectTheirCopiesAndUndoTakesThemOut) {
  // Runs parallel to the names below, which only label failures; both must keep the same order.
  const FourCC codes[] = {MakeFourCC("dupl"), MakeFourCC("repl")};
  const char* commands[] = {"dupl", "repl"};
  struct Seen {
    uint32_t before = 0, after = 0, undone = 0;
    bool copySelected = false;
  } seen[2];
  RunWithWindow([&](CDocWindow& w) {
    for (size_t i = 0; i < 2; ++i) {
      w.Selection().Clear();
      C3dObject* cube = AddCube(w, 1.0 + 10.0 * double(i), 1.0, 1.0, true);
      seen[i].before = w.ObjectTable().Count();
      ASSERT_EQ(peers.DocumentCommand(codes[i]), 0);
      seen[i].after = w.ObjectTable().Count();
      CDynArray<C3dObject*>& selected = w.Model().Selection();
      // The copy takes the original's place in the selection. Checking only the count would also
      // pass if the original had stayed selected and the copy had not.
      seen[i].copySelected = selected.Count() == 1 && selected[0] != cube && !cube->IsSelected();
      ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0);
      seen[i].undone = w.ObjectTable().Count();
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(seen[i].after, seen[i].before + 1) << commands[i];
    EXPECT_TRUE(seen[i].copySelected) << commands[i];
    EXPECT_EQ(seen[i].undone, seen[i].before) << commands[i];
  }
}

// A copied group comes back from Undo and Redo as the one selected object, its members not
// selected beside it: an edit of such a selection would move every member on its own.
TEST_F(DocSelection, RedoOfACopiedGroupSelectsTheGroupAlone) {
  // Duplicate and replicate go through the program's document commands, copy and paste through the
  // window's edit commands. Each case fills one list and leaves the other empty, so a single loop
  // body serves all three.
  struct Case {
    const char* what;
    std::vector<FourCC> document;  // document commands
    std::vector<FourCC> edit;      // then edit commands
  };
  const Case cases[] = {
      {"duplicate", {MakeFourCC("dupl")}, {}},
      {"replicate", {MakeFourCC("repl")}, {}},
      {"copy and paste", {}, {MakeFourCC("copy"), MakeFourCC("pste")}},
  };
  struct Seen {
    uint32_t afterCopy = 0, afterRedo = 0;
    // Starts as true so that a case the lambda never reached fails the check that no member is
    // selected.
    bool copyAloneAfterRedo = false, membersSelected = true;
  };
  std::vector<Seen> seen(std::size(cases));
  RunWithWindow([&](CDocWindow& w) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      w.Selection().Clear();
      AddCube(w, 20.0 * double(i), 1.0, 1.0, true);
      AddCube(w, 20.0 * double(i) + 5.0, 1.0, 1.0, true);
      C3dObject* group = nullptr;
      ASSERT_EQ(w.GroupSelection(&group), 0) << cases[i].what;
      w.Selection().Clear();
      w.Selection().Add(group, false);
      for (FourCC command : cases[i].document) ASSERT_EQ(peers.DocumentCommand(command), 0) << cases[i].what;
      for (FourCC command : cases[i].edit) ASSERT_EQ(w.EditCommand(command), 0) << cases[i].what;
      seen[i].afterCopy = w.Model().Selection().Count();
      ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0) << cases[i].what;
      // The same command again: a second undo takes back the first and so acts as redo.
      ASSERT_EQ(w.EditCommand(MakeFourCC("undo")), 0) << cases[i].what << ": redo";
      CDynArray<C3dObject*>& selected = w.Model().Selection();
      seen[i].afterRedo = selected.Count();
      // Taken from the selection as it stands after the redo, not kept from before the undo. It is
      // null when nothing is selected; the count test in the next line comes first and keeps that
      // null from being followed.
      C3dObject* copy = selected.Count() > 0 ? selected[0] : nullptr;
      seen[i].copyAloneAfterRedo = selected.Count() == 1 && copy != group && copy->IsGroup();
      seen[i].membersSelected = false;
      if (copy)
        for (uint32_t m = 0; m < copy->ChildCount(); ++m)
          seen[i].membersSelected |= copy->Child(m)->IsSelected();
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(seen[i].afterCopy, 1u) << cases[i].what;
    EXPECT_EQ(seen[i].afterRedo, 1u) << cases[i].what;
    EXPECT_TRUE(seen[i].copyAloneAfterRedo) << cases[i].what;
    EXPECT_FALSE(seen[i].membersSelected) << cases[i].what;
  }
}

TEST_F(DocSelection, MatchCameraCopiesTheDirectorOntoTheMainCameraAndBack) {
  // from = false from the main view: the main camera takes the director's place; from = true
  // the other way round.
  struct Seen {
    C3dVector mainAt, directorAt, expected;
    double mainFov = 0.0, directorFov = 0.0;
  } seen[2];
  RunWithWindow([&](CDocWindow& w) {
    C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
    C3dBaseCamera* director = w.Camera(CDocWindow::kDirectorCamera);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(director, nullptr);
    w.SetViewCamera(main);
    for (int from = 0; from < 2; ++from) {
      // Both cameras are set apart again in each round, because the first match leaves them with
      // the same eye and field of view and a second one would then prove nothing.
      main->SetWorldPosition(C3dVector(1.0, 2.0, 3.0));
      director->SetWorldPosition(C3dVector(-7.0, 5.0, 11.0));
      main->SetFieldOfView(0.5);
      director->SetFieldOfView(0.9);
      // Both end with their eyes where the source's eye was.
      seen[from].expected = from ? Eye(main) : Eye(director);
      // The first round must leave both fields of view at the director's 0.9, the second both at
      // the main camera's 0.5.
      w.MatchCamera(from != 0);
      seen[from].mainAt = Eye(main);
      seen[from].directorAt = Eye(director);
      seen[from].mainFov = main->FieldOfView();
      seen[from].directorFov = director->FieldOfView();
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (int from = 0; from < 2; ++from) {
    EXPECT_TRUE(Near(seen[from].mainAt, seen[from].expected)) << from;
    EXPECT_TRUE(Near(seen[from].directorAt, seen[from].expected)) << from;
    EXPECT_DOUBLE_EQ(seen[from].mainFov, from ? 0.5 : 0.9);
    EXPECT_DOUBLE_EQ(seen[from].directorFov, from ? 0.5 : 0.9);
  }
}

TEST_F(DocSelection, CentringSkipsTheCameraItselfAndSlidesAnOrthographicView) {
  bool mainStayed = false;
  double topX = 0.0, topZ = 0.0;
  RunWithWindow([&](CDocWindow& w) {
    C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
    C3dBaseCamera* top = w.Camera(CDocWindow::kTopCamera);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(top, nullptr);
    w.Selection().Clear();
    // The camera to be centred is itself the whole selection, so there is nothing else to centre
    // on and it must stay where it is.
    w.Selection().Add(main, false);
    const C3dVector before = Position(main);
    w.CentreOnSelection(main, false);
    mainStayed = Near(Position(main), before);
    w.Selection().Clear();
    C3dObject* cube = AddCube(w, 6.0, 0.0, -4.0, true);
    w.CentreOnSelection(top, false);
    const C3dVector centre = Position(cube);
    C3dVector at = Position(top);
    // Only x and z are compared: the top camera must come to stand over the cube at x = 6, z = -4,
    // and its height is left open.
    topX = at.x - centre.x;
    topZ = at.z - centre.z;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(mainStayed);
  EXPECT_NEAR(topX, 0.0, 1e-6);
  EXPECT_NEAR(topZ, 0.0, 1e-6);
}

TEST_F(DocSelection, TheTexturesSwitchClearsTheRenderOptionAndTurnsTheSkyOff) {
  uint32_t optionsOff = 0, optionsOn = 0, skyOff = 0, skyOn = 0;
  int32_t result = 0;
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_NE(w.Sky(), nullptr);
    result = w.SetTexturesOff(true);
    optionsOff = w.RenderSettings().options;
    skyOff = w.Sky()->Flags();
    // Switched back on in the same run, which shows that both the render option and the sky's flag
    // follow the switch in each direction. The two flags run opposite ways: kTextures is cleared
    // when kSkyOff is set.
    w.SetTexturesOff(false);
    optionsOn = w.RenderSettings().options;
    skyOn = w.Sky()->Flags();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 26);
  EXPECT_EQ(optionsOff & CRenderSettings::kTextures, 0u);
  EXPECT_NE(skyOff & C3dBaseSky::kSkyOff, 0u);
  EXPECT_NE(optionsOn & CRenderSettings::kTextures, 0u);
  EXPECT_EQ(skyOn & C3dBaseSky::kSkyOff, 0u);
}

TEST_F(DocSelection, HidingTheUnselectedSparesTheSelectionAndCamerasAndShowingUndoesIt) {
  uint32_t otherHidden = 0, keptFlags = 0, cameraFlags = 0, otherShown = 0;
  uint32_t otherRenderHidden = 0, otherRenderShown = 0;
  RunWithWindow([&](CDocWindow& w) {
    w.Selection().Clear();
    C3dObject* kept = AddCube(w, 0.0, 0.0, 0.0, true);
    C3dObject* other = AddCube(w, 5.0, 0.0, 0.0, false);
    C3dObject* camera = w.Camera(CDocWindow::kMainCamera);
    ASSERT_NE(camera, nullptr);
    w.HideUnselected();
    // The flags are copied as numbers here because ShowHidden below changes them on the same
    // object.
    otherHidden = other->Flags();
    otherRenderHidden = other->RenderFlags();
    keptFlags = kept->Flags();
    cameraFlags = camera->Flags();
    w.ShowHidden();
    otherShown = other->Flags();
    otherRenderShown = other->RenderFlags();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  const uint32_t hidden = C3dObject::kHiddenByIsolate | C3dObject::kInactive;
  // Comparing with the whole mask demands both bits; a test for non-zero would pass with just one
  // of them set.
  EXPECT_EQ(otherHidden & hidden, hidden);
  EXPECT_NE(otherRenderHidden & C3dObject::kRenderHidden, 0u);
  EXPECT_EQ(keptFlags & hidden, 0u);
  // Only the isolate bit is asked of the camera, so this says nothing about whether it is
  // inactive.
  EXPECT_EQ(cameraFlags & C3dObject::kHiddenByIsolate, 0u);
  EXPECT_EQ(otherShown & hidden, 0u);
  EXPECT_EQ(otherRenderShown & C3dObject::kRenderHidden, 0u);
}

}  // namespace
