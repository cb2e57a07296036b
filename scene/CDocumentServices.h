#pragma once
// What the scene model asks of the window that shows the open document. The document window
// implements it; the model reaches it through the document model and never includes the window.
#include <cstdint>

class CDocumentServices {
 public:
  // Restarts the render passes, tells the control palette ("objinfochanged") and marks the
  // document changed.
  virtual void ObjInfoChanged(int32_t how) = 0;
  // Leaves the render display and marks the view for redrawing.
  virtual void Redraw(bool withCameraSetup) = 0;

 protected:
  ~CDocumentServices() = default;
};
