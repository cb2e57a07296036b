// The transform tool in the running program: presses, drags and pointer moves over the scene
// reach it through the document window, on the headless backend's virtual clock.
#include <gtest/gtest.h>

#include "DocWindowFixture.h"
#include "docwindow/CDocToolHost.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/tools/CTransformTool.h"
#include "editing/CUndoRing.h"
#include "objects/C3dCube.h"

namespace {

constexpr int32_t kVkSystem = 0x5B;  // the system key: Command

class DocTool : public DocWindowTest {
 protected:
  // A selected 2 x 2 x 2 cube at the origin, drawn with the tool's handles.
  static C3dObject* SelectedCube(CDocWindow& w) {
    C3dObject* cube = C3dCube::Create();
    w.Model().Elements().Add(cube);
    w.AssignDefaultName(cube);
    cube->SetSize(C3dVector(2.0, 2.0, 2.0));
    cube->SetWorldPosition(C3dVector(0.0, 1.0, 0.0));
    w.RebuildObjectLists(true);
    w.Selection().Add(cube, true);
    w.RedrawView(true);
    EXPECT_EQ(w.UpdateView(false), 0);
    return cube;
  }
  // A handle's place on the desktop.
  static QPoint HandlePoint(CDocWindow& w, int32_t kind) {
    const CToolHandle* handle = w.TransformTool()->Handle(kind);
    const QRect at = w.DocImage()->PhLocation();
    const QRect canvas = w.Location();
    return {canvas.left + at.left + handle->rect.left, canvas.top + at.top + handle->rect.top};
  }
  static C3dMatrix Local(C3dObject* o) { return o->Transform().LocalMatrix(); }
  // The script's next step comes after now (its steps were placed from the program's start).
  void ScriptFromNow() {
    const uint32_t now = QuorlClock::Milliseconds();
    if (script.EndTime() <= now) script.WaitMs(now + 1 - script.EndTime());
  }
};

TEST_F(DocTool, ARotateDragTurnsTheCubeWithThePointerHiddenAndPinned) {
  C3dObject* cube = nullptr;
  C3dMatrix before, after;
  QPoint press{}, duringDrag{};
  bool hiddenDuring = false, relativeDuring = false, visibleAfter = false, relativeAfter = true;
  int32_t warpsBefore = 0, warpsAfter = 0;
  CUndoAction* recorded = nullptr;
  RunWithWindow(
      [&](CDocWindow& w) {
        ASSERT_NE(w.TransformTool(), nullptr);
        EXPECT_EQ(w.CurrentTool(), w.TransformTool());
        cube = SelectedCube(w);
        before = Local(cube);
        press = HandlePoint(w, 1);
        ASSERT_FALSE(w.TransformTool()->Handle(1)->disabled);
        warpsBefore = headless->Warps();
        ScriptFromNow();
        script.KeyDown(kVkSystem, 0, kModCommand)
            .MoveTo(press)
            .PressAt(press)
            .WaitMs(40)
            .MoveBy(30, 0)
            .WaitMs(40)
            .MoveBy(30, 5)
            .WaitMs(40)
            .Then([&](CConsole& c) {
              hiddenDuring = !headless->PointerVisible();
              relativeDuring = headless->RelativeMode();
              duringDrag = c.PointerLoc();
            })
            .Release()
            .WaitMs(40)
            .KeyUp(kVkSystem, 0)
            .WaitMs(40)
            .Then([&](CConsole&) {
              after = Local(cube);
              visibleAfter = headless->PointerVisible();
              relativeAfter = headless->RelativeMode();
              warpsAfter = headless->Warps();
              recorded = w.EditBuffer().Ring().LastAction();
            });
      },
      600);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(hiddenDuring);
  EXPECT_TRUE(relativeDuring);
  EXPECT_EQ(duringDrag.x, press.x) << "pinned at the press place";
  EXPECT_EQ(duringDrag.y, press.y);
  EXPECT_GE(warpsAfter - warpsBefore, 2);
  EXPECT_TRUE(visibleAfter);
  EXPECT_FALSE(relativeAfter);
  // 60 pixels at half a degree each turn the cube about x; its place stays.
  EXPECT_GT(std::abs(after.m[1][2] - before.m[1][2]), 0.3);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(after.m[3][c], before.m[3][c], 1e-9);
  EXPECT_NE(recorded, nullptr) << "one undo action";
}

TEST_F(DocTool, HoveringAHandleHighlightsItAndADragOnTheCubeMovesIt) {
  C3dObject* cube = nullptr;
  QRect frameOver{}, frameAway{};
  C3dMatrix before, after;
  bool stillSelected = false;
  RunWithWindow(
      [&](CDocWindow& w) {
        cube = SelectedCube(w);
        before = Local(cube);
        const QPoint corner = HandlePoint(w, 13);
        const QRect at = w.DocImage()->PhLocation();
        int32_t cx = 0, cy = 0;
        w.WireframeView()->ProjectPoint(C3dVector(0.0, 1.0, 0.0), cx, cy);
        const QPoint centre{at.left + cx, at.top + cy};
        ScriptFromNow();
        script.MoveTo(corner)
            .WaitMs(40)
            .Then([&](CConsole&) { frameOver = w.ToolHost()->Highlight().Frame(); })
            .MoveTo({corner.x + 40, corner.y + 40})
            .WaitMs(40)
            .Then([&](CConsole&) { frameAway = w.ToolHost()->Highlight().Frame(); })
            .MoveTo(centre)
            .PressAt(centre)
            .WaitMs(40)
            .MoveBy(25, 0)
            .WaitMs(40)
            .Release()
            .WaitMs(40)
            .Then([&](CConsole&) {
              after = Local(cube);
              stillSelected = cube->IsSelected();
            });
      },
      600);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_LT(frameOver.left, frameOver.right) << "a frame around the hovered handle";
  EXPECT_EQ(frameAway.left, frameAway.right) << "erased when the pointer left";
  EXPECT_TRUE(stillSelected);
  EXPECT_GT(std::abs(after.m[3][0] - before.m[3][0]), 0.05) << "moved across the view";
}

TEST_F(DocTool, AClickOnNothingClearsTheSelection) {
  uint32_t count = 99;
  RunWithWindow(
      [&](CDocWindow& w) {
        SelectedCube(w);
        const QRect at = w.DocImage()->PhLocation();
        ScriptFromNow();
        // The click is known once the band's poll (50 ms) has seen the button up.
        script.PressAt({at.left + 3, at.top + 3}).WaitMs(20).Release().WaitMs(120).Then([&](CConsole&) {
          count = w.Selection().Count();
        });
      },
      300);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(count, 0u);
}

// A busy program reads a drag's press, moves and release in one go: the cube still goes as far as
// the pointer did, from where the button went down to where it came up.
TEST_F(DocTool, ADragMovesTheCubeAsFarWhenItsEventsArriveTogether) {
  struct DragCase {
    const char* name;
    uint32_t afterPress, afterMove;  // ms between the press and the move, the move and the release
  };
  const DragCase cases[] = {
      {"one by one", 40, 40},
      {"press and move together", 0, 40},
      {"move and release together", 40, 0},
      {"all together", 0, 0},
  };
  constexpr int32_t kStep = 25;
  C3dObject* cube = nullptr;
  std::vector<double> start(std::size(cases)), moved(std::size(cases));
  RunWithWindow(
      [&](CDocWindow& w) {
        cube = SelectedCube(w);
        const QRect at = w.DocImage()->PhLocation();
        int32_t cx = 0, cy = 0;
        w.WireframeView()->ProjectPoint(C3dVector(0.0, 1.0, 0.0), cx, cy);
        ScriptFromNow();
        // Each drag starts where the last one left the cube's middle.
        QPoint from{at.left + cx, at.top + cy};
        for (size_t i = 0; i < std::size(cases); ++i) {
          script.MoveTo(from)
              .WaitMs(40)
              .Then([&, i](CConsole&) { start[i] = Local(cube).m[3][0]; })
              .PressAt(from)
              .WaitMs(cases[i].afterPress)
              .MoveBy(kStep, 0)
              .WaitMs(cases[i].afterMove)
              .Release()
              .WaitMs(80)
              .Then([&, i](CConsole&) { moved[i] = Local(cube).m[3][0] - start[i]; });
          from.x += kStep;
        }
      },
      1200);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_GT(std::abs(moved[0]), 0.05) << "the reference drag moved nothing";
  for (size_t i = 1; i < moved.size(); ++i)
    EXPECT_NEAR(moved[i], moved[0], std::abs(moved[0]) * 0.1) << cases[i].name;
}

}  // namespace
