/*
 * Tests the transform tool as a window uses it: the layout of handles and chiclets, clicks that
 * change the selection, move drags and the end of an edit. Most tests place shapes, build the
 * job's accelerator, project a world point to a pixel and send the press, drag and release there.
 * They then read the result from the objects' matrices, the selection and the fake host's log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "docwindow/tools/CTransformTool.h"
#include "editing/CDragTracker.h"
#include "editing/CSelection.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderJob.h"
#include "scene/C3dPath.h"
#include "scene/animation/CSplinePoint.h"
#include "ToolStage.h"

// The transform tool in an 800 x 600 view with the stage's camera, a selection over the
// stage's table and a render job for picking.
class TransformToolStage : public ToolStage {
 protected:
  static constexpr int32_t kViewWidth = 800, kViewHeight = 600;

  void SetUp() override {
    ToolStage::SetUp();
    ASSERT_EQ(picture.Create(kViewWidth, kViewHeight), 0);
    view.SetDestination(&picture);
    selection.SetTables(&table, &document.Selection());
    tool =
        std::make_unique<CTransformTool>(host, document.HandleGroups(), selection, document.Selection(), job);
    ASSERT_TRUE(tool->IsComplete());
  }
  void TearDown() override {
    // Destroyed before the base teardown, while the document still has its edit services.
    tool.reset();
    ToolStage::TearDown();
  }
  C3dObject* AddShape(C3dObject* object, const C3dVector& at, double size) {
    Add(object);
    Place(*object, at, size);
    return object;
  }
  // Call it after objects are added or moved and before a press: picking goes through this job,
  // and what it built earlier describes the old places.
  void ReadyJob() {
    job.objects = &table;
    ASSERT_TRUE(job.BuildAccelerator());
    Redraw();
  }
  // The translation is row 3 of the local matrix.
  C3dVector Position(C3dObject* object) {
    const C3dMatrix& m = object->Transform().LocalMatrix();
    return C3dVector(m.m[3][0], m.m[3][1], m.m[3][2]);
  }

  CSelection selection;
  // The window's job: its box list offers every object to pick rays, a path too (the tree leaves
  // out what render rays never meet).
  CRenderJob job{SamplingPlan{}, 6, 0};
  std::unique_ptr<CTransformTool> tool;
};

namespace {

// The anchor is 5 pixels right of the rightmost handle, at the height of its bottom. In this view
// x is held to 5..780 (800 - 20) and y to 5..505 (600 - 95): a right edge of 790 gives 795, cut to
// 780, and a bottom of 550 is cut to 505.
TEST_F(TransformToolStage, TheChicletAnchorStandsBesideTheRightmostHandleInsideTheView) {
  struct Case {
    int32_t right, bottom;
    QPoint anchor;
  } cases[] = {
      {600, 100, {605, 100}}, {790, 100, {780, 100}}, {600, 550, {605, 505}},
      {600, 2, {605, 5}},     {-40, -30, {5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right * 1000 + c.bottom);
    for (int32_t k = 0; k < CTransformTool::kHandleCount; ++k) {
      CToolHandle* handle = tool->Handle(k);
      handle->disabled = 0;
      // The rectangle's fields run top, left, bottom, right.
      handle->rect = {c.bottom - 40, c.right - 60, c.bottom - 38, c.right - 58};  // left of the case
    }
    // Two handles share the rightmost edge: the later kind gives the bottom.
    tool->Handle(3)->rect = {c.bottom - 80, c.right - 2, c.bottom - 78, c.right};
    // Kind 3 has the same right edge but a bottom 78 pixels higher, so a wrong choice between the
    // two shows in y.
    tool->Handle(9)->rect = {c.bottom - 2, c.right - 2, c.bottom, c.right};
    // A disabled handle farther right does not count.
    tool->Handle(12)->rect = {0, 795, 2, 797};
    tool->Handle(12)->disabled = 1;
    EXPECT_EQ(tool->ChicletAnchor(kViewWidth, kViewHeight).x, c.anchor.x);
    EXPECT_EQ(tool->ChicletAnchor(kViewWidth, kViewHeight).y, c.anchor.y);
  }
  // With no handle enabled, the anchor falls back to the top right corner: x = 800 - 20 and y = 5.
  for (int32_t k = 0; k < CTransformTool::kHandleCount; ++k) tool->Handle(k)->disabled = 1;
  EXPECT_EQ(tool->ChicletAnchor(kViewWidth, kViewHeight).x, kViewWidth - 20);
  EXPECT_EQ(tool->ChicletAnchor(kViewWidth, kViewHeight).y, 5);
}

TEST_F(TransformToolStage, ASelectionBehindTheCameraDisablesEveryHandle) {
  C3dObject* cube = AddShape(C3dCube::Create(), C3dVector(0.0, 0.5, -20.0), 1.0);
  selection.Add(cube, true);
  Redraw();
  QPoint anchor;
  int32_t count = 0;
  uint32_t mask = 0;
  C3dMatrix identity;
  identity.SetIdentity();
  EXPECT_EQ(tool->ComputeHandleLayout(view, identity, anchor, count, mask), kResultOK);
  for (int32_t k = 0; k < CTransformTool::kHandleCount; ++k) EXPECT_TRUE(tool->Handle(k)->disabled) << k;
  EXPECT_EQ(anchor.x, kViewWidth - 20);
  EXPECT_EQ(anchor.y, 5);
  // In front, the handles sit on the box and the chiclets beside it.
  Place(*cube, C3dVector(0.0, 0.5, 0.0), 1.0);
  Redraw();
  EXPECT_EQ(tool->ComputeHandleLayout(view, identity, anchor, count, mask), kResultOK);
  for (int32_t k = 0; k < CTransformTool::kHandleCount; ++k) EXPECT_FALSE(tool->Handle(k)->disabled) << k;
  // Right of the middle and short of the limit of 780, so the anchor really comes from the handles
  // and is not the fallback.
  EXPECT_GT(anchor.x, kViewWidth / 2);
  EXPECT_LT(anchor.x, kViewWidth - 20);
}

TEST_F(TransformToolStage, TheChicletMaskFollowsTheSelection) {
  C3dObject* group = AddShape(C3dGroupType::Create(), C3dVector(0.0, 3.0, 0.0), 1.0);
  C3dObject* parent = AddShape(C3dCube::Create(), C3dVector(5.0, 3.0, 0.0), 1.0);
  C3dObject* child = AddShape(C3dCube::Create(), C3dVector(6.0, 3.0, 0.0), 1.0);
  // The link makes the pair unfit for grouping: the child selected with a loose cube gets no group
  // chiclet, while the parent, which has no parent of its own, still gets one with the same cube.
  ASSERT_EQ(parent->AttachChild(child), kResultOK);
  C3dObject* loose = AddShape(C3dCube::Create(), C3dVector(-5.0, 3.0, 0.0), 1.0);
  auto* low = Add(new WireSegmentsObject);
  auto* high = Add(new WireSegmentsObject);
  auto* edge = Add(new WireSegmentsObject);
  // These four boxes lie just past or exactly on the limits of -0.05 and 0.05. The comparisons are
  // strict: a bottom at the limit itself counts as standing on the ground and offers neither
  // landing chiclet.
  low->box = C3dBox(C3dVector(-1.0, -0.051, -1.0), C3dVector(1.0, 1.0, 1.0));
  high->box = C3dBox(C3dVector(-1.0, 0.051, -1.0), C3dVector(1.0, 1.0, 1.0));
  edge->box = C3dBox(C3dVector(-1.0, 0.05, -1.0), C3dVector(1.0, 1.0, 1.0));
  auto* under = Add(new WireSegmentsObject);
  under->box = C3dBox(C3dVector(-1.0, -0.05, -1.0), C3dVector(1.0, 1.0, 1.0));
  for (C3dObject* o : {static_cast<C3dObject*>(low), static_cast<C3dObject*>(high),
                       static_cast<C3dObject*>(edge), static_cast<C3dObject*>(under)})
    Place(*o, C3dVector(0.0), 1.0);
  C3dObject* cone = AddShape(C3dConeLight::Create(), C3dVector(0.0, 4.0, 0.0), 1.0);
  C3dObject* box = AddShape(C3dCubeLight::Create(), C3dVector(2.0, 4.0, 0.0), 1.0);
  C3dObject* ball = AddShape(C3dSphereLight::Create(), C3dVector(4.0, 4.0, 0.0), 1.0);
  C3dObject* sphere = AddShape(C3dSphere::Create(), C3dVector(6.0, 4.0, 0.0), 1.0);

  using T = CTransformTool;
  // The base mask stands for three chiclets, and each further flag adds one to the count. A free
  // group, for example, adds ungroup and land down, which makes 5.
  const uint32_t base = T::kAlwaysShown | T::kMatChiclet;
  const struct Case {
    const char* what;
    std::vector<C3dObject*> selected;
    uint32_t mask;
    int32_t count;
  } cases[] = {
      {"a group without a parent", {group}, base | T::kUngroupChiclet | T::kLandDownChiclet, 5},
      {"two free objects", {parent, loose}, base | T::kGroupChiclet | T::kLandDownChiclet, 5},
      {"one of two linked", {child, loose}, base | T::kLandDownChiclet, 4},
      {"bottom below -0.05", {low}, base | T::kLandUpChiclet, 4},
      {"bottom above 0.05", {high}, base | T::kLandDownChiclet, 4},
      {"bottom at 0.05", {edge}, base, 3},
      {"bottom at -0.05", {under}, base, 3},
      {"three lights", {cone, box, ball}, base | T::kGroupChiclet | T::kLandDownChiclet | T::kEditChiclet, 6},
      {"a light and a sphere", {cone, sphere}, base | T::kGroupChiclet | T::kLandDownChiclet, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    selection.Clear();
    for (C3dObject* o : c.selected) selection.Add(o, false);
    ASSERT_EQ(selection.Count(), c.selected.size());
    int32_t count = 0;
    EXPECT_EQ(tool->ChicletMask(count), c.mask);
    EXPECT_EQ(count, c.count);
  }
  selection.Clear();
  parent->DetachChild(child);
}

TEST_F(TransformToolStage, ShiftClickOnTwoOverlappingObjectsSelectsBothAndStartsAMove) {
  C3dObject* nearCube = AddShape(C3dCube::Create(), C3dVector(0.0, 0.5, -5.0), 1.0);
  C3dObject* farCube = AddShape(C3dCube::Create(), C3dVector(0.0, 0.5, -2.0), 1.0);
  ReadyJob();
  int32_t x, y;
  // The middle of the near cube's front face, at z = -5 - 0.5. The far cube lies behind the same
  // pixel, so the press meets both.
  view.ProjectPoint(C3dVector(0.0, 0.5, -5.5), x, y);
  SetKeys(true);
  ASSERT_EQ(tool->MouseDown(view, x, y), kResultOK);
  EXPECT_TRUE(nearCube->IsSelected());
  EXPECT_TRUE(farCube->IsSelected());
  EXPECT_EQ(selection.Count(), 2u);
  EXPECT_TRUE(tool->Dragging());
  ASSERT_NE(tool->Tracker(), nullptr);
  // One start matrix for each selected object; the steps of the drag are worked out from these.
  EXPECT_EQ(tool->StartMatrices().Count(), 2u);
  SetKeys(false);
  // The drag moves both across the plane facing the camera, as one undo action.
  EXPECT_EQ(tool->MouseDrag(view, x + 40, y), kResultOK);
  EXPECT_GT(Position(nearCube).x, 0.1);
  // Both cubes began at x = 0 and move by the same world distance, although they stand at
  // different depths.
  EXPECT_NEAR(Position(farCube).x, Position(nearCube).x, 1e-9);
  EXPECT_EQ(tool->MouseUp(view, x + 40, y), kResultOK);
  EXPECT_FALSE(tool->Dragging());
  EXPECT_NE(host.ring.LastAction(), nullptr);
  EXPECT_EQ(host.addedKeys, 1);

  // Shift+click over the two selected ones deselects both and changes nothing.
  host.ring.Clear();
  // The drag moved the cubes, so the job is built again before the next pick.
  ReadyJob();
  view.ProjectPoint(C3dVector(Position(nearCube).x, 0.5, -5.5), x, y);
  SetKeys(true);
  EXPECT_EQ(tool->MouseDown(view, x, y), kResultOK);
  SetKeys(false);
  EXPECT_EQ(selection.Count(), 0u);
  EXPECT_EQ(tool->Tracker(), nullptr);
  // The deselecting press began no edit, so this drag is a mere hover. The release is still
  // answered with OK.
  EXPECT_EQ(tool->MouseDrag(view, x + 10, y), kResultNotHandled);
  EXPECT_EQ(tool->MouseUp(view, x + 10, y), kResultOK);
  EXPECT_EQ(host.ring.LastAction(), nullptr);
}

// A press over an object in front of the selected one: through wires the selected one behind is
// taken; over filled surfaces (the real-time view filled) the one drawn in front is, and moves.
TEST_F(TransformToolStage, OverFilledSurfacesAPressTakesTheObjectInFrontOfTheSelectedOne) {
  C3dObject* nearCube = AddShape(C3dCube::Create(), C3dVector(0.0, 0.5, -5.0), 1.0);
  C3dObject* farCube = AddShape(C3dCube::Create(), C3dVector(0.0, 0.5, -2.0), 1.0);
  const struct {
    bool filled;
    C3dObject* taken;
  } cases[] = {{false, farCube}, {true, nearCube}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filled ? "filled" : "wires");
    // The previous case left a moved cube, a selection and an undo action. Clearing the last two
    // and rebuilding the job lets each case start with the far cube alone selected.
    host.ring.Clear();
    selection.Clear();
    SelectObject(farCube);
    ReadyJob();
    host.filledSurfaces = c.filled;
    int32_t x, y;
    view.ProjectPoint(C3dVector(0.0, 0.5, -5.5), x, y);
    // Read again in each case, because the far cube has already moved when the second one starts.
    const double farX = Position(farCube).x, nearX = Position(nearCube).x;
    ASSERT_EQ(tool->MouseDown(view, x, y), kResultOK);
    ASSERT_EQ(selection.Count(), 1u);
    EXPECT_TRUE(c.taken->IsSelected());
    EXPECT_EQ(tool->MouseDrag(view, x + 40, y), kResultOK);
    EXPECT_EQ(tool->MouseUp(view, x + 40, y), kResultOK);
    C3dObject* other = c.taken == nearCube ? farCube : nearCube;
    EXPECT_GT(Position(c.taken).x, (c.taken == nearCube ? nearX : farX) + 0.1) << "the taken one moved";
    EXPECT_NEAR(Position(other).x, c.taken == nearCube ? farX : nearX, 1e-9) << "the other stayed";
  }
  host.filledSurfaces = false;
}

// A move drags across the plane facing the view camera. When the document's view camera turns
// while the drag runs, the next step takes the plane from it again; another camera's turn changes
// nothing.
TEST_F(TransformToolStage, AMoveTakesItsPlaneAgainWhenTheViewCameraTurns) {
  const struct {
    bool viewCamera;
    // The first case's cube stays in the table, so the second one stands 2.5 units aside to be
    // pressed alone.
    double at;  // the cube's x, apart from the other case's
  } cases[] = {{true, 0.0}, {false, -2.5}};
  for (const auto& c : cases) {
    const bool viewCamera = c.viewCamera;
    SCOPED_TRACE(viewCamera ? "the view camera" : "another camera");
    selection.Clear();
    AddShape(C3dCube::Create(), C3dVector(c.at, 0.5, -5.0), 1.0);
    ReadyJob();
    std::unique_ptr<C3dBaseCamera> other(static_cast<C3dBaseCamera*>(C3dBaseCamera::Create()));
    ASSERT_NE(other, nullptr);
    // Names the camera whose turning counts. In the second case the stage's camera turns just as
    // far, but the document names another one, so the plane must stay.
    document.SetCurrentViewCamera(viewCamera ? camera.get() : other.get());
    int32_t x, y;
    view.ProjectPoint(C3dVector(c.at, 0.5, -5.5), x, y);
    ASSERT_EQ(tool->MouseDown(view, x, y), kResultOK);
    ASSERT_NE(tool->Tracker(), nullptr);
    const C3dVector before = tool->Tracker()->PlaneNormal();
    camera->SetYaw(camera->Yaw() + 0.5);
    camera->UpdateOrientation();
    // Announces the turn under a new change serial, before the next drag step looks for it.
    camera->TransformChanged(C3dObject::TakeChangeSerial(), 1);
    const double* axis = camera->Transform().WorldMatrix().m[2];
    ASSERT_EQ(tool->MouseDrag(view, x + 10, y), kResultOK);
    const C3dVector after = tool->Tracker()->PlaneNormal();
    const C3dVector expected = viewCamera ? C3dVector(axis[0], axis[1], axis[2]) : before;
    EXPECT_NEAR(after.x, expected.x, 1e-9);
    EXPECT_NEAR(after.y, expected.y, 1e-9);
    EXPECT_NEAR(after.z, expected.z, 1e-9);
    if (viewCamera) {
      // For a camera that looked along z, 0.5 radians change the normal by about sin(0.5) = 0.48
      // in x and 1 - cos(0.5) = 0.12 in z, well over the limit.
      EXPECT_GT(std::abs(after.x - before.x) + std::abs(after.z - before.z), 0.1) << "the plane turned";
    }
    EXPECT_EQ(tool->MouseUp(view, x + 10, y), kResultOK);
    // The document lets go of the camera before the unique_ptr destroys it at the end of this
    // pass. The stage's camera then turns back, so that the next case projects its pixel from the
    // same view.
    document.SetCurrentViewCamera(nullptr);
    camera->SetYaw(camera->Yaw() - 0.5);
    camera->UpdateOrientation();
    camera->Transform().Invalidate();
  }
}

TEST_F(TransformToolStage, AClickOnNothingIsNotTakenAndAStillPressRecordsNothing) {
  C3dObject* cube = AddShape(C3dCube::Create(), C3dVector(0.0, 0.5, 0.0), 1.0);
  ReadyJob();
  EXPECT_EQ(tool->MouseDown(view, 3, 3), kResultNotHandled);
  EXPECT_FALSE(tool->Dragging());
  EXPECT_EQ(selection.Count(), 0u);
  int32_t x, y;
  view.ProjectPoint(C3dVector(0.0, 0.5, -0.5), x, y);
  ASSERT_EQ(tool->MouseDown(view, x, y), kResultOK);
  // The click selects the cube, yet a release without movement leaves neither an undo action nor
  // an added key notice.
  EXPECT_TRUE(cube->IsSelected());
  EXPECT_EQ(tool->MouseUp(view, x, y), kResultOK);
  EXPECT_EQ(host.ring.LastAction(), nullptr);
  EXPECT_EQ(host.addedKeys, 0);
}

TEST_F(TransformToolStage, CtrlClickOnASelectedPathInsertsAKnotAndMovesNothing) {
  auto* path = static_cast<C3dPath*>(C3dPath::Create());
  Add<C3dObject>(path);
  ASSERT_EQ(path->BuildDefaultKnots(4), kResultOK);
  Place(*path, C3dVector(0.0, 0.5, 0.0), 1.0);
  // Run after the knots are built and before the job reads the path's box for picking.
  path->ComputeLocalBounds();
  ReadyJob();
  const uint32_t knots = path->KnotCount();
  float t = 0.5f;
  CSplinePoint on;
  ASSERT_EQ(path->GetPositionAt(t, on), kResultOK);
  C3dVector world;
  // The point at t = 0.5 is in the path's own space; it goes to world space and then to the pixel,
  // so the click lands on the curve itself.
  path->Transform().LocalToWorld().TransformPoint(C3dVector(on.x, on.y, on.z), world);
  int32_t x, y;
  view.ProjectPoint(world, x, y);

  // Not selected: Ctrl+click selects it and starts a move.
  SetKeys(false, true);
  ASSERT_EQ(tool->MouseDown(view, x, y), kResultOK);
  EXPECT_TRUE(path->IsSelected());
  EXPECT_NE(tool->Tracker(), nullptr);
  EXPECT_EQ(tool->MouseUp(view, x, y), kResultOK);
  EXPECT_EQ(path->KnotCount(), knots);

  // Selected: Ctrl+click inserts a knot and starts no move.
  ReadyJob();
  const C3dVector before = Position(path);
  ASSERT_EQ(tool->MouseDown(view, x, y), kResultOK);
  SetKeys(false);
  // The same pixel and key as before, but the path was already selected, so the press adds a knot
  // and opens no edit. The drag after it therefore has nothing to move.
  EXPECT_EQ(path->KnotCount(), knots + 1);
  EXPECT_EQ(tool->Tracker(), nullptr);
  EXPECT_EQ(tool->MouseDrag(view, x + 30, y), kResultNotHandled);
  EXPECT_EQ(tool->MouseUp(view, x + 30, y), kResultOK);
  EXPECT_NEAR((Position(path) - before).LengthSq(), 0.0, 1e-20);
  // Covers both clicks: neither the still press nor the inserted knot puts an action in this ring.
  EXPECT_EQ(host.ring.LastAction(), nullptr);
}

TEST_F(TransformToolStage, AnEditThatCannotSaveItsStartMatricesStartsNoDrag) {
  C3dObject* cube = AddShape(C3dCube::Create(), C3dVector(0.0, 0.5, 0.0), 1.0);
  ReadyJob();
  tool->SetStartMatrixGrowth(0);  // the start matrices cannot grow: as out of memory
  int32_t x, y;
  view.ProjectPoint(C3dVector(0.0, 0.5, -0.5), x, y);
  // The press selects first and saves the matrices second, so the error comes back with the
  // selection already changed but with no tracker and no drag.
  EXPECT_EQ(tool->MouseDown(view, x, y), kResultOutOfMemory);
  EXPECT_TRUE(cube->IsSelected());  // the selection change stays
  EXPECT_FALSE(tool->Dragging());
  EXPECT_EQ(tool->Tracker(), nullptr);
  EXPECT_EQ(tool->MouseDrag(view, x + 30, y), kResultNotHandled);  // a hover: no handle there
  const C3dVector start = Position(cube);
  // Numeric steps of such an edit are refused rather than read past the saved matrices.
  EXPECT_EQ(tool->RotateSelection(0, 2, 0.5f, 0.5f), kResultOutOfMemory);
  EXPECT_EQ(tool->MoveSelectionAlongAxis(0, 0, 1.0f), kResultOutOfMemory);
  EXPECT_NEAR((Position(cube) - start).LengthSq(), 0.0, 1e-20);
  EXPECT_EQ(tool->EndEdit(), kResultOK);
  EXPECT_EQ(host.ring.LastAction(), nullptr);
}

TEST_F(TransformToolStage, EndEditClearsItsStateOnEveryPathAndAnswersTheFirstError) {
  C3dObject* cube = AddShape(C3dCube::Create(), C3dVector(0.0, 0.5, 0.0), 1.0);
  auto main = std::unique_ptr<C3dBaseCamera>(static_cast<C3dBaseCamera*>(C3dBaseCamera::Create()));
  host.mainCamera = main.get();
  selection.Add(cube, true);
  main->Select();
  C3dObject* mainObject = main.get();
  document.Selection().Append(&mainObject, 1);
  const struct {
    // 17 and 23 are arbitrary codes that the fake host returns. When both keyings fail, the
    // selection's code is answered, because it is keyed first.
    int32_t selectionKeying, mainKeying, expected;
  } cases[] = {{0, 0, 0}, {17, 0, 17}, {0, 23, 23}, {17, 23, 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    host.keyResult = c.selectionKeying;
    host.mainCameraKeyResult = c.mainKeying;
    const int addedBefore = host.addedKeys;
    // Beginning again in every pass also shows that the failed end before it left nothing behind.
    ASSERT_EQ(tool->BeginEdit(), kResultOK);
    EXPECT_EQ(tool->MoveSelectionAlongAxis(0, 0, 1.0f), kResultOK);
    EXPECT_TRUE(tool->Changed());
    EXPECT_EQ(tool->EndEdit(), c.expected);
    EXPECT_FALSE(tool->Changed());
    EXPECT_FALSE(tool->Dragging());
    EXPECT_EQ(tool->MoveOperation(), nullptr);
    // The notice is sent once for each edit, even when a keying fails.
    EXPECT_EQ(host.addedKeys, addedBefore + 1);
  }
  // Once in each of the four cases: a failed selection keying does not stop the main camera from
  // being keyed.
  EXPECT_EQ(host.mainCameraKeyings, 4);
  main->Deselect();
  // Entry 1 is the camera, as the cube was selected before it. It has to be out of the list and
  // the host before it is destroyed.
  document.Selection().Remove(1, 1);
  host.mainCamera = nullptr;
  main->ReleaseReferences();
}

}  // namespace
