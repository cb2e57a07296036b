#pragma once
// The document window's view tool. After each redraw it outlines the selection's box, places its
// fourteen handles on the box and lays out the chiclet column beside it. In the view a click
// picks (a handle first; Shift+click toggles every object under the pointer; Ctrl+click on a
// selected path inserts a knot) and a drag moves the selection across a plane facing the camera;
// with no button down it highlights the handle under the pointer. It also carries out the
// numeric turns, moves, resizes, alignments and snaps that keys and palettes ask for.
//
// Every change of an edit works from the objects' start matrices, saved when the edit opens
// (BeginEdit), so each step sets the edit's total change; the edit becomes one undo action and
// is keyed when it closes (EndEdit), if anything changed.
#include <array>
#include <cstdint>
#include <memory>

#include "docwindow/tools/CToolHandle.h"
#include "docwindow/tools/CViewTool.h"
#include "math/C3dMatrix.h"
#include "quorl/QGeometry.h"
#include "scene/CHandleGroup.h"

class C3dBaseCamera;
class CAxisMoveOp;
class CDragTracker;
class CMatrixOp;
class CRenderJob;
class CResizeOp;
class CSelection;
class CSelectionOp;
class CToolHost;
class CTransformUndo;

class CTransformTool : public CViewTool {
 public:
  static constexpr int32_t kHandleCount = 14;
  static constexpr uint32_t kBoxColor = 0xB09090;
  static constexpr int32_t kChicletCount = 10;
  // Chiclet mask bits, in the order of the window's chiclet array.
  enum : uint32_t {
    kMatChiclet = 0x1,
    kAttrChiclet = 0x2,
    kEditChiclet = 0x4,
    kGroupChiclet = 0x8,
    kUngroupChiclet = 0x10,
    kFamilyChiclet = 0x20,
    kLandUpChiclet = 0x40,
    kLandDownChiclet = 0x80,
    kTargetChiclet = 0x100,
    kLinkChiclet = 0x200,
    kAlwaysShown = kAttrChiclet | kFamilyChiclet | kTargetChiclet | kLinkChiclet,
  };
  static constexpr int32_t kBaseChicletCount = 3;
  // A bottom farther than this from the ground shows a land chiclet.
  static constexpr double kLandMargin = 0.05;
  // The chiclet column's place: beside the rightmost handle, inside these margins.
  static constexpr int32_t kAnchorGap = 5;
  static constexpr int32_t kAnchorMin = 5;
  static constexpr int32_t kAnchorRightRoom = 20;
  static constexpr int32_t kAnchorBottomRoom = 95;
  // Modifier state of the hovered handle.
  enum : uint32_t { kCommandHeld = 0x1, kControlHeld = 0x2, kOptionHeld = 0x4 };
  // Rotation read-out.
  static constexpr int32_t kReadOutChars = 30;
  static constexpr int32_t kReadOutTextSize = 16;
  static constexpr int32_t kReadOutValueSize = 10;

  // Fourteen handles in their group, registered with the list; IsComplete tells whether the
  // group could hold them all.
  CTransformTool(CToolHost& host, CHandleGroupList& list, CSelection& selection,
                 CDynArray<C3dObject*>& selected, CRenderJob& job);
  ~CTransformTool() override;
  bool IsComplete() const;

  int32_t Draw(CWireframeView& view) override;
  // 0 a drag or an edit began, 1 nothing taken, else an error (9 when the edit cannot be opened;
  // a selection change made by the press stays).
  int32_t MouseDown(CWireframeView& view, int32_t x, int32_t y) override;
  // A drag step while dragging; with no button down, tracks the handle and chiclet under the
  // pointer.
  int32_t MouseDrag(CWireframeView& view, int32_t x, int32_t y) override;
  int32_t MouseUp(CWireframeView& view, int32_t x, int32_t y) override;

  // Saves the start matrices and opens the undo action: 0 or 9.
  int32_t BeginEdit();
  // Records and keys a changed edit, ends its operations; the first error of the keying.
  int32_t EndEdit();
  // The handles placed on the view's selection box carried by the frame, and the chiclet
  // column's anchor, count and mask; nothing is shown.
  int32_t ComputeHandleLayout(CWireframeView& view, const C3dMatrix& frame, QPoint& anchor, int32_t& count,
                              uint32_t& mask);

  // --- edits between BeginEdit and EndEdit; each marks the edit changed ------------------------
  // Spaces: 0 world, 1 object, other the view camera. Axis codes +-1, +-2, +-3 (x, y, z).
  // Turns the selection from its start by the total angle; the step is the change since the
  // last call (the selected main camera turns by it). 0 or 9.
  int32_t RotateSelection(int32_t space, int32_t axis, float total, float step);
  // Moves along axis 0, 1, 2 by the running sum of the amounts. 0 or 9.
  int32_t MoveSelectionAlongAxis(int32_t space, int32_t axis, float amount);
  // Resizes about the box (modes: handle kinds 0-13, 14 all axes) by the factors; a factor whose
  // product with the stored one is within 1e-10 of zero leaves the stored one. 0 or 9.
  int32_t ResizeSelection(int32_t space, int32_t mode, const double factors[3]);
  int32_t AlignSelection(int32_t mode);
  int32_t SnapSelection(int32_t mode);
  int32_t ApplyOperation(CSelectionOp& operation);
  // The chiclet column's anchor beside the rightmost handle that is not disabled (the later kind
  // on equal right edges), kept inside a view of the size.
  QPoint ChicletAnchor(int32_t width, int32_t height) const;
  // The chiclets the selection shows and how many places of the column they take.
  uint32_t ChicletMask(int32_t& count);
  // The turn count a total angle hands on: whole turns, or minus one more past a half turn.
  static int32_t TurnCount(float total);

  // --- what the handles and the window use -----------------------------------------------------
  CToolHost& Host() { return host_; }
  CDynArray<C3dObject*>& Selected() { return Selection(); }
  const CDynArray<C3dMatrix>& StartMatrices() const { return startMatrices_; }
  // Whether every selected object has a start matrix (an edit that ran out of memory has not).
  bool EditIsWhole();
  void MarkChanged() { changed_ = true; }
  CToolHandle* Handle(int32_t kind) {
    return kind >= 0 && kind < kHandleCount ? handles_[size_t(kind)].get() : nullptr;
  }
  CHandleGroup& Group() { return group_; }

  bool Changed() const { return changed_; }
  bool Dragging() const { return dragging_; }
  const CHandle* Hovered() const { return hovered_.get(); }
  const CDragTracker* Tracker() const { return tracker_.get(); }
  const CTransformUndo* Undo() const { return undo_.get(); }
  const CMatrixOp* RotateOperation() const { return rotate_.get(); }
  const CAxisMoveOp* MoveOperation() const { return move_.get(); }
  const CResizeOp* ResizeOperation() const { return resize_.get(); }
  const char* ReadOutTitle() const { return readOutTitle_.data(); }
  const char* ReadOutValue() const { return readOutValue_.data(); }
  const QRect& ChicletHighlight() const { return chicletHighlight_; }
  // Tests make the start matrices unable to grow, as when memory runs out.
  void SetStartMatrixGrowth(uint32_t step) { startMatrices_.SetGrowthStep(step); }

 private:
  // Steps 1-4 of the placement on a box with a frame.
  void PlaceHandles(CWireframeView& view, const C3dBox& box, const C3dMatrix& frame, QPoint& anchor,
                    int32_t& count, uint32_t& mask);
  bool HasCommonEditor();
  // The view camera's viewing axis, or zero without one.
  C3dVector ViewAxis();
  int32_t Press(CWireframeView& view, int32_t x, int32_t y);
  int32_t Hover(CWireframeView& view, int32_t x, int32_t y);
  // Whether the pointer is over a shown chiclet; frames the one under it.
  bool TrackChiclets(int32_t x, int32_t y);
  void EraseChicletHighlight();
  int32_t LeaveHovered(CWireframeView& view, int32_t x, int32_t y);
  uint32_t ModifierState() const;
  void TurnMainCamera(int32_t axis, float step);
  void SendReadOut(int32_t space, int32_t axis, float total);

  CToolHost& host_;
  CHandleGroupList& list_;
  CSelection& selection_;
  CRenderJob& job_;
  std::array<std::unique_ptr<CToolHandle>, kHandleCount> handles_;
  CHandleGroup group_;
  QRect chicletHighlight_{};
  CDynArray<C3dMatrix> startMatrices_;
  bool dragging_ = false;
  uint32_t modifiers_ = 0;
  std::unique_ptr<CHandle> hovered_;
  std::unique_ptr<CDragTracker> tracker_;
  std::unique_ptr<CMatrixOp> rotate_;
  std::unique_ptr<CAxisMoveOp> move_;
  std::unique_ptr<CResizeOp> resize_;
  std::unique_ptr<CTransformUndo> undo_;
  std::array<char, kReadOutChars> readOutValue_{};
  std::array<char, kReadOutChars> readOutTitle_{};
  bool changed_ = false;
};
