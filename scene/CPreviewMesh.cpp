/*
 * Fills and empties the point and edge tables; edges hold vertex indices, so a ring's vertices go
 * in before AddRingEdges joins them.
 */
#include "scene/CPreviewMesh.h"

#include <cmath>

namespace {
// The degree-to-radian factor the ring rule is written with, not the full-precision one.
constexpr double kDegreesToRadians = 0.01745329251994;
}  // namespace

void CPreviewMesh::Clear() {
  vertices_.Remove(0, vertices_.Count());
  edges_.Remove(0, edges_.Count());
}

bool CPreviewMesh::AddEdge(uint32_t first, uint32_t second) {
  const CPreviewEdge edge{first, second};
  return edges_.Append(&edge, 1);
}

bool CPreviewMesh::AddRingVertices(uint32_t level, double y, uint32_t* made) {
  *made = 0;
  if (level == 0) return false;
  const double step = 360.0 / double(level);
  // Level 4 steps by 90: angles 0, 90, 180 and 270 give four vertices, and 360, which would repeat
  // the first, is left out.
  for (double angle = 0.0; angle < 360.0; angle += step) {
    const double r = angle * kDegreesToRadians;
    if (!AddVertex(C3dVector(std::sin(r), y, std::cos(r)))) return false;
    ++*made;
  }
  return true;
}

bool CPreviewMesh::AddRingEdges(uint32_t first, uint32_t count) {
  // With first 10 and count 4 the edges are 10-11, 11-12, 12-13 and 13-10.
  for (uint32_t i = 0; i < count; ++i)
    if (!AddEdge(first + i, first + (i + 1 == count ? 0 : i + 1))) return false;
  return true;
}
