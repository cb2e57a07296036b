// The camera controls (press, drag steps, release) and the window's tool elements (the option
// menus' flips, the memory dots, the view control) in the program on the headless backend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "DocWindowFixture.h"
#include "app/CElementMessage.h"
#include "editing/CCameraUndo.h"
#include "editing/CUndoRing.h"
#include "math/C3dMatrix.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"

namespace {

// Plays camera control presses, drag steps and releases, and single tool messages, into a
// CDocWindow through HandleElementMessage and compares cameras, objects and the undo ring before
// and after. The window exists only inside the lambda given to RunWithWindow, so a test copies
// what it sees into locals declared outside and judges them after the run has ended with runResult
// 0. A camera drag works on the current view camera, so a "view control" message comes before the
// first drag. Nothing is passed from one test to the next.
constexpr double kSixtyDegrees = 1.047197551197;
// These two are compared with EXPECT_EQ after a drag that pushes outwards, so they must equal the
// program's limits to the last bit; a rounded literal here fails the test.
constexpr double kWidest = 3.1240472222222224;
constexpr double kNarrowest = 0.01745277777777778;

class DocCameraControls : public DocWindowTest {
 protected:
  // The step travels in point2 alone. A press and a release leave it at the default, so only
  // kNotify messages bring a movement.
  static int32_t Control(CDocWindow& w, int32_t kind, const char* name, QPoint step = {}) {
    CElementMessage m(kind, name, nullptr, "control palette", CElementMessage::kBroadcast);
    m.point2 = step;
    return w.HandleElementMessage(m);
  }
  // A press, one drag step and the release.
  static void Drag(CDocWindow& w, const char* name, QPoint step) {
    // EXPECT rather than ASSERT: the release is still sent when the press or the step was refused,
    // so the next drag of the same run does not begin inside this one.
    EXPECT_EQ(Control(w, CElementMessage::kDragBegin, name), kResultHandled) << name;
    EXPECT_EQ(Control(w, CElementMessage::kNotify, name, step), kResultHandled) << name;
    EXPECT_EQ(Control(w, CElementMessage::kDragEnd, name), kResultHandled) << name;
  }
  // What the three values mean depends on the element: "view control" takes a camera number, or 8
  // to reset the views; "resize options" takes a four-letter code; "view dot" takes the dot, then
  // 0 to store, 1 to recall or 2 to clear.
  static int32_t Tool(CDocWindow& w, const char* name, intptr_t value, intptr_t second = 0,
                      intptr_t third = 0) {
    CElementMessage m(CElementMessage::kUsed, name, nullptr, "doc window", CElementMessage::kBroadcast);
    m.data[0] = value;
    m.data[1] = second;
    m.data[2] = third;
    return w.HandleElementMessage(m);
  }
  // The reference to an array of five takes exactly four letters and the terminator, so a code of
  // another length does not compile.
  static int32_t Trackball(CDocWindow& w, const char (&code)[5]) {
    CElementMessage m(CElementMessage::kUsed, "trackball options menu", nullptr, "control palette",
                      CElementMessage::kBroadcast);
    m.data[0] = MakeFourCC(code);
    return w.HandleElementMessage(m);
  }
  // The element messages built here carry no modifier, so a held Alt has to reach the program as a
  // key event through the console. The key counts as held until the matching Alt(false); leave
  // that out and later drags in the same run are read as Alt drags.
  void Alt(bool down) {
    CEvent e;
    e.kind = down ? CEvent::kKeyDown : CEvent::kKeyUp;
    e.key = kVkMenu;
    e.modifiers = down ? uint32_t(kModOption) : 0u;
    appl.Console().Post(e);
    appl.Console().Poll();
    appl.Console().FlushQueue();
  }
  // Eye and Pivot read two different points of a camera, its position and its world position. They
  // coincide in the 'trpd' trackball mode and lie apart in 'trak', which the trackball test relies
  // on.
  static C3dVector Eye(C3dObject* o) {
    C3dVector p;
    o->GetPosition(p);
    return p;
  }
  static C3dVector Pivot(C3dObject* o) {
    C3dVector p;
    o->GetWorldPosition(p);
    return p;
  }
  // The mere presence of a track counts as keyed, whatever number of keys it holds.
  static bool KeyedAnything(C3dObject* o) {
    for (int32_t p = 0; p < o->GetParamCount(); ++p)
      if (o->Tracks().GetTrack(p)) return true;
    return false;
  }
  // Matrices here keep the translation in row 3 and the axes in rows 0 to 2.
  static C3dVector Translation(const C3dMatrix& m) { return C3dVector(m.m[3][0], m.m[3][1], m.m[3][2]); }
  static bool Near(const C3dVector& a, const C3dVector& b, double eps = 1e-9) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps && std::fabs(a.z - b.z) < eps;
  }
  // Compares the three axis rows and the translation row; the fourth column is left out.
  static bool SameMatrix(const C3dMatrix& a, const C3dMatrix& b) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c)
        if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-9) return false;
    return true;
  }
};

// One drag takes the field from the reset value through 1.0472 * 1.05 = 1.0996 to 1.0996 * 0.95 =
// 1.0446, and a single undo must then bring back the value from before the press. Two more drags
// start exactly on a limit.
TEST_F(DocCameraControls, FieldOfViewResetsToSixtyAndStepsWithinItsLimits) {
  double reset = 0, wider = 0, narrower = 0, atWidest = 0, atNarrowest = 0, before = 0;
  bool undone = false, recorded = false;
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(Tool(w, "view control", CDocWindow::kMainCamera), kResultHandled);
    C3dBaseCamera* camera = w.ViewCamera();
    before = camera->FieldOfView();
    // Alt matters at the press, where it resets the field. It is let go before the steps, so these
    // are plain ones.
    Alt(true);
    EXPECT_EQ(Control(w, CElementMessage::kDragBegin, "field of view button"), kResultHandled);
    Alt(false);
    reset = camera->FieldOfView();
    Control(w, CElementMessage::kNotify, "field of view button", {3, 0});
    wider = camera->FieldOfView();
    // With no horizontal part the step counts as narrowing. Its length does not scale the change:
    // 3 pixels across gave 5 percent, and 4 down give 5 percent too.
    Control(w, CElementMessage::kNotify, "field of view button", {0, 4});  // purely vertical
    narrower = camera->FieldOfView();
    EXPECT_EQ(Control(w, CElementMessage::kDragEnd, "field of view button"), kResultHandled);
    // Read before the undo and before the two limit drags, since both would change which action is
    // the last one.
    recorded = dynamic_cast<CCameraUndo*>(w.EditBuffer().Ring().LastAction()) != nullptr;
    // The value before the press, not the sixty degrees, must return: the reset belongs to the
    // same undo action as the steps.
    undone = w.EditBuffer().Ring().Undo() == 0 && camera->FieldOfView() == before;
    camera->SetFieldOfView(kWidest);
    Drag(w, "field of view button", {5, 0});
    atWidest = camera->FieldOfView();
    camera->SetFieldOfView(kNarrowest);
    Drag(w, "field of view button", {-5, 0});
    atNarrowest = camera->FieldOfView();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(reset, kSixtyDegrees);
  EXPECT_DOUBLE_EQ(wider, kSixtyDegrees * 1.05);
  EXPECT_DOUBLE_EQ(narrower, kSixtyDegrees * 1.05 * 0.95);
  EXPECT_TRUE(recorded);
  EXPECT_TRUE(undone) << "the drag undoes to the field of view before the press";
  EXPECT_EQ(atWidest, kWidest);
  EXPECT_EQ(atNarrowest, kNarrowest);
}

// The same drag of (10, -4) is made in four modes. At 0.01 a pixel it turns by 0.1 and pitches by
// -0.04; at the 0.005 of 'trpd' by 0.05 and -0.02.
TEST_F(DocCameraControls, TrackballModesSetTheirWordAndTurnInPlaceHalfAsFast) {
  struct Mode {
    const char code[5];
    int32_t word;
    double perPixel;
  };
  const Mode modes[] = {{"trak", 0, 0.01}, {"cnts", 1, 0.01}, {"free", 3, 0.01}, {"trpd", 2, 0.005}};
  double turned[4] = {}, pitched[4] = {};
  // No mode has the word -1, so an entry the loop did not reach fails its check. An ASSERT inside
  // the lambda leaves only the lambda, and the checks below still run.
  int32_t words[4] = {-1, -1, -1, -1};
  bool pivotAtObjects = false, pivotOnEye = false;
  RunWithWindow([&](CDocWindow& w) {
    C3dObject* far = C3dCube::Create();
    ASSERT_EQ(w.Model().Elements().Add(far), 0);
    // Far out on purpose: it draws the centre of the objects away from the eye, so a re-centred
    // pivot can be told from one that stayed on the eye.
    far->SetWorldPosition(C3dVector(60.0, 1.0, 60.0));
    ASSERT_EQ(w.RebuildObjectLists(true), 0);
    ASSERT_EQ(Tool(w, "view control", CDocWindow::kMainCamera), kResultHandled);
    C3dBaseCamera* camera = w.ViewCamera();
    for (size_t i = 0; i < 4; ++i) {
      ASSERT_EQ(Trackball(w, modes[i].code), kResultHandled) << modes[i].code;
      words[i] = w.TrackballMode();
      // The pivot is looked at straight after the mode change, before the drag can move anything.
      if (i == 0) pivotAtObjects = !Near(Pivot(camera), Eye(camera), 1e-3);
      if (i == 3) pivotOnEye = Near(Pivot(camera), Eye(camera), 1e-9);
      const double yaw = camera->Yaw(), pitch = camera->Pitch();
      Drag(w, "trackball control", {10, -4});
      turned[i] = camera->Yaw() - yaw;
      pitched[i] = camera->Pitch() - pitch;
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(words[i], modes[i].word) << modes[i].code;
    EXPECT_NEAR(turned[i], 10 * modes[i].perPixel, 1e-12) << modes[i].code;
    EXPECT_NEAR(pitched[i], -4 * modes[i].perPixel, 1e-12) << modes[i].code;
  }
  EXPECT_TRUE(pivotAtObjects) << "'trak' re-centres the pivot on the objects";
  EXPECT_TRUE(pivotOnEye) << "'trpd' brings the pivot back to the eye";
}

// A world move shifts the origin matrix and leaves the local one alone; a camera move does the
// reverse. 'trak' moves along the world without Alt, 'free' only with it, and 'trpd' keeps to the
// camera axes even with Alt held.
TEST_F(DocCameraControls, MovesFollowTheWorldOrTheCameraAxes) {
  struct Case {
    const char* name;
    const char mode[5];
    bool alt;
    bool world;
    C3dVector worldStep;  // for dx = 10, dy = 5: a = 0.2, b = 0.1
  };
  const Case cases[] = {
      {"camera XZ control", "trak", false, true, {-0.2, 0.0, 0.1}},
      {"camera XY control", "trak", false, true, {-0.2, 0.1, 0.0}},
      {"camera YZ control", "trak", false, true, {0.0, 0.1, -0.2}},
      {"camera XZ control", "free", true, true, {-0.2, 0.0, 0.1}},
      {"camera XZ control", "free", false, false, {}},
      {"camera YZ control", "trpd", true, false, {}},
  };
  struct Seen {
    C3dVector origin, local, expectedLocal;
  } seen[std::size(cases)];
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(Tool(w, "view control", CDocWindow::kMainCamera), kResultHandled);
    C3dBaseCamera* camera = w.ViewCamera();
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      ASSERT_EQ(Trackball(w, c.mode), kResultHandled);
      CObjectTransform& t = camera->Transform();
      const C3dVector origin = Translation(t.OriginMatrix()), local = Translation(t.LocalMatrix());
      // Taken after the mode change and before the drag, because the expected step runs along the
      // axes the camera has when the drag begins.
      const C3dMatrix frame = t.OriginTimesLocal();
      const C3dVector x(frame.m[0][0], frame.m[0][1], frame.m[0][2]);
      const C3dVector y(frame.m[1][0], frame.m[1][1], frame.m[1][2]);
      const C3dVector z(frame.m[2][0], frame.m[2][1], frame.m[2][2]);
      // Multiplied in float and then widened, so a is only close to 0.2 and b to 0.1; the
      // difference is far below the 1e-6 allowed in the checks.
      const double a = double(10.0f * 0.02f), b = double(5.0f * 0.02f);
      // The last arm stands for the YZ control, so a new control name in the table needs an arm of
      // its own.
      seen[i].expectedLocal = std::strcmp(c.name, "camera XZ control") == 0   ? x * -a + z * b
                              : std::strcmp(c.name, "camera XY control") == 0 ? x * -a + y * b
                                                                              : y * b - z * a;
      // Alt stays down from press to release, and goes up again before the next case.
      if (c.alt) Alt(true);
      Drag(w, c.name, {10, 5});
      if (c.alt) Alt(false);
      seen[i].origin = Translation(t.OriginMatrix()) - origin;
      seen[i].local = Translation(t.LocalMatrix()) - local;
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string what = std::string(c.name) + " in '" + c.mode + "'" + (c.alt ? " with Alt" : "");
    if (c.world) {
      EXPECT_TRUE(Near(seen[i].origin, c.worldStep, 1e-6)) << what;
      EXPECT_TRUE(Near(seen[i].local, C3dVector(0.0), 1e-12)) << what;
    } else {
      EXPECT_TRUE(Near(seen[i].origin, C3dVector(0.0), 1e-12)) << what;
      EXPECT_TRUE(Near(seen[i].local, seen[i].expectedLocal, 1e-6)) << what;
    }
  }
}

// Checks both sides of the rule: drags of the director move it and leave the undo ring alone,
// while a drag of the main camera adds an action.
TEST_F(DocCameraControls, TheDirectorsDragsRecordNoUndoAndAPressLeavesTheRenderDisplay) {
  bool ringKept = false, moved = false, sceneAfterPress = false, mainRecorded = false;
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_EQ(Tool(w, "view control", CDocWindow::kDirectorCamera), kResultHandled);
    C3dBaseCamera* director = w.ViewCamera();
    ASSERT_EQ(director, w.Camera(CDocWindow::kDirectorCamera));
    ASSERT_EQ(w.ForgetUndo(), 0);
    // Only compared as a pointer and not followed, so it may be null after ForgetUndo.
    const CUndoAction* kept = w.EditBuffer().Ring().LastAction();
    const C3dVector before = Eye(director);
    Drag(w, "camera XZ control", {10, 5});
    Drag(w, "trackball control", {10, 5});
    ringKept = w.EditBuffer().Ring().LastAction() == kept;
    // Without this, a drag that did nothing at all would also pass as one that records no undo.
    moved = !Near(Eye(director), before, 1e-6);
    ASSERT_EQ(Tool(w, "resume render button", 0), kResultHandled);
    w.SetRenderState(0);  // no pass is wanted here
    Control(w, CElementMessage::kDragBegin, "banking button");
    // Read between press and release, because the press alone has to bring the scene back. Both
    // bits are tested: the scene view on and the render display off.
    sceneAfterPress =
        (w.DisplayMode() & CDocWindow::kSceneView) && !(w.DisplayMode() & CDocWindow::kRenderDisplay);
    Control(w, CElementMessage::kDragEnd, "banking button");
    ASSERT_EQ(Tool(w, "view control", CDocWindow::kMainCamera), kResultHandled);
    Drag(w, "banking button", {10, 0});
    mainRecorded = w.EditBuffer().Ring().LastAction() != kept;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(ringKept);
  EXPECT_TRUE(moved);
  EXPECT_TRUE(sceneAfterPress);
  EXPECT_TRUE(mainRecorded);
}

// Three new cubes, one for each axis, are flipped twice and undone once. Two flips are two undo
// actions, so the undo must give the flipped matrix and not the starting one.
TEST_F(DocCameraControls, FlippingTwiceIsTheIdentityAndUndoesOnce) {
  const char codes[3][5] = {"flpx", "flpy", "flpz"};
  bool once[3] = {}, twice[3] = {}, undone[3] = {}, boxKept[3] = {};
  RunWithWindow([&](CDocWindow& w) {
    for (size_t i = 0; i < 3; ++i) {
      w.Selection().Clear();
      C3dObject* cube = C3dCube::Create();
      ASSERT_EQ(w.Model().Elements().Add(cube), 0);
      cube->SetWorldPosition(C3dVector(3.0 + double(i), 2.0, -1.0));
      // Turned about all three axes and with three different side lengths, so that a flip along
      // the wrong axis or about the wrong centre shows.
      cube->SetWorldRotation(C3dVector(0.3, 0.7, 0.2));
      cube->SetSize(C3dVector(1.0, 2.0, 3.0));
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      w.Selection().Add(cube, false);
      const C3dMatrix start = cube->Transform().LocalMatrix();
      const C3dBox box = cube->GetWorldBounds();
      const FourCC code = MakeFourCC(codes[i]);
      ASSERT_EQ(Tool(w, "resize options", intptr_t(code)), kResultHandled) << codes[i];
      const C3dMatrix flipped = cube->Transform().LocalMatrix();
      // A mirroring changes the sign of the determinant and a rotation does not, so the product of
      // the two is negative only after a real flip.
      once[i] = flipped.Determinant() * start.Determinant() < 0.0;
      const C3dBox after = cube->GetWorldBounds();
      boxKept[i] = Near(after.min, box.min, 1e-9) && Near(after.max, box.max, 1e-9);
      ASSERT_EQ(Tool(w, "resize options", intptr_t(code)), kResultHandled) << codes[i];
      twice[i] = SameMatrix(cube->Transform().LocalMatrix(), start);
      undone[i] = w.EditBuffer().Ring().Undo() == 0 && SameMatrix(cube->Transform().LocalMatrix(), flipped);
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(once[i]) << codes[i] << ": one flip mirrors";
    EXPECT_TRUE(boxKept[i]) << codes[i] << ": about the centre of the world box";
    EXPECT_TRUE(twice[i]) << codes[i];
    EXPECT_TRUE(undone[i]) << codes[i] << ": the undo takes back the second flip only";
  }
}

// Stores the top view in dot 3, spoils both the view and the top camera's place, and recalls: the
// recall has to restore the two together.
TEST_F(DocCameraControls, AStoredTopViewIsRecalledIntoTheTopCamera) {
  std::string topName, dotName;
  bool viewIsTop = false, placeBack = false, sourceKept = false, mainShown = false, stored = false;
  bool cleared = false;
  RunWithWindow([&](CDocWindow& w) {
    C3dBaseCamera* top = w.Camera(CDocWindow::kTopCamera);
    // The dots' cameras are numbered on from kStandardViews, so dot 3 is that number plus 3.
    C3dBaseCamera* dot = w.Camera(CDocWindow::kStandardViews + 3);
    ASSERT_EQ(Tool(w, "view control", CDocWindow::kTopCamera), kResultHandled);
    top->SetWorldPosition(C3dVector(12.0, 500.0, -4.0));
    const C3dVector place = Pivot(top);
    ASSERT_EQ(Tool(w, "view dot", 3, 0, 2), kResultHandled);  // store
    stored = dot->RenderFlags() & 0x80000;
    sourceKept = w.DotSource(3) == CDocWindow::kTopCamera;
    ASSERT_EQ(Tool(w, "view control", CDocWindow::kMainCamera), kResultHandled);
    // Moved away from the stored place; otherwise placeBack would hold without the recall doing
    // anything.
    top->SetWorldPosition(C3dVector(-30.0, 500.0, 30.0));
    ASSERT_EQ(Tool(w, "view dot", 3, 1, 2), kResultHandled);  // recall
    viewIsTop = w.ViewCamera() == top;
    placeBack = Near(Pivot(top), place, 1e-9);
    // A recall brings over the place but not the name: the top camera must not end up called
    // "dot3".
    topName = top->Name();
    dotName = dot->Name();
    mainShown = w.Camera(CDocWindow::kMainCamera)->C3dObject::IsShown();
    ASSERT_EQ(Tool(w, "view dot", 3, 2, 0), kResultHandled);  // clear
    cleared = !(dot->RenderFlags() & 0x80000);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(stored) << "the dot holds a stored view";
  EXPECT_TRUE(sourceKept);
  EXPECT_TRUE(viewIsTop);
  EXPECT_TRUE(placeBack);
  EXPECT_EQ(topName, "top");
  EXPECT_EQ(dotName, "dot3");
  EXPECT_TRUE(mainShown) << "away from the main camera its body shows";
  EXPECT_TRUE(cleared);
}

// The main camera's body is hidden only while one looks through it. Value 8 then resets the views,
// drops the main camera's keys and ends in the director's view.
TEST_F(DocCameraControls, ViewControlSwitchesViewsAndEightResetsThemAll) {
  bool mainHiddenInOwnView = false, shownFromTop = false, reset = false, keysGone = false, director = false;
  RunWithWindow([&](CDocWindow& w) {
    C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
    ASSERT_EQ(Tool(w, "view control", CDocWindow::kMainCamera), kResultHandled);
    mainHiddenInOwnView = w.ViewCamera() == main && !main->C3dObject::IsShown();
    ASSERT_EQ(Tool(w, "view control", CDocWindow::kTopCamera), kResultHandled);
    shownFromTop = w.ViewCamera() == w.Camera(CDocWindow::kTopCamera) && main->C3dObject::IsShown();
    bool changed = false;
    ASSERT_EQ(main->SetKey(0.0, changed, -1), 0);
    // Makes sure there are keys to lose, or keysGone would prove nothing.
    ASSERT_TRUE(KeyedAnything(main));
    main->SetWorldPosition(C3dVector(40.0, 40.0, 40.0));
    w.Camera(CDocWindow::kFrontCamera)->SetWorldPosition(C3dVector(1.0, 2.0, 3.0));
    ASSERT_EQ(Tool(w, "view control", 8), kResultHandled);
    // The front camera must be back at an exact place, while for the main camera it is enough that
    // it left (40, 40, 40).
    reset = !Near(Pivot(main), C3dVector(40.0, 40.0, 40.0), 1e-6) &&
            Near(Pivot(w.Camera(CDocWindow::kFrontCamera)), C3dVector(0.0, 1.0, -500.0), 1e-9);
    keysGone = !KeyedAnything(main);
    director = w.ViewCamera() == w.Camera(CDocWindow::kDirectorCamera);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(mainHiddenInOwnView);
  EXPECT_TRUE(shownFromTop);
  EXPECT_TRUE(reset);
  EXPECT_TRUE(keysGone);
  EXPECT_TRUE(director);
}

}  // namespace
