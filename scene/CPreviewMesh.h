#pragma once
// A wire shape in object space: a table of points and a table of edges between them. Each object
// class builds its shapes once and every object of the class draws them through its own matrix.
#include <cstdint>

#include "math/C3dVector.h"
#include "math/CDynArray.h"

struct CPreviewEdge {
  uint32_t first;
  uint32_t second;
};

using CPreviewVertexTable = CDynArray<C3dVector>;
using CPreviewEdgeTable = CDynArray<CPreviewEdge>;

class CPreviewMesh {
 public:
  // Both tables grow 512 items at a time, so the usual shapes grow each table once.
  static constexpr uint32_t kGrowth = 512;

  CPreviewMesh() : vertices_(CDynParms(0, kGrowth)), edges_(CDynParms(0, kGrowth)) {}
  CPreviewMesh(const CPreviewMesh&) = delete;
  CPreviewMesh& operator=(const CPreviewMesh&) = delete;

  bool IsValid() const { return vertices_.IsValid() && edges_.IsValid(); }

  CPreviewVertexTable& Vertices() { return vertices_; }
  const CPreviewVertexTable& Vertices() const { return vertices_; }
  CPreviewEdgeTable& Edges() { return edges_; }
  const CPreviewEdgeTable& Edges() const { return edges_; }

  // Empties both tables, so that a rebuild replaces the old shape completely.
  void Clear();
  bool AddVertex(const C3dVector& point) { return vertices_.Append(&point, 1); }
  bool AddEdge(uint32_t first, uint32_t second);

  // Appends the vertices of a ring of radius 1 at height y with `level` segments: (sin r, y, cos r)
  // from angle 0 in steps of 360 / level degrees while the accumulated angle stays below 360. A
  // step that is not exact in binary may leave one more vertex than `level`; *made tells how many
  // were appended. False when the table cannot grow or the level is 0.
  bool AddRingVertices(uint32_t level, double y, uint32_t* made);
  // Closes a ring of `count` vertices starting at `first`: each joins the next, the last the first.
  bool AddRingEdges(uint32_t first, uint32_t count);

 private:
  CPreviewVertexTable vertices_;
  CPreviewEdgeTable edges_;
};
