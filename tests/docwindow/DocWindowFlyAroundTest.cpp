// The fly-around camera: its keys and steering, what Enter, Esc and a click leave behind, an
// error inside its loop, and its frame rate.
#include <gtest/gtest.h>

#include <cmath>

#include "RecordingDocProgram.h"
#include "app/Cursors.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "quorl/CConsole.h"
#include "quorl/CHeadlessBackend.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"

namespace {

using FlyAround = RecordingDocTest;

// A snapshot of the camera's angles in radians together with the backend's frame count, so that a
// test can set the turn between two snapshots against the frames drawn in the same span.
struct Angles {
  double pitch = 0.0, yaw = 0.0;
  int32_t frames = 0;
};

// Reads whichever camera the window looks through, so during a flight this is the fly camera. With
// no view camera every field is zero.
Angles Read(CDocWindow& w, CHeadlessBackend& headless) {
  C3dBaseCamera* camera = w.ViewCamera();
  return camera ? Angles{camera->Pitch(), camera->Yaw(), headless.Frames()} : Angles{};
}

// The lookup's return value is ignored; `found` starts null, so only a camera actually found gives
// true.
bool FlyCameraInDocument(CDocWindow& w) {
  C3dElement* found = nullptr;
  w.Model().Elements().FindNamed("flyaround camera", C3dBaseCamera::kCameraFamily, C3dBaseCamera::kKind,
                                 found);
  return found != nullptr;
}

// Compared exactly, with no tolerance: a camera that was moved and put back with a rounding error
// counts as changed. Three columns of each of the four matrix rows take part.
struct Placement {
  C3dMatrix world;
  double zoomX, zoomY;
  bool operator==(const Placement& o) const {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c)
        if (world.m[r][c] != o.world.m[r][c]) return false;
    return zoomX == o.zoomX && zoomY == o.zoomY;
  }
};

// Placements are copied in index order, so two lists taken at different times compare camera by
// camera. Every index must have a camera, as the pointer is used unchecked.
std::vector<Placement> Cameras(CDocWindow& w) {
  std::vector<Placement> out;
  for (int32_t i = 0; i < CDocWindow::kCameraCount; ++i) {
    C3dBaseCamera* c = w.Camera(i);
    out.push_back({c->Transform().WorldMatrix(), c->ZoomX(), c->ZoomY()});
  }
  return out;
}

// Space stops the circling and lets the pointer steer (0.01 radians a pixel); Space again circles.
TEST_F(FlyAround, SpaceSteersByThePointerAndSpaceAgainCircles) {
  Angles beforeMove, afterMove, circlingA, circlingB;
  bool flyCameraWhileFlying = false;
  int32_t cursor = 0, result = -1;
  RunOnHeartbeat([&](CDocWindow& w) {
    const QPoint centre{500, 400};
    MoveAt(1, centre);
    KeyAt(20, kVkSpace);
    // Taken after Space has stopped the circling and 1 ms before the pointer moves, so the
    // difference to `afterMove` holds the steering alone.
    At(40, [&](CConsole&) {
      beforeMove = Read(w, *headless);
      flyCameraWhileFlying = w.ViewCamera() && std::string(w.ViewCamera()->Name()) == "flyaround camera";
      cursor = RememberedCursorKind();
    });
    // 30 pixels across and 10 down at 0.01 radians each give the expected 0.30 of yaw and 0.10 of
    // pitch.
    MoveAt(41, {centre.x + 30, centre.y + 10});
    At(60, [&](CConsole&) { afterMove = Read(w, *headless); });
    KeyAt(70, kVkSpace);
    At(90, [&](CConsole&) { circlingA = Read(w, *headless); });
    At(150, [&](CConsole&) { circlingB = Read(w, *headless); });
    KeyAt(160, kVkEscape);
    // This call returns only when the flight ends, and the scheduled steps fire while it runs. All
    // of them, including the Esc that ends it, must therefore be queued beforehand.
    result = w.FlyAround();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(flyCameraWhileFlying);
  EXPECT_EQ(cursor, 124);
  EXPECT_NEAR(afterMove.yaw - beforeMove.yaw, 0.30, 1e-9) << "30 pixels right, no circling";
  EXPECT_NEAR(afterMove.pitch - beforeMove.pitch, 0.10, 1e-9);
  const int32_t frames = circlingB.frames - circlingA.frames;
  // Needed for the yaw check below: with one frame or none its limit would be zero or above, and a
  // camera standing still would pass.
  ASSERT_GT(frames, 5);
  EXPECT_NEAR(circlingB.pitch, circlingA.pitch, 1e-12);
  // One frame of slack, as the counter and the yaw may be a step apart when sampled. Over 10
  // frames the yaw must fall by at least 9 * 0.075 = 0.675.
  EXPECT_LT(circlingB.yaw - circlingA.yaw, -0.075 * (frames - 1) + 1e-9) << "circling again";
}

// Ten Up presses: -0.075 becomes -0.080 radians a frame.
TEST_F(FlyAround, TenUpPressesMakeTheCircleFaster) {
  Angles a, b;
  RunOnHeartbeat([&](CDocWindow& w) {
    // The presses fall at 5 to 14 ms, well before the first sample at 50 ms, so both samples see
    // the final speed. Each press adds 0.0005 radians a frame.
    for (uint32_t i = 0; i < 10; ++i) KeyAt(5 + i, kVkUp);
    At(50, [&](CConsole&) { a = Read(w, *headless); });
    At(200, [&](CConsole&) { b = Read(w, *headless); });
    KeyAt(210, kVkEscape);
    EXPECT_EQ(w.FlyAround(), 0);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  // Turns the yaw change back into a number of frames. At the old speed 20 frames would give 1.5 /
  // 0.080 = 18.75, which is not whole.
  const double steps = (b.yaw - a.yaw) / -0.080;
  EXPECT_NEAR(steps, std::round(steps), 1e-6) << "whole frames of -0.080";
  EXPECT_NEAR(steps, b.frames - a.frames, 1.0);
  // Beyond 20 steps the old speed would also miss the frame count by more than the one frame
  // allowed above.
  EXPECT_GT(steps, 20.0);
}

// Enter through the main camera: it takes the fly view and, with auto-key on, a key.
TEST_F(FlyAround, EnterGivesTheMainCameraTheViewAndKeysIt) {
  Angles fly;
  C3dVector flyPosition;
  double keyBefore = 0.0, nextKey = 1e9;
  C3dBaseCamera* main = nullptr;
  C3dVector mainPosition;
  double mainPitch = 0, mainYaw = 0;
  bool flyLeft = true, hidden = false;
  RunOnHeartbeat([&](CDocWindow& w) {
    main = w.Camera(CDocWindow::kMainCamera);
    w.SetViewCamera(main);
    w.Model().Clock().autoKey = true;
    w.Model().Clock().SetDuration(10.0, false);
    w.Model().Clock().SetTime(3.0);
    keyBefore = 1e9;
    // Searching from 2.9, just short of the document time 3.0, makes a key at 3.0 the next one
    // found. The 1e9 set before stands for no later key.
    main->GetNextKeyTime(keyBefore, 2.9, 0, false);
    const QPoint centre{500, 400};
    MoveAt(1, centre);
    KeyAt(30, kVkSpace);  // stop circling, so the view stands still until Enter
    // Sampled 1 ms before Enter, with the circling stopped and the pointer at rest, so this is the
    // view the main camera should take over.
    At(60, [&](CConsole&) {
      fly = Read(w, *headless);
      w.ViewCamera()->GetPosition(flyPosition);
    });
    KeyAt(61, kVkReturn);
    EXPECT_EQ(w.FlyAround(), 0);
    main->GetPosition(mainPosition);
    mainPitch = main->Pitch();
    mainYaw = main->Yaw();
    main->GetNextKeyTime(nextKey, 2.9, 0, false);
    flyLeft = FlyCameraInDocument(w);
    hidden = (main->Flags() & C3dObject::kInactive) != 0;
    EXPECT_EQ(w.ViewCamera(), main);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_NEAR(mainPitch, fly.pitch, 1e-9);
  EXPECT_NEAR(mainYaw, fly.yaw, 1e-9);
  EXPECT_NEAR(mainPosition.x, flyPosition.x, 1e-6);
  EXPECT_NEAR(mainPosition.y, flyPosition.y, 1e-6);
  EXPECT_NEAR(mainPosition.z, flyPosition.z, 1e-6);
  EXPECT_GT(keyBefore, 3.0) << "no key at that time before";
  EXPECT_EQ(nextKey, 3.0) << "keyed at the document time";
  EXPECT_FALSE(flyLeft);
  EXPECT_TRUE(hidden) << "the main camera, looked through, is hidden again";
  // Stops the test here if the list is empty, before its first entry is read.
  ASSERT_EQ(docPeers.synced.size(), 1u);
  EXPECT_EQ(docPeers.synced[0], main);
}

// Esc and a click both end it without touching any camera; everything is as it was.
TEST_F(FlyAround, EscAndAClickChangeNoCamera) {
  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "click" : "Esc");
    // A fresh program for each pass, since one program starts up only once.
    RecordingDocProgram run;
    std::vector<Placement> before, after;
    C3dBaseCamera *viewBefore = nullptr, *viewAfter = nullptr;
    uint32_t elementsBefore = 0, elementsAfter = 0;
    // These start as the opposite of what is expected, so the test fails if the steps never run.
    bool interactive = true, flyLeft = true;
    int32_t result = -1;
    run.RunOnHeartbeat([&](CDocWindow& w) {
      before = Cameras(w);
      viewBefore = w.ViewCamera();
      elementsBefore = w.Model().Elements().Count();
      if (click)
        run.PressAt(40, {300, 300});
      else
        run.KeyAt(40, kVkEscape);
      result = w.FlyAround();
      after = Cameras(w);
      viewAfter = w.ViewCamera();
      elementsAfter = w.Model().Elements().Count();
      interactive = w.Interactive();
      flyLeft = FlyCameraInDocument(w);
    });
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(before == after);
    EXPECT_EQ(viewAfter, viewBefore);
    EXPECT_EQ(elementsAfter, elementsBefore);
    EXPECT_FALSE(interactive);
    EXPECT_FALSE(flyLeft);
  }
}

// A cube whose evaluation fails once armed.
class FailingCube : public C3dCube {
 public:
  // While armed it skips the cube's own evaluation and returns 9, the code the test expects back
  // from FlyAround.
  int32_t Evaluate(double time, bool& changed, int32_t parameter) override {
    return armed ? 9 : C3dCube::Evaluate(time, changed, parameter);
  }
  bool armed = false;
};

// With auto-key on the animation plays: sky and sun stand still during the loop and are evaluated
// again afterwards. An evaluation error inside the loop ends it with everything put back.
TEST_F(FlyAround, AnimationAndAnErrorInsideTheLoop) {
  uint32_t modeDuring = 0, modeAfter = 1;
  int32_t result = 0;
  C3dBaseCamera *viewBefore = nullptr, *viewAfter = nullptr;
  double timeAfter = -1;
  bool flyLeft = true, interactive = true;
  RunOnHeartbeat([&](CDocWindow& w) {
    auto* cube = new FailingCube();
    // A failed assertion leaves only this lambda; the program still runs to its stop, and `result`
    // stays 0, which fails the check for 9.
    ASSERT_EQ(w.AddMadeElement(cube), 0);
    ASSERT_EQ(w.RebuildObjectLists(false), 0);
    w.Model().Clock().autoKey = true;
    w.Model().Clock().SetDuration(10.0, false);
    w.Model().Clock().SetTime(2.5);
    viewBefore = w.ViewCamera();
    // Must come before the cube is armed at 40 ms, because the error ends the loop.
    At(30, [&](CConsole&) { modeDuring = CDocumentModel::AnimationMode(); });
    // No key or click is queued in this test, so the error is what ends the flight.
    At(40, [cube](CConsole&) { cube->armed = true; });
    result = w.FlyAround();
    // The program runs on for a while after these steps, and an armed cube would fail any
    // evaluation in that time too.
    cube->armed = false;
    modeAfter = CDocumentModel::AnimationMode();
    viewAfter = w.ViewCamera();
    timeAfter = w.Model().Clock().documentTime;
    flyLeft = FlyCameraInDocument(w);
    interactive = w.Interactive();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(modeDuring & 1, 1u) << "sky and sun not evaluated while flying";
  EXPECT_EQ(modeAfter & 1, 0u) << "a later time change evaluates them again";
  EXPECT_EQ(result, 9);
  EXPECT_FALSE(flyLeft);
  EXPECT_EQ(viewAfter, viewBefore);
  EXPECT_DOUBLE_EQ(timeAfter, 2.5);
  EXPECT_FALSE(interactive);
}

// Unlimited at first; after Q at most 60 frames a second on the clock.
TEST_F(FlyAround, QCapsTheRateAtSixtyFramesASecond) {
  int32_t f0 = 0, f1 = 0, f2 = 0, f3 = 0;
  RunOnHeartbeat(
      [&](CDocWindow& w) {
        At(100, [&](CConsole&) { f0 = headless->Frames(); });
        At(400, [&](CConsole&) { f1 = headless->Frames(); });
        KeyAt(401, 'Q');
        // Sampling starts 99 ms after Q, so frames drawn before the cap are not counted.
        At(500, [&](CConsole&) { f2 = headless->Frames(); });
        At(1500, [&](CConsole&) { f3 = headless->Frames(); });
        KeyAt(1510, kVkEscape);
        EXPECT_EQ(w.FlyAround(), 0);
      },
      50);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  // At 60 frames a second 300 ms would hold only 18, so more than 30 shows that no cap is in force
  // yet.
  EXPECT_GT(f1 - f0, 30) << "300 ms unlimited";
  // 60 frames fit in the second, plus one for where the samples fall; the lower bound of 50
  // catches a cap that slows the loop too far.
  EXPECT_LE(f3 - f2, 61) << "one second capped";
  EXPECT_GE(f3 - f2, 50);
}

}  // namespace
