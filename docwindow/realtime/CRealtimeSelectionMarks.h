#pragma once
// The editing aids over the real-time picture: after the objects of a full frame the selection
// box is measured as the wireframe view measures it, drawn in red with its fourteen handle
// points, and the transform tool lays out its handles and the chiclet column; once the picture
// is finished, the marks the kernel does not draw (handle squares, knot, key and origin markers
// for context type 2) and the chiclet pictures are painted over it. The chiclet elements of the
// document window lie under the view, so they are placed and shown (without drawing) as well,
// so that the pointer and presses reach them.
//
// For the view (CRealtimeView keeps one): RenderFrame calls DrawSelection (document window,
// wireframe view, box vertex set) after DrawObjects, before EndRender, and after the picture is
// copied DrawEndOfFrameMarks (document window, the canvas's device context).
#include <cstdint>

#include "math/C3dBox.h"
#include "quorl/CDeviceContext.h"
#include "quorl/QGeometry.h"

class C3dObject;
class CContextBase;
class CDocWindow;
class CImage;
class COptVertexSet;
class CRealtimeObjectDrawer;
class CWireframeView;
struct CRealtimeDrawState;
struct CRealtimeFrame;

class CRealtimeSelectionMarks {
 public:
  static constexpr int32_t kBoxVertices = 14;
  static constexpr int32_t kChicletOverlap = 2;
  static constexpr uint32_t kMixedWireColours = 256;  // the family chiclet's value for a mix
  static constexpr uint32_t kOriginSquareColor = 0x00FF00;
  // The family chiclet's swatch: pixels (3, 3) to (10, 10) of its picture.
  static constexpr int32_t kSwatchOrigin = 3;
  static constexpr int32_t kSwatchSide = 8;
  static constexpr float kFaceHandleGrey = 0.3f;

  // Written by the transform tool's layout, read (and moved down) by DrawChiclets.
  struct ChicletLayout {
    QPoint anchor{};
    int32_t count = 0;
    uint32_t mask = 0;
  };

  CRealtimeSelectionMarks(CRealtimeDrawState& state, CRealtimeFrame& frame,
                          const CRealtimeObjectDrawer& drawer);
  CRealtimeSelectionMarks(const CRealtimeSelectionMarks&) = delete;
  CRealtimeSelectionMarks& operator=(const CRealtimeSelectionMarks&) = delete;

  // 0, or 9 when the object table cannot be held. Frames of a drag too: the marks go with the
  // dragged selection.
  int32_t DrawSelection(CDocWindow& window, CWireframeView& wire, COptVertexSet* boxSet);
  // The box's red edges and, with points, its handle points over everything (face centres dark
  // grey, corners black).
  void DrawSelectionBox(C3dObject* object, CContextBase& context, const C3dBox& box, COptVertexSet& set,
                        bool points);
  // Run once the picture is finished: the window-painted marks for context type 2 outside
  // playback, then (outside playback with a selected object drawn) the chiclets.
  void DrawEndOfFrameMarks(CDocWindow& window, CDeviceContext& dc);
  // 0; 9 when the object table cannot be held; 1 when the family chiclet's picture cannot be
  // reached (the chiclets after it are not shown).
  int32_t DrawChiclets(CDocWindow& window, CDeviceContext& dc);
  // Blends the picture over the window's pixels at the point.
  static void BlendIconAt(const CImage& picture, QPoint point, CDeviceContext& dc);

  const ChicletLayout& Layout() const { return layout_; }
  void SetLayout(const ChicletLayout& layout) { layout_ = layout; }

 private:
  // The common wire colour of the selected objects, kMixedWireColours when they differ, 0 for
  // none.
  static uint32_t SelectionWireColour(CDocWindow& window);
  // Paints the family chiclet's swatch; false when its picture cannot be reached.
  static bool PaintFamilySwatch(CDocWindow& window);

  CRealtimeDrawState& state_;
  CRealtimeFrame& frame_;
  const CRealtimeObjectDrawer& drawer_;
  ChicletLayout layout_;
};
