// The window's view tools: making them, and handing them the presses, drags and pointer moves
// over the scene.
#include <new>

#include "docwindow/CDocToolHost.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/tools/CTrackball.h"
#include "docwindow/tools/CTransformTool.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CElement.h"
#include "quorl/QuorlResults.h"

// Makes the window's transform tool and trackball and feeds the current tool with pointer
// positions. A press goes to ToolButtonDown, which runs its own loop until the button comes up;
// other pointer moves reach ToolHover through HandlePointer, and both use the tool's MouseDrag.
// Until CreateViewTools has succeeded once there is no current tool, so presses report not handled
// and hovers return 0. It may be called again: tools that exist are kept and the transform tool
// becomes current.
int32_t CDocWindow::CreateViewTools() {
  if (!transformTool_) {
    if (!toolHost_) return kResultOutOfMemory;
    transformTool_ = std::unique_ptr<CTransformTool>(new (std::nothrow) CTransformTool(
        *toolHost_, model_.HandleGroups(), selection_, model_.Selection(), job_));
    // An incomplete tool is dropped, so the next call builds it anew instead of finding it here.
    if (!transformTool_ || !transformTool_->IsComplete() || !model_.HandleGroups().IsValid()) {
      transformTool_.reset();
      return kResultOutOfMemory;
    }
  }
  if (!trackball_) {
    trackball_ = std::unique_ptr<CTrackball>(new (std::nothrow) CTrackball(model_.Selection()));
    if (!trackball_) return kResultOutOfMemory;
  }
  currentTool_ = transformTool_.get();
  return kResultOK;
}

int32_t CDocWindow::ToolButtonDown(QPoint p) {
  CAppl* appl = CAppl::Appl();
  if (!currentTool_ || !wire_ || !appl) return kResultNotHandled;
  // Only kResultOK starts a drag; other results go back before the dragging state is set.
  const int32_t pressed = currentTool_->MouseDown(*wire_, p.x, p.y);
  if (pressed != kResultOK) return pressed;
  int32_t result = kResultHandled;
  QPoint last = p;
  SetDragging(true);
  while (appl->ButtonStillDown()) {
    QPoint now;
    PointerInView(now);
    if (now.x == last.x && now.y == last.y) continue;
    last = now;
    const int32_t dragged = currentTool_->MouseDrag(*wire_, now.x, now.y);
    if (dragged != kResultOK && dragged != kResultNotHandled) {
      result = dragged;
      break;
    }
    RedrawView(true);
    // An error leaves only the loop: dragging must still be switched off and the tool must still
    // get its MouseUp.
    if (int32_t err = UpdateView(false)) {
      result = err;
      break;
    }
    // The loop keeps the main loop waiting: the screen shows each step from here.
    UpdateIfVisible();
    if (LiveChanges()) AnnounceChange(int32_t(kLiveChange | kChangeAim));
  }
  // The release may arrive together with the last moves: the drag ends where the button came up.
  if (result == kResultHandled) {
    QPoint end;
    CEvent up;
    CConsole* console = Console();
    if (console && console->PeekEvent(CEvent::Mask(CEvent::kButtonUp), up))
      end = ViewPointer(up.where);
    else
      PointerInView(end);
    // With the last drag at (40, 30) and the release at (44, 30), the tool gets one more drag, and
    // MouseUp gets (44, 30).
    if (end.x != last.x || end.y != last.y) {
      const int32_t dragged = currentTool_->MouseDrag(*wire_, end.x, end.y);
      if (dragged != kResultOK && dragged != kResultNotHandled) result = dragged;
      last = end;
    }
  }
  // Cleared before MouseUp and the last drawing, which thus run outside the dragging state.
  SetDragging(false);
  const int32_t released = currentTool_->MouseUp(*wire_, last.x, last.y);
  RedrawView(true);
  const int32_t drawn = UpdateView(false);
  AnnounceChange(LiveChanges() ? int32_t(kLiveChange | kChangeAim) : kChangeAim);
  // The first failure wins: drag, then release, then drawing.
  if (result != kResultHandled) return result;
  if (released != kResultOK && released != kResultNotHandled) return released;
  return drawn ? drawn : kResultHandled;
}

int32_t CDocWindow::ToolHover(QPoint p) {
  if (!currentTool_ || !wire_ || selection_.Count() == 0) return 0;
  return currentTool_->MouseDrag(*wire_, p.x, p.y);
}

int32_t CDocWindow::HandlePointer(const CEvent& event) {
  const bool scene = (displayMode_ & kSceneView) && !(displayMode_ & kRenderDisplay);
  if (scene && docImage_ && Level() == Function().ModalLevel()) {
    const QPoint local = QuorlDesktopToLocal(event.where);
    const QRect at = docImage_->PhLocation();
    // Right and bottom are exclusive: an image from 10 to 110 takes x 10 to 109, handed on as 0 to
    // 99.
    if (at.left <= local.x && local.x < at.right && at.top <= local.y && local.y < at.bottom)
      ToolHover({local.x - at.left, local.y - at.top});
  }
  return CPaletteCanvas::HandlePointer(event);
}
