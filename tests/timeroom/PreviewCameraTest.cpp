// The time room's preview camera in the program on the headless backend: zoom within its bounds,
// orbit and slide drags, pan drags and their Option reset, framing the scene, the switch to the
// main camera that turns the controls off, and the memory dots with their failed stores.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TimeRoomDriveFixture.h"
#include "docwindow/CWireframeView.h"
#include "objects/C3dSphere.h"
#include "scene/CObjectTable.h"

namespace {

// Gives the translation of the camera's local matrix, so a position relative to whatever the
// camera is attached to, while PreviewCameraEye below reads the world matrix. The drag test only
// compares two such readings with each other. The cast drops const merely to reach Transform();
// nothing is written through it.
C3dVector PreviewCameraPlace(const C3dBaseCamera& camera) {
  return const_cast<C3dBaseCamera&>(camera).Transform().LocalMatrix().Translation();
}

// Where the camera's eye stands in the world.
C3dVector PreviewCameraEye(C3dBaseCamera& camera) { return camera.Transform().WorldMatrix().Translation(); }

// A zoom step multiplies both axes by one factor, 0.6666667 inwards or 1.5 outwards, and is taken
// only if both results stay within 0.01 and 100. A step that would pass a bound is refused as a
// whole, not clamped: 0.012 * 0.6666667 is about 0.008, so the zoom stays 0.012 and does not
// become 0.01. Likewise 80 * 1.5 = 120 leaves 80.
TEST(TimeRoomPreview, ZoomStepsStayWithinTheirBounds) {
  const struct {
    const char* what;
    const char* button;
    double zoomX, zoomY;
    // The factor is the seven-digit 0.6666667 and not 2/3: the two differ by about 3e-8, far more
    // than the 1e-12 allowed below, so replacing the constant by an exact division would fail
    // these rows.
    double wantX, wantY;
  } cases[] = {
      {"in from 1", "zoom in", 1.0, 1.0, 0.6666667, 0.6666667},
      {"out from 1", "zoom out", 1.0, 1.0, 1.5, 1.5},
      {"in from 0.012 would pass 0.01: stays", "zoom in", 0.012, 0.012, 0.012, 0.012},
      {"out from 80 would pass 100: stays", "zoom out", 80.0, 80.0, 80.0, 80.0},
      {"in from 0.016 reaches 0.0107", "zoom in", 0.016, 0.016, 0.016 * 0.6666667, 0.016 * 0.6666667},
      {"one axis past its bound holds both", "zoom in", 1.0, 0.012, 1.0, 0.012},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a program of its own, so no zoom or view state carries over from the case
    // before.
    TimeRoomDriveProgram program;
    // The start values match no expected result, so a run whose steps never execute cannot pass.
    double x = -1, y = -1;
    int32_t result = -1;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
      room.PreviewCamera()->SetZoom(c.zoomX, c.zoomY);
      // The button answers 26 for a refused step as well, so the answer does not tell whether the
      // zoom changed; only the values read next do.
      result = TimeRoomProgram::Send(room, c.button);
      x = room.PreviewCamera()->ZoomX();
      y = room.PreviewCamera()->ZoomY();
    });
    EXPECT_EQ(result, 26);
    EXPECT_NEAR(x, c.wantX, 1e-12);
    EXPECT_NEAR(y, c.wantY, 1e-12);
  }
}

TEST(TimeRoomPreview, OrbitDragsTurnTheCameraOrSlideItWithControl) {
  const struct {
    const char* what;
    int32_t dx, dy;
    uint32_t keys;
    double yaw, pitch;  // changes
    double x, z;        // changes of the position
  } cases[] = {
      {"10 pixels right turn the yaw by 0.1", 10, 0, 0, 0.1, 0.0, 0.0, 0.0},
      {"5 pixels up turn the pitch by -0.05", 0, -5, 0, 0.0, -0.05, 0.0, 0.0},
      {"with Control the camera slides in x and z", 10, 5, kModControl, 0.0, 0.0, -0.2, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    double yaw0 = 0, pitch0 = 0, yaw = 0, pitch = 0;
    C3dVector position0, position;
    // Starts as true so that the final check fails if the drag's callback never runs.
    bool pointerHidden = true;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
      C3dBaseCamera* camera = room.PreviewCamera();
      yaw0 = camera->Yaw();
      pitch0 = camera->Pitch();
      position0 = PreviewCameraPlace(*camera);
      // The camera pointer is copied into the callback because it is a local of the setup lambda,
      // which may have returned when the scripted drag ends. The results are captured by reference
      // and live in the test body, beyond the whole run.
      program.Drag(room, "preview screen area", c.dx, c.dy, c.keys, [&, camera](CConsole& console) {
        yaw = camera->Yaw();
        pitch = camera->Pitch();
        position = PreviewCameraPlace(*camera);
        pointerHidden = console.PointerHidden();
      });
    });
    EXPECT_NEAR(yaw - yaw0, c.yaw, 1e-12);
    EXPECT_NEAR(pitch - pitch0, c.pitch, 1e-12);
    EXPECT_NEAR(position.x - position0.x, c.x, 1e-12);
    EXPECT_NEAR(position.y - position0.y, 0.0, 1e-12);
    EXPECT_NEAR(position.z - position0.z, c.z, 1e-12);
    EXPECT_FALSE(pointerHidden);
  }
}

// The opened room's own camera stands back from the world's origin and faces it, so a scene built
// around the origin is in the preview at once.
TEST(TimeRoomPreview, TheStartCameraFacesTheWorldsOrigin) {
  // The eye is expected at (10, 3, -10), with the aim point at the same height. The camera
  // therefore looks level over the origin and not down at it, which is why the direction is
  // compared in x and z alone.
  TimeRoomDriveProgram program;
  C3dVector eye, aim;
  program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
    C3dBaseCamera* camera = room.PreviewCamera();
    // A failed ASSERT leaves only this lambda; the expectations after the run are still evaluated,
    // then with vectors that were never filled in.
    ASSERT_NE(camera, nullptr);
    eye = PreviewCameraEye(*camera);
    camera->GetAimPoint(aim);
  });
  // x and z come from turning a basis of length 14.1421 by 45 degrees, which gives about 9.99998,
  // so they need a wider tolerance than the height, which the turn leaves untouched.
  EXPECT_NEAR(eye.x, 10.0, 1e-4);
  EXPECT_NEAR(eye.y, 3.0, 1e-9);
  EXPECT_NEAR(eye.z, -10.0, 1e-4);
  // Level, and in plan straight at the origin.
  const double ax = aim.x - eye.x, az = aim.z - eye.z, ox = -eye.x, oz = -eye.z;
  EXPECT_NEAR(aim.y, eye.y, 1e-6);
  // The dot product over both lengths is the cosine of the angle between the view and the way to
  // the origin. It is 1 for the same direction and would be -1 for a camera facing straight away.
  EXPECT_NEAR((ax * ox + az * oz) / (std::hypot(ax, az) * std::hypot(ox, oz)), 1.0, 1e-6);
}

// A pan drag adds 0.01 per pixel on both axes to the pan it starts from: 10 and 4 pixels turn 0.3,
// 0.2 into 0.4, 0.24, and -30 pixels bring x back to 0. With Option the pan becomes 0, 0, and the
// 25 and -9 pixels of the last case add nothing to it.
TEST(TimeRoomPreview, PanDragsMoveThePanAndOptionResetsIt) {
  const struct {
    const char* what;
    uint32_t keys;
    int32_t dx, dy;
    double wantX, wantY;  // from 0.3, 0.2
  } cases[] = {
      {"10 and 4 pixels", 0, 10, 4, 0.4, 0.24},
      {"back by 30 pixels", 0, -30, 0, 0.0, 0.2},
      {"Option resets", kModOption, 0, 0, 0.0, 0.0},
      {"Option resets whatever the moves", kModOption, 25, -9, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    double x = -1, y = -1;
    int32_t picture = -1;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
      C3dBaseCamera* camera = room.PreviewCamera();
      camera->SetPan(0.3, 0.2);
      CImElement* pan = TimeRoomDriveProgram::Image(room, "pan");
      program.Drag(room, "pan", c.dx, c.dy, c.keys, [&, camera, pan](CConsole&) {
        x = camera->PanX();
        y = camera->PanY();
        // Read in the drag's callback, where the button must already be back on picture 0; the
        // start value of -1 shows a callback that did not run.
        picture = pan->Index();
      });
    });
    EXPECT_NEAR(x, c.wantX, 1e-12);
    EXPECT_NEAR(y, c.wantY, 1e-12);
    EXPECT_EQ(picture, 0) << "the pan button gets its picture back";
  }
}

// Fitting undoes zoom, pan, turn and place, then turns the camera towards the middle of the listed
// objects' bounds. The test spoils each of these first, and empties the object list down to known
// objects so that the middle can be computed independently.
TEST(TimeRoomPreview, FitInViewGoesBackToTheStartAndAimsAtTheScene) {
  const struct {
    const char* what;
    bool sphere;
  } cases[] = {
      {"only the main camera: it aims at the main camera", false},
      {"the main camera and a sphere: at the middle of both", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    C3dVector position, aim, centre;
    double zoom = 0, pan = 1;
    uint32_t flags = 0;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
      // Nothing but the main camera (and a sphere when asked) is left in the object list.
      CObjectTable& objects = w.ObjectTable();
      C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
      C3dObject* sphere = nullptr;
      if (c.sphere) {
        ASSERT_EQ(w.CreateObject(sphere, &C3dSphere::Create, true), 0);
        sphere->SetWorldPosition(C3dVector(12.0, 1.0, 8.0));
        // The sphere has to be in the object list before the others are taken out, since fitting
        // is expected to count it.
        ASSERT_EQ(w.RebuildObjectLists(), 0);
        ASSERT_GE(objects.IndexOf(sphere), 0);
      }
      // Walking from the end keeps the indices still to be visited valid after a removal. The
      // index is unsigned, so it is tested before it is decremented; a condition of i >= 0 would
      // never end the loop.
      for (uint32_t i = objects.Count(); i-- > 0;)
        if (objects.At(i) != main && objects.At(i) != sphere) objects.RemoveAt(i, 1);
      // The target is the middle of the joint box in world space, which in general is not the mean
      // of the two objects' positions.
      C3dBox box = main->GetWorldBounds();
      if (sphere) box.Union(sphere->GetWorldBounds());
      centre = (box.min + box.max) * 0.5;
      C3dBaseCamera* camera = room.PreviewCamera();
      // Everything fitting must reset is moved off its start value here, while the origin flag set
      // last must survive. Without these changes a button that did nothing could pass the checks
      // on place, zoom and pan.
      camera->SetZoom(3.0, 3.0);
      camera->SetPan(0.5, 0.5);
      camera->AddYaw(1.0);
      camera->UpdateOrientation();
      camera->SetWorldPosition(C3dVector(5.0, 5.0, 5.0));
      camera->SetFlags(C3dObject::kShowOrigin, true);
      EXPECT_EQ(TimeRoomProgram::Send(room, "fit in view"), 26);
      position = PreviewCameraEye(*camera);
      camera->GetAimPoint(aim);
      zoom = camera->ZoomX();
      pan = camera->PanX();
      flags = camera->Flags();
    });
    // The director's start place: the basis (0, 3, -14.1421) turned by the yaw of -45 degrees.
    EXPECT_NEAR(position.x, 10.0, 1e-4);
    EXPECT_NEAR(position.y, 3.0, 1e-9);
    EXPECT_NEAR(position.z, -10.0, 1e-4);
    // Exact comparison is right here: zoom and pan are put back to fixed values and not reached by
    // arithmetic.
    EXPECT_EQ(zoom, 1.0);
    EXPECT_EQ(pan, 0.0);
    EXPECT_TRUE(flags & C3dObject::kShowOrigin) << "fitting keeps the flags";
    // The aim line runs from the camera through the centre.
    const C3dVector toCentre = centre + position * -1.0, toAim = aim + position * -1.0;
    const double lc = std::sqrt(toCentre.x * toCentre.x + toCentre.y * toCentre.y + toCentre.z * toCentre.z);
    const double la = std::sqrt(toAim.x * toAim.x + toAim.y * toAim.y + toAim.z * toAim.z);
    // Both lengths are divisors below, and a very short line would give no dependable direction. A
    // cosine within 1e-6 of 1 allows an angle of about 0.0014 radians.
    ASSERT_GT(lc, 1.0);
    ASSERT_GT(la, 0.1);
    EXPECT_NEAR((toCentre.x * toAim.x + toCentre.y * toAim.y + toCentre.z * toAim.z) / (lc * la), 1.0, 1e-6);
  }
}

// The render preview button toggles between the room's own camera and the main camera. While the
// main camera is looked through, the zoom, fit, orbit, pan and dot controls must leave the room's
// own camera as it was, and a second press brings it back into use.
TEST_F(TimeRoomDriveTest, WithoutItsOwnCameraThePreviewLooksThroughTheMainCameraAndItsControlsRest) {
  RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow& w, CTimeContext&) {
    C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
    C3dBaseCamera* own = room.PreviewCamera();
    ASSERT_TRUE(room.PreviewOwnCamera());
    EXPECT_EQ(room.ViewCamera(), own);
    EXPECT_FALSE(main->Flags() & C3dObject::kInactive) << "the main camera shows in the preview";
    EXPECT_EQ(Send(room, "render preview"), 26);
    EXPECT_FALSE(room.PreviewOwnCamera());
    EXPECT_EQ(room.ViewCamera(), main);
    EXPECT_EQ(w.WireframeView()->ViewCamera(), main);
    EXPECT_TRUE(main->Flags() & C3dObject::kInactive) << "the camera looked through is not drawn";
    // These values differ from the reset state, so a zoom step, a fit or a pan that slipped
    // through would show in them.
    own->SetZoom(2.0, 2.0);
    own->SetPan(0.1, 0.1);
    const double yaw = own->Yaw();
    // The resting buttons still answer 26; resting means that they change nothing, not that the
    // message goes unanswered.
    for (const char* control : {"zoom in", "zoom out", "fit in view"}) EXPECT_EQ(Send(room, control), 26);
    // Each gesture is started from the callback of the one before, so the pan drag begins after
    // the orbit drag has ended, and the checks run after all three.
    Drag(room, "preview screen area", 20, 7, 0, [&, own, main, yaw](CConsole&) {
      Drag(room, "pan", 20, 7, 0, [&, own, main, yaw](CConsole&) {
        Click(room, "memory dot 2", 0, [&, own, main, yaw](CConsole&) {
          EXPECT_EQ(own->ZoomX(), 2.0);
          EXPECT_EQ(own->PanX(), 0.1);
          EXPECT_EQ(own->Yaw(), yaw);
          EXPECT_TRUE(room.MemoryDotCameras().empty()) << "the dots neither store nor recall";
          EXPECT_EQ(room.MemoryDot(2)->Index(), 0);
          // Back to its own camera: the main camera shows again.
          EXPECT_EQ(Send(room, "render preview"), 26);
          EXPECT_EQ(room.ViewCamera(), own);
          EXPECT_EQ(w.WireframeView()->ViewCamera(), own);
          EXPECT_FALSE(main->Flags() & C3dObject::kInactive);
        });
      });
    });
  });
}

// With kStored the first press stores the camera at firstYaw, the camera is turned by 0.5, and the
// second press acts with the case's keys. With kUnset only the turn and that one press take place.
// A recall therefore shows as the camera returning to firstYaw, and a store as the dot holding
// firstYaw + 0.5.
TEST(TimeRoomMemoryDots, PressesStoreRecallAndClearThePreviewCamera) {
  enum Before { kUnset, kStored };
  const struct {
    const char* what;
    Before before;
    uint32_t keys;
    bool wantSet;
    bool wantYawBack;       // the preview camera got the stored yaw back
    bool wantStoredTurned;  // the dot holds the camera as turned after the first store
  } cases[] = {
      {"an unset dot stores", kUnset, 0, true, false, true},
      {"Option on an unset dot stores as well", kUnset, kModOption, true, false, true},
      {"a set dot gives its camera back", kStored, 0, true, true, false},
      {"Option on a set dot clears it", kStored, kModOption, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    bool set = false, stored = false;
    double yaw = 0, storedYaw = 0, firstYaw = 0;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
      C3dBaseCamera* camera = room.PreviewCamera();
      firstYaw = camera->Yaw();
      CImElement* dot = room.MemoryDot(3);
      auto check = [&, camera, dot](CConsole&) {
        set = dot->Index() == 1 && dot->ImOpacity() == 1.0;
        yaw = camera->Yaw();
        // The size is tested first because the camera list is empty until something is stored, and
        // an entry in it may be null.
        stored = room.MemoryDotCameras().size() > 3 && room.MemoryDotCameras()[3];
        storedYaw = stored ? room.MemoryDotCameras()[3]->Yaw() : 0.0;
      };
      auto second = [&, camera, check](CConsole&) {
        camera->AddYaw(0.5);
        camera->UpdateOrientation();
        program.Click(room, "memory dot 3", c.keys, check);
      };
      if (c.before == kStored) {
        program.Click(room, "memory dot 3", 0, second);
      } else {
        // No press comes before this one, so the step is called directly with the console in place
        // of a click's callback.
        second(program.appl.Console());
      }
    });
    EXPECT_EQ(set, c.wantSet);
    // This holds for the Option clear too: clearing resets the dot's look, while the stored camera
    // stays in the list.
    EXPECT_TRUE(stored);
    // The preview camera gets the stored one back, or stays as turned.
    EXPECT_NEAR(yaw, c.wantYawBack ? firstYaw : firstYaw + 0.5, 1e-12);
    EXPECT_NEAR(storedYaw, c.wantStoredTurned ? firstYaw + 0.5 : firstYaw, 1e-12);
  }
}

// A store needs room in the list and a new camera, and the room can be told to fail at either. In
// both cases the press returns 9 and the dot keeps its unset look, so a later press can store
// normally.
TEST(TimeRoomMemoryDots, AStoreWithoutMemoryLeavesTheDotUnset) {
  enum Shortage { kNoSlot, kNoCamera };
  const struct {
    const char* what;
    Shortage shortage;
  } cases[] = {
      {"the dot list cannot grow", kNoSlot},
      {"no camera can be made", kNoCamera},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    bool setAfterFailure = true, setAfterRetry = false, retryRecalls = true;
    int32_t failure = 0, retry = -1;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
      (c.shortage == kNoSlot ? room.failCameraSlots : room.failCameras) = true;
      CImElement* dot = room.MemoryDot(5);
      CElement* out = nullptr;
      const CEvent press{};
      failure = CTimeRoom::MemoryDotButtonDown(dot, &out, {0, 0}, press);
      // True if a single sign of a set dot is found, whether the room's own answer, the picture or
      // the opacity.
      setAfterFailure = room.MemoryDotIsSet(dot) || dot->Index() != 0 || dot->ImOpacity() != 0.0;
      // Memory back: even shown as set, a dot without a camera counts as unset, so the next press
      // stores rather than recalls.
      room.failCameraSlots = room.failCameras = false;
      dot->SetIndex(1, false);
      dot->SetImOpacity(1.0, false);
      C3dBaseCamera* camera = room.PreviewCamera();
      camera->AddYaw(0.25);
      camera->UpdateOrientation();
      const double turned = camera->Yaw();
      retry = CTimeRoom::MemoryDotButtonDown(dot, &out, {0, 0}, press);
      setAfterRetry = room.MemoryDotIsSet(dot);
      // The turn by 0.25 separates the outcomes: after a store both the camera and the dot hold
      // the turned yaw, while a recall would have moved the camera away from it.
      retryRecalls = camera->Yaw() != turned || room.MemoryDotCameras()[5]->Yaw() != turned;
    });
    EXPECT_EQ(failure, 9);
    EXPECT_FALSE(setAfterFailure);
    EXPECT_EQ(retry, 0) << "the dot's message reaches nobody who answers";
    EXPECT_TRUE(setAfterRetry);
    EXPECT_FALSE(retryRecalls);
  }
}

}  // namespace

namespace {

// Hovering raises an unset dot's opacity from 0 to 1 and leaving takes it back. A set dot has
// opacity 1 throughout and also stays the room's hovered dot after the pointer has gone, so
// hoveredAfter is expected to equal c.store. Through the main camera the dot is neither lit nor
// recorded as hovered.
TEST(TimeRoomMemoryDots, HoverLightsADotUntilThePointerLeavesUnlessItIsSet) {
  const struct {
    const char* what;
    bool store;
    bool ownCamera;
    double lit, after;  // opacity on the dot, then after leaving it
  } cases[] = {
      {"an unset dot lights and goes out", false, true, 1.0, 0.0},
      {"a set dot stays lit", true, true, 1.0, 1.0},
      {"through the main camera nothing lights", false, false, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    double lit = -1, after = -1;
    bool hoveredOn = false, hoveredAfter = true;
    program.RunOpened([&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
      CImElement* dot = room.MemoryDot(6);
      if (c.store) {
        ASSERT_EQ(room.StoreMemoryDot(6), 0);
        // The store is called directly and not by a press, so the picture of a set dot is put on
        // by hand; the stored camera and the picture together make the dot count as set.
        dot->SetIndex(1, false);
      }
      if (!c.ownCamera) {
        EXPECT_EQ(TimeRoomProgram::Send(room, "render preview"), 26);
      }
      const QPoint on = TimeRoomDriveProgram::Centre(room, "memory dot 6");
      const QPoint away = TimeRoomDriveProgram::Centre(room, "timeline area");
      // The waits after each move give the program time to handle the hover before the opacity is
      // read.
      program.Script()
          .WaitMs(20)
          .MoveTo(on)
          .WaitMs(100)
          .Then([&, dot](CConsole&) {
            lit = dot->ImOpacity();
            hoveredOn = room.HoveredMemoryDot() == dot;
          })
          .MoveTo(away)
          .WaitMs(100)
          .Then([&, dot](CConsole&) {
            after = dot->ImOpacity();
            hoveredAfter = room.HoveredMemoryDot() == dot;
          });
    });
    EXPECT_EQ(lit, c.lit);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(hoveredOn, c.ownCamera);
    EXPECT_EQ(hoveredAfter, c.store);
  }
}

}  // namespace
