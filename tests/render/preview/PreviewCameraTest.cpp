#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "PreviewSceneFixture.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CScriptDriver.h"
#include "quorl/CWinAppl.h"
#include "render/sky/C3dBaseSky.h"

using namespace preview_test;

namespace {

constexpr int32_t kWidth = 32;
constexpr int32_t kHeight = 24;
const QRect kWhole{0, 0, kWidth, kHeight};
// About -pi/4, but the digits matter: EXPECT_DOUBLE_EQ allows only 4 units in the last place, and
// the exact -pi/4 lies about 1.5e-13 away, far outside that.
constexpr double kStartYaw = -0.7853981633973;

// The user of a drag, one input state per wireframe drawn: the drag draws once per pass, so
// each pass sees the next state; the last state holds.
struct ScriptedUser : CApplBackend {
  // The list must hold at least one state before the first poll: for an empty one size() - 1 wraps
  // round and the index runs past the end. With three states and step 5 the result is index 2.
  CInputState InputState() override { return states[std::min(step, states.size() - 1)]; }
  std::vector<CInputState> states;
  size_t step = 0;
};

CInputState Held(QPoint at, bool control = false, bool option = false) {
  CInputState s;
  s.button = true;
  s.pointer = at;
  s.control = control;
  s.option = option;
  return s;
}

CInputState Released() { return CInputState{}; }

struct DragScene {
  DragScene() {
    auto stand = std::make_unique<StandInWireframe>();
    // The scene takes ownership below, so this raw pointer is valid only as long as the scene
    // keeps the view.
    view = stand.get();
    view->onDraw = [this](int32_t draws) { user.step = size_t(draws); };
    scene.SetWireframeView(std::move(stand));
    EXPECT_EQ(scene.Build(kWidth, kHeight, true, true, CPreviewScene::kCurrent), kResultOK);
    EXPECT_EQ(scene.Render(nullptr, kWhole), kResultOK);
    appl.SetBackend(&user);
  }
  // Members are destroyed in reverse order, user before appl, so the application must let go of
  // the backend first.
  ~DragScene() { appl.SetBackend(nullptr); }
  // Horizontal distance from the y axis; the eye's height is left out, so this equals the orbit
  // radius only while the pitch is 0.
  double EyeDistance() {
    const C3dVector& e = scene.Renderer().Eye();
    return std::sqrt(e.x * e.x + e.z * e.z);
  }
  // Both counters restart together because onDraw copies the draw count into step; a count left
  // from an earlier drag would skip states. For {Held, Released} the first pass reads index 0, its
  // draw sets step to 1, and the second pass sees the release.
  int32_t Drag(std::vector<CInputState> states) {
    user.states = std::move(states);
    user.step = 0;
    view->draws = 0;
    return scene.DragCamera(press, &destination, kWhole);
  }

  CAppl appl;
  ScriptedUser user;
  CPreviewScene scene;
  StandInWireframe* view = nullptr;
  CImage screen{kWidth, kHeight};
  CDeviceContext destination{&screen};
  const QPoint press{200, 150};
};

}  // namespace

TEST(PreviewCamera, BuildHandsTheViewItsListCameraAndPicture) {
  DragScene drag;
  EXPECT_EQ(drag.view->objects, &drag.scene.Objects());
  EXPECT_EQ(drag.view->camera, drag.scene.Camera());
  EXPECT_EQ(drag.view->destination, drag.scene.Picture());
  EXPECT_GE(drag.view->setups, 1);
  drag.screen.SetIVs(0x00FFFFFFu);
  ASSERT_EQ(drag.scene.DrawWireframe(&drag.destination, kWhole), kResultOK);
  EXPECT_EQ(drag.view->draws, 1);
  EXPECT_EQ(drag.screen.Pixel(5, 5) & 0xFFFFFFu, StandInWireframe::kBackground);
  // A failing setup must come back from DrawWireframe with its own code, while a scene that has no
  // view at all reports kResultNotValid.
  drag.view->setupResult = kResultOutOfMemory;
  EXPECT_EQ(drag.scene.DrawWireframe(&drag.destination, kWhole), kResultOutOfMemory);

  CPreviewScene withoutView;
  ASSERT_EQ(withoutView.Build(kWidth, kHeight, true, true, CPreviewScene::kSphere), kResultOK);
  EXPECT_EQ(withoutView.DrawWireframe(&drag.destination, kWhole), kResultNotValid);
}

TEST(PreviewCamera, APointerHeldStillOnlyRedrawsAndTheReleaseRestartsTheFrame) {
  DragScene drag;
  ASSERT_FALSE(drag.scene.Renderer().Pending());
  const C3dVector eye = drag.scene.Renderer().Eye();
  ASSERT_EQ(drag.Drag({Held(drag.press), Released()}), kResultOK);
  EXPECT_EQ(drag.view->draws, 1);
  EXPECT_DOUBLE_EQ(drag.scene.Camera()->Yaw(), kStartYaw);
  EXPECT_DOUBLE_EQ(drag.scene.Camera()->Pitch(), 0.0);
  EXPECT_NEAR(drag.scene.Renderer().Eye().x, eye.x, 1e-12);
  EXPECT_TRUE(drag.scene.Renderer().Pending());
  // Finishes the frame, so that the Pending() check after the next drag shows whether that drag
  // restarted it.
  EXPECT_EQ(drag.scene.Render(nullptr, kWhole), kResultOK);

  // A button already up drags nothing and keeps the frame.
  ASSERT_EQ(drag.Drag({Released()}), kResultOK);
  EXPECT_EQ(drag.view->draws, 0);
  EXPECT_FALSE(drag.scene.Renderer().Pending());
}

TEST(PreviewCamera, DraggingTurnsMovesAndResetsTheCamera) {
  DragScene drag;
  const QPoint p = drag.press;
  // Plain: yaw and pitch follow the pointer, which goes back to the press point after each
  // move; the eye orbits at the same distance.
  ASSERT_EQ(drag.Drag({Held(p), Held({p.x + 10, p.y - 5}), Held(p), Released()}), kResultOK);
  // One pixel turns the camera by 0.01 radians: 10 across gives 0.1 and -5 down gives -0.05. The
  // third state puts the pointer back on the press point; were that counted as a move, both angles
  // would return to their start.
  EXPECT_NEAR(drag.scene.Camera()->Yaw(), kStartYaw + 0.1, 1e-12);
  EXPECT_NEAR(drag.scene.Camera()->Pitch(), -0.05, 1e-12);
  EXPECT_EQ(drag.view->draws, 3);
  // Turning keeps the eye's squared distance from the origin, 1.25^2 + 4.596^2 = 22.6875, whatever
  // the angles, so the start position can stand here without its yaw.
  const C3dVector orbit(0.0, 1.25, -4.596194077713);
  const C3dVector& turned = drag.scene.Renderer().Eye();
  EXPECT_NEAR(Dot(turned, turned), Dot(orbit, orbit), 1e-9);
  EXPECT_GT(std::abs(turned.y - 1.25), 0.1);
  int32_t x = 0, y = 0;  // still looking at the shown object
  ASSERT_TRUE(PixelOf(drag.scene, C3dVector(0.0, 1.25, 0.0), x, y));
  EXPECT_EQ(x, kWidth / 2);
  ASSERT_EQ(drag.scene.Render(nullptr, kWhole), kResultOK);

  // Ctrl: the pointer's vertical motion moves the eye in and out.
  ASSERT_EQ(drag.Drag({Held(p, true), Held({p.x, p.y + 10}, true), Released()}), kResultOK);
  EXPECT_NEAR(drag.scene.Camera()->Yaw(), kStartYaw + 0.1, 1e-12);
  // Ten pixels down at 0.02 units each bring the eye 0.2 closer. The camera is still turned from
  // the first drag, hence the comparison of lengths rather than coordinates.
  const C3dVector start(0.0, 1.25, -4.596194077713 + 0.2);
  const C3dVector& eye = drag.scene.Renderer().Eye();
  EXPECT_NEAR(Dot(eye, eye), Dot(start, start), 1e-9);

  // Alt at the press puts the camera back where the scene started.
  ASSERT_EQ(drag.Drag({Held(p, false, true), Released()}), kResultOK);
  EXPECT_DOUBLE_EQ(drag.scene.Camera()->Yaw(), kStartYaw);
  EXPECT_DOUBLE_EQ(drag.scene.Camera()->Pitch(), 0.0);
  // With the pitch back at 0 the horizontal distance is the whole radius, 3.25 x sqrt(2), so the
  // 0.2 of the Ctrl drag is gone as well.
  EXPECT_NEAR(drag.EyeDistance(), 4.596194077713, 1e-9);
  EXPECT_TRUE(drag.scene.Renderer().Pending());
  ASSERT_EQ(drag.scene.Render(nullptr, kWhole), kResultOK);
  ASSERT_TRUE(PixelOf(drag.scene, C3dVector(0.0, 1.25, 0.0), x, y));
  EXPECT_EQ(x, kWidth / 2);
}

TEST(PreviewCamera, CloseUpHalvesTheZoom) {
  CPreviewScene scene;
  ASSERT_EQ(scene.Build(kWidth, kHeight, true, true, CPreviewScene::kSphere), kResultOK);
  // Copied before the menu choice, as the projection changes with it. At the same focal distance,
  // half the film width covers half the view, so the object appears twice as large.
  const float film = scene.Renderer().Projection().filmWidth;
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kCloseUp), kResultOK);
  EXPECT_TRUE(scene.CloseUp());
  EXPECT_DOUBLE_EQ(scene.Camera()->ZoomX(), 0.5);
  EXPECT_FLOAT_EQ(scene.Renderer().Projection().filmWidth, film * 0.5f);
  EXPECT_TRUE(scene.Renderer().Pending());
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kNormalView), kResultOK);
  EXPECT_DOUBLE_EQ(scene.Camera()->ZoomY(), 1.0);
}

TEST(PreviewCamera, TheDocumentsSkyAndSunReplaceTheOwnOnes) {
  // The test owns the sky and sun; declared before the scene, they outlive it. The sun points
  // straight up, unlike the scene's own with x = sqrt(0.5), so the checks can tell the two apart.
  std::unique_ptr<C3dBaseSky> sky(C3dBaseSky::Create());
  std::unique_ptr<C3dObject> madeSun(C3dSunLight::Create());
  auto* sun = static_cast<C3dSunLight*>(madeSun.get());
  sun->SetSunVector(C3dVector(0.0, 1.0, 0.0));
  CPreviewDocument document;
  document.sky = sky.get();
  document.sun = sun;
  CPreviewScene scene;
  scene.SetDocument(&document);
  ASSERT_EQ(scene.Build(kWidth, kHeight, true, true, CPreviewScene::kSphere), kResultOK);
  // Setting a document is not enough: the own sky stays in use until the menu item, a toggle that
  // starts checked, is chosen.
  EXPECT_EQ(scene.SkyInUse(), scene.OwnSky());
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kOwnSkyAndSun), kResultOK);
  EXPECT_FALSE(scene.MenuItemChecked(CPreviewScene::kOwnSkyAndSun));
  EXPECT_EQ(scene.SkyInUse(), sky.get());
  EXPECT_NEAR(scene.Sun()->SunVector().y, 1.0, 1e-12);
  ASSERT_EQ(scene.Render(nullptr, kWhole), kResultOK);
  ASSERT_EQ(scene.ChooseMenuCode(CPreviewScene::kOwnSkyAndSun), kResultOK);
  EXPECT_EQ(scene.SkyInUse(), scene.OwnSky());
  EXPECT_NEAR(scene.Sun()->SunVector().x, std::sqrt(0.5), 1e-12);
}

namespace {

// The program's application over the headless backend, driven by a script.
class ScriptedAppl : public CWinAppl {
 public:
  // Make is static because it runs before the base class exists. It hands the backend to CWinAppl
  // and leaves the caller a plain pointer, which is valid only during the application's life.
  explicit ScriptedAppl(CHeadlessBackend*& headless) : CWinAppl(Make(headless), 640, 480) {}

 private:
  static std::unique_ptr<CBackend> Make(CHeadlessBackend*& out) {
    auto backend = std::make_unique<CHeadlessBackend>();
    out = backend.get();
    return backend;
  }
};

}  // namespace

TEST(PreviewCamera, ADragUnderTheScriptDriverTurnsTheCameraAndRestartsTheFrame) {
  CHeadlessBackend* headless = nullptr;
  ScriptedAppl appl(headless);
  // The driver needs the console and the backend, and headless is null until the application above
  // has been built.
  CScriptDriver script(appl.Console(), *headless);
  CPreviewScene scene;
  auto stand = std::make_unique<StandInWireframe>();
  StandInWireframe* view = stand.get();
  scene.SetWireframeView(std::move(stand));
  ASSERT_EQ(scene.Build(kWidth, kHeight, true, true, CPreviewScene::kCurrent), kResultOK);
  ASSERT_EQ(scene.Render(nullptr, kWhole), kResultOK);

  // The drag polls the input itself, as it does inside the program's loop.
  const QPoint press{300, 200};
  // The steps are queued before the call, since DragCamera does not return until the release. The
  // 20 and 10 pixels become 0.2 of yaw and 0.1 of pitch.
  script.PressAt(press).Wait(3).MoveBy(20, 0).Wait(3).MoveBy(0, 10).Wait(3).Release();
  const int32_t result = scene.DragCamera(press, nullptr, kWhole);
  ASSERT_EQ(result, kResultOK);
  EXPECT_NEAR(scene.Camera()->Yaw(), kStartYaw + 0.2, 1e-12);
  EXPECT_NEAR(scene.Camera()->Pitch(), 0.1, 1e-12);
  EXPECT_GT(view->draws, 2);
  EXPECT_FALSE(appl.PointerHidden());
  EXPECT_TRUE(scene.Renderer().Pending());
  EXPECT_EQ(scene.Render(nullptr, kWhole), kResultOK);
}
