#pragma once
// The record the kernel's draw hooks receive while the real-time view draws a frame: what is
// drawn, through which wireframe view, at which detail and how.
#include <cstdint>
#include <memory>

#include "terrain/CHfStripBuffer.h"

class C3dObject;
class CWireframeView;

struct CRealtimeDrawState {
  std::unique_ptr<CHfStripBuffer> stripBuffer;  // height fields' vertex rows; only grows
  C3dObject* currentObject = nullptr;           // the object whose node the kernel draws
  CWireframeView* wireframe = nullptr;          // the document window's wireframe view
  int32_t currentDetail = 0;
  bool lineMode = false;     // outlines (SetFillMode 1)
  bool interactive = false;  // the frame is drawn while the user drags
};
