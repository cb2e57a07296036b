// The view tools of the wireframe view: the transform tool (current) and the trackball.
#include <new>

#include "docwindow/CDocWindow.h"
#include "docwindow/tools/CSelectionEditTool.h"
#include "docwindow/tools/CTrackball.h"
#include "quorl/QuorlResults.h"

void CDocWindow::SetTransformTool(std::unique_ptr<CSelectionEditTool> tool) {
  if (currentTool_ == transformTool_.get()) currentTool_ = tool.get();
  transformTool_ = std::move(tool);
}

int32_t CDocWindow::CreateViewTools() {
  if (!trackball_) {
    trackball_.reset(new (std::nothrow) CTrackball(model_.Selection()));
    if (!trackball_) return kResultOutOfMemory;
  }
  // Until the program has a transform tool, the keys that edit through it do nothing.
  if (transformTool_) currentTool_ = transformTool_.get();
  return 0;
}
