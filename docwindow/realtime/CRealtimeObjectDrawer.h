#pragma once
// Draws the document's objects in a real-time frame: each object's node gets the object's world
// matrix and surface colours and is drawn in the opaque pass or, for transparent objects, in a
// second blended pass (a plane always asks for it). Around the nodes go the light directions,
// origin marks and motion paths; children are drawn through their parents. Full frames that are
// too slow for interactive use make the following interactive frames draw boxes, and a press or
// key waiting in the queue cuts a long frame short.
//
// For the view (CRealtimeView keeps one): RenderFrame calls BeginFrame (step 11), then
// DrawObjects (wireframe view, interactive) between BeginRender and EndRender; a failure makes
// the view not ready. Box mode, the transparent pass, the last selected object and the selected
// count live here.
#include <cstdint>

#include "quorl/CTimer.h"

class C3dObject;
class CObjectTable;
class COptNode;
class CRealtimeGeometry;
class CWireframeView;
struct CRealtimeDrawState;
struct CRealtimeFrame;

class CRealtimeObjectDrawer {
 public:
  static constexpr uint32_t kInterruptCheckTicks = 10;
  static constexpr uint32_t kSlowFrameTicks = 60;
  // A material more transparent than this (1/128) is drawn in the blended pass.
  static constexpr float kOpaqueLimit = 0.0078125f;
  static constexpr uint16_t kNegativeStipple = 0xCCCC;
  static constexpr uint16_t kIntersectStipple = 0xF0F0;
  static constexpr uint16_t kSolidStipple = 0xFFFF;

  CRealtimeObjectDrawer(CRealtimeDrawState& state, CRealtimeFrame& frame, CRealtimeGeometry& geometry);
  CRealtimeObjectDrawer(const CRealtimeObjectDrawer&) = delete;
  CRealtimeObjectDrawer& operator=(const CRealtimeObjectDrawer&) = delete;

  // No selected object drawn yet.
  void BeginFrame();
  // Every shown root object and its children, in one or two passes: 0, 9 when the table cannot
  // be held, or the first error of an object (told to the user when it refused the context).
  int32_t DrawObjects(CObjectTable& objects, CWireframeView& wire, bool interactive);
  // One object and its children in a pass (0 opaque, 1 transparent): 0, 9 when its real-time
  // state is not ready or a strip buffer cannot be made, or a child's refusal of the context.
  int32_t DrawObject(C3dObject& object, CWireframeView& wire, int32_t pass);
  // The context's colours for a scene object: 0, or 6 without a material (the colours are then
  // left as they were). transparent: set for a material above the opaque limit; unchanged for
  // the plain colours of line and box mode, planes and cameras.
  int32_t SetObjectColours(C3dObject& object, bool& transparent, bool selected);
  // A light's shape: its wire colour (red when selected, blue as a link target), no commit. 0.
  int32_t SetShapeColours(C3dObject& light, bool selected);

  // Box mode after a full frame of t ticks with the two details: whether interactive frames
  // draw boxes (a full frame slower than 60 ticks whose cost scaled to the interactive detail
  // would still exceed them).
  static bool SlowFrameBoxMode(uint32_t ticks, int32_t fullDetail, int32_t interactiveDetail);

  bool BoxMode() const { return boxMode_; }
  void SetBoxMode(bool on) { boxMode_ = on; }
  bool SavedBoxMode() const { return savedBoxMode_; }
  bool TransparentSeen() const { return transparentSeen_; }
  C3dObject* LastSelected() const { return lastSelected_; }
  uint32_t SelectedCount() const { return selectedCount_; }
  // Of the last DrawObjects: the passes run and whether a waiting press or key cut it short.
  int32_t PassesDrawn() const { return passes_; }
  bool Interrupted() const { return interrupted_; }

 private:
  // Runs a pass over the shown root objects; false when an object failed (err set) or the
  // frame was interrupted.
  bool Pass(CObjectTable& objects, CWireframeView& wire, int32_t pass, int32_t& err);
  // The object's node with its world matrix and an identity second matrix.
  static void Place(COptNode& node, C3dObject& object);
  int32_t DrawLight(C3dObject& light, bool selected, int32_t pass, COptNode*& node);
  // boxPlaced: the box-mode node's placement was pushed and is popped after the origin mark.
  int32_t DrawSceneObject(C3dObject& object, bool selected, int32_t pass, bool hiddenInPlayback,
                          bool linkHighlight, COptNode*& node, bool& boxPlaced);
  // True when the placement was pushed.
  bool DrawBox(C3dObject& object, bool selected, int32_t pass, COptNode*& node);
  int32_t ReadyStripBuffer(C3dObject& object);
  void DrawOriginMark(C3dObject& object, CWireframeView& wire);
  void DrawMotionPath(C3dObject& object, CWireframeView& wire);
  // The frame's default surface, for objects without a material.
  void UseDefaultSurface();

  CRealtimeDrawState& state_;
  CRealtimeFrame& frame_;
  CRealtimeGeometry& geometry_;
  bool boxMode_ = false;
  bool savedBoxMode_ = false;
  bool transparentSeen_ = false;
  bool interrupted_ = false;
  int32_t passes_ = 0;
  C3dObject* lastSelected_ = nullptr;
  uint32_t selectedCount_ = 0;
  CTimer checkTimer_;
};
