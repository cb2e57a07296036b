// The drawing hooks of the scene object base: the wire shape in the editing views.
#include "scene/CPreviewMesh.h"
#include "scene/C3dObject.h"
#include "scene/CWireframeViewBase.h"

bool C3dObject::DrawWireframe(CWireframeViewBase&, int32_t, bool) { return true; }

bool C3dObject::DrawPreviewMesh(const CPreviewMesh* mesh, CWireframeViewBase& view) {
  if (Flags() & kShowAsBox) return false;
  if (!mesh) return true;  // no mesh yet: nothing to draw
  const CPreviewVertexTable& vertices = mesh->Vertices();
  const CPreviewEdgeTable& edges = mesh->Edges();
  const uint32_t vertexCount = vertices.Count();
  for (uint32_t i = 0; i < edges.Count(); ++i) {
    const CPreviewEdge& e = edges[i];
    if (e.first >= vertexCount || e.second >= vertexCount) continue;
    view.DrawLine(vertices[e.first], vertices[e.second], false);
  }
  return true;
}
