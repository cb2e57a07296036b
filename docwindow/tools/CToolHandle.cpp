/*
 * Turns pointer travel on a box marker into resizing or turning of the tool's selected objects.
 * Press fixes the mode from the held keys, Drag measures travel from the press place and hands it
 * to ResizeStep or RotateStep, and Release drops the operations so that the next drag builds new
 * ones. The operations work from the tool's start matrices, so resizing and corner turns first ask
 * the tool whether the edit is whole. The tool writes the world point before Project derives the
 * screen place and flags from it.
 */
#include "docwindow/tools/CToolHandle.h"

#include <cmath>
#include <new>

#include "docwindow/tools/CToolHost.h"
#include "docwindow/tools/CTransformTool.h"
#include "editing/CMatrixOp.h"
#include "editing/CResetTransformOp.h"
#include "editing/CResizeOp.h"
#include "math/CLinePen.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "scene/CWireframeViewBase.h"

namespace {

// Face handles turn about one axis of the edit space: x for kinds 0 and 1, y (reversed) for 2
// and 3, z for 4 and 5.
int32_t FaceAxis(int32_t kind) { return kind < 2 ? -1 : kind < 4 ? 2 : -3; }

}  // namespace

CToolHandle::CToolHandle(CTransformTool& tool, int32_t kind) : tool_(tool), kind_(kind) {}

CToolHandle::~CToolHandle() = default;

std::unique_ptr<CHandle> CToolHandle::Clone() const {
  std::unique_ptr<CToolHandle> clone(new (std::nothrow) CToolHandle(tool_, kind_));
  if (!clone) return nullptr;
  CopyTo(*clone);
  // The operations stay behind, as each has one owner; a clone that is dragged builds its own.
  clone->press_ = press_;
  clone->accumulated_ = accumulated_;
  clone->point = point;
  clone->rotateMode_ = rotateMode_;
  clone->active_ = active_;
  return clone;
}

C3dVector CToolHandle::BoxPoint(int32_t kind, const C3dVector& lo, const C3dVector& hi) {
  const C3dVector c = (lo + hi) * 0.5;
  switch (kind) {
    case 0:
      return C3dVector(lo.x, c.y, c.z);
    case 1:
      return C3dVector(hi.x, c.y, c.z);
    case 2:
      return C3dVector(c.x, lo.y, c.z);
    case 3:
      return C3dVector(c.x, hi.y, c.z);
    case 4:
      return C3dVector(c.x, c.y, lo.z);
    case 5:
      return C3dVector(c.x, c.y, hi.z);
    default:
      break;
  }
  // Corners: kind - 6 = x + 2z + 4y, 1 on the maximum side.
  const int32_t bits = kind - kFaceKinds;
  // Kind 11 gives bits 5 (1 + 4): x and y on the maximum side, z on the minimum.
  return C3dVector((bits & 1) ? hi.x : lo.x, (bits & 4) ? hi.y : lo.y, (bits & 2) ? hi.z : lo.z);
}

void CToolHandle::Project(CWireframeViewBase& view) {
  disabled = view.IsInFront(point) ? 0 : 1;
  hollow = point.y < 0.0 ? 1 : 0;
  // A marker behind the camera keeps its old rectangle, so readers of the rectangle must check the
  // disabled flag first.
  if (disabled) return;
  int32_t x = 0, y = 0;
  view.ProjectPoint(point, x, y);
  PlaceAt(x, y);
}

int32_t CToolHandle::Draw(CWireframeViewBase& view) {
  CLinePen* pen = view.LinePen();
  if (!pen) return kResultOK;
  const uint32_t saved = pen->colour;
  pen->colour = kind_ < kFaceKinds ? kFaceColor : kCornerColor;
  const int32_t result = CHandle::Draw(view);
  pen->colour = saved;
  return result;
}

int32_t CToolHandle::Press(CWireframeViewBase&, int32_t, int32_t) {
  CAppl* appl = CAppl::Appl();
  press_ = appl ? appl->PointerLoc() : QPoint{};
  accumulated_ = 0;
  if (appl && appl->OptionDown() && appl->ControlDown()) {
    CResetTransformOp reset(&tool_.StartMatrices());
    reset.Apply(tool_.Selected());
    active_ = false;
    return kResultOK;
  }
  // Kept in a member, so letting go of the key during the drag does not change the mode.
  rotateMode_ = appl && appl->CommandDown();
  active_ = true;
  return kResultOK;
}

int32_t CToolHandle::Drag(CWireframeViewBase&, int32_t, int32_t) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !active_) return kResultOK;
  const QPoint now = appl->PointerLoc();
  // After a turn step the pointer is back at the press place; an event reporting it there ends
  // here.
  if (now.x == press_.x && now.y == press_.y) return kResultOK;
  const int32_t dx = now.x - press_.x, dy = now.y - press_.y;
  // Face turns use this total since the press; corner turns and resizing use only the step's own
  // travel.
  accumulated_ += dx;
  if (!rotateMode_) {
    const int32_t r = ResizeStep(dx);
    // A resize step uses up its travel. After a failure the press place stays, so the next event
    // counts that travel again.
    if (r == kResultOK) press_ = now;
    return r;
  }
  appl->HidePointer();
  const int32_t r = RotateStep(dx, dy);
  // Pinned: the next step's movement counts from the press place again.
  appl->MoveCursorTo(press_);
  return r;
}

int32_t CToolHandle::RotateStep(int32_t dx, int32_t dy) {
  CAppl* appl = CAppl::Appl();
  const bool fine = appl && appl->OptionDown();
  if (kind_ < kFaceKinds) {
    double angle;
    // The integer division cuts toward zero: 40 pixels give 2 eighths (90 degrees), and 15 pixels
    // either way give none.
    if (appl && appl->ShiftDown())
      angle = double(accumulated_ / kPixelsPerEighth) * kEighthTurn;
    else
      angle = double(accumulated_) * (fine ? kFineTurn : kTurn);
    // About 0.1 degree. Fine turning needs a total of three pixels, since two make 0.00169, just
    // under the limit.
    if (std::fabs(angle) < kLeastTurn) return kResultOK;
    return tool_.RotateSelection(tool_.Host().EditSpace(), FaceAxis(kind_), float(angle), 0.0f);
  }
  C3dBaseCamera* camera = tool_.Host().ViewCamera();
  if (!camera) return kResultOK;
  if (!tool_.EditIsWhole()) return kResultOutOfMemory;
  const double f = fine ? kFineTurn : kTurn;
  const C3dMatrix& world = camera->Transform().WorldMatrix();
  // Rows 0 and 1 of the camera's world matrix serve as the turning axes, so vertical travel turns
  // about the first and horizontal travel about the second.
  const C3dVector right(world.m[0][0], world.m[0][1], world.m[0][2]);
  const C3dVector up(world.m[1][0], world.m[1][1], world.m[1][2]);
  C3dQuaternion q, turn;
  q.SetAxisAngle(right, f * dy);
  turn.SetAxisAngle(up, f * dx);
  q *= turn;
  q.spins = 0.0f;
  if (!rotate_) {
    rotate_.reset(new (std::nothrow) CMatrixOp(&tool_.StartMatrices()));
    if (!rotate_) return kResultOutOfMemory;
    rotate_->rotation = q;
  } else {
    // The operation starts from the saved matrices, so it has to carry the product of all steps so
    // far.
    rotate_->rotation *= q;
  }
  rotate_->Apply(tool_.Selected());
  tool_.MarkChanged();
  return kResultOK;
}

int32_t CToolHandle::ResizeStep(int32_t dx) {
  if (!tool_.EditIsWhole()) return kResultOutOfMemory;
  // 8 pixels right give 1.05 squared, 1.1025; 8 left give 0.9025. Fractional powers let two steps
  // of 2 pixels equal one of 4.
  const double k = dx >= 0 ? std::pow(kGrow, double(dx) / kPixelsPerStep)
                           : std::pow(kShrink, double(-dx) / kPixelsPerStep);
  if (!resize_) {
    const int32_t space = tool_.Host().EditSpace();
    resize_.reset(new (std::nothrow)
                      CResizeOp(&tool_.StartMatrices(), tool_.Host().OpContext(), tool_.Selected(),
                                space == 0 || space == 1 ? space : 2, kind_, tool_.Host().ViewCamera()));
    // An unprepared operation is dropped too, so the next step tries to build it again instead of
    // using it.
    if (!resize_ || !resize_->IsPrepared()) {
      resize_.reset();
      return kResultOutOfMemory;
    }
    for (double& factor : resize_->factors) factor = k;
  } else {
    // The factors are totals since the start matrices, hence multiplied and not replaced.
    for (double& factor : resize_->factors) factor *= k;
  }
  resize_->Apply(tool_.Selected());
  tool_.MarkChanged();
  return kResultOK;
}

int32_t CToolHandle::Release(CWireframeViewBase&, int32_t, int32_t) {
  rotate_.reset();
  resize_.reset();
  if (CAppl* appl = CAppl::Appl()) appl->ShowPointer();
  return kResultNotHandled;
}

int32_t CToolHandle::CursorFor(bool alt, bool ctrl, bool command) const {
  // Tested before the system key, in the same order as Press, so the pointer shows what a press
  // would do.
  if (alt && ctrl) return kResetCursor;
  if (command) return kRotateCursor;
  if (kind_ < 2) return kXCursor;
  if (kind_ < 4) return kYCursor;
  if (kind_ < kFaceKinds) return kZCursor;
  return kCornerCursor;
}

int32_t CToolHandle::PointerEnter(CWireframeViewBase&, int32_t, int32_t) {
  CAppl* appl = CAppl::Appl();
  CToolHost& host = tool_.Host();
  host.SetCursor(
      CursorFor(appl && appl->OptionDown(), appl && appl->ControlDown(), appl && appl->CommandDown()));
  host.Highlight().Hilite(rect, true, host.HighlightTarget());
  return kResultOK;
}

int32_t CToolHandle::PointerLeave(CWireframeViewBase&, int32_t, int32_t) {
  CToolHost& host = tool_.Host();
  return host.Highlight().Hilite(rect, false, host.HighlightTarget());
}
