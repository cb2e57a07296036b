// The window's own buttons: the three render buttons ask the next heartbeat for a render in the
// render display.
#include <cstring>

#include "docwindow/CDocWindow.h"
#include "quorl/CElement.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr const char* kRenderAll = "render all button";
constexpr const char* kResumeRender = "resume render button";
constexpr const char* kClearAndRender = "clear & render button";
constexpr const char* kRenderMovie = "render movie";
constexpr const char* kWireClass = "wire";

}  // namespace

int32_t CDocWindow::RenderButton(const CElementMessage& message) {
  SuspendRealtimeView();
  displayMode_ |= kRenderDisplay;
  if (displayMode_ & kSceneView) {
    displayMode_ &= ~kSceneView;
    HideChiclets();
    SetViewArea(viewArea_);
  }
  renderState_ |= kRenderRequested;
  if (message.NameIs(kRenderAll)) RenderWholeImage();
  if (!message.NameIs(kResumeRender)) job_.RestartPasses();
  Invalidate();
  return kResultHandled;
}

int32_t CDocWindow::HandleToolElement(CElementMessage& message) {
  if (message.NameIs(kRenderAll) || message.NameIs(kResumeRender) || message.NameIs(kClearAndRender))
    return RenderButton(message);
  return 0;
}

int32_t CDocWindow::HandleElementMessage(CElementMessage& message) {
  // Another canvas took the help line: this window's lines are due again.
  if (message.kind == CElementMessage::kHelpLine) hoverInfoShown_ = false;
  if (int32_t result = HandleToolElement(message)) return result;
  // The make-movie dialog's request, queued so that it runs once the dialog is gone.
  if (message.NameIs(kRenderMovie) && message.GroupIs(kCanvasName)) {
    const bool wire = message.className && std::strcmp(message.className, kWireClass) == 0;
    const int32_t result = RenderMovie(wire);
    return result ? result : kResultHandled;
  }
  if (int32_t result = HandleFileMessage(message)) return result;
  if (int32_t result = HandleCreateMessage(message)) return result;
  return CPaletteCanvas::HandleElementMessage(message);
}
