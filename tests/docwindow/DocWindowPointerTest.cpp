// Presses in the running document window on the headless backend's virtual clock: where a press
// counts, clicks and bands in the scene, the patch band on the rendered picture, the main
// camera's aim line, the Space + Alt trackball and the link drag.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/tools/CDocHandleActions.h"
#include "docwindow/tools/CPathKeySelection.h"
#include "editing/CCameraUndo.h"
#include "editing/CUndoRing.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "quorl/CElement.h"
#include "scene/C3dPath.h"
#include "scene/CHandle.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {

// A document window whose camera-control messages to itself are recorded.
class MessageLogWindow : public CDocWindow {
 public:
  // One recorded message. The name is kept as a string of its own, so an entry can be copied out
  // of the window and compared after the run.
  struct Entry {
    int32_t kind;
    std::string name;
    QPoint step;
  };
  using CDocWindow::CDocWindow;
  // Writes the message down before passing it on, whatever the base class then does with it.
  // Anything the base class sends to this window while handling it therefore lands in the log
  // after its cause.
  int32_t HandleElementMessage(CElementMessage& m) override {
    // Only the camera controls: the window's own announcements come back to it too.
    static constexpr const char* kControls[] = {"trackball control", "banking button", "camera XZ control"};
    // A message is kept if its kind lies from kDragBegin to kDragEnd, both included, and its name
    // is one of the three controls. kNotify has to lie between those two kinds for the steps of a
    // drag to be recorded.
    for (const char* control : kControls)
      if (m.kind >= CElementMessage::kDragBegin && m.kind <= CElementMessage::kDragEnd && m.NameIs(control))
        log.push_back({m.kind, control, m.point2});
    return CDocWindow::HandleElementMessage(m);
  }
  // In order of arrival and not cleared here: every test case starts a new program, so its window
  // begins with an empty log.
  std::vector<Entry> log;
};

// The program with that window, its peers wired as start-up wires them.
class PointerProgram : public DocProgram {
 public:
  // Replaces the factory for the document window's word before the program runs, so that start-up
  // itself builds the recording window. The lambda holds `this` and hands out the addresses of the
  // peers and the controller, which must live as long as the window.
  PointerProgram() {
    appl.Controller().SetCanvasFactory(kWordDocWindow, [this](CUICommandFunction& f, CResourceEnv* env) {
      return NewCanvas<MessageLogWindow>(f, env, &peers, &appl.Controller());
    });
  }
  // The script's next step comes after now (its steps were placed from the program's start).
  void ScriptFromNow() {
    // With the script ending at 0 and the clock at 250, the wait is 251 and the next step falls at
    // 251. An end equal to now counts as past and gets one millisecond more; a script that already
    // ends later is left alone. Without this, the steps would be due in the time that start-up and
    // set-up have used up.
    const uint32_t now = QuorlClock::Milliseconds();
    if (script.EndTime() <= now) script.WaitMs(now + 1 - script.EndTime());
  }
};

// A view point on the desktop.
QPoint Desk(CDocWindow& w, QPoint view) {
  // Adds three offsets: the window's corner on the desktop, the picture's corner in the window and
  // the point in the picture. A window at (100, 50) with its picture at (40, 20) puts view point
  // (3, 3) at (143, 73). Nothing is clamped, so negative view points reach the room beside the
  // picture.
  const QRect at = w.DocImage()->PhLocation();
  const QRect canvas = w.Location();
  return {canvas.left + at.left + view.x, canvas.top + at.top + view.y};
}

// Pixels relative to the view picture; Desk turns them into a place to press. The view's
// projection must be up to date, so tests draw first.
QPoint Projected(CDocWindow& w, const C3dVector& p) {
  int32_t x = 0, y = 0;
  w.WireframeView()->ProjectPoint(p, x, y);
  return {x, y};
}

// Places the cube and rebuilds the object lists but neither selects nor draws it. Callers do both
// afterwards, and call Drawn before they measure or press anything.
C3dObject* AddCube(CDocWindow& w, const C3dVector& at) {
  C3dObject* cube = C3dCube::Create();
  w.Model().Elements().Add(cube);
  w.AssignDefaultName(cube);
  cube->SetWorldPosition(at);
  w.RebuildObjectLists(true);
  return cube;
}

// Brings the view up to date after the last change to the scene and before the script begins. A
// failed update is reported, but the set-up carries on, as this is an EXPECT and not an ASSERT.
void Drawn(CDocWindow& w) {
  w.RedrawView(true);
  EXPECT_EQ(w.UpdateView(false), 0);
}

// In a camera's world matrix the callers read row 0 as its right axis, row 2 as forward and row 3
// as its position. The axes may carry a scale, so callers divide them by their length.
C3dVector Row(const C3dMatrix& m, int r) { return C3dVector(m.m[r][0], m.m[r][1], m.m[r][2]); }

// The window shows the director's view, looking at the main camera's aim line from its side.
void ViewTheAimLineFromItsSide(CDocWindow& w) {
  // The director is set 8 units from the middle of the aim line, along the main camera's own right
  // axis, so its line of sight meets the aim line at a right angle and the line is not seen end
  // on. Callers must still update the projection and draw before they read the line's screen
  // points.
  C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
  C3dBaseCamera* director = w.Camera(CDocWindow::kDirectorCamera);
  C3dVector eye, aim;
  main->GetWorldPosition(eye);
  main->GetAimPoint(aim);
  // Halfway between the two ends: an eye at (0, 2, -10) and an aim at (0, 0, 0) give (0, 1, -5).
  const C3dVector middle = (eye + aim) * 0.5;
  const C3dMatrix& world = main->Transform().WorldMatrix();
  // Scaled to length one, so the 8 below is a true distance whatever scale the matrix holds.
  const C3dVector side = Row(world, 0) * (1.0 / std::sqrt(Dot(Row(world, 0), Row(world, 0))));
  director->SetWorldPosition(middle + side * 8.0);
  director->LookAt(middle, 0);
  w.SetViewCamera(director);
}

double Distance(const C3dVector& a, const C3dVector& b) { return std::sqrt(Dot(a - b, a - b)); }

// The keys of all the object's tracks.
int32_t KeysOf(C3dObject* o) {
  // Parameters without a track add nothing: tracks of 3 and 2 keys and one missing track give 5.
  // Comparing the sum before and after a drag shows whether keys were added, without naming the
  // parameter.
  int32_t n = 0;
  for (int32_t p = 0; p < o->GetParamCount(); ++p)
    if (CAnimTrack* track = o->Tracks().GetTrack(p)) n += track->KeyCount();
  return n;
}

// The selected cube is the probe. A press that counts as a click in empty space clears the
// selection and leaves 0, while one that the border swallows, or that comes with Shift, leaves 1.
TEST(DocPointer, PressesOnTheBorderDoNothingAndClicksInEmptySpaceDeselectUnlessShift) {
  enum Where { kLeftEdge, kTopEdge, kRightEdge, kInside };
  const struct {
    const char* what;
    Where where;
    bool shift;
    uint32_t selectedAfter;
  } cases[] = {
      {"left border", kLeftEdge, false, 1},
      {"top border", kTopEdge, false, 1},
      {"right edge", kRightEdge, false, 1},
      {"click in empty space", kInside, false, 0},
      {"Shift click in empty space", kInside, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointerProgram p;
    // Neither expected count is 99, so a script that never reaches its last step fails the
    // comparison instead of passing by luck.
    uint32_t count = 99;
    p.RunWithWindow(
        [&](CDocWindow& w) {
          C3dObject* cube = AddCube(w, C3dVector(0.0, 1.0, 0.0));
          w.Selection().Add(cube, true);
          Drawn(w);
          const QRect at = w.DocImage()->PhLocation();
          const int32_t midY = (at.bottom - at.top) / 2;
          // The inside case. Three pixels from the corner is already past the border, while
          // coordinate 0 in the cases below still lies on it.
          QPoint view{3, 3};
          if (c.where == kLeftEdge) view = {0, midY};
          if (c.where == kTopEdge) view = {(at.right - at.left) / 2, 0};
          // Right edges are exclusive: a picture 400 wide has columns 0 to 399, so this point,
          // 400, is the first one beyond it.
          if (c.where == kRightEdge) view = {at.right - at.left, midY};
          const QPoint press = Desk(w, view);
          // Called after the cube is added and drawn, so that the script's first step lies after
          // whatever time the set-up took.
          p.ScriptFromNow();
          // Shift goes down before the press and is not let go in the script, so it is held at the
          // press and at the release alike.
          if (c.shift) p.script.KeyDown(kVkShift, 0, kModShift);
          // The count is read 120 ms after the release, which leaves the program time to handle
          // the click first.
          p.script.MoveTo(press).PressAt(press).WaitMs(20).Release().WaitMs(120).Then(
              [&](CConsole&) { count = w.Selection().Count(); });
        },
        400);
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    EXPECT_EQ(count, c.selectedAfter);
  }
}

// The pointer goes 60 pixels straight down with the button held, so the band is 60 high and 0
// wide. The outcome has to be that of a click in empty space: the selection is cleared, or kept
// with Shift.
TEST(DocPointer, ABandOfZeroWidthIsAClick) {
  const struct {
    bool shift;
    uint32_t selectedAfter;
  } cases[] = {{false, 0}, {true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shift);
    PointerProgram p;
    uint32_t count = 99;
    p.RunWithWindow(
        [&](CDocWindow& w) {
          C3dObject* cube = AddCube(w, C3dVector(0.0, 1.0, 0.0));
          w.Selection().Add(cube, true);
          Drawn(w);
          const QPoint press = Desk(w, {4, 4});
          p.ScriptFromNow();
          if (c.shift) p.script.KeyDown(kVkShift, 0, kModShift);
          // Two moves with pauses between them, so the program sees a real drag and not one jump.
          // From (4, 4) the pointer ends at (4, 64), with x unchanged throughout.
          p.script.MoveTo(press)
              .PressAt(press)
              .WaitMs(60)
              .MoveBy(0, 30)
              .WaitMs(60)
              .MoveBy(0, 30)
              .WaitMs(60)
              .Release()
              .WaitMs(120)
              .Then([&](CConsole&) { count = w.Selection().Count(); });
        },
        600);
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    EXPECT_EQ(count, c.selectedAfter);
  }
}

// Three cubes test three rules at once: one in the middle of the band gets selected, one selected
// beforehand but outside it loses its selection, and one behind the camera is left out although
// its projected point falls inside the band. The flags start at the values that would fail.
TEST(DocPointer, ABandSelectsTheObjectsCentredInItButNeverOneBehindTheCamera) {
  PointerProgram p;
  C3dObject *ahead = nullptr, *aside = nullptr, *behind = nullptr;
  bool aheadSelected = false, asideSelected = true, behindSelected = true;
  bool behindProjectsInside = false;
  QRect band{};
  QPoint backAt{};
  p.RunWithWindow(
      [&](CDocWindow& w) {
        C3dBaseCamera* camera = w.ViewCamera();
        // An ASSERT inside this lambda leaves just the lambda and the program still runs. The
        // results outside it therefore start at failing values, or the premise is checked again
        // after the run.
        ASSERT_NE(camera, nullptr);
        const C3dMatrix& world = camera->Transform().WorldMatrix();
        const C3dVector eye = Row(world, 3);
        const C3dVector forward = Row(world, 2) * (1.0 / std::sqrt(Dot(Row(world, 2), Row(world, 2))));
        const C3dVector right = Row(world, 0) * (1.0 / std::sqrt(Dot(Row(world, 0), Row(world, 0))));
        // Whether this points up or down does not matter, since the search below tries the same
        // distances on both sides.
        const C3dVector up = Cross(forward, right);
        ahead = AddCube(w, eye + forward * 12.0);
        aside = AddCube(w, eye + forward * 12.0 + right * 6.0);
        Drawn(w);
        const QPoint centre = Projected(w, eye + forward * 12.0);
        // A square of 80 pixels around the cube ahead. The cube 6 units to the right has to
        // project more than 40 pixels from the centre for the test to mean anything.
        band = {centre.x - 40, centre.y - 40, centre.x + 40, centre.y + 40};
        // A place behind the camera whose projection falls in the band.
        C3dVector back = eye - forward * 12.0;
        // Tries 49 by 49 places in steps of 0.5 on a plane 12 units behind the eye. Both loops
        // watch the flag, so they stop at the first hit and `back` keeps that place. If nothing
        // hits, the flag stays false and the test fails at its premise instead of passing emptily.
        for (double a = -12.0; a <= 12.0 && !behindProjectsInside; a += 0.5)
          for (double b = -12.0; b <= 12.0 && !behindProjectsInside; b += 0.5) {
            back = eye - forward * 12.0 + right * a + up * b;
            backAt = Projected(w, back);
            // Strict on all four sides: with the centre at x = 200, x has to lie from 161 to 239.
            // A point on the band's own edge would leave the expected outcome open.
            behindProjectsInside = band.left < backAt.x && backAt.x < band.right && band.top < backAt.y &&
                                   backAt.y < band.bottom;
          }
        behind = AddCube(w, back);
        // Selected beforehand, so the test can tell a band that replaces the selection from one
        // that adds to it.
        w.Selection().Add(aside, true);
        Drawn(w);
        // The band starts on empty sky above and left of the cube ahead.
        const QPoint from = Desk(w, {band.left, band.top});
        p.ScriptFromNow();
        // Two moves of (40, 40) lead from the band's top-left corner to its bottom-right one, 80
        // pixels away both ways, which is the rectangle used in the search above.
        p.script.MoveTo(from)
            .PressAt(from)
            .WaitMs(60)
            .MoveBy(40, 40)
            .WaitMs(60)
            .MoveBy(40, 40)
            .WaitMs(60)
            .Release()
            .WaitMs(120)
            .Then([&, ahead, aside, behind](CConsole&) {
              aheadSelected = ahead->IsSelected();
              asideSelected = aside->IsSelected();
              behindSelected = behind->IsSelected();
            });
      },
      800);
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  EXPECT_TRUE(behindProjectsInside) << "the mirrored projection falls in the band " << backAt.x << ","
                                    << backAt.y << " band " << band.left << "," << band.top;
  EXPECT_TRUE(aheadSelected);
  EXPECT_FALSE(asideSelected) << "outside the band: no longer selected";
  EXPECT_FALSE(behindSelected);
}

// Three gestures in a row, with the region read after each: a band on the picture marks a patch, a
// click on the picture leaves that patch alone, and a band beside the picture brings the whole
// region back. The order matters, because the last two need the patch of the first.
TEST(DocPointer, APatchBandOnThePictureSetsTheRegionAndOneBesideItResetsIt) {
  PointerProgram p;
  QRect whole{}, patched{}, afterClick{}, reset{};
  bool patchShown = false;
  p.RunWithWindow(
      [&](CDocWindow& w) {
        w.ToggleImageMode();
        w.Repaint();
        const QRect at = w.DocImage()->PhLocation();
        // The press beside the picture is 35 pixels left of it, so with a margin of 40 or more it
        // still falls inside the window.
        ASSERT_GE(at.left, 40) << "room beside the picture";
        whole = w.RenderRegion();
        // The patch runs from (30, 20) to (80, 60) in the picture, far from its border.
        const QPoint from = Desk(w, {30, 20});
        const QPoint corner = Desk(w, {at.right - at.left - 5, at.bottom - at.top - 5});
        // This band goes from (-35, 10) to (-15, 40), so it stays left of the picture from press
        // to release.
        const QPoint beside = Desk(w, {-35, 10});
        p.ScriptFromNow();
        p.script.MoveTo(from)
            .PressAt(from)
            .WaitMs(60)
            .MoveBy(50, 40)
            .WaitMs(60)
            .Release()
            .WaitMs(120)
            .Then([&](CConsole&) {
              patched = w.RenderRegion();
              patchShown = w.PatchFrame() && w.PatchFrame()->IsShown();
            })
            .MoveTo(corner)
            .PressAt(corner)
            .WaitMs(60)
            .Release()
            .WaitMs(120)
            .Then([&](CConsole&) { afterClick = w.RenderRegion(); })
            .MoveTo(beside)
            .PressAt(beside)
            .WaitMs(60)
            .MoveBy(20, 30)
            .WaitMs(60)
            .Release()
            .WaitMs(120)
            .Then([&](CConsole&) { reset = w.RenderRegion(); });
      },
      1200);
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  // The region has changed and, by the next two checks, is not empty. Its exact numbers are left
  // open.
  EXPECT_FALSE(patched == whole);
  EXPECT_LT(patched.left, patched.right);
  EXPECT_LT(patched.top, patched.bottom);
  EXPECT_TRUE(patchShown) << "plop mode is on without a display palette";
  EXPECT_TRUE(afterClick == patched) << "a click keeps the patch";
  EXPECT_TRUE(reset == whole);
}

// The aim is read at four moments: before the drag, just before Ctrl is let go, after one small
// move without Ctrl, and after the button is released. If the drag went back to the aim it had at
// the press when the key changed, the third reading would jump away from the second.
TEST(DocPointer, ReleasingCtrlInAnAimDragGoesOnFromTheAimOfThatMoment) {
  PointerProgram p;
  C3dVector startAim, beforeRelease, afterRelease, endAim;
  C3dMatrix directorBefore, directorAfter;
  bool hitsAimLine = false;
  bool cameraUndo = false;
  p.RunWithWindow(
      [&](CDocWindow& w) {
        C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
        C3dBaseCamera* director = w.Camera(CDocWindow::kDirectorCamera);
        ViewTheAimLineFromItsSide(w);
        C3dVector aim;
        main->GetAimPoint(aim);
        w.UpdateViewProjection();
        Drawn(w);
        startAim = aim;
        directorBefore = director->Transform().WorldMatrix();
        // Each end is a pair of view pixels. Ends at (100, 80) and (300, 120) give the press point
        // (200, 100), well away from both. The ends are read after Drawn, as they depend on the
        // director's new view.
        const int32_t* a = main->AimLineStart();
        const int32_t* b = main->AimLineEnd();
        const QPoint on{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
        // Tested with the program's own hit test and asserted after the run. A press that misses
        // the line would be an ordinary press in the scene, and the checks on the aim would then
        // say nothing about this drag.
        hitsAimLine = main->HitTestAimLine(on.x, on.y);
        const QPoint press = Desk(w, on);
        p.ScriptFromNow();
        // The steps run after this set-up lambda has returned. Its local pointers are therefore
        // captured by copy, while the results, which live in the test body, are captured by
        // reference. A new step has to keep to this.
        p.script.MoveTo(press)
            .PressAt(press)
            .WaitMs(20)
            .MoveBy(20, 0)
            .WaitMs(20)
            .KeyDown(kVkControl, 0, kModControl)
            .WaitMs(20)
            .MoveBy(60, 0)
            .WaitMs(20)
            .Then([&, main](CConsole&) { main->GetAimPoint(beforeRelease); })
            .KeyUp(kVkControl, 0)
            .WaitMs(20)
            .MoveBy(0, -2)
            .WaitMs(20)
            .Then([&, main](CConsole&) { main->GetAimPoint(afterRelease); })
            .Release()
            .WaitMs(60)
            .Then([&, main, director](CConsole&) {
              main->GetAimPoint(endAim);
              directorAfter = director->Transform().WorldMatrix();
              // A null or an action of another type both give false here, so the flag is true only
              // for a camera undo that is the newest entry in the ring.
              cameraUndo = dynamic_cast<CCameraUndo*>(w.EditBuffer().Ring().LastAction()) != nullptr;
            });
      },
      600);
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  ASSERT_TRUE(hitsAimLine);
  EXPECT_GT(Distance(beforeRelease, startAim), 0.3) << "the first move turned the main camera";
  // Two pixels move the aim by 0.14 at most; going on from the aim at the press would jump.
  EXPECT_GT(Distance(afterRelease, beforeRelease), 0.01);
  // The bounds on both sides matter: above 0.01 the small move still had an effect, and below 0.2
  // there was no jump.
  EXPECT_LT(Distance(afterRelease, beforeRelease), 0.2);
  EXPECT_LT(Distance(endAim, afterRelease), 1e-9) << "the main camera keeps its new aim";
  // The three axes and the position of the director are compared. The drag happens in its view but
  // belongs to the main camera, so the view itself must stand still.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(directorAfter.m[r][c], directorBefore.m[r][c], 1e-9);
  EXPECT_TRUE(cameraUndo);
}

// Each drag starts with Space and Alt, so its first message is the trackball's begin in every view
// that answers. The modifiers set afterwards then choose which control the step is sent to. The
// top view has to stay silent.
TEST(DocPointer, SpaceAltDragsSendTheTrackballMessagesOnlyThroughTheMainAndDirectorCameras) {
  const struct {
    const char* what;
    int32_t view;
    uint32_t dragKeys;  // the modifiers once the drag runs
    // Null means that no message at all is expected.
    const char* stepName;
  } cases[] = {
      {"main camera", CDocWindow::kMainCamera, kModOption, "trackball control"},
      {"director, Ctrl alone", CDocWindow::kDirectorCamera, kModControl, "camera XZ control"},
      {"main camera, Ctrl and Alt", CDocWindow::kMainCamera, kModOption | kModControl, "banking button"},
      {"top view", CDocWindow::kTopCamera, kModOption, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointerProgram p;
    MessageLogWindow* window = nullptr;
    std::vector<MessageLogWindow::Entry> log;
    C3dMatrix before, after;
    p.RunWithWindow(
        [&](CDocWindow& w) {
          // The run hands over a plain CDocWindow. The cast also proves that the replaced factory
          // built this window; with another type there would be no log to read.
          window = dynamic_cast<MessageLogWindow*>(&w);
          ASSERT_NE(window, nullptr);
          w.SetViewCamera(w.Camera(c.view));
          w.UpdateViewProjection();
          Drawn(w);
          // A copy, not a reference, so it keeps the matrix as it was before the drag.
          before = w.Camera(c.view)->Transform().WorldMatrix();
          const QPoint press = Desk(w, {60, 60});
          p.ScriptFromNow();
          p.script.KeyDown(kVkSpace, ' ', kModOption).MoveTo(press).PressAt(press).WaitMs(20);
          // The modifiers of a key event are the full set from then on, not an addition. Passing
          // kModControl alone thus ends Alt and leaves Ctrl, while the case with both passes both.
          // For plain Alt there is nothing to change.
          if (c.dragKeys != kModOption) p.script.KeyDown(kVkControl, 0, c.dragKeys).WaitMs(20);
          p.script.MoveBy(7, -3)
              .WaitMs(20)
              .Release()
              .WaitMs(20)
              .KeyUp(kVkSpace, 0)
              .WaitMs(40)
              .Then([&](CConsole&) {
                // Copied while the window is still there. The checks below the run use the copy
                // and not the pointer.
                log = window->log;
                after = w.Camera(c.view)->Transform().WorldMatrix();
              });
        },
        500);
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    if (!c.stepName) {
      EXPECT_TRUE(log.empty()) << "nothing through an orthographic view";
      // Compared exactly and without a tolerance: nothing may have written to this camera, so even
      // a rounding difference would be a change.
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(after.m[r][k], before.m[r][k]);
      continue;
    }
    // At least a begin, one step and an end. Further entries in between are allowed, so the checks
    // look at the first two and at the last.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front().kind, CElementMessage::kDragBegin);
    EXPECT_EQ(log.front().name, "trackball control");
    EXPECT_EQ(log[1].kind, CElementMessage::kNotify);
    EXPECT_EQ(log[1].name, c.stepName);
    EXPECT_EQ(log[1].step.x, 7);
    EXPECT_EQ(log[1].step.y, -3);
    EXPECT_EQ(log.back().kind, CElementMessage::kDragEnd);
    EXPECT_EQ(log.back().name, "trackball control");
  }
}

// A Space drag of (20, 10) pixels pans the view by 20 and 10 of the view picture's pixels: the
// scene follows the pointer one to one.
TEST(DocPointer, ASpaceDragPansTheViewCameraAndAltCentresIt) {
  // Pan is kept as a fraction of the picture's size. In a picture 400 wide, a drag of 20 pixels
  // adds 20 / 400 = 0.05, so a pan of 0.05 becomes 0.10; the check turns that back into 20 pixels.
  // With Alt the pan has to end at 0, whatever it was before and however far the pointer went.
  const struct {
    const char* what;
    int32_t view;
    bool altDuringDrag;
    double pixelsX, pixelsY;  // the pan added, in the view picture's pixels
    bool undone;              // a camera undo was pushed
  } cases[] = {
      {"main camera", CDocWindow::kMainCamera, false, 20.0, 10.0, true},
      {"main camera, Alt", CDocWindow::kMainCamera, true, 0.0, 0.0, true},
      {"director", CDocWindow::kDirectorCamera, false, 20.0, 10.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointerProgram p;
    double panX = -1.0, panY = -1.0;
    double width = 0.0, height = 0.0;
    // Starts as the opposite of what the case expects, so a last step that never ran shows up as a
    // failure.
    bool cameraUndo = !c.undone;
    p.RunWithWindow(
        [&](CDocWindow& w) {
          C3dBaseCamera* camera = w.Camera(c.view);
          // Not zero, so that adding to the pan differs from setting it, and centring differs from
          // doing nothing.
          camera->SetPan(0.05, -0.05);
          w.SetViewCamera(camera);
          w.UpdateViewProjection();
          Drawn(w);
          // The size of the view picture is what the pan refers to, so it is read here and not
          // taken from the picture's place in the window.
          width = w.ViewImage()->Width();
          height = w.ViewImage()->Height();
          const QPoint press = Desk(w, {60, 60});
          p.ScriptFromNow();
          p.script.KeyDown(kVkSpace, ' ', 0).MoveTo(press).PressAt(press).WaitMs(20);
          // Alt goes down after the press and before the move: it turns a running pan into a
          // centring.
          if (c.altDuringDrag) p.script.KeyDown(kVkMenu, 0, kModOption).WaitMs(20);
          p.script.MoveBy(20, 10)
              .WaitMs(20)
              .Release()
              .WaitMs(20)
              .KeyUp(kVkSpace, 0)
              .WaitMs(40)
              .Then([&, camera](CConsole&) {
                panX = camera->PanX();
                panY = camera->PanY();
                cameraUndo = dynamic_cast<CCameraUndo*>(w.EditBuffer().Ring().LastAction()) != nullptr;
              });
        },
        400);
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    ASSERT_GT(width, 0.0);
    // Centring forgets the starting pan, so the expected value is then measured from 0 and not
    // from 0.05.
    const double startX = c.altDuringDrag ? 0.0 : 0.05, startY = c.altDuringDrag ? 0.0 : -0.05;
    EXPECT_NEAR((panX - startX) * width, c.pixelsX, 1e-6);
    EXPECT_NEAR((panY - startY) * height, c.pixelsY, 1e-6);
    EXPECT_EQ(cameraUndo, c.undone);
  }
}

// With auto-key on, a drag that moves the main camera keys it when the button comes up: a Space
// drag through its own view, and a drag of its aim line seen from the director's view.
TEST(DocPointer, WithAutoKeyACameraDragKeysTheMainCameraAtTheRelease) {
  enum class Drag { kSpacePan, kAimLine };
  const struct {
    const char* what;
    Drag drag;
  } cases[] = {{"space drag through the main camera", Drag::kSpacePan},
               {"aim line drag through the director", Drag::kAimLine}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointerProgram p;
    int32_t keysBefore = -1, keysAfter = -1;
    // The Space drag has no line to hit, so its flag starts out true. For the aim line it starts
    // false and has to be earned by the hit test.
    bool cameraUndo = false, hitsAimLine = c.drag != Drag::kAimLine;
    p.RunWithWindow(
        [&](CDocWindow& w) {
          C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
          QPoint on{60, 60};
          if (c.drag == Drag::kSpacePan) {
            w.SetViewCamera(main);
          } else {
            ViewTheAimLineFromItsSide(w);
          }
          w.UpdateViewProjection();
          Drawn(w);
          if (c.drag == Drag::kAimLine) {
            const int32_t* a = main->AimLineStart();
            const int32_t* b = main->AimLineEnd();
            on = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
            hitsAimLine = main->HitTestAimLine(on.x, on.y);
          }
          // A time of its own: the key the drag sets is a new one.
          ASSERT_EQ(w.SetTime(2.0), 0);
          // Auto-key goes on and the keys are counted after the time was set, so any key found
          // later comes from the drag and not from the change of time.
          w.Model().Clock().autoKey = true;
          keysBefore = KeysOf(main);
          const QPoint press = Desk(w, on);
          p.ScriptFromNow();
          if (c.drag == Drag::kSpacePan) p.script.KeyDown(kVkSpace, ' ', 0);
          p.script.MoveTo(press).PressAt(press).WaitMs(20).MoveBy(20, 10).WaitMs(20).Release().WaitMs(20);
          if (c.drag == Drag::kSpacePan) p.script.KeyUp(kVkSpace, 0).WaitMs(20);
          p.script.Then([&, main](CConsole&) {
            keysAfter = KeysOf(main);
            cameraUndo = dynamic_cast<CCameraUndo*>(w.EditBuffer().Ring().LastAction()) != nullptr;
          });
        },
        400);
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    ASSERT_TRUE(hitsAimLine);
    EXPECT_TRUE(cameraUndo) << "the drag is one step back";
    // More keys than before is enough: how many parameters one drag keys is left open.
    EXPECT_GT(keysAfter, keysBefore) << "auto-key keyed the moved main camera";
  }
}

// The pointer's moves keep coming while the drag draws each step (the program polls for keys
// then): every pixel of them still pans the view, none is lost to the pointer's return.
TEST(DocPointer, ASpaceDragCountsEveryMoveThatComesWhileAStepIsDrawn) {
  // 40 moves of one pixel, one per millisecond. In a picture 400 wide the pan has to reach 40 /
  // 400 = 0.1, and one lost move would leave 39 pixels, far outside the tolerance of 1e-6.
  constexpr int32_t kSteps = 40;
  PointerProgram p;
  double panX = -1.0, panY = -1.0, width = 0.0;
  p.RunWithWindow(
      [&](CDocWindow& w) {
        C3dBaseCamera* camera = w.Camera(CDocWindow::kMainCamera);
        camera->SetPan(0.0, 0.0);
        w.SetViewCamera(camera);
        w.UpdateViewProjection();
        Drawn(w);
        width = w.ViewImage()->Width();
        const QPoint press = Desk(w, {60, 60});
        p.ScriptFromNow();
        p.script.KeyDown(kVkSpace, ' ', 0).MoveTo(press).PressAt(press).WaitMs(20);
        // A pixel a millisecond: each poll of the virtual clock brings one.
        for (int32_t i = 0; i < kSteps; ++i) p.script.MoveBy(1, 0).WaitMs(1);
        // The release waits 20 ms after the last move, so the final moves are taken while the
        // button is still down.
        p.script.WaitMs(20).Release().WaitMs(20).KeyUp(kVkSpace, 0).WaitMs(40).Then([&, camera](CConsole&) {
          panX = camera->PanX();
          panY = camera->PanY();
        });
      },
      400);
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  ASSERT_GT(width, 0.0);
  EXPECT_NEAR(panX * width, double(kSteps), 1e-6) << "the view moved otherwise than the pointer";
  EXPECT_NEAR(panY, 0.0, 1e-9);
}

// A quick hand on a lagging program: the keys, the press, its drag, the release and the keys'
// release all wait in the queue when the press is handled. The keys held at the press still
// choose what it does, though they are up by then.
TEST(DocPointer, TheKeysHeldAtAPressCountThoughTheyAreUpWhenItIsHandled) {
  // Each case needs another outcome from the same kind of press: a pan, a zoom or a kept
  // selection. If the program asked for the keys only when it handles the press, it would find
  // them up and treat all three as plain clicks in empty space, which clear the selection.
  const struct {
    const char* what;
    std::vector<int32_t> held;  // virtual keys, pressed in this order before the press
    uint32_t modifiers;         // what those keys give
    QPoint drag;
    double pixelsX, pixelsY;  // the pan added, in the view picture's pixels
    bool zoomed;
    uint32_t selectedAfter;
  } cases[] = {
      {"Space drag pans", {kVkSpace}, 0, {20, 10}, 20.0, 10.0, false, 1},
      {"Space + Ctrl click zooms in", {kVkControl, kVkSpace}, kModControl, {0, 0}, 0.0, 0.0, true, 1},
      {"Shift click in empty space keeps the selection", {kVkShift}, kModShift, {0, 0}, 0.0, 0.0, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointerProgram p;
    double panX = -1.0, panY = -1.0, zoom = 0.0, zoomBefore = 0.0;
    double width = 0.0, height = 0.0;
    uint32_t selected = 99;
    p.RunWithWindow(
        [&](CDocWindow& w) {
          C3dBaseCamera* camera = w.Camera(CDocWindow::kDirectorCamera);
          w.SetViewCamera(camera);
          w.UpdateViewProjection();
          w.Selection().Add(AddCube(w, C3dVector(0.0, 1.0, 0.0)), true);
          Drawn(w);
          // From zero, the pan read at the end is the drag's own share.
          camera->SetPan(0.0, 0.0);
          zoomBefore = camera->ZoomX();
          width = w.ViewImage()->Width();
          height = w.ViewImage()->Height();
          const QPoint press = Desk(w, {8, 8});
          p.ScriptFromNow();
          // Every key of a case carries the same modifiers, so with Ctrl and Space the Ctrl state
          // is already on both events. Space alone also brings a character.
          for (int32_t vk : c.held) p.script.KeyDown(vk, vk == kVkSpace ? ' ' : 0, c.modifiers);
          // No waits from the first key down to the last key up: this is what lets the events pile
          // up in the queue. A wait put in here would give the program time to handle the press
          // with the keys still down, and the test would lose its point.
          p.script.MoveTo(press).PressAt(press).MoveBy(c.drag.x, c.drag.y).Release();
          for (int32_t vk : c.held) p.script.KeyUp(vk, 0);
          p.script.WaitMs(100).Then([&, camera](CConsole&) {
            panX = camera->PanX();
            panY = camera->PanY();
            zoom = camera->ZoomX();
            selected = w.Selection().Count();
          });
        },
        400);
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    ASSERT_GT(width, 0.0);
    EXPECT_NEAR(panX * width, c.pixelsX, 1e-6);
    EXPECT_NEAR(panY * height, c.pixelsY, 1e-6);
    // An exact comparison of doubles is right here, as an untouched zoom keeps the very same
    // value.
    EXPECT_EQ(zoom != zoomBefore, c.zoomed) << "zoom " << zoomBefore << " became " << zoom;
    // The cube stays selected in the two Space cases as well, since a press that serves the camera
    // must not also count as a click in the scene.
    EXPECT_EQ(selected, c.selectedAfter);
  }
}

// The first view pixel whose pick finds the object.
bool PickablePoint(CDocWindow& w, C3dObject* object, QPoint& out) {
  // Scans from the top left, row by row, at every second pixel both ways; a picture of 400 by 300
  // costs up to 30000 picks. A pixel counts only if the pick returns this very object, so places
  // where another one is found are passed over. With no hit, `out` stays as it was.
  const QRect at = w.DocImage()->PhLocation();
  for (int32_t y = 0; y < at.bottom - at.top; y += 2)
    for (int32_t x = 0; x < at.right - at.left; x += 2) {
      C3dVector hit;
      if (w.WireframeView()->PickObject(w.Job(), x, y, hit) == object) {
        out = {x, y};
        return true;
      }
    }
  return false;
}

// LinkOrTrackDrag is called directly and comes back when the drag is over. The pointer's events
// therefore have to be scheduled before the call, and the outcome can be read right after it. Each
// case checks the cube's parent, its on-path flag and its tracking target, along with what must
// not have changed.
TEST(DocPointer, LinkAndTrackDragsTakeTheObjectUnderThePointerAShiftLinkLeavesThePathAlone) {
  const struct {
    const char* what;
    int32_t mode;  // 0 link, 1 track
    bool shift, overPath;
    bool linked, onPath, tracks;
  } cases[] = {
      {"to the path", 0, false, true, true, true, false},
      {"to the path with Shift", 0, true, true, true, false, false},
      {"over nothing", 0, false, false, false, false, false},
      {"tracking the path", 1, false, true, false, false, true},
      {"tracking nothing", 1, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointerProgram p;
    // The three outcomes start as the opposite of what is expected, and the highlight starts as
    // set, so results that were never written cannot pass.
    bool linked = !c.linked, onPath = !c.onPath, tracks = !c.tracks, highlighted = true, found = false;
    int32_t result = -1;
    p.RunOnHeartbeat(
        [&](CDocWindow& w) {
          ASSERT_EQ(w.CreatePath(), 0);
          uint32_t cursor = 0;
          // The new path is taken from the selection, where CreatePath leaves it. The cursor
          // starts at 0 to get the first entry.
          C3dObject* path = w.Selection().Next(cursor);
          ASSERT_NE(path, nullptr);
          ASSERT_EQ(path->GetKind(), C3dPath::kKind);
          C3dObject* cube = AddCube(w, C3dVector(3.0, 1.0, 3.0));
          w.Selection().Add(cube, true);
          Drawn(w);
          QPoint target{2, 2};
          // Searched for in every case, also when the drag ends elsewhere, so `found` proves each
          // time that the path can be hit. The next line then moves the target to an empty place
          // where the case asks for it.
          found = PickablePoint(w, path, target);
          if (!c.overPath) target = {2, 2};
          const uint32_t now = QuorlClock::Milliseconds();
          // Shift is scheduled ahead of the button press that falls on the same millisecond, and
          // no event lets it go during the drag.
          if (c.shift)
            p.headless->Schedule(now + 1, [](CConsole& console) {
              CEvent e;
              e.kind = CEvent::kKeyDown;
              e.key = kVkShift;
              e.modifiers = kModShift;
              console.Post(e);
            });
          p.headless->Schedule(now + 1, [&](CConsole& console) {
            CEvent e;
            e.kind = CEvent::kButtonDown;
            e.button = 1;
            e.where = Desk(w, {5, 5});
            console.Post(e);
          });
          // The move comes 19 ms after the press and 20 ms before the release at the same point,
          // so the drag passes over its target before it ends there.
          p.headless->Schedule(now + 20, [&, target](CConsole& console) {
            CEvent e;
            e.kind = CEvent::kPointerMove;
            e.where = Desk(w, target);
            console.Post(e);
          });
          p.headless->Schedule(now + 40, [&, target](CConsole& console) {
            CEvent e;
            e.kind = CEvent::kButtonUp;
            e.button = 1;
            e.where = Desk(w, target);
            console.Post(e);
          });
          result = w.LinkOrTrackDrag(c.mode);
          p.appl.Console().FlushQueue();
          // Read straight after the call and within the same heartbeat, before the window does
          // anything further.
          linked = cube->GetParent() == path;
          onPath = (cube->Flags() & C3dObject::kOnPath) != 0;
          tracks = cube->TrackTarget() == path;
          highlighted = (path->Flags() & C3dObject::kHighlighted) != 0;
        },
        200);
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    ASSERT_TRUE(found) << "the path shows in the view";
    // The same result whether or not the drag found a target, so it tells nothing about the link;
    // the checks below do that.
    EXPECT_EQ(result, 26);
    EXPECT_EQ(linked, c.linked);
    EXPECT_EQ(onPath, c.onPath);
    EXPECT_EQ(tracks, c.tracks);
    // The path may be lit up as a target during the drag, but must not stay so once the button is
    // up.
    EXPECT_FALSE(highlighted);
  }
}

}  // namespace

namespace {

// The canvases above the window as a press meets them: an attributes editor that may be shown,
// a nano editor, and the display palette's plop mode.
struct PressPeers final : CDocWindowPeers {
  // This and the next three do nothing, as these tests look at none of their effects.
  void ClearRenderButtonHighlight() override {}
  int32_t ShowRenderReport(const CDocSettings&, const CRenderStats&) override { return 0; }
  void ShowHelpLine(const CElementMessage&) override {}
  void SyncViewControls(const C3dBaseCamera*) override {}
  bool ObjAttrsEditorShown() override { return attrsShown; }
  // Clearing the flag is the trace that a test looks for: it shows that the window asked for the
  // editor to be closed, and from then on the editor counts as hidden.
  int32_t HideObjAttrsEditor() override {
    attrsShown = false;
    return 0;
  }
  bool HasNanoEditor() override { return true; }
  // Each call leaves its level in the list, so a test can check both how often the editor was
  // shown and where.
  void ShowNanoEditor(int32_t level) override { nanoLevels.push_back(level); }
  void HideNanoEditor() override { ++nanoHides; }
  int32_t IsPlopModeOff() override { return plopOff; }

  bool attrsShown = false;
  // The question is asked in the negative: 0 means that plop mode is on, which is the default
  // here.
  int32_t plopOff = 0;
  std::vector<int32_t> nanoLevels;
  int32_t nanoHides = 0;
};

// Like PointerProgram, but with a plain document window and the peers above in place of the base
// class's, so a test can set their answers before the run and read their records after it.
class PeerPressProgram : public DocProgram {
 public:
  PeerPressProgram() {
    appl.Controller().SetCanvasFactory(kWordDocWindow, [this](CUICommandFunction& f, CResourceEnv* env) {
      return NewCanvas<CDocWindow>(f, env, &fakes, &appl.Controller());
    });
  }
  void ScriptFromNow() {
    const uint32_t now = QuorlClock::Milliseconds();
    if (script.EndTime() <= now) script.WaitMs(now + 1 - script.EndTime());
  }
  PressPeers fakes;
};

// A click in empty space would normally clear the selection. The count of 1 therefore shows that
// the press was used up by closing the editor, and the modal level must be back at the window's
// own.
TEST(DocPointerPeers, APressWhileTheAttributesEditorShowsOnlyClosesIt) {
  PeerPressProgram p;
  uint32_t count = 99;
  int32_t levelDuring = -1, levelAfter = -1, windowLevel = -1;
  p.RunWithWindow(
      [&](CDocWindow& w) {
        C3dObject* cube = AddCube(w, C3dVector(0.0, 1.0, 0.0));
        w.Selection().Add(cube, true);
        Drawn(w);
        windowLevel = w.Level();
        // The editor came up modal, one level above the window.
        w.Function().RaiseModalLevel();
        levelDuring = w.Function().ModalLevel();
        p.fakes.attrsShown = true;
        const QPoint press = Desk(w, {3, 3});
        p.ScriptFromNow();
        p.script.MoveTo(press).PressAt(press).WaitMs(20).Release().WaitMs(60).Then([&](CConsole&) {
          count = w.Selection().Count();
          levelAfter = w.Function().ModalLevel();
        });
      },
      300);
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  EXPECT_FALSE(p.fakes.attrsShown);
  EXPECT_EQ(count, 1u) << "the click in empty space went no further";
  // A premise: the editor really stood one level above the window when the press came.
  EXPECT_EQ(levelDuring, windowLevel + 1);
  EXPECT_EQ(levelAfter, windowLevel);
}

// Two moves in one drag must show the editor once, one level above the window, and hide it once at
// the end. Afterwards the level and the shown flag are back, while the mode itself stays on.
TEST(DocPointerPeers, InNanoEditModeASpaceDragShowsTheNanoEditorAboveTheWindowAndRecordsNoUndo) {
  PeerPressProgram p;
  int32_t windowLevel = -1, levelAfter = -1;
  uint32_t flagsAfter = 0;
  bool undone = true;
  p.RunWithWindow(
      [&](CDocWindow& w) {
        windowLevel = w.Level();
        // Added to the flags already set, so the window keeps its other settings.
        w.SetDocumentFlags(w.DocumentFlags() | CDocWindow::kNanoEditMode);
        Drawn(w);
        // The newest action is remembered by address. If the drag had recorded something, another
        // action would stand last in the ring.
        CUndoAction* before = w.EditBuffer().Ring().LastAction();
        const QPoint press = Desk(w, {60, 60});
        p.ScriptFromNow();
        p.script.KeyDown(kVkSpace, ' ', 0)
            .MoveTo(press)
            .PressAt(press)
            .WaitMs(20)
            .MoveBy(10, 0)
            .WaitMs(20)
            .MoveBy(10, 0)
            .WaitMs(20)
            .Release()
            .WaitMs(20)
            .KeyUp(kVkSpace, 0)
            .WaitMs(40)
            .Then([&, before](CConsole&) {
              levelAfter = w.Function().ModalLevel();
              flagsAfter = w.DocumentFlags();
              undone = w.EditBuffer().Ring().LastAction() != before;
            });
      },
      400);
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  ASSERT_EQ(p.fakes.nanoLevels.size(), 1u) << "shown once, at the first move";
  EXPECT_EQ(p.fakes.nanoLevels[0], windowLevel + 1);
  EXPECT_EQ(p.fakes.nanoHides, 1);
  EXPECT_EQ(levelAfter, windowLevel);
  EXPECT_EQ(flagsAfter & CDocWindow::kNanoShown, 0u);
  EXPECT_NE(flagsAfter & CDocWindow::kNanoEditMode, 0u) << "the mode stays";
  EXPECT_FALSE(undone);
}

// The patch to render is outlined in the frame colour over the rendered picture; inside it the
// picture shows as it is.
TEST(DocPointerPeers, ThePatchToRenderIsFramedInTheFrameColour) {
  PeerPressProgram p;
  std::vector<uint32_t> edges;
  uint32_t inside = 0, picture = 0;
  bool shown = false;
  p.RunWithWindow(
      [&](CDocWindow& w) {
        w.ToggleImageMode();
        w.Repaint();
        const QPoint from = Desk(w, {60, 40});
        p.ScriptFromNow();
        p.script.MoveTo(from).PressAt(from).WaitMs(60).MoveBy(90, 70).WaitMs(60).Release().WaitMs(120).Then(
            [&](CConsole&) {
              shown = w.PatchFrame()->IsShown();
              // In the window's own pixels, the same ones that CanvasPixel takes.
              const QRect r = w.PatchFrame()->PhLocation();
              const int32_t midX = (r.left + r.right) / 2 + 10, midY = (r.top + r.bottom) / 2 + 10;
              // Right and bottom are exclusive, so the last row and column of the frame are one
              // less. The order is top, bottom, left, right.
              for (QPoint at : {QPoint{midX, r.top}, QPoint{midX, r.bottom - 1}, QPoint{r.left, midY},
                                QPoint{r.right - 1, midY}})
                edges.push_back(CScriptDriver::CanvasPixel(w, at) & 0xFFFFFFu);
              inside = CScriptDriver::CanvasPixel(w, {midX, midY}) & 0xFFFFFFu;
              const QRect image = w.DocImage()->PhLocation();
              // The same spot in the rendered picture, found by taking off the picture's corner: x
              // = 215 in the window with the picture at 40 is column 175. The mask drops the top
              // byte on both sides, so colours alone are compared.
              picture = w.RenderImage()->Pixel(midX - image.left, midY - image.top) & 0xFFFFFFu;
            });
      },
      800);
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  ASSERT_TRUE(shown);
  // Comparing whole lists also fails if the step never ran and the list is empty.
  EXPECT_EQ(edges, std::vector<uint32_t>(4, CDocWindow::kFrameColor)) << "top, bottom, left, right";
  EXPECT_EQ(inside, picture);
}

TEST(DocPointerPeers, ThePatchFrameShowsOnlyWithPlopModeOnAndItsMenuHidesIt) {
  const struct {
    int32_t plopOff;
    bool shown;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plopOff);
    PeerPressProgram p;
    // Set before the run, so the window finds this answer from its first question on.
    p.fakes.plopOff = c.plopOff;
    bool shown = !c.shown, shownAfterMenu = true;
    QRect patched{}, afterMenu{};
    p.RunWithWindow(
        [&](CDocWindow& w) {
          w.ToggleImageMode();
          w.Repaint();
          const QPoint from = Desk(w, {60, 40});
          p.ScriptFromNow();
          p.script.MoveTo(from).PressAt(from).WaitMs(60).MoveBy(50, 60).WaitMs(60).Release().WaitMs(120).Then(
              [&](CConsole&) {
                shown = w.PatchFrame()->IsShown();
                patched = w.RenderRegion();
                // The handle's menu part, at the frame's top-left corner 40 pixels down.
                const QRect r = w.PatchFrame()->Location();
                // Location is taken as relative to the picture, which is what Desk expects;
                // PhLocation would count the picture's corner twice.
                const QPoint menu = Desk(w, {r.left + 8, r.top + 40});
                // Without a frame there is no menu to press. The two results of the menu are then
                // not checked either.
                if (!shown) return;
                // The answer is put in place before the press, because the menu that asks for it
                // opens while that press is handled. These steps are added from within a running
                // step and follow it.
                p.script.AnswerNext(2).MoveTo(menu).PressAt(menu).WaitMs(20).Release().WaitMs(60).Then(
                    [&](CConsole&) {
                      shownAfterMenu = w.PatchFrame()->IsShown();
                      afterMenu = w.RenderRegion();
                    });
              });
        },
        800);
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    EXPECT_EQ(shown, c.shown);
    if (c.shown) {
      EXPECT_FALSE(shownAfterMenu) << "'Hide Patch Frame'";
      EXPECT_TRUE(afterMenu == patched) << "the menu press marked no new patch";
    }
  }
}

}  // namespace

namespace {

// A row of pixels along the band's top edge is read before the press and again while the button is
// still down. Three counts are kept: pixels that changed, pixels that became the exact inverse,
// and pixels looked at.
TEST(DocPointer, TheBandIsADottedXorOutlineWhileTheButtonIsDown) {
  PointerProgram p;
  size_t changed = 0, inverted = 0, edge = 0;
  p.RunWithWindow(
      [&](CDocWindow& w) {
        Drawn(w);
        const QRect at = w.DocImage()->PhLocation();
        const QPoint from = Desk(w, {10, 10});
        // The band's top edge, in the window's own pixels.
        const int32_t y = at.top + 10;
        // Filled by one step and read by a later one, both after this lambda has returned. Each
        // step holds a share of the vector, which keeps it alive between them.
        auto before = std::make_shared<std::vector<uint32_t>>();
        p.ScriptFromNow();
        p.script
            .Then([&, before, at, y](CConsole&) {
              // 58 pixels, from 12 to 69 in the picture. The band's edge runs from 10 to 90, so
              // its corners and the left and right edges stay out of the count.
              for (int32_t x = at.left + 12; x < at.left + 70; ++x)
                before->push_back(CScriptDriver::CanvasPixel(w, {x, y}) & 0xFFFFFF);
            })
            .MoveTo(from)
            .PressAt(from)
            .WaitMs(60)
            .MoveBy(80, 40)
            .WaitMs(120)
            .Then([&, before, at, y](CConsole&) {
              for (int32_t x = at.left + 12; x < at.left + 70; ++x) {
                const uint32_t now = CScriptDriver::CanvasPixel(w, {x, y}) & 0xFFFFFF;
                // The same offset as in the first reading, so the pixel at at.left + 12 finds
                // entry 0.
                const uint32_t was = (*before)[size_t(x - at.left - 12)];
                changed += now != was;
                // Inverting turns 0x336699 into 0xCC9966. An inverted pixel always differs from
                // the old one, so it is counted as changed too; equal totals therefore mean that
                // every changed pixel is an exact inverse.
                inverted += now == (was ^ 0xFFFFFFu);
                ++edge;
              }
            })
            .Release()
            .WaitMs(120);
      },
      600);
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  ASSERT_GT(edge, 0u);
  EXPECT_EQ(inverted, changed) << "drawn by inverting what lies under it";
  // Half of 58 is 29, so 28 to 30 changed pixels pass, wherever in the pattern the dots begin.
  EXPECT_GE(changed, edge / 2 - 1) << "every other pixel";
  EXPECT_LE(changed, edge / 2 + 1);
}

// The shown part must keep its size and stay within the picture: a small drag shifts it by the
// pointer's way, and a huge one stops at the edges. In the last case the key is already up when
// the press is handled, yet the outcome has to be the same as in the first.
TEST(DocPointer, SpaceOnAZoomedPicturePansItsShownPartWithinThePicture) {
  const struct {
    const char* what;
    QPoint move;
    // Space let go at once after the press, before the program handled it (a quick hand on a
    // lagging program): the press was still made with Space held.
    bool spaceUpWithThePress;
  } cases[] = {{"a little", {-6, -4}, false},
               {"past the edge", {-2000, 2000}, false},
               {"Space let go with the press", {-6, -4}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointerProgram p;
    QRect before{}, after{};
    QPoint size{};
    p.RunWithWindow(
        [&](CDocWindow& w) {
          w.ToggleImageMode();
          // Zoomed in twice, since a picture shown whole would leave no room to pan. The check of
          // the width after the run confirms it.
          ASSERT_EQ(w.ZoomView(true, false), 26);
          ASSERT_EQ(w.ZoomView(true, false), 26);
          w.Repaint();
          before = w.SourceRect();
          size = w.RenderSize();
          const QPoint press = Desk(w, {40, 40});
          p.ScriptFromNow();
          p.script.KeyDown(kVkSpace, ' ', 0).MoveTo(press).PressAt(press);
          // Placed right behind the press without a wait, so that both are in the queue together.
          if (c.spaceUpWithThePress) p.script.KeyUp(kVkSpace, 0);
          p.script.WaitMs(20).MoveBy(c.move.x, c.move.y).WaitMs(20).Release().WaitMs(20);
          if (!c.spaceUpWithThePress) p.script.KeyUp(kVkSpace, 0);
          p.script.WaitMs(40).Then([&](CConsole&) { after = w.SourceRect(); });
        },
        400);
    ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
    ASSERT_LT(before.right - before.left, size.x) << "zoomed in: a part of the picture shows";
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    EXPECT_GE(after.left, 0);
    EXPECT_GE(after.top, 0);
    EXPECT_LE(after.right, size.x);
    EXPECT_LE(after.bottom, size.y);
    if (c.move.x == -6) {
      // Dragging 6 pixels to the left shows what lies 6 further right. With the part starting at
      // 100, 200 wide, in a picture of 400, this is min(106, 200) = 106; starting at 197 it would
      // stop at 200.
      EXPECT_EQ(after.left, std::min(before.left + 6, size.x - (before.right - before.left)));
    } else {
      // The pointer went far left and far down, so the part ends up at the opposite sides: right
      // and top.
      EXPECT_EQ(after.right, size.x) << "clamped at the right edge";
      EXPECT_EQ(after.top, 0) << "clamped at the top";
    }
  }
}

}  // namespace

namespace {

// Keys of a motion path Shift-clicked into the list of selected keys stay there when the window
// refreshes the object's handles (a nudge keys the object, which updates them): the refresh keeps
// handles that still match the keys instead of making new ones.
TEST(DocPointer, SelectedPathKeysStayListedWhenTheHandlesAreRefreshed) {
  PointerProgram p;
  std::vector<int32_t> listedBefore, listedAfter, lit;
  p.RunWithWindow(
      [&](CDocWindow& w) {
        C3dObject* cube = AddCube(w, C3dVector(0.0, 1.0, 0.0));
        // With this flag the selected cube shows its motion path, whose key handles the test
        // clicks.
        cube->SetFlags(C3dObject::kTrajectoryWhenSelected, true);
        CTimeContext& clock = w.Model().Clock();
        clock.SetDuration(4.0, false);
        // Position keys at times 0, 1 and 2, with the cube at x = -2, 0 and 2, so the handles lie
        // apart from each other.
        for (int32_t i = 0; i < 3; ++i) {
          bool changed = false;
          cube->SetWorldPosition(C3dVector(-2.0 + 2.0 * i, 1.0, 0.0));
          ASSERT_EQ(cube->SetKey(double(i), changed, C3dObject::kParamPosition), 0);
        }
        clock.SetTime(1.0);
        bool changed = false;
        // The loop left the cube at x = 2. Evaluating at time 1 puts it back at x = 0, where its
        // middle key has it.
        ASSERT_EQ(cube->Evaluate(1.0, changed, -1), 0);
        w.Selection().Add(cube, true);
        Drawn(w);
        CHandleGroup& keys = cube->GetKeyHandles();
        ASSERT_EQ(keys.Count(), 3u);
        // Called during set-up, so the places are those of the handles as Drawn left them, before
        // any click.
        auto centre = [&w, &keys](uint32_t i) {
          const auto& r = keys.At(i)->rect;
          return Desk(w, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        };
        // Returns plain indices and not handles, so the lists from before and after the nudge can
        // be compared even if handles were replaced in between.
        auto listed = [&w]() {
          std::vector<int32_t> out;
          const CPathKeySelection& list = w.HandleActions()->PathKeys().Selected();
          for (uint32_t i = 0; i < list.Count(); ++i) out.push_back(list.At(i)->itemIndex);
          return out;
        };
        p.ScriptFromNow();
        p.script.KeyDown(kVkShift, 0, kModShift);
        // The first and last keys are clicked. The middle one stays out, as it is the key at the
        // current time that the nudge will set again.
        for (uint32_t i : {0u, 2u})
          p.script.MoveTo(centre(i)).PressAt(centre(i)).WaitMs(20).Release().WaitMs(60);
        p.script.KeyUp(kVkShift).WaitMs(20).Then([&, listed](CConsole&) {
          listedBefore = listed();
          // On only after the clicks, so that the nudge is the step that keys the cube.
          clock.autoKey = true;
        });
        // A nudge at a key's time keys the object there: the keys stay three.
        p.script.Key(kVkRight).WaitMs(80).Then([&, cube, listed](CConsole&) {
          clock.autoKey = false;
          listedAfter = listed();
          // Fetched again after the nudge and walked in order, so each entry of `lit` belongs to
          // the handle as it stands after the refresh.
          CHandleGroup& now = cube->GetKeyHandles();
          for (uint32_t i = 0; i < now.Count(); ++i)
            if (auto* key = dynamic_cast<CPathKeyHandle*>(now.At(i))) lit.push_back(key->selected);
        });
      },
      800);
  ASSERT_EQ(p.runResult, 0) << p.appl.StartUpFailure();
  EXPECT_EQ(listedBefore, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(listedAfter, (std::vector<int32_t>{0, 2}));
  // The list and the handles' own marks have to agree: keys 0 and 2 marked, key 1 not.
  EXPECT_EQ(lit, (std::vector<int32_t>{1, 0, 1})) << "drawn as selected";
}

}  // namespace
