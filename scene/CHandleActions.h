#pragma once
// What the point handles of the scene (object origins, path keys and knots) do when the user
// points at, presses, drags and releases them. The document window implements it and the
// document model holds it; scene code never includes the window.
#include <cstdint>

class CPointHandle;
class CWireframeViewBase;

class CHandleActions {
 public:
  // 0 when the handle takes the drag that follows; any other result refuses the press.
  virtual int32_t Press(CPointHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y) = 0;
  virtual int32_t Drag(CPointHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y) = 0;
  virtual int32_t Release(CPointHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y) = 0;
  // Draws (on) or erases (off) the highlight frame around the handle under the pointer.
  virtual int32_t Hilite(CPointHandle& handle, bool on) = 0;
  // A handle that goes away while it is listed somewhere (a selected path key) is forgotten.
  virtual void Forget(CPointHandle&) {}

 protected:
  ~CHandleActions() = default;
};
