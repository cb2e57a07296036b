#pragma once
// What the wireframe view reads of, and writes into, the document window it draws for: the
// rubber line of a link drag, the edit space that frames the selection box, and the window's
// selection box, refreshed by every scene drawing. The document window implements it; a view
// without one (a preview) draws no link line and frames the selection in world space.
#include <cstdint>

#include "math/C3dBox.h"

class CWireframeDocument {
 public:
  static constexpr int32_t kEditSpaceWorld = 0;
  static constexpr int32_t kEditSpaceObject = 1;

  // True while the user drags a link from an object to a parent or a tracking target.
  virtual bool LinkDragActive() const = 0;
  // 0 world, 1 object, 2 camera.
  virtual int32_t EditSpace() const = 0;
  // The box of the selected objects, in the view's selection frame (cleared when none is drawn).
  virtual void SetSelectionBox(const C3dBox& box) = 0;

 protected:
  ~CWireframeDocument() = default;
};
