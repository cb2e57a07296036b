/*
 * Marks the selection in two stages. DrawSelection works in the 3D context once the object drawer
 * has counted the selected objects: it measures them, stores the box in the view and window, draws
 * it and has the transform tool fill in layout_. DrawEndOfFrameMarks then paints on the device
 * context: handle squares where the context type calls for them, and the column of chiclets from
 * layout_. Drawing the column moves the anchor in layout_, so the layout has to be computed afresh
 * before the next one.
 */
#include "docwindow/realtime/CRealtimeSelectionMarks.h"

#include <array>

#include "docwindow/CDocWindow.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeDrawState.h"
#include "docwindow/realtime/CRealtimeFrame.h"
#include "docwindow/realtime/CRealtimeObjectDrawer.h"
#include "docwindow/tools/CToolHandle.h"
#include "docwindow/tools/CTransformTool.h"
#include "editing/CSelectionBoundsWalker.h"
#include "objects/C3dBaseCamera.h"
#include "ostrum/CContextBase.h"
#include "ostrum/COptVertexSet.h"
#include "ostrum/COstrum.h"
#include "quorl/CImElement.h"
#include "quorl/CImNavigator.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "scene/SelectionHooks.h"
#include "scene/C3dPath.h"
#include "scene/CObjectTable.h"
#include "scene/RealtimeDrawing.h"

namespace {

// The same indices in two widths: DrawPointList picks the list that fits the context, and both
// must stay alike.
constexpr std::array<uint16_t, 8> kPoints16 = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr std::array<uint32_t, 8> kPoints32 = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr int32_t kFaceCentres = 6;
constexpr int32_t kCorners = 8;
// Corner pairs of the box's twelve edges.
constexpr int32_t kEdges[12][2] = {{0, 1}, {1, 4}, {4, 2}, {2, 0}, {3, 6}, {6, 7},
                                   {7, 5}, {5, 3}, {2, 5}, {0, 3}, {7, 4}, {6, 1}};

// The chiclet column from the top: each entry's bit, or else its second bit.
struct ColumnPlace {
  // A zero in the second field leaves the place empty when the first bit is not in the mask. Group
  // and ungroup share a place, so only one of them shows, and group wins if both bits are set.
  uint32_t bit;
  uint32_t otherwise;
};
constexpr ColumnPlace kColumn[] = {
    {CTransformTool::kAttrChiclet, 0},
    {CTransformTool::kFamilyChiclet, 0},
    {CTransformTool::kLinkChiclet, 0},
    {CTransformTool::kTargetChiclet, 0},
    {CTransformTool::kMatChiclet, 0},
    {CTransformTool::kEditChiclet, 0},
    {CTransformTool::kGroupChiclet, CTransformTool::kUngroupChiclet},
    {CTransformTool::kLandDownChiclet, CTransformTool::kLandUpChiclet},
};

// The chiclet element of a mask bit (the window keeps them in bit order).
int32_t ChicletIndex(uint32_t bit) {
  // Counts the shifts needed to bring the bit down to 1: a mask bit of 8 gives element 3. Meant
  // for a single bit; 0 and 1 both give 0.
  int32_t i = 0;
  while (bit > 1) {
    bit >>= 1;
    ++i;
  }
  return i;
}

// A handle's rectangle one pixel wider and higher.
QRect Grown(const CHandleRect& r) { return {r.left, r.top, r.right + 1, r.bottom + 1}; }

void DrawPointList(COptVertexSet& set, int32_t first, int32_t count, bool shortList) {
  if (shortList)
    set.DrawPoints(kPoints16.data() + first, count);
  else
    set.DrawPoints(kPoints32.data() + first, count);
}

}  // namespace

CRealtimeSelectionMarks::CRealtimeSelectionMarks(CRealtimeDrawState& state, CRealtimeFrame& frame,
                                                 const CRealtimeObjectDrawer& drawer)
    : state_(state), frame_(frame), drawer_(drawer) {}

void CRealtimeSelectionMarks::DrawSelectionBox(C3dObject*, CContextBase& context, const C3dBox& box,
                                               COptVertexSet& set, bool points) {
  ResetWireMaterial(context);
  context.SetEmission(blackC);
  // Such a context takes 16-bit indices. DrawSelection asks for no points there, as
  // DrawEndOfFrameMarks fills the handle squares itself.
  const bool shortList = context.ContextType() == COstrum::kContextWindowMarks;
  const float x0 = float(box.min.x), y0 = float(box.min.y), z0 = float(box.min.z);
  const float x1 = float(box.max.x), y1 = float(box.max.y), z1 = float(box.max.z);
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, cz = (z0 + z1) / 2;
  const CPosition faces[kFaceCentres] = {{x0, cy, cz}, {x1, cy, cz}, {cx, y0, cz},
                                         {cx, y1, cz}, {cx, cy, z0}, {cx, cy, z1}};
  // The vertex set is used twice, first for the face centres and then for the corners from index 0
  // again. The face points must therefore be drawn before the corners overwrite them.
  for (int32_t i = 0; i < kFaceCentres; ++i) set.SetVertex(i, faces[i]);
  set.Submit();
  if (points) {
    // With the depth test always passing, handles behind an object stay visible. The usual
    // function is put back right after, so the edges are still hidden by what lies in front of
    // them.
    context.SetDepthFunction(CContextBase::kDepthAlways);
    context.SetEmission(CRGBAColor(kFaceHandleGrey, kFaceHandleGrey, kFaceHandleGrey, 1.0f));
    DrawPointList(set, 0, kFaceCentres, shortList);
    context.CommitMaterial();
    context.SetDepthFunction(CContextBase::kDepthLessOrEqual);
    context.CommitMaterial();
  }
  // kEdges relies on this order, which is not the binary one: corner 3 is (x0, y0, z1) and corner
  // 4 is (x1, y1, z0). Reordering one table without the other would draw diagonals.
  const CPosition corners[kCorners] = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x0, y0, z1},
                                       {x1, y1, z0}, {x0, y1, z1}, {x1, y0, z1}, {x1, y1, z1}};
  for (int32_t i = 0; i < kCorners; ++i) set.SetVertex(i, corners[i]);
  context.SetEmission(redC);
  for (const auto& edge : kEdges) context.DrawLine(corners[edge[0]], corners[edge[1]]);
  set.Submit();
  if (points) {
    context.SetDepthFunction(CContextBase::kDepthAlways);
    context.SetEmission(blackC);
    DrawPointList(set, 0, kCorners, shortList);
    context.CommitMaterial();
    context.SetDepthFunction(CContextBase::kDepthLessOrEqual);
    context.CommitMaterial();
  }
  context.SetEmission(blackC);
}

int32_t CRealtimeSelectionMarks::DrawSelection(CDocWindow& window, CWireframeView& wire,
                                               COptVertexSet* boxSet) {
  // The count comes from the drawer's pass over the objects, so this has to run after DrawObjects.
  // With nothing selected, the view's old selection frame is dropped.
  if (drawer_.SelectedCount() == 0) {
    wire.InvalidateSelectionFrame();
    return kResultOK;
  }
  CObjectTable* objects = wire.ObjectList();
  if (!objects || !objects->IsValid()) return kResultOutOfMemory;
  CTransformWalker::MatrixStack stack(CDynParms(0, 32));
  CSelectionBoundsWalker walker(&stack, window.EditSpace() == CWireframeDocument::kEditSpaceWorld);
  if (walker.WalkRoots(*objects) != kResultOK) return kResultOutOfMemory;
  // The box and frame are stored before the early return below, so they stay current in playback
  // and without a transform tool, when nothing is drawn.
  wire.SetSelection(walker.Box(), walker.BoxMatrix(), uint32_t(walker.Counted()));
  window.SetSelectionBox(walker.Box());
  CTransformTool* tool = window.TransformTool();
  if (frame_.playback || !tool) return kResultOK;

  tool->Group().disabled = 0;
  C3dMatrix frame;
  C3dBox box = window.SelectionBox();
  // In object space the box keeps the selection's own axes and the frame's matrix places it.
  // Otherwise the box itself is converted to world axes and the frame becomes the identity; using
  // both would apply the placement twice.
  if (window.EditSpace() == CWireframeDocument::kEditSpaceObject) {
    frame = wire.SelectionFrame();
    box = wire.SelectionBox();
  } else {
    C3dBox::Transform(box, wire.SelectionBox(), wire.SelectionFrame());
    wire.SetSelectionBox(box);
    frame.SetIdentity();
  }
  CContextBase& context = *frame_.context;
  CTStack& model = context.ModelStack();
  const bool pushed = model.Push();
  // Load replaces the top matrix instead of adding to it, and the push above keeps the old one for
  // the pop at the end.
  model.Load(ToKernelMatrix(frame));
  C3dObject* last = drawer_.LastSelected();
  const uint32_t count = drawer_.SelectedCount();
  // A camera gets a box only as part of a larger selection. Without a vertex set the box is left
  // out, but the handle layout below is still computed.
  if (boxSet && (!IsCamera(last) || count > 1))
    DrawSelectionBox(last, context, box, *boxSet, context.ContextType() != COstrum::kContextWindowMarks);
  if (count == 1 && IsCamera(last)) {
    // A camera alone shows no box: its handles and chiclets go on its world box.
    tool->Group().disabled = 1;
    wire.SetSelectionBox(last->GetWorldBounds());
    C3dMatrix identity;
    identity.SetIdentity();
    tool->ComputeHandleLayout(wire, identity, layout_.anchor, layout_.count, layout_.mask);
  } else {
    tool->ComputeHandleLayout(wire, frame, layout_.anchor, layout_.count, layout_.mask);
  }
  if (pushed) model.Pop();
  return kResultOK;
}

void CRealtimeSelectionMarks::DrawEndOfFrameMarks(CDocWindow& window, CDeviceContext& dc) {
  C3dObject* last = drawer_.LastSelected();
  CContextBase* context = frame_.context;
  // In this type of context the handles were not drawn as points with the box, so they are filled
  // here as rectangles from the layout the tool computed.
  if (context && context->ContextType() == COstrum::kContextWindowMarks && !frame_.playback) {
    CTransformTool* tool = window.TransformTool();
    if (last && !IsCamera(last) && tool) {
      for (int32_t kind = 0; kind < CTransformTool::kHandleCount; ++kind)
        if (CToolHandle* handle = tool->Handle(kind))
          dc.FillRect(Grown(handle->rect), CDeviceContext::Brush::Black());
      if (last->GetKind() == C3dPath::kKind) static_cast<C3dPath*>(last)->DrawKnotMarkers(dc);
    }
    if (last && window.WireframeView()) last->DrawKeyMarkers(*window.WireframeView(), dc);
    if (last && (last->Flags() & C3dObject::kShowOrigin))
      dc.FillRect(Grown(last->OriginHandle().rect),
                  CDeviceContext::Brush::Solid(0xFF000000u | kOriginSquareColor));
  }
  if (last && !frame_.playback) DrawChiclets(window, dc);
}

uint32_t CRealtimeSelectionMarks::SelectionWireColour(CDocWindow& window) {
  const CObjectTable& objects = window.ObjectTable();
  uint32_t cursor = 0;
  C3dObject* object = nullptr;
  // The cursor carries the position from one call to the next, so the loop below goes on after the
  // first selected object. It stops at the first colour that differs; an empty selection gives 0.
  if (objects.NextSelected(object, cursor) != kResultOK || !object) return 0;
  const uint32_t first = object->WireColor();
  while (objects.NextSelected(object, cursor) == kResultOK && object)
    if (object->WireColor() != first) return kMixedWireColours;
  return first;
}

bool CRealtimeSelectionMarks::PaintFamilySwatch(CDocWindow& window) {
  auto* chiclet = dynamic_cast<CImElement*>(window.Chiclet(ChicletIndex(CTransformTool::kFamilyChiclet)));
  if (!chiclet) return false;
  const uint32_t wire = SelectionWireColour(window);
  const bool shared = wire != kMixedWireColours;
  // Both values are set for a mix too, where the first holds the marker kMixedWireColours and the
  // second 0.
  chiclet->SetValue(CDocWindow::kSwatchColourValue, double(wire));
  chiclet->SetValue(CDocWindow::kSwatchSharedValue, shared ? 1.0 : 0.0);
  // The swatch goes into a copy: the picture set keeps its own swatch, which a mix shows.
  const CImage* own = chiclet->Pictures().Image(chiclet->Index());
  if (!own || !own->IsValid()) return false;
  CImage picture = *own;
  if (!picture.IsValid()) return false;
  if (shared) {
    const uint32_t colour = wire & 0xFFFFFFu;
    const QRect swatch{kSwatchOrigin, kSwatchOrigin, kSwatchOrigin + kSwatchSide,
                       kSwatchOrigin + kSwatchSide};
    CImNavigator pixels(picture, &swatch);
    // LastRow and LastColumn are the last valid indices, hence the <=. Each pixel keeps its top
    // byte and takes the colour below it: 0xFF112233 with wire colour 0x445566 becomes 0xFF445566.
    for (int32_t y = 0; y <= pixels.LastRow(); ++y) {
      uint32_t* row = pixels.PixelRow(y);
      if (!row) return false;
      for (int32_t x = 0; x <= pixels.LastColumn(); ++x) row[x] = (row[x] & 0xFF000000u) | colour;
    }
  }
  chiclet->SetImage(picture, false);
  return true;
}

int32_t CRealtimeSelectionMarks::DrawChiclets(CDocWindow& window, CDeviceContext& dc) {
  // All are hidden first, so that a chiclet shown in the last frame but absent from the new mask
  // disappears.
  for (int32_t i = 0; i < CDocWindow::kChicletCount; ++i)
    if (CElement* chiclet = window.Chiclet(i)) chiclet->Hide(false);
  if (!window.ObjectTable().IsValid()) return kResultOutOfMemory;
  const CElement* attr = window.Chiclet(ChicletIndex(CTransformTool::kAttrChiclet));
  // The column's height is estimated from one chiclet's height, and the anchor is moved up if it
  // would run past the bottom. With height 20, a count of 5 and a view 400 high, an anchor at y
  // 350 moves to 300.
  const int32_t column = (attr ? attr->Location().Height() : 0) * layout_.count;
  if (const CImage* view = window.ViewImage(); view && layout_.anchor.y + column > view->Height())
    layout_.anchor.y = view->Height() - column;
  for (const ColumnPlace& place : kColumn) {
    const uint32_t bit = (layout_.mask & place.bit) ? place.bit : (layout_.mask & place.otherwise);
    if (!bit) continue;
    if (bit == CTransformTool::kFamilyChiclet && !PaintFamilySwatch(window)) return kResultNotHandled;
    CElement* chiclet = window.Chiclet(ChicletIndex(bit));
    if (!chiclet) continue;
    // The chiclet keeps its size; only its corner moves to the anchor.
    const QRect r = chiclet->Location();
    const QPoint at = layout_.anchor;
    chiclet->SetLocation({at.x, at.y, at.x + r.Width(), at.y + r.Height()}, false);
    chiclet->Show(false);
    if (auto* picture = dynamic_cast<CImElement*>(chiclet); picture && picture->Image())
      BlendIconAt(*picture->Image(), at, dc);
    // The next chiclet overlaps this one by kChicletOverlap. Places skipped above do not move the
    // anchor, so the column has no gaps.
    layout_.anchor.y += r.Height() - kChicletOverlap;
  }
  return kResultOK;
}

void CRealtimeSelectionMarks::BlendIconAt(const CImage& picture, QPoint point, CDeviceContext& dc) {
  CImage under(picture.Width(), picture.Height());
  if (!under.IsValid()) return;
  const QRect area{point.x, point.y, point.x + picture.Width(), point.y + picture.Height()};
  // The pixels under the icon are read back, blended with it in memory and written to the same
  // spot. If they cannot be read, nothing is drawn.
  if (dc.CopyToImage(area, under) != kResultOK || !under.IsValid()) return;
  under.BlendIVs(picture);
  under.Blit(dc, point);
}
