#pragma once
// A tool of the document window's wireframe view: it draws over the scene and takes the mouse.
// The window drives its current tool only through these operations.
#include <cstdint>

#include "math/C3dBox.h"
#include "math/CDynArray.h"

class C3dObject;
class CWireframeView;

class CViewTool {
 public:
  explicit CViewTool(CDynArray<C3dObject*>& selection) : selection_(selection) {}
  virtual ~CViewTool() = default;
  CViewTool(const CViewTool&) = delete;
  CViewTool& operator=(const CViewTool&) = delete;

  virtual int32_t Draw(CWireframeView& view) = 0;
  // 0 a drag has begun, 1 not taken, anything else an error.
  virtual int32_t MouseDown(CWireframeView& view, int32_t x, int32_t y) = 0;
  virtual int32_t MouseDrag(CWireframeView& view, int32_t x, int32_t y) = 0;
  virtual int32_t MouseUp(CWireframeView& view, int32_t x, int32_t y) = 0;

  // The document's selection box; the window writes it before each drawing.
  C3dBox box{C3dVector(0.0), C3dVector(0.0)};

 protected:
  CDynArray<C3dObject*>& Selection() { return selection_; }

 private:
  CDynArray<C3dObject*>& selection_;
};
