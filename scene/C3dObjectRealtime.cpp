// The real-time view's drawing of the scene object base: the preview mesh and the trajectory as
// kernel lines in the object's real-time context.
#include "scene/CPreviewMesh.h"
#include "ostrum/CContextBase.h"
#include "ostrum/CRGBAColor.h"
#include "scene/C3dObject.h"
#include "scene/animation/CPointTrack.h"
#include "scene/CWireframeViewBase.h"
#include "scene/RealtimeDrawing.h"

namespace {

CPosition ToPosition(const C3dVector& v) {
  CPosition p;
  p.Set(float(v.x), float(v.y), float(v.z));
  return p;
}

// Sends the lines the trajectory drawing makes to a kernel context in the pen's colour, and asks
// the real-time view where points fall.
class ContextLines : public CWireframeViewBase {
 public:
  ContextLines(CContextBase& context, CWireframeViewBase& view) : context_(context), view_(view) {}
  void DrawLine(const C3dVector& from, const C3dVector& to, bool) override {
    // Set before each line rather than once, because DrawTrajectory changes the pen between lines
    // when it draws tangents.
    context_.SetLineColor(OpaqueColor(PenColor()));
    context_.DrawLine(ToPosition(from), ToPosition(to));
  }
  void ProjectPoint(const C3dVector& world, int32_t& x, int32_t& y) override {
    view_.ProjectPoint(world, x, y);
  }
  bool IsInFront(const C3dVector& world) override { return view_.IsInFront(world); }

 private:
  CContextBase& context_;
  CWireframeViewBase& view_;
};

}  // namespace

// False means the mesh was not drawn here, because the object is shown as a box or has no
// real-time context. A null mesh returns true, as there is nothing to draw.
bool C3dObject::DrawPreviewMeshRealtime(const CPreviewMesh* mesh) {
  if (flags_ & kShowAsBox) return false;
  auto* context = static_cast<CContextBase*>(realtimeContext_);
  if (!context) return false;
  if (!mesh) return true;
  const CPreviewVertexTable& vertices = mesh->Vertices();
  const CPreviewEdgeTable& edges = mesh->Edges();
  for (uint32_t i = 0; i < edges.Count(); ++i) {
    const CPreviewEdge& e = edges[i];
    // An edge that names a vertex past the table is skipped: with 8 vertices, the edge 7 to 8 is
    // dropped and the rest are still drawn.
    if (e.first >= vertices.Count() || e.second >= vertices.Count()) continue;
    context->DrawLine(ToPosition(vertices[e.first]), ToPosition(vertices[e.second]));
  }
  return true;
}

bool C3dObject::DrawTrajectoryRealtime(CWireframeViewBase& view) {
  auto* context = static_cast<CContextBase*>(realtimeContext_);
  if (!context) return false;
  ContextLines lines(*context, view);
  lines.SetPenColor(wireColor_);
  // The shared drawing makes only the lines here; the loop below places the key handles itself and
  // draws the keys as points.
  lines.SetDrawsHandles(false);
  if (!DrawTrajectory(lines, false)) return false;

  auto* track = dynamic_cast<CSplineTrack*>(Tracks().GetTrack(kParamPosition));
  if (!track || track->KeyCount() < 2) return true;
  const int32_t keys =
      track->RepeatMode() == CAnimTrack::kRepeatClosed ? track->KeyCount() - 1 : track->KeyCount();
  C3dMatrix placement;
  if (C3dObject* parent = Parent())
    placement = parent->transform_.LocalToWorld();
  else
    placement.SetIdentity();
  // If keys were added or removed since the handles were made, the points are still drawn but no
  // handle is touched, as index i might belong to another key.
  const bool handlesMatch = handles_.keys.Count() == uint32_t(keys);
  context->SetLineColor(blueC);
  for (int32_t i = 0; i < keys; ++i) {
    const C3dVector local = track->TypedKey(i).value.Position();
    C3dVector world;
    placement.TransformPoint(local, world);
    auto* handle = handlesMatch ? static_cast<CPathKeyHandle*>(handles_.keys.At(uint32_t(i))) : nullptr;
    // The handle is marked as not shown, so that DrawKeyMarkers does not fill a rectangle left
    // from an earlier view position.
    if (!view.IsInFront(world)) {
      if (handle) handle->shown = 0;
      continue;
    }
    // The context takes the point in the parent's space, as it does the lines; the world position
    // serves only the view's tests and projection.
    context->DrawPoint(ToPosition(local));
    if (!handle) continue;
    int32_t x, y;
    view.ProjectPoint(world, x, y);
    handle->PlaceAt(x, y);
    handle->hollow = world.y < 0.0;
    handle->shown = 1;
  }
  return true;
}
