#pragma once
// The record the kernel's draw hooks receive while the real-time view draws a frame: what is
// drawn, through which wireframe view, at which detail and how.
#include <cstdint>
#include <memory>

#include "terrain/CHfStripBuffer.h"

class C3dObject;
class CRealtimeViewBase;
class CWireframeView;

struct CRealtimeDrawState {
  std::unique_ptr<CHfStripBuffer> stripBuffer;  // height fields' vertex rows; only grows
  C3dObject* currentObject = nullptr;           // the object whose node the kernel draws
  CWireframeView* wireframe = nullptr;          // the document window's wireframe view
  int32_t currentDetail = 0;
  bool lineMode = false;     // outlines (SetFillMode 1)
  bool interactive = false;  // the frame is drawn while the user drags
  // What cameras, groups and paths project their marks through (the view); null: they draw
  // nothing.
  CRealtimeViewBase* view = nullptr;
};
