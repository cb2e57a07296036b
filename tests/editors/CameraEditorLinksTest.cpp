// The main camera's links and animation tabs in the running program: the parent menu never
// offers the camera's own descendants, the path constraint and its position, the repeat radios,
// and a reopened dialog and a change of reference that leave the camera as it is.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

#include "EditorFixture.h"
#include "app/CMenuTable.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CDocWindow.h"
#include "editors/CCameraEditor.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSphere.h"
#include "quorl/CImElement.h"
#include "scene/C3dObject.h"
#include "scene/C3dPath.h"
#include "scene/animation/CAnimTrack.h"

namespace {

// Uses EXPECT because ASSERT needs a function that returns nothing; a failed Add is reported and
// the ball is still returned.
C3dObject* LinkBall(CDocWindow& w, const char* name) {
  C3dObject* ball = C3dSphere::Create();
  EXPECT_EQ(w.Model().Elements().Add(ball), 0);
  ball->SetName(name);
  return ball;
}

// Menu items carry the address of their object as command, so the search compares addresses and
// not names. Without a table the answer is false, so a test that expects an object to be missing
// also needs one that must be found.
bool LinkMenuLists(CMenuTable* table, const C3dObject* o) {
  for (int32_t i = 0; table && i < table->Count(); ++i)
    if (table->ItemCommand(i) == reinterpret_cast<intptr_t>(o)) return true;
  return false;
}

// Opens the dialog by way of the selection: the main camera becomes the only selected object
// before the command is given. The result can be null, so callers assert on it before they use it.
CCameraEditor* LinkOpen(EditorProgram& p, CDocWindow& w) {
  w.Selection().Clear();
  EXPECT_EQ(w.Selection().Add(w.Camera(CDocWindow::kMainCamera), false), 0);
  p.appl.Controller().DoCommand(MakeFourCC("attr"));
  auto* e = p.Dialog<CCameraEditor>(kWordCameraEditor);
  EXPECT_TRUE(e && e->Visible());
  return e;
}

// Places knot k at x = 2k, which makes positions easy to check: 5 knots span x from 0 to 8 in 4
// segments, and position 3 lies at x = 6.
C3dPath* LinkPath(CDocWindow& w, int knots) {
  auto* path = static_cast<C3dPath*>(C3dPath::Create());
  EXPECT_EQ(w.Model().Elements().Add(path), 0);
  path->SetName("Camera path");
  for (int k = 0; k < knots; ++k) {
    PathKnot knot;
    knot.Init(C3dVector(2.0 * k, 0, 0));
    EXPECT_TRUE(path->AppendKnots(knot, 1));
  }
  return path;
}

class CameraLinksTest : public EditorTest {};

TEST_F(CameraLinksTest, TheParentMenuLeavesOutTheCamerasDescendants) {
  // Each flag starts opposite to what is expected, so the test fails if the script never reaches
  // the step that fills them in.
  bool child = true, grandchild = true, other = false;
  RunEditors([&](CDocWindow& w) {
    C3dBaseCamera* cam = w.Camera(CDocWindow::kMainCamera);
    C3dObject* a = LinkBall(w, "Child");
    C3dObject* b = LinkBall(w, "Grandchild");
    C3dObject* c = LinkBall(w, "Other");
    // Builds a chain of camera, child and grandchild, so the menu has to follow the descendants
    // further than one level.
    ASSERT_EQ(cam->AttachChild(a), 0);
    ASSERT_EQ(a->AttachChild(b), 0);
    w.RebuildObjectLists(false);
    CCameraEditor* e = LinkOpen(*this, w);
    ASSERT_NE(e, nullptr);
    CScriptDriver s = Script();
    s.WaitMs(20).PressAt(*e, "tab 2").Release().WaitMs(30);
    // The answer has to be queued before the press that opens the menu. Choosing the item for no
    // change fills the menu without giving the camera a new parent.
    s.AnswerNext(CObjectMenu::kNoChangeItem).PressAt(*e, "link text parent").Release().WaitMs(30);
    // The pointers are captured by value because they are locals of the enclosing lambda, while
    // the flags belong to the test and outlive the run.
    s.Then([&, e, a, b, c](CConsole&) {
      CMenuTable* table = e->ParentMenu().Table();
      child = LinkMenuLists(table, a);
      grandchild = LinkMenuLists(table, b);
      other = LinkMenuLists(table, c);
    });
  });
  ASSERT_EQ(runResult, 0);
  EXPECT_FALSE(child);
  EXPECT_FALSE(grandchild);
  EXPECT_TRUE(other);
}

// Nor does the track menu offer what would close a loop: the camera itself, or an object that
// tracks the camera.
TEST_F(CameraLinksTest, TheTrackMenuLeavesOutTheCameraAndWhatTracksIt) {
  bool itself = true, tracker = true, other = false;
  RunEditors([&](CDocWindow& w) {
    C3dBaseCamera* cam = w.Camera(CDocWindow::kMainCamera);
    C3dObject* a = LinkBall(w, "Tracker");
    C3dObject* c = LinkBall(w, "Other");
    // Letting the camera track this ball as well would make the two track each other.
    ASSERT_EQ(a->SetTrackTarget(cam), 0);
    w.RebuildObjectLists(false);
    CCameraEditor* e = LinkOpen(*this, w);
    ASSERT_NE(e, nullptr);
    CScriptDriver s = Script();
    s.WaitMs(20).PressAt(*e, "tab 2").Release().WaitMs(30);
    s.AnswerNext(CObjectMenu::kNoChangeItem).PressAt(*e, "link text track").Release().WaitMs(30);
    s.Then([&, e, cam, a, c](CConsole&) {
      CMenuTable* table = e->TrackMenu().Table();
      itself = LinkMenuLists(table, cam);
      tracker = LinkMenuLists(table, a);
      other = LinkMenuLists(table, c);
    });
  });
  ASSERT_EQ(runResult, 0);
  EXPECT_FALSE(itself);
  EXPECT_FALSE(tracker);
  EXPECT_TRUE(other);
}

// A camera constrained to a path of 5 knots at position 2: the field shows 50.0; a typed 75 puts
// it at segment 3 (keyed with auto-key); turning the constraint off deletes its path track.
TEST_F(CameraLinksTest, ThePathPositionIsShownTypedAndDropped) {
  // The x of -1 means that the position is not checked, and a null typed means that the field is
  // left alone.
  struct Case {
    const char* what;
    bool turnOff;
    const char* typed;
    double x;  // the camera's world x after "ok"
    bool pathTrack;
  };
  const Case cases[] = {{"typed 75", false, "75", 6.0, true}, {"constraint off", true, nullptr, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs a program of its own, so no constraint, key or path carries over to the next.
    EditorProgram program;
    std::string shown;
    C3dVector at(-1, -1, -1);
    // Starts as the opposite of the expected answer, so a script that stops early cannot pass.
    bool track = !c.pathTrack;
    program.RunEditors(
        [&](CDocWindow& w) {
          C3dBaseCamera* cam = w.Camera(CDocWindow::kMainCamera);
          C3dPath* path = LinkPath(w, 5);
          w.RebuildObjectLists(false);
          ASSERT_EQ(path->AttachChild(cam), 0);
          cam->SetFlags(C3dObject::kOnPath, true);
          // Position 2 of the path's 4 segments is half way, hence the 50.0 expected in the field.
          cam->SetPathPosition(2.0f);
          w.Model().Clock().autoKey = true;
          w.Model().Clock().documentTime = 1.0;
          // Only this case gets a path key beforehand, so that there is a track to delete. The
          // typed case starts without one, which means the track found at the end was made by the
          // dialog.
          if (c.turnOff) {
            bool changed = false;
            ASSERT_EQ(cam->SetKey(0.0, changed, C3dObject::kParamPathT), 0);
          }
          CCameraEditor* e = LinkOpen(program, w);
          ASSERT_NE(e, nullptr);
          CScriptDriver s = program.Script();
          s.WaitMs(20).PressAt(*e, "tab 2").Release().WaitMs(30).Then([&, e](CConsole&) {
            // Read before anything is pressed or typed, so it is the value that the dialog itself
            // put there.
            CEditField* f = e->PathFields().Field(0);
            shown = f && f->GetText() ? f->GetText() : "";
          });
          if (c.turnOff) s.PressAt(*e, "link check constrain").Release().WaitMs(30);
          if (c.typed) {
            s.Then([e](CConsole&) {
              CEditField* f = e->PathFields().Field(0);
              ASSERT_NE(f, nullptr);
              f->Focus(true);
              // With the whole text selected, the typed digits replace 50.0 instead of being added
              // to it. 75 percent of 4 segments is position 3, so the camera ends at x = 6.
              f->SetSelection(0, CEditField::kSelectAll);
            });
            for (const char* k = c.typed; *k; ++k) s.WaitMs(5).Key(*k, uint32_t(*k));
            s.WaitMs(20);
          }
          // The camera is read only after "ok" and a wait, because the test is about what the
          // dialog leaves in the document.
          s.PressAt(*e, "ok").Release().WaitMs(150).Then([&, cam](CConsole&) {
            cam->GetWorldPosition(at);
            track = cam->Tracks().GetTrack(C3dObject::kParamPathT) != nullptr;
          });
        },
        1500);
    ASSERT_EQ(program.runResult, 0);
    EXPECT_EQ(shown, "50.0");
    if (c.x >= 0) {
      EXPECT_NEAR(at.x, c.x, 1e-6);
    }
    EXPECT_EQ(track, c.pathTrack);
  }
}

// The repeat radios on the camera's position track: a single key keeps its mode; Alt clears all
// four radios and the track keeps its mode.
TEST_F(CameraLinksTest, RepeatRadiosLeaveTracksTheyMustNotChange) {
  // In the first case the radio lights up although the track keeps its mode, so the radio and the
  // track are checked separately.
  struct Case {
    const char* what;
    int keys;
    bool alt;
    int32_t mode;  // the track's mode after "ok"
    double lit;    // "anim check repeat"'s opacity after the press
  };
  const Case cases[] = {{"one key", 1, false, CAnimTrack::kRepeatNone, 1.0},
                        {"two keys with Alt", 2, true, CAnimTrack::kRepeatPendulum, 0.0},
                        {"two keys", 2, false, CAnimTrack::kRepeatOpen, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorProgram program;
    int32_t mode = -1;
    double lit = -1, others = -1;
    program.RunEditors(
        [&](CDocWindow& w) {
          C3dBaseCamera* cam = w.Camera(CDocWindow::kMainCamera);
          bool changed = false;
          for (int k = 0; k < c.keys; ++k) {
            // Key k is set at time k with x = k, so two keys span the time from 0 to 1.
            cam->SetWorldPosition(C3dVector(k, 0, 0));
            ASSERT_EQ(cam->SetKey(double(k), changed, C3dObject::kParamPosition), 0);
          }
          CAnimTrack* track = cam->Tracks().GetTrack(C3dObject::kParamPosition);
          ASSERT_NE(track, nullptr);
          if (c.keys > 1) {
            // Starts from a mode that differs from both the default and the one the radio sets.
            // Pendulum at the end then proves that Alt left the track alone, and open proves that
            // the plain press reached it.
            ASSERT_EQ(track->SetRepeatMode(CAnimTrack::kRepeatPendulum, 0.0, 1.0), 0);
          }
          CCameraEditor* e = LinkOpen(program, w);
          ASSERT_NE(e, nullptr);
          CScriptDriver s = program.Script();
          s.WaitMs(20).PressAt(*e, "tab 3").Release().WaitMs(30);
          // Alt goes down before the press and comes up only after the release, so that it is held
          // for the whole click.
          if (c.alt) s.KeyDown(0x12, 0, kModOption).WaitMs(5);
          s.PressAt(*e, "anim check repeat").Release().WaitMs(30);
          if (c.alt) s.KeyUp(0x12).WaitMs(5);
          s.Then([&, e](CConsole&) {
            lit = PaletteProgram::Image(*e, "anim check repeat")->ImOpacity();
            // Reset from -1 here, so a sum of 0 can only come from a script that got this far.
            others = 0;
            for (const char* name : CCameraEditor::kRepeatRadios)
              if (std::string(name) != "anim check repeat")
                others += PaletteProgram::Image(*e, name)->ImOpacity();
          });
          s.PressAt(*e, "ok").Release().WaitMs(150).Then([&, cam](CConsole&) {
            const CAnimTrack* t = cam->Tracks().GetTrack(C3dObject::kParamPosition);
            // A missing track gives -2, which differs from the -1 that stays if this step never
            // runs.
            mode = t ? t->RepeatMode() : -2;
          });
        },
        1500);
    ASSERT_EQ(program.runResult, 0);
    EXPECT_EQ(lit, c.lit);
    EXPECT_EQ(others, 0.0);
    EXPECT_EQ(mode, c.mode);
  }
}

// Reopened, the dialog shows the camera's own constraint flag; "origin" as the reference with
// nothing typed leaves the camera where it was.
TEST_F(CameraLinksTest, ReopeningAndTheOriginReferenceLeaveTheCameraAsItIs) {
  int32_t firstConstrain = -1, secondConstrain = -1;
  C3dVector before, after;
  // The two yaws start out different, so they only agree if both were really read.
  double yawBefore = 0, yawAfter = 1;
  int32_t reference = 0;
  RunEditors(
      [&](CDocWindow& w) {
        C3dBaseCamera* cam = w.Camera(CDocWindow::kMainCamera);
        cam->SetFlags(C3dObject::kOnPath, true);
        CCameraEditor* e = LinkOpen(*this, w);
        ASSERT_NE(e, nullptr);
        firstConstrain = e->State().constrainToPath;
        CScriptDriver s = Script();
        s.WaitMs(20).PressAt(*e, "cancel").Release().WaitMs(100).Then([&, cam, e](CConsole&) {
          // The flag is cleared and the camera moved while the dialog is closed. Reopened, it has
          // to read the camera again, or it would still show the 1 from the first time.
          cam->SetFlags(C3dObject::kOnPath, false);
          cam->SetWorldPosition(C3dVector(1, 2, 3));
          cam->GetWorldPosition(before);
          yawBefore = cam->Yaw();
          LinkOpen(*this, w);
          // Read through the pointer from the first opening, since the same dialog object is shown
          // again.
          secondConstrain = e->State().constrainToPath;
        });
        s.WaitMs(30)
            .AnswerNext(CCameraEditor::kOriginReference)
            .PressAt(*e, "hierarchy text")
            .Release()
            .WaitMs(30);
        // Taken before "ok", to prove that the menu choice arrived; otherwise an unmoved camera
        // would say nothing about the change of reference.
        s.Then([&, e](CConsole&) { reference = e->Reference(); });
        s.PressAt(*e, "ok").Release().WaitMs(150).Then([&, cam](CConsole&) {
          cam->GetWorldPosition(after);
          yawAfter = cam->Yaw();
        });
      },
      1500);
  ASSERT_EQ(runResult, 0);
  EXPECT_EQ(firstConstrain, 1);
  EXPECT_EQ(secondConstrain, 0);
  EXPECT_EQ(reference, CCameraEditor::kOriginReference);
  EXPECT_NEAR(after.x, before.x, 1e-6);
  EXPECT_NEAR(after.y, before.y, 1e-6);
  EXPECT_NEAR(after.z, before.z, 1e-6);
  EXPECT_NEAR(yawAfter, yawBefore, 1e-9);
}

}  // namespace
