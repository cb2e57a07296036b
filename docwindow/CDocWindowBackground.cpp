// The display palette's background pictures and the rendered image under the wireframes.
#include <string>

#include "docwindow/CDocWindow.h"
#include "docwindow/CWireframeView.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CResourceEnv.h"

std::string CDocWindow::BackgroundPictureName(int32_t id) { return "view background " + std::to_string(id); }

// Gives 0 on every path, so the result doesn't tell whether a picture was found; with no usable
// picture the wire view is simply not touched. The first image of the set named by
// BackgroundPictureName is the one used.
int32_t CDocWindow::LoadViewBackground(int32_t id) {
  CResourceEnv* env = Environment();
  if (!wire_ || !env || !env->IsValid()) return 0;
  CCanvasResources resources;
  if (resources.ReadFrom(*env) != 0) return 0;
  const CIxImage* set = resources.PictureSet(BackgroundPictureName(id));
  const CImage* picture = set ? set->Image(0) : nullptr;
  if (picture && picture->IsValid()) wire_->SetBackgroundImage(picture);
  return 0;
}

// Changes only the mode bit and redraws nothing.
void CDocWindow::SetRenderUnderWire(bool on) {
  displayMode_ = on ? displayMode_ | kRenderUnderWire : displayMode_ & ~uint32_t(kRenderUnderWire);
}
