#pragma once
// What the scene model asks of the window that shows the open document. The document window
// implements it; the model reaches it through the document model and never includes the window.
#include <cstdint>

class CDocumentServices {
 public:
  // What a change notice says changed.
  enum ChangeKind : int32_t {
    kChangeView = 1,        // a camera, the view or the sky
    kChangeObjects = 2,     // objects made, deleted, grouped or selected
    kChangeUndo = 3,        // an edit undone or redone
    kChangeProperties = 4,  // object properties or transforms
    kChangeAim = 5,
    kChangeWholeDocument = 0xFFFF,  // a load, a new document, another time
  };
  // Added to the kind while a drag or key repeat still runs.
  static constexpr uint32_t kLiveChange = 0x80000000u;
  // A camera step while its drag or key repeat still runs.
  static constexpr int32_t kLiveCameraChange = int32_t(kLiveChange | uint32_t(kChangeView));

  // Restarts the render passes, tells the control palette ("objinfochanged") and marks the
  // document changed.
  virtual void ObjInfoChanged(int32_t how) = 0;
  // Leaves the render display and marks the view for redrawing.
  virtual void Redraw(bool withCameraSetup) = 0;

 protected:
  ~CDocumentServices() = default;
};
