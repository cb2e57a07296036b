// The real-time view in the program on the headless backend: made at start-up without a context,
// started as the display starts it, its context types, projection, depth range and camera, its
// input, and what it answers without a view.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "DocWindowFixture.h"
#include "RealtimeScene.h"
#include "app/CElementMessage.h"
#include "app/CUICommandFunction.h"
#include "app/CUIController.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "ostrum/COSMesaContext.h"
#include "ostrum/COstrumEnv.h"
#include "materials/C3dBaseMaterial.h"
#include "quorl/QuorlClock.h"
#include "scene/CElementTable.h"

namespace {

using RealtimeView = DocWindowTest;

int32_t IndexInZOrder(const CConsole& console, const CCanvas* canvas) {
  const auto& z = console.ZOrder();
  for (size_t i = 0; i < z.size(); ++i)
    if (z[i] == canvas) return int32_t(i);
  return -1;
}

void Frame(CDocWindow& w) {
  w.RedrawView(true);
  w.UpdateViewProjection();
  ASSERT_EQ(w.UpdateView(false), 0);
}

TEST_F(RealtimeView, ExistsFromStartUpWithoutAContextUntilShutDown) {
  bool made = false, active = true, suspended = true;
  int32_t context = 0, projection = 0;
  RunWithWindow([&](CDocWindow&) {
    made = CRealtimeView::Instance() != nullptr;
    context = CRealtimeView::CurrentContext();
    active = CRealtimeView::IsActive();
    CRealtimeView::SetSuspended(true);  // no context: stays false
    suspended = CRealtimeView::IsSuspended();
    projection = CRealtimeView::UpdateProjection();
  });
  ASSERT_EQ(runResult, 0);
  EXPECT_TRUE(made);
  EXPECT_EQ(context, 0xFFFF);
  EXPECT_FALSE(active);
  EXPECT_FALSE(suspended);
  EXPECT_EQ(projection, 6);
  EXPECT_EQ(CRealtimeView::Instance(), nullptr) << "shut-down deletes it";
}

// The display's steps: a context, the view image's place, the fill mode, the start. The view's
// canvas lies on the view image right in front of the document window and shows the kernel's
// picture; the document window draws through it.
TEST_F(RealtimeView, StartedItLiesOverTheViewImageAndShowsTheKernelPicture) {
  RunWithWindow([&](CDocWindow& w) {
    AddColouredCube(w, PointAheadOfView(w, 12.0), 2.0, 1, 0, 0);
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    CRealtimeView* view = CRealtimeView::Instance();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(CRealtimeView::IsActive());
    EXPECT_TRUE(view->Ready());
    EXPECT_EQ(CRealtimeView::CurrentContext(), 0);
    EXPECT_EQ(view->Location(), w.DocImageDesktopRect());
    EXPECT_EQ(view->Area(), w.DocImageDesktopRect());
    EXPECT_EQ(IndexInZOrder(appl.Console(), view), IndexInZOrder(appl.Console(), &w) + 1);
    Frame(w);
    auto* context = dynamic_cast<COSMesaContext*>(view->Context());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->Width(), view->Area().Width());
    EXPECT_EQ(context->Height(), view->Area().Height());
    const CImage& picture = view->Destination();
    int32_t cx = 0, cy = 0;
    view->ProjectPoint(PointAheadOfView(w, 12.0), cx, cy);
    for (const QPoint p : {QPoint{cx, cy}, QPoint{3, 3}, QPoint{picture.Width() - 2, picture.Height() / 3}})
      EXPECT_EQ(picture.Pixel(p.x, p.y), context->PixelAt(p.x, p.y)) << p.x << "," << p.y;
    // The cube faces the view in its material's red; the desktop shows the view's picture.
    const uint32_t centre = picture.Pixel(cx, cy);
    EXPECT_GT((centre >> 16) & 0xFF, 100u);
    EXPECT_GT((centre >> 16) & 0xFF, 2 * ((centre >> 8) & 0xFF));
    EXPECT_GT((centre >> 16) & 0xFF, 2 * (centre & 0xFF));
    appl.Console().Update();
    const QPoint desktop = view->LocalToQuorlDesktop({cx, cy});
    EXPECT_EQ(appl.Console().ReadPixel(desktop) & 0xFFFFFF, centre & 0xFFFFFF);

    // Showing the picture stops the view; the scene coming back starts it again.
    w.ToggleImageMode();
    EXPECT_FALSE(CRealtimeView::IsActive());
    EXPECT_TRUE(CRealtimeView::IsSuspended());
    EXPECT_FALSE(view->Ready());
    w.ToggleImageMode();
    EXPECT_TRUE(CRealtimeView::IsActive());
    EXPECT_FALSE(CRealtimeView::IsSuspended());
    EXPECT_TRUE(view->Ready());
  });
  ASSERT_EQ(runResult, 0);
}

// A press on any of the control palette's camera controls while the rendered picture shows brings
// the scene back, and with it the real-time view the picture had stopped.
TEST_F(RealtimeView, ACameraControlPressedOverThePictureStartsTheViewAgain) {
  const char* const controls[] = {"banking button",    "field of view button", "camera XY control",
                                  "camera XZ control", "camera YZ control",    "trackball control"};
  struct Seen {
    bool picture = false, scene = false, active = false, suspended = true;
  };
  Seen seen[std::size(controls)];
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    for (size_t i = 0; i < std::size(controls); ++i) {
      Seen& s = seen[i];
      w.ToggleImageMode();
      s.picture = (w.DisplayMode() & CDocWindow::kRenderDisplay) && CRealtimeView::IsSuspended();
      for (int32_t kind : {CElementMessage::kDragBegin, CElementMessage::kDragEnd}) {
        CElementMessage m(kind, controls[i], nullptr, "control palette", CElementMessage::kBroadcast);
        ASSERT_EQ(w.HandleElementMessage(m), kResultHandled) << controls[i];
      }
      s.scene = !(w.DisplayMode() & CDocWindow::kRenderDisplay);
      s.active = CRealtimeView::IsActive();
      s.suspended = CRealtimeView::IsSuspended();
    }
  });
  ASSERT_EQ(runResult, 0);
  for (size_t i = 0; i < std::size(controls); ++i) {
    SCOPED_TRACE(controls[i]);
    EXPECT_TRUE(seen[i].picture) << "the picture showed and stopped the view";
    EXPECT_TRUE(seen[i].scene);
    EXPECT_TRUE(seen[i].active) << "the real-time view runs again";
    EXPECT_FALSE(seen[i].suspended);
  }
}

// A cube that, once armed, takes a third of a second of the clock to be drawn.
class SlowToDrawCube : public C3dCube {
 public:
  FourCC GetFamily() const override {
    if (slowOnce) {
      slowOnce = false;
      QuorlClock::Advance(300);
    }
    return C3dCube::GetFamily();
  }
  mutable bool slowOnce = false;
};

// A key pressed while a frame is drawn stops the frame half way; the frame is drawn whole once
// the key has been taken, without anything else changing.
TEST_F(RealtimeView, AFrameAKeyCutShortIsDrawnWholeAtTheNextBeat) {
  RunWithWindow([&](CDocWindow& w) {
    auto* slow = new SlowToDrawCube;
    w.Model().Elements().Add(slow);
    slow->SetSize(C3dVector(0.5, 0.5, 0.5));
    slow->SetWorldPosition(PointAheadOfView(w, 40.0));
    const C3dVector redAt = PointAheadOfView(w, 12.0);
    AddColouredCube(w, redAt, 2.0, 1, 0, 0);
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    Frame(w);
    CRealtimeView* view = CRealtimeView::Instance();
    ASSERT_NE(view, nullptr);
    int32_t cx = 0, cy = 0;
    view->ProjectPoint(redAt, cx, cy);
    auto red = [&] {
      const uint32_t p = view->Destination().Pixel(cx, cy);
      return ((p >> 16) & 0xFF) > 100 && ((p >> 16) & 0xFF) > 2 * ((p >> 8) & 0xFF);
    };
    ASSERT_TRUE(red()) << "the red cube is drawn in a frame nobody stops";

    // The slow cube is drawn before the red one: a key waiting then stops the frame there.
    CEvent key;
    key.kind = CEvent::kKeyDown, key.key = 'A', key.character = 'a';
    appl.Console().Post(key);
    slow->slowOnce = true;
    Frame(w);
    ASSERT_FALSE(red()) << "the frame was not cut short: the test shows nothing";

    CEvent taken;
    ASSERT_TRUE(appl.Console().TakeEvent(CEvent::Mask(CEvent::kKeyDown), taken));
    ASSERT_EQ(w.UpdateView(false), 0);
    EXPECT_TRUE(red()) << "the frame stays cut short";
  });
  ASSERT_EQ(runResult, 0);
}

TEST_F(RealtimeView, SwitchingContextsKeepsOrReplacesTheContext) {
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    CRealtimeView* view = CRealtimeView::Instance();
    Frame(w);
    const CContextBase* first = view->Context();
    const CImage before = view->Destination();
    EXPECT_EQ(CRealtimeView::SwitchContext(0), 0);
    EXPECT_EQ(view->Context(), first);
    EXPECT_TRUE(view->Ready()) << "the same type changes nothing";
    for (int32_t unavailable : {3, 6, 7, -1}) {
      EXPECT_EQ(CRealtimeView::SwitchContext(unavailable), 6) << unavailable;
      EXPECT_EQ(view->Context(), first);
      EXPECT_EQ(CRealtimeView::CurrentContext(), 0);
    }
    EXPECT_TRUE(view->Ready());
    EXPECT_EQ(view->Destination().Pixel(5, 5), before.Pixel(5, 5)) << "the picture stays";
    EXPECT_EQ(view->Destination().Pixel(100, 80), before.Pixel(100, 80));

    CRealtimeView::SetSuspended(true);
    EXPECT_TRUE(CRealtimeView::IsSuspended());
    ASSERT_EQ(CRealtimeView::SwitchContext(2), 0);
    EXPECT_EQ(CRealtimeView::CurrentContext(), 2);
    EXPECT_EQ(view->Context()->ContextType(), 2);
    EXPECT_FALSE(view->Ready());
    EXPECT_FALSE(CRealtimeView::IsSuspended());
    EXPECT_FALSE(COstrum::IsContextLoaded(0)) << "the old type's support went with its context";
    EXPECT_EQ(COstrum::ostrumenv().Count(COstrum::kKindContext), 1);
    // Type 2 keeps its mode value at 3 after a move, and draws square handle points itself.
    ASSERT_EQ(CRealtimeView::SetArea(w.DocImageDesktopRect()), 0);
    EXPECT_EQ(view->Context()->ModeValue(), 3);
    EXPECT_FALSE(view->Context()->Option(CContextBase::kOptionRoundPoints));
    ASSERT_EQ(CRealtimeView::Start(), 0);
    EXPECT_TRUE(view->Ready());
    EXPECT_EQ(view->Context()->State().pointSize, 4.0f);
    ASSERT_EQ(CRealtimeView::SwitchContext(1), 0);
    EXPECT_TRUE(view->Context()->Option(CContextBase::kOptionRoundPoints));
    EXPECT_FALSE(view->Context()->Option(CContextBase::kOptionDither));
  });
  ASSERT_EQ(runResult, 0);
}

TEST_F(RealtimeView, OutlinesAndFilledSetTheKernelForEachContextType) {
  RunWithWindow([&](CDocWindow& w) {
    for (int32_t type : {0, 1}) {
      ASSERT_EQ(w.StartRealtimeDisplay(type, CRealtimeView::kOutlines), 0);
      CRealtimeView* view = CRealtimeView::Instance();
      const COstrumDrawState& s = view->Context()->State();
      EXPECT_TRUE(view->DrawState().lineMode);
      EXPECT_EQ(s.polygonMode[1], 1);
      EXPECT_EQ(s.polygonMode[0], 1) << "the render's fill takes both faces";
      EXPECT_FALSE(s.smoothShading);
      EXPECT_EQ(s.lineSmooth, type == 1);
      EXPECT_EQ(s.lineWidth, type == 1 ? 0.5f : 1.0f);
      EXPECT_EQ(view->Render()->PolyFill(), 1);
      ASSERT_EQ(CRealtimeView::SetFillMode(CRealtimeView::kFilled), 0);
      EXPECT_FALSE(view->DrawState().lineMode);
      EXPECT_EQ(s.polygonMode[0], 2);
      EXPECT_EQ(s.polygonMode[1], 2);
      EXPECT_TRUE(s.smoothShading);
      EXPECT_FALSE(s.lineSmooth);
      EXPECT_EQ(s.lineWidth, 1.0f);
    }
  });
  ASSERT_EQ(runResult, 0);
}

// 400 x 300 pixels and a horizontal field of view of pi/2: the kernel's vertical angle is
// 2 atan(tan(0.2 pi) x 0.75), about one radian; the camera's pan becomes a pixel offset.
TEST_F(RealtimeView, TheProjectionTakesTheVerticalAngleAndThePan) {
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    CRealtimeView* view = CRealtimeView::Instance();
    C3dBaseCamera* camera = w.ViewCamera();
    camera->SetFieldOfView(3.14159265358979 / 2.0);
    camera->SetPan(0.1, -0.05);
    const QRect area{100, 120, 500, 420};
    ASSERT_EQ(CRealtimeView::SetArea(area), 0);
    EXPECT_EQ(view->ViewCamera(), camera);
    const CFrustum& f = view->KernelCamera()->Frustum();
    EXPECT_NEAR(f.ViewAngle(), 2.0 * std::atan(std::tan(0.2 * 3.14159265358979) * 0.75), 1e-6);
    EXPECT_NEAR(f.ViewAngle(), 1.0, 0.01);
    EXPECT_EQ(f.FrustumRect(), (COptRect{0, 0, 400, 300}));
    EXPECT_EQ(view->Context()->Width(), 400);
    const CImage* dest = w.WireframeView()->Destination();
    ASSERT_NE(dest, nullptr);
    EXPECT_FLOAT_EQ(view->Context()->ProjectionOffsetX(), float(dest->Width() * 0.1));
    EXPECT_FLOAT_EQ(view->Context()->ProjectionOffsetY(), float(dest->Height() * -0.05));
    EXPECT_EQ(view->Location(), area);

    // The stored area again: only the camera is forgotten, and the projection waits for it.
    ASSERT_EQ(CRealtimeView::SetArea(area), 0);
    EXPECT_EQ(view->ViewCamera(), nullptr);
    EXPECT_EQ(CRealtimeView::UpdateProjection(), 6);
    camera->SetPan(0.0, 0.0);
  });
  ASSERT_EQ(runResult, 0);
}

// Near is half the nearest corner's depth (at least 0.5), far the farthest; with the depth cue
// off, an empty scene or a scene behind the camera, 0.5 and 2000.
TEST_F(RealtimeView, TheDepthRangeFollowsTheScene) {
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    CRealtimeView* view = CRealtimeView::Instance();
    Frame(w);
    // Only the objects of each case count: the document's own wait aside.
    CObjectTable& objects = w.ObjectTable();
    std::vector<C3dObject*> kept;
    for (uint32_t i = 0; i < objects.Count(); ++i) kept.push_back(objects.At(i));
    objects.Clear();
    C3dObject* cube = C3dCube::Create();
    w.Model().Elements().Add(cube);
    const double side = 0.001;
    cube->SetSize(C3dVector(side, side, side));
    struct {
      bool withCube;
      double ahead;
      bool depthCue;
      float nearPlane, farPlane;
    } cases[] = {{true, 10.0005, true, 5.0f, 10.001f},
                 {true, 0.6005, true, 0.5f, 0.601f},
                 {true, -0.6, true, 0.5f, 2000.0f},
                 {true, 10.0005, false, 0.5f, 2000.0f},
                 {false, 0.0, true, 0.5f, 2000.0f}};
    for (const auto& c : cases) {
      objects.Clear();
      if (c.withCube) {
        cube->SetWorldPosition(PointAheadOfView(w, c.ahead));
        objects.Append(cube, 1);
      }
      w.WireframeView()->SetDepthCue(c.depthCue);
      ASSERT_EQ(CRealtimeView::RenderFrame(false), 0);
      EXPECT_NEAR(view->KernelCamera()->Frustum().NearPlane(), c.nearPlane, 0.02)
          << c.ahead << " " << c.depthCue;
      EXPECT_NEAR(view->KernelCamera()->Frustum().FarPlane(), c.farPlane, 0.02)
          << c.ahead << " " << c.depthCue;
    }
    objects.Clear();
    for (C3dObject* o : kept) objects.Append(o, 1);
    w.RebuildObjectLists(true);
  });
  ASSERT_EQ(runResult, 0);
}

// The kernel camera stands where the view camera stands and looks where it looks; the back and
// bottom views take their fixed turns.
TEST_F(RealtimeView, TheKernelCameraFollowsTheViewCamera) {
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    CRealtimeView* view = CRealtimeView::Instance();
    Frame(w);
    const CMatrix& toCamera = view->Context()->ViewMatrix();
    float p[3];
    const C3dVector ahead = PointAheadOfView(w, 20.0);
    p[0] = float(ahead.x), p[1] = float(ahead.y), p[2] = float(ahead.z);
    toCamera.ApplyTo(p, 1);
    EXPECT_NEAR(p[0], 0.0f, 1e-3f);
    EXPECT_NEAR(p[1], 0.0f, 1e-3f);
    EXPECT_GT(p[2], 15.0f) << "in front of the kernel camera";

    struct {
      int32_t camera;
      CVector angles;
    } fixed[] = {{CDocWindow::kBackCamera, {0.0f, 3.1415927f, 0.0f}},
                 {CDocWindow::kBottomCamera, {-1.5707964f, 3.1415927f, 0.0f}}};
    for (const auto& c : fixed) {
      w.SetViewCamera(w.Camera(c.camera));
      Frame(w);
      const CTransform& t = view->KernelCamera()->Transform();
      EXPECT_EQ(t.Euler(), c.angles) << c.camera;
      // The fixed turn is the camera's own: the view's forward point lies ahead of the kernel's.
      const C3dVector a = PointAheadOfView(w, 20.0);
      float q[3] = {float(a.x), float(a.y), float(a.z)};
      view->Context()->ViewMatrix().ApplyTo(q, 1);
      EXPECT_NEAR(q[0], 0.0f, 1e-2f) << c.camera;
      EXPECT_NEAR(q[1], 0.0f, 1e-2f) << c.camera;
      EXPECT_GT(q[2], 15.0f) << c.camera;
    }
    w.SetViewCamera(w.Camera(CDocWindow::kDirectorCamera));
  });
  ASSERT_EQ(runResult, 0);
}

TEST_F(RealtimeView, PressesGoToTheWindowAndBeepWhileADialogIsUp) {
  int32_t modalAnswer = -1, beeps = 0, keyAnswer = 0;
  bool selected = false, suspendedByKey = false, underPointer = false, aimLineThere = true;
  RunWithWindow([&](CDocWindow& w) {
    // Through the main camera: another view shows the main camera's aim line across its middle.
    w.SetViewCamera(w.Camera(CDocWindow::kMainCamera));
    C3dObject* cube = AddColouredCube(w, PointAheadOfView(w, 12.0), 2.0, 1, 0, 0);
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    CRealtimeView* view = CRealtimeView::Instance();
    Frame(w);
    int32_t x = 0, y = 0;
    view->ProjectPoint(PointAheadOfView(w, 12.0), x, y);
    CEvent press;
    press.kind = CEvent::kButtonDown;
    press.where = view->LocalToQuorlDesktop({x, y});
    // The pointer rests where it pressed: the window picks under the pointer.
    CAppl::Appl()->MoveCursorTo(press.where);
    C3dVector hit;
    underPointer = w.ObjectUnderPointer(hit) == cube;
    aimLineThere = w.Camera(CDocWindow::kMainCamera) != w.ViewCamera();

    const int32_t beepsBefore = headless->Beeps();
    w.Function().RaiseModalLevel();
    modalAnswer = view->HandleButtonDown(press);
    w.Function().LowerModalLevel();
    beeps = headless->Beeps() - beepsBefore;
    EXPECT_FALSE(cube->IsSelected());

    view->HandleButtonDown(press);
    selected = cube->IsSelected();

    // Keys are the window's: Esc shows the picture, which suspends the view.
    CEvent esc;
    esc.kind = CEvent::kKeyDown;
    esc.key = kVkEscape;
    keyAnswer = view->HandleKeyDown(esc);
    suspendedByKey = CRealtimeView::IsSuspended() && !CRealtimeView::IsActive();
  });
  ASSERT_EQ(runResult, 0);
  EXPECT_EQ(modalAnswer, 0);
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(aimLineThere);
  EXPECT_TRUE(underPointer);
  EXPECT_TRUE(selected) << "a press over the cube picks it through the window's tool";
  EXPECT_EQ(keyAnswer, 26);
  EXPECT_TRUE(suspendedByKey);
}

// The heartbeat hands a pointer resting strictly inside the picture to the window's hover, and
// nothing while a dialog is up or the pointer is on the picture's edge or the view is hidden.
TEST_F(RealtimeView, TheHeartbeatHandsThePointerToTheWindowsHover) {
  std::vector<bool> shown;
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    CRealtimeView* view = CRealtimeView::Instance();
    const QRect a = view->Area();
    auto beatAt = [&](QPoint p, bool modal) {
      appl.Console().MoveCursorTo(p);
      w.ClearHoverInfo();
      if (modal) w.Function().RaiseModalLevel();
      CRealtimeView::Heartbeat(view, nullptr);
      if (modal) w.Function().LowerModalLevel();
      shown.push_back(w.HoverInfoShown());
    };
    const QPoint inside{a.left + 3, a.top + 3};  // clear of the main camera's aim line
    beatAt(inside, false);
    beatAt(inside, true);
    beatAt({a.left, inside.y}, false);
    beatAt({inside.x, a.bottom}, false);
    CRealtimeView::Stop();
    beatAt(inside, false);
  });
  ASSERT_EQ(runResult, 0);
  EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false, false}));
}

// A start-up that fails after the view was made never reaches the shut-down: the peers that made
// it (and that it asks for the document window) take it along.
TEST(RealtimeViewPeers, ThePeersThatMadeTheViewDeleteItWithThem) {
  CUIController controller;
  {
    CProgramPeers peers(controller);
    ASSERT_EQ(peers.CreateRealtimeView(), 0);
    ASSERT_NE(CRealtimeView::Instance(), nullptr);
    EXPECT_EQ(CRealtimeView::Instance()->DocWindow(), nullptr);
  }
  EXPECT_EQ(CRealtimeView::Instance(), nullptr);
}

TEST_F(RealtimeView, WithoutAViewEachOperationGivesItsAnswer) {
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(w.StartRealtimeDisplay(0, CRealtimeView::kFilled), 0);
    ASSERT_EQ(CRealtimeView::DeleteInstance(), 0);
    EXPECT_EQ(COstrum::ostrumenv().Count(COstrum::kKindContext), 0) << "its context went with it";
    EXPECT_EQ(CRealtimeView::SetArea({0, 0, 10, 10}), 6);
    EXPECT_EQ(CRealtimeView::Start(), 6);
    EXPECT_EQ(CRealtimeView::SetFillMode(1), 6);
    EXPECT_EQ(CRealtimeView::Stop(), 0);
    EXPECT_EQ(CRealtimeView::SwitchContext(0), 9);
    EXPECT_EQ(CRealtimeView::SetPlaybackMode(true), 9);
    EXPECT_EQ(CRealtimeView::UpdateProjection(), 6);
    EXPECT_EQ(CRealtimeView::RenderFrame(false), 0);
    EXPECT_EQ(CRealtimeView::RebuildFromDocument(), 0);
    EXPECT_EQ(CRealtimeView::CurrentContext(), 0xFFFF);
    EXPECT_FALSE(CRealtimeView::IsActive());
    EXPECT_FALSE(CRealtimeView::IsSuspended());
    Frame(w);  // the window draws its wireframes again
    EXPECT_EQ(CRealtimeView::CreateInstance(nullptr, [this] { return peers.Window(); }), 0);
    CRealtimeView* made = CRealtimeView::Instance();
    EXPECT_EQ(CRealtimeView::CreateInstance(nullptr, {}), 0);
    EXPECT_EQ(CRealtimeView::Instance(), made) << "an existing view is kept";
    EXPECT_TRUE(made->Subscribed());
  });
  ASSERT_EQ(runResult, 0);
}

}  // namespace
