#pragma once
// What the view tools and the handle behaviour ask of the window that shows the document: its
// undo ring and clock, the cameras, the edit space, keying and the "added key" notice, the
// chiclet column, the read-out on the help line, the highlight's drawing target and the pointer.
// The document window implements it; tests use a small fake.
#include <cstdint>

#include "docwindow/tools/CHandleHighlight.h"
#include "editing/CSelectionOpContext.h"
#include "quorl/QGeometry.h"

class C3dBaseCamera;
class CDocumentModel;
class CElement;
class CKeyState;
class CTimeContext;
class CUndoRing;

class CToolHost {
 public:
  // The document the tools edit.
  virtual CDocumentModel& Document() = 0;
  virtual CUndoRing& UndoRing() = 0;
  virtual CTimeContext& Clock() = 0;
  // The keyboard whose Ctrl and Alt change what a drag does.
  virtual CKeyState& Keys() = 0;
  // What the selection operations the tools make read while they run.
  CSelectionOpContext OpContext() { return {&Clock(), &Keys()}; }
  // The camera the view looks through, and the document's main camera (either may be null).
  virtual C3dBaseCamera* ViewCamera() = 0;
  virtual C3dBaseCamera* MainCamera() = 0;
  // 0 world, 1 object, any other value the view camera's space.
  virtual int32_t EditSpace() = 0;
  // "added key" to the time palette.
  virtual int32_t AddedKey() = 0;
  // With auto-key on: every selected object keys its pending transform at the document time.
  virtual int32_t KeySelectedTransforms() = 0;
  // With auto-key on: the main camera keys every parameter, then "added key".
  virtual int32_t KeyMainCamera() = 0;
  virtual void HideChiclets() = 0;
  // Shows the chiclets of the mask in a column from the anchor (view pixels).
  virtual void PlaceChiclets(QPoint anchor, int32_t count, uint32_t mask) = 0;
  // The chiclet element of an index (0 .. 9), or null.
  virtual CElement* Chiclet(int32_t index) = 0;
  // The chiclets' frame drawn straight into the window (white), and its erasure (the area shown
  // again from the view image); rectangles in window pixels.
  virtual void FrameChiclet(const QRect& frame) = 0;
  virtual void EraseChicletFrame(const QRect& area) = 0;
  // The view element's top-left corner in the window.
  virtual QPoint ViewOrigin() = 0;
  // The rotation read-out: two lines of the control palette's help.
  virtual void ShowReadOut(const char* title, const char* value) = 0;
  // The one highlight frame of the window, and where it is drawn.
  virtual CHandleHighlight& Highlight() = 0;
  virtual CHandleHighlight::Target HighlightTarget() = 0;
  virtual void SetCursor(int32_t kind) = 0;
  // Whether the view shows filled surfaces, which hide what lies behind them: a press then means
  // the object drawn in front.
  virtual bool ShowsFilledSurfaces() = 0;

 protected:
  ~CToolHost() = default;
};
