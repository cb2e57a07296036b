// The three render buttons ask the next heartbeat for a render in the render display.
#include "docwindow/CDocWindow.h"
#include "quorl/CElement.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr const char* kRenderAll = "render all button";
constexpr const char* kResumeRender = "resume render button";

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
