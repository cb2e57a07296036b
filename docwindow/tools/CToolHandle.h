#pragma once
// One of the transform tool's fourteen handles on the selection's box: the six face centres
// (kinds 0-5: x min, x max, y min, y max, z min, z max) and the eight corners (6-13). A drag
// resizes the selection about its box, 5% per 4 pixels to the right; with the system key held
// at the press it turns the selection instead (a face handle about one axis, half a degree per
// pixel, or 45 degrees per 16 pixels with Shift; a corner handle freely), the pointer hidden and
// pinned at the press place so the drag never runs out of screen. Alt+Ctrl at the press puts
// the selection's transforms back at once and the drag does nothing.
#include <cstdint>
#include <memory>

#include "math/C3dVector.h"
#include "quorl/QGeometry.h"
#include "scene/CHandle.h"

class CMatrixOp;
class CResizeOp;
class CTransformTool;

class CToolHandle : public CHandle {
 public:
  static constexpr int32_t kFaceKinds = 6;
  static constexpr uint32_t kFaceColor = 0x4D4D4D;
  static constexpr uint32_t kCornerColor = 0x000000;
  // Radians per pixel, fine (Alt) and plain; 45 degrees per this many pixels with Shift.
  static constexpr double kFineTurn = 0.00084533;
  static constexpr double kTurn = 0.00872664;
  static constexpr double kEighthTurn = 0.7853975;
  static constexpr int32_t kPixelsPerEighth = 16;
  static constexpr double kLeastTurn = 0.0017453288888888891;
  // Resize: this factor per 4 pixels right, the other per 4 pixels left.
  static constexpr double kGrow = 1.05;
  static constexpr double kShrink = 0.95;
  static constexpr double kPixelsPerStep = 4.0;
  // Pointer shapes on entering.
  static constexpr int32_t kResetCursor = 122;
  static constexpr int32_t kRotateCursor = 117;
  static constexpr int32_t kXCursor = 114;
  static constexpr int32_t kYCursor = 111;
  static constexpr int32_t kZCursor = 123;
  static constexpr int32_t kCornerCursor = 116;

  CToolHandle(CTransformTool& tool, int32_t kind);
  ~CToolHandle() override;

  std::unique_ptr<CHandle> Clone() const override;
  int32_t Draw(CWireframeViewBase& view) override;
  int32_t Press(CWireframeViewBase& view, int32_t x, int32_t y) override;
  int32_t Drag(CWireframeViewBase& view, int32_t x, int32_t y) override;
  // Ends the drag's own operations and shows the pointer; always 1.
  int32_t Release(CWireframeViewBase& view, int32_t x, int32_t y) override;
  int32_t PointerEnter(CWireframeViewBase& view, int32_t x, int32_t y) override;
  int32_t PointerLeave(CWireframeViewBase& view, int32_t x, int32_t y) override;

  // The marker at the projected point: disabled behind the camera, hollow below the ground.
  void Project(CWireframeViewBase& view);
  // The pointer shape for the held keys.
  int32_t CursorFor(bool alt, bool ctrl, bool command) const;
  // The kind's point of a box: a face centre or a corner.
  static C3dVector BoxPoint(int32_t kind, const C3dVector& min, const C3dVector& max);

  int32_t Kind() const { return kind_; }
  bool Active() const { return active_; }
  bool RotateMode() const { return rotateMode_; }
  int32_t Accumulated() const { return accumulated_; }
  const CResizeOp* ResizeOperation() const { return resize_.get(); }
  const CMatrixOp* RotateOperation() const { return rotate_.get(); }

  C3dVector point = C3dVector(0.0);  // world position, written by the tool's placement

 private:
  int32_t RotateStep(int32_t dx, int32_t dy);
  int32_t ResizeStep(int32_t dx);

  CTransformTool& tool_;
  int32_t kind_;
  QPoint press_{};
  int32_t accumulated_ = 0;
  std::unique_ptr<CMatrixOp> rotate_;
  std::unique_ptr<CResizeOp> resize_;
  bool rotateMode_ = false;
  bool active_ = true;
};
