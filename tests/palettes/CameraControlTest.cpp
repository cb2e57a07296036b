// The camera controls' drags: what reaches the document window at the press, at every movement
// (the pointer put back on the press point each time) and at the release, by control, region and
// modifier keys; and the nano editor shown for a drag in nano edit mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "editing/CUndoRing.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CConsole.h"

namespace {

// Region points inside a 48 x 48 pad: arms (1 across, 2 up and down, 4 the YZ pad's lower arm),
// the middle (3) and the dead corners (9).
constexpr QPoint kAcross{6, 24}, kUpDown{24, 6}, kLowerArm{24, 42}, kMiddle{24, 24}, kCorner{4, 4};

struct Step {
  int32_t dx, dy;
  uint32_t modifiers = 0;  // held from this step on
};

struct DragRun {
  std::vector<CElementMessage> messages;  // of the dragged control, in order
  std::vector<QPoint> pointerAfterStep;
  QPoint press{};
  int32_t beats = 0;
};

// Presses the control at `offset`, moves by each step, releases.
DragRun Drag(const char* control, QPoint offset, const std::vector<Step>& steps, bool takeDrags = false) {
  DragRun run;
  PaletteProgram program;
  program.RunPalette(
      [&](CControlPalette& p, CDocWindow&) {
        program.recorder->takeDrags = takeDrags;
        // The window steers its camera by these and asks for the steps itself; kept from it, the
        // drag shows what the palette sends.
        program.recorder->swallow.insert(control);
        program.recorder->onMessage = [&](CElementMessage& m) {
          if (m.NameIs(control) && m.kind == CElementMessage::kNotify)
            run.pointerAfterStep.push_back(p.Console()->PointerLoc());
        };
        if (takeDrags) {
          CAppl::Appl()->SubscribeToHCF(program.recorder.get(), [](void* data, CCFEntryParms*) -> int32_t {
            auto* r = static_cast<PaletteRecorder*>(data);
            r->messages.emplace_back(CElementMessage::kUsed, "beat", nullptr, nullptr, 0);
            return 0;
          });
        }
        run.press = PaletteProgram::At(p, control, offset);
        CScriptDriver s = program.Script();
        s.WaitMs(20).MoveTo(run.press).WaitMs(20).PressAt(run.press);
        for (const Step& step : steps) {
          if (step.modifiers & kModOption) s.WaitMs(5).KeyDown(0x12, 0, step.modifiers);
          if (step.modifiers == 0) s.WaitMs(5).KeyUp(0x12, 0);
          s.WaitMs(20).MoveBy(step.dx, step.dy);
        }
        s.WaitMs(20).Release().WaitMs(20).KeyUp(0x12, 0);
      },
      400);
  CAppl::Appl();
  for (const auto& m : program.recorder->messages) {
    if (m.NameIs(control)) run.messages.push_back(m);
    if (m.NameIs("beat")) ++run.beats;
  }
  return run;
}

std::vector<QPoint> Movements(const DragRun& run) {
  std::vector<QPoint> out;
  for (const auto& m : run.messages)
    if (m.kind == CElementMessage::kNotify) out.push_back(m.point2);
  return out;
}

TEST(CameraControls, APadDragIsAPressThreeStepsAndARelease) {
  const DragRun run = Drag("camera XY control", kMiddle, {{5, 3}, {-2, 7}, {4, 0}});
  ASSERT_EQ(run.messages.size(), 5u);
  EXPECT_EQ(run.messages.front().kind, CElementMessage::kDragBegin);
  EXPECT_EQ(run.messages.front().point1, run.press);
  EXPECT_EQ(run.messages.front().point2, (QPoint{0, 0}));
  EXPECT_EQ(Movements(run), (std::vector<QPoint>{{5, 3}, {-2, 7}, {4, 0}}));
  EXPECT_EQ(run.messages.back().kind, CElementMessage::kDragEnd);
  ASSERT_EQ(run.pointerAfterStep.size(), 3u);
  for (QPoint p : run.pointerAfterStep) EXPECT_EQ(p, run.press) << "the pointer went back";
  for (const auto& m : run.messages) EXPECT_TRUE(m.IsBroadcast());
}

TEST(CameraControls, MovementsByControlRegionAndKeys) {
  const struct {
    const char* what;
    const char* control;
    QPoint at;
    std::vector<Step> steps;
    std::vector<QPoint> sent;  // empty: the press is ignored
  } cases[] = {
      {"pad middle: both", "camera XZ control", kMiddle, {{3, 4}}, {{3, 4}}},
      {"pad arm 1: across only", "camera XY control", kAcross, {{3, 4}}, {{3, 0}}},
      {"pad arm 2: up and down only", "camera XY control", kUpDown, {{3, 4}}, {{0, 4}}},
      {"YZ arm 4: up and down only", "camera YZ control", kLowerArm, {{3, 4}}, {{0, 4}}},
      {"YZ arm 2 turns (dx, dy) into (-dy, -dx)", "camera YZ control", kUpDown, {{3, 4}}, {{-4, 0}}},
      {"a dead corner ignores the press", "camera XY control", kCorner, {{3, 4}}, {}},
      {"banking: across only", "banking button", {10, 8}, {{3, 4}}, {{3, 0}}},
      {"trackball: both", "trackball control", {36, 36}, {{3, 4}}, {{3, 4}}},
      {"trackball with Alt: across only", "trackball control", {36, 36}, {{3, 4, kModOption}}, {{3, 0}}},
      {"trackball with Alt+Ctrl: up and down only",
       "trackball control",
       {36, 36},
       {{3, 4, kModOption | kModControl}},
       {{0, 4}}},
      {"keys changed mid-drag count from the next step",
       "trackball control",
       {36, 36},
       {{3, 4}, {5, 6, kModOption}, {7, 8, 0}},
       {{3, 4}, {5, 0}, {7, 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DragRun run = Drag(c.control, c.at, c.steps);
    EXPECT_EQ(Movements(run), c.sent);
    if (c.sent.empty()) {
      EXPECT_TRUE(run.messages.empty());
    }
  }
}

TEST(CameraControls, AltOnTheBankingButtonMarksTheStep) {
  const DragRun run = Drag("field of view button", {10, 8}, {{6, 2, kModOption}});
  ASSERT_EQ(Movements(run).size(), 1u);
  EXPECT_EQ(run.messages[1].data[0], 1);
  const DragRun plain = Drag("field of view button", {10, 8}, {{6, 2}});
  ASSERT_EQ(Movements(plain).size(), 1u);
  EXPECT_EQ(plain.messages[1].data[0], 0);
}

TEST(CameraControls, AReceiverThatAsksGetsTheStepsDirectlyAndItsHeartbeatRuns) {
  const DragRun run = Drag("camera XY control", kMiddle, {{5, 3}, {-2, 7}, {4, 0}}, true);
  ASSERT_EQ(run.messages.size(), 5u);
  // The press went along the bus; the steps and the release came to the receiver only.
  EXPECT_TRUE(run.messages[0].IsBroadcast());
  for (size_t i = 1; i < run.messages.size(); ++i) EXPECT_FALSE(run.messages[i].IsBroadcast());
  EXPECT_EQ(Movements(run), (std::vector<QPoint>{{5, 3}, {-2, 7}, {4, 0}}));
  EXPECT_GE(run.beats, 3) << "the receiver's heartbeat ran after each step";
}

TEST_F(PaletteTest, ADoubleClickOnAControlOpensTheCameraEditor) {
  RunPalette(
      [this](CControlPalette& p, CDocWindow&) {
        const QPoint at = At(p, "camera XZ control");
        recorder->swallow.insert("camera XZ control");  // kept from the window's steering
        Script().WaitMs(20).PressAt(at).WaitMs(20).Release().WaitMs(100).PressAt(at).WaitMs(20).Release();
      },
      400);
  EXPECT_EQ(recorder->Named("edit camera").size(), 1u);
  // The first press was a drag without movement; the second opened the editor instead.
  EXPECT_EQ(recorder->Named("camera XZ control").size(), 2u);
}

TEST_F(PaletteTest, NanoEditModeShowsTheNanoEditorForTheDrag) {
  int32_t levelDuring = -1, levelAfter = -1, levelBefore = -1;
  bool shownDuring = false, shownAfter = true, centred = false, hiddenDuring = false;
  RunPalette(
      [&](CControlPalette& p, CDocWindow& w) {
        w.SetDocumentFlags(w.DocumentFlags() | CDocWindow::kNanoEditMode);
        auto* nano = dynamic_cast<CNanoEditor*>(appl.Controller().Canvas(kWordNanoEditor));
        ASSERT_NE(nano, nullptr);
        levelBefore = p.Function().ModalLevel();
        const QPoint at = At(p, "camera XY control");
        Script()
            .WaitMs(20)
            .MoveTo(at)
            .WaitMs(20)
            .PressAt(at)
            .WaitMs(20)
            .MoveBy(6, 0)
            .WaitMs(20)
            .Then([&, nano, at](CConsole&) {
              shownDuring = nano->Visible();
              hiddenDuring = p.Console()->PointerHidden();
              levelDuring = nano->Function().ModalLevel();
              const QRect r = nano->Location();
              // Its rectangle includes the shadow strips on the right and at the bottom.
              centred = std::abs((r.left + r.right) / 2 - at.x) <= 4 &&
                        std::abs((r.top + r.bottom) / 2 - at.y) <= 4;
            })
            .MoveBy(6, 0)
            .WaitMs(20)
            .Release()
            .WaitMs(20)
            .Then([&, nano](CConsole&) {
              shownAfter = nano->Visible();
              levelAfter = nano->Function().ModalLevel();
            });
      },
      400);
  EXPECT_TRUE(shownDuring);
  EXPECT_TRUE(hiddenDuring) << "the pointer stays hidden for the drag";
  EXPECT_EQ(levelDuring, levelBefore + 1);
  EXPECT_TRUE(centred) << "centred on the pointer";
  EXPECT_FALSE(shownAfter);
  EXPECT_EQ(levelAfter, levelBefore);
}

}  // namespace

namespace {

// The whole road: the palette's pad drag reaches the document window, which moves its view camera
// and keeps one undo step for the drag.
TEST_F(PaletteTest, APadDragMovesTheWindowsCameraWithOneUndoStep) {
  C3dVector before{}, after{}, undone{};
  const CUndoAction* lastBefore = nullptr;
  const CUndoAction* lastAfter = nullptr;
  CDocWindow* window = nullptr;
  RunPalette(
      [&](CControlPalette& p, CDocWindow& w) {
        window = &w;
        w.SetViewCamera(w.Camera(CDocWindow::kMainCamera));
        w.ViewCamera()->GetPosition(before);
        lastBefore = w.EditBuffer().Ring().LastAction();
        const QPoint at = At(p, "camera XY control", kMiddle);
        Script()
            .WaitMs(20)
            .MoveTo(at)
            .PressAt(at)
            .WaitMs(20)
            .MoveBy(8, 0)
            .WaitMs(20)
            .MoveBy(8, 0)
            .WaitMs(20)
            .Release()
            .WaitMs(40)
            .Then([&](CConsole&) {
              w.ViewCamera()->GetPosition(after);
              lastAfter = w.EditBuffer().Ring().LastAction();
              w.EditBuffer().Ring().Undo();
              w.ViewCamera()->GetPosition(undone);
            });
      },
      400);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_NE(window, nullptr);
  EXPECT_GT(std::abs(after.x - before.x) + std::abs(after.y - before.y) + std::abs(after.z - before.z), 1e-6)
      << "the camera moved";
  EXPECT_NE(lastAfter, lastBefore) << "the drag left its undo step";
  EXPECT_NEAR(undone.x, before.x, 1e-9);
  EXPECT_NEAR(undone.y, before.y, 1e-9);
  EXPECT_NEAR(undone.z, before.z, 1e-9);
}

}  // namespace
