// The transform tool's edits between BeginEdit and EndEdit, and the drags of its handles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "docwindow/tools/CTransformTool.h"
#include "editing/CMatrixOp.h"
#include "editing/CResizeOp.h"
#include "editing/CSelection.h"
#include "objects/C3dCube.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderJob.h"
#include "ToolStage.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Puts a transform tool over one selected cube. SetUp ends with a draw, since tests press handles
// at the rectangles they have after drawing, and tests judge an edit by comparing the cube's local
// matrix before and after it.
class ToolEditsStage : public ToolStage {
 protected:
  void SetUp() override {
    ToolStage::SetUp();
    // Large enough that no two handles that a test presses overlap.
    ASSERT_EQ(picture.Create(800, 600), 0);
    view.SetDestination(&picture);
    selection.SetTables(&table, &document.Selection());
    tool =
        std::make_unique<CTransformTool>(host, document.HandleGroups(), selection, document.Selection(), job);
    cube = Add(C3dCube::Create());
    Place(*cube, C3dVector(0.0, 0.5, 0.0), 1.0);
    selection.Add(cube, true);
    job.objects = &table;
    ASSERT_TRUE(job.BuildAccelerator());
    Redraw();
    ASSERT_EQ(tool->Draw(view), kResultOK);
  }
  void TearDown() override {
    // The tool goes first, while the document still has the edit services that the base teardown
    // takes away.
    tool.reset();
    ToolStage::TearDown();
  }
  // Returns a copy, so a matrix taken before an edit keeps its values while the tool changes the
  // cube.
  C3dMatrix Local() { return cube->Transform().LocalMatrix(); }
  // Compares rotation and scale, the upper three rows; the position in row 3 is left out.
  static void ExpectSameLinear(const C3dMatrix& a, const C3dMatrix& b) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-6) << r << "," << c;
  }
  // The handle's pixel, pressed through the tool with the pointer at a desktop point.
  void PressHandle(int32_t kind, QPoint pointer) {
    // The press lands on the top left pixel of the handle's rectangle, while the pointer is set
    // apart from it. Drags are measured from the pointer, so a test can use round desktop numbers
    // wherever the handle lies. A failed ASSERT here leaves this helper but not the calling test.
    CToolHandle* handle = tool->Handle(kind);
    ASSERT_FALSE(handle->disabled);
    SetPointer(pointer.x, pointer.y);
    ASSERT_EQ(tool->MouseDown(view, handle->rect.left, handle->rect.top), kResultOK);
    ASSERT_EQ(document.HandleGroups().Pressed(), handle);
  }
  void DragPointerTo(int32_t kind, QPoint pointer) {
    // Moves the pointer but passes the same view pixel as the press, so the distance dragged comes
    // from the pointer alone.
    SetPointer(pointer.x, pointer.y);
    const CToolHandle* handle = tool->Handle(kind);
    EXPECT_EQ(tool->MouseDrag(view, handle->rect.left, handle->rect.top), kResultOK);
  }
  void SetCommand(bool on) {
    // Changes one field of the current state, so Shift, Ctrl, Alt and the pointer stay as SetKeys
    // and SetPointer left them.
    CInputState state = appl.InputState();
    state.command = on;
    appl.SetInputState(state);
  }

  CSelection selection;
  CRenderJob job{SamplingPlan{}, 6, CRenderJob::kBspTree};
  std::unique_ptr<CTransformTool> tool;
  C3dObject* cube = nullptr;
};

// The angle's sign is dropped and whole turns are counted. A rest over half a turn adds one and
// makes the count negative: 2.5 pi is one turn and a quarter, so 1; 3.5 pi is one turn and three
// quarters, so -(1 + 1) = -2; 1.5 pi has no whole turn, so -1.
TEST(ToolEditsTurns, TheTurnCountKeepsWholeTurnsOrOneMoreBackPastAHalf) {
  const struct {
    double total;
    int32_t turns;
  } cases[] = {{1.5 * kPi, -1}, {2.5 * kPi, 1}, {-2.5 * kPi, 1}, {0.2, 0}, {4.2 * kPi, 2}, {-3.5 * kPi, -2}};
  for (const auto& c : cases) EXPECT_EQ(CTransformTool::TurnCount(float(c.total)), c.turns) << c.total;
}

// RotateSelection takes the total angle since BeginEdit and then the step since the last call.
// Objects are set from the total, so steps of 0.2 and 0.1 with a last total of 0.3 must match a
// single turn by 0.3.
TEST_F(ToolEditsStage, ATurnSetsTheEditsTotalFromTheStartAndHandsOnItsTurnCount) {
  const C3dMatrix start = Local();
  ASSERT_EQ(tool->BeginEdit(), kResultOK);
  EXPECT_EQ(tool->RotateSelection(0, 2, 0.2f, 0.2f), kResultOK);
  EXPECT_EQ(tool->RotateSelection(0, 2, 0.3f, 0.1f), kResultOK);
  const C3dMatrix twice = Local();
  // A fresh edit turned by 0.3 at once gives the same matrix: 0.3, not 0.5.
  EXPECT_EQ(tool->EndEdit(), kResultOK);
  // Puts the cube back, so that the second edit saves the same start matrix as the first.
  cube->Transform().SetLocalMatrix(start);
  ASSERT_EQ(tool->BeginEdit(), kResultOK);
  EXPECT_EQ(tool->RotateSelection(0, 2, 0.3f, 0.3f), kResultOK);
  ExpectSameLinear(twice, Local());
  // The read-out names the space and the axis, then the angle in degrees (negated for a
  // negative code).
  EXPECT_EQ(std::string(tool->ReadOutTitle()), "16Rotate World Y");
  EXPECT_EQ(host.readOutTitles.back(), "16Rotate World Y");
  // The angle follows the leading 10 of the string: 0.5 * 180 / pi = 28.648, rounded to 28.65.
  // With code -3 below, the same angle reads -28.65.
  EXPECT_EQ(tool->RotateSelection(0, 2, 0.5f, 0.2f), kResultOK);
  EXPECT_EQ(std::string(tool->ReadOutValue()), "1028.65");
  EXPECT_EQ(tool->RotateSelection(0, -3, 0.5f, 0.0f), kResultOK);
  EXPECT_EQ(std::string(tool->ReadOutTitle()), "16Rotate World Z");
  EXPECT_EQ(std::string(tool->ReadOutValue()), "10-28.65");
  ASSERT_NE(tool->RotateOperation(), nullptr);
  // The total of 1.5 pi reaches the operation as the turn count -1, by the rule of TurnCount.
  EXPECT_EQ(tool->RotateSelection(0, 2, float(1.5 * kPi), 0.0f), kResultOK);
  EXPECT_EQ(tool->RotateOperation()->rotation.spins, -1.0f);
  EXPECT_EQ(tool->EndEdit(), kResultOK);
  // EndEdit drops the operation, so a pointer to it must not be kept beyond the edit.
  EXPECT_EQ(tool->RotateOperation(), nullptr);
}

TEST_F(ToolEditsStage, WorldAxisCodesTurnAboutTheNegatedAxis) {
  // +2 is a turn about -y: the same as a turn by the opposite angle about +y (code -2).
  ASSERT_EQ(tool->BeginEdit(), kResultOK);
  EXPECT_EQ(tool->RotateSelection(0, 2, 0.7f, 0.7f), kResultOK);
  const C3dMatrix plus = Local();
  EXPECT_EQ(tool->RotateSelection(0, -2, -0.7f, 0.0f), kResultOK);
  ExpectSameLinear(plus, Local());
  EXPECT_EQ(tool->RotateSelection(0, -2, 0.7f, 0.0f), kResultOK);
  // Turns by 0.7 and -0.7 differ by 2 * sin(0.7) = 1.29 in this element at unit scale, so the
  // limit of 0.5 tells the two directions apart.
  EXPECT_GT(std::abs(Local().m[0][2] - plus.m[0][2]), 0.5);
  tool->EndEdit();
}

// Unlike objects, the main camera adds up the step argument: 0.2 + 0.1 = 0.3, where adding the
// totals would give 0.5. Axis code 2 changes the yaw, 1 the pitch and -3 the bank.
TEST_F(ToolEditsStage, ASelectedMainCameraTurnsByTheSteps) {
  auto main = std::unique_ptr<C3dBaseCamera>(static_cast<C3dBaseCamera*>(C3dBaseCamera::Create()));
  host.mainCamera = main.get();
  main->Select();
  C3dObject* asObject = main.get();
  document.Selection().Append(&asObject, 1);
  const double yaw = main->Yaw(), pitch = main->Pitch(), bank = main->Bank();
  ASSERT_EQ(tool->BeginEdit(), kResultOK);
  EXPECT_EQ(tool->RotateSelection(0, 2, 0.2f, 0.2f), kResultOK);
  EXPECT_EQ(tool->RotateSelection(0, 2, 0.3f, 0.1f), kResultOK);
  EXPECT_NEAR(main->Yaw() - yaw, 0.3, 1e-6);
  EXPECT_EQ(tool->RotateSelection(0, 1, 0.1f, 0.1f), kResultOK);
  EXPECT_NEAR(main->Pitch() - pitch, 0.1, 1e-6);
  EXPECT_EQ(tool->RotateSelection(0, -3, 0.25f, 0.25f), kResultOK);
  EXPECT_NEAR(main->Bank() - bank, 0.25, 1e-6);
  tool->EndEdit();
  // The cube was selected first, so the camera is entry 1. It leaves the list and the host before
  // the unique_ptr destroys it, as both hold plain pointers.
  document.Selection().Remove(1, 1);
  host.mainCamera = nullptr;
  main->ReleaseReferences();
}

// Moves take the amount of each step, not a total as turns do: 1 + 1 - 0.5 = 1.5 along x, with y
// unchanged.
TEST_F(ToolEditsStage, MovesAddUpAndResizesKeepAStoredFactorAgainstZero) {
  const C3dMatrix start = Local();
  ASSERT_EQ(tool->BeginEdit(), kResultOK);
  for (float amount : {1.0f, 1.0f, -0.5f}) EXPECT_EQ(tool->MoveSelectionAlongAxis(0, 0, amount), kResultOK);
  EXPECT_NEAR(Local().m[3][0] - start.m[3][0], 1.5, 1e-6);
  EXPECT_NEAR(Local().m[3][1], start.m[3][1], 1e-9);
  EXPECT_EQ(tool->EndEdit(), kResultOK);
  EXPECT_NE(host.ring.LastAction(), nullptr);

  C3dVector before;
  cube->GetSize(before);
  ASSERT_EQ(tool->BeginEdit(), kResultOK);
  // A factor of zero or nearly zero (1e-12) would flatten the cube for good. Each such factor is
  // passed over and the operation keeps its 1.2, which is why the size ratios below are still 1.2.
  const double grow[3] = {1.2, 1.2, 1.2}, flat[3] = {0.0, 1e-12, 0.0};
  EXPECT_EQ(tool->ResizeSelection(0, CResizeOp::kCentreHandle, grow), kResultOK);
  EXPECT_EQ(tool->ResizeSelection(0, CResizeOp::kCentreHandle, flat), kResultOK);
  ASSERT_NE(tool->ResizeOperation(), nullptr);
  for (double f : tool->ResizeOperation()->factors) EXPECT_DOUBLE_EQ(f, 1.2);
  C3dVector after;
  cube->GetSize(after);
  EXPECT_NEAR(after.x / before.x, 1.2, 1e-6);
  EXPECT_NEAR(after.y / before.y, 1.2, 1e-6);
  EXPECT_EQ(tool->EndEdit(), kResultOK);
}

// With the command key held, a face handle rotates instead of resizing, and Shift cuts the angle
// to multiples of 45 degrees: 6 * 45 = 270. The handle still counts the raw 100 pixels.
TEST_F(ToolEditsStage, AShiftRotateDragOfAFaceHandleTurnsByWholeEighths) {
  SetCommand(true);
  SetKeys(true);
  PressHandle(2, {400, 300});
  EXPECT_TRUE(tool->Handle(2)->RotateMode());
  DragPointerTo(2, {500, 300});  // 100 pixels: 6 eighths, the rest cut off
  EXPECT_EQ(std::string(tool->ReadOutValue()), "10270.00");
  EXPECT_EQ(tool->Handle(2)->Accumulated(), 100);
  SetKeys(false);
  SetCommand(false);
  EXPECT_EQ(tool->MouseUp(view, 0, 0), kResultOK);
  EXPECT_NE(host.ring.LastAction(), nullptr);

  // Within the tenth of a degree nothing turns.
  host.ring.Clear();
  SetCommand(true);
  PressHandle(0, {400, 300});
  // The angle comes from horizontal movement, so 40 pixels down add nothing. The edit stays
  // unchanged and the release records no undo action; the ring was cleared above so that the first
  // drag's action cannot hide this.
  DragPointerTo(0, {400, 340});  // only down: no horizontal movement
  EXPECT_EQ(tool->Handle(0)->Accumulated(), 0);
  EXPECT_FALSE(tool->Changed());
  SetCommand(false);
  EXPECT_EQ(tool->MouseUp(view, 0, 0), kResultOK);
  EXPECT_EQ(host.ring.LastAction(), nullptr);
}

// Each 4 pixels multiply the factor by 1.05 to the right or 0.95 to the left. So -8 pixels give
// 0.95 * 0.95 = 0.9025, not the inverse of 1.05 squared, which is 0.907.
TEST_F(ToolEditsStage, AResizeDragGrowsFivePercentPerFourPixels) {
  const struct {
    int32_t dx;
    double factor;
  } cases[] = {{4, 1.05}, {-8, 0.9025}, {0, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dx);
    PressHandle(13, {400, 300});
    EXPECT_FALSE(tool->Handle(13)->RotateMode());
    DragPointerTo(13, {400 + c.dx, 310});
    const CResizeOp* op = tool->Handle(13)->ResizeOperation();
    ASSERT_NE(op, nullptr);
    for (double f : op->factors) EXPECT_NEAR(f, c.factor, 1e-12);  // dy plays no part
    // The next step counts from where this one ended and multiplies on.
    DragPointerTo(13, {400 + 2 * c.dx, 310});
    for (double f : op->factors) EXPECT_NEAR(f, c.factor * c.factor, 1e-12);
    EXPECT_EQ(tool->MouseUp(view, 0, 0), kResultOK);
    EXPECT_EQ(tool->Handle(13)->ResizeOperation(), nullptr);
    // The cube has a new size, so the handles are laid out again before the next case presses one.
    Redraw();
    tool->Draw(view);
  }
}

TEST_F(ToolEditsStage, AnAltCtrlPressResetsAtOnceAndRecordsNoUndo) {
  C3dMatrix turned = Local();
  // Uneven scales, so that equal sizes after the press prove the reset.
  turned.Scale(2.0, 1.0, 3.0);
  cube->Transform().SetLocalMatrix(turned);
  cube->Transform().UpdateParams();
  Redraw();
  tool->Draw(view);
  SetKeys(false, true, true);
  PressHandle(9, {400, 300});
  EXPECT_FALSE(tool->Handle(9)->Active());
  C3dVector size;
  cube->GetSize(size);
  EXPECT_NEAR(size.x, size.y, 1e-9);  // back to a new object's placement
  EXPECT_NEAR(size.x, size.z, 1e-9);
  const C3dMatrix reset = Local();
  DragPointerTo(9, {460, 330});  // the drag does nothing
  ExpectSameLinear(reset, Local());
  SetKeys(false);
  EXPECT_EQ(tool->MouseUp(view, 0, 0), kResultOK);
  EXPECT_EQ(host.ring.LastAction(), nullptr);
}

// The clone takes the identity and the kind but not the running operation. Destroying it in the
// middle of a drag must leave the original's operation in place.
TEST_F(ToolEditsStage, AHandlesCloneCarriesNoOperations) {
  PressHandle(13, {400, 300});
  DragPointerTo(13, {420, 300});
  ASSERT_NE(tool->Handle(13)->ResizeOperation(), nullptr);
  std::unique_ptr<CHandle> clone = tool->Handle(13)->Clone();
  auto* copy = dynamic_cast<CToolHandle*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Id(), tool->Handle(13)->Id());
  EXPECT_EQ(copy->Kind(), 13);
  EXPECT_EQ(copy->ResizeOperation(), nullptr);
  clone.reset();
  EXPECT_NE(tool->Handle(13)->ResizeOperation(), nullptr);
  EXPECT_EQ(tool->MouseUp(view, 0, 0), kResultOK);
}

// MouseDrag with no button pressed is a hover. The pointer kind depends on the handle and the held
// keys, and it is sent to the host once on entry, not again for each movement within the handle.
TEST_F(ToolEditsStage, EnteringAHandleSetsThePointerForTheHeldKeys) {
  const struct {
    int32_t kind;
    bool alt, ctrl, command;
    int32_t cursor;
  } cases[] = {{0, true, true, true, 122},    {13, false, false, true, 117}, {1, false, false, false, 114},
               {2, false, false, false, 111}, {4, false, false, false, 123}, {6, false, true, false, 116}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    host.cursors.clear();
    SetKeys(false, c.ctrl, c.alt);
    SetCommand(c.command);
    const CToolHandle* handle = tool->Handle(c.kind);
    EXPECT_EQ(tool->MouseDrag(view, handle->rect.left, handle->rect.top), kResultOK);
    ASSERT_EQ(host.cursors.size(), 1u);
    EXPECT_EQ(host.cursors[0], c.cursor);
    ASSERT_NE(tool->Hovered(), nullptr);
    EXPECT_EQ(tool->Hovered()->Id(), handle->Id());
    // The same handle with the same keys: nothing.
    EXPECT_EQ(tool->MouseDrag(view, handle->rect.left + 1, handle->rect.top), kResultOK);
    EXPECT_EQ(host.cursors.size(), 1u);
    // Off every handle: left.
    EXPECT_EQ(tool->MouseDrag(view, 1, 1), kResultOK);
    EXPECT_EQ(tool->Hovered(), nullptr);
  }
  SetKeys(false);
  SetCommand(false);
}

}  // namespace
