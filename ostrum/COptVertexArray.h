#pragma once
// The vertices of a fixed shape as a grid of rings: rings x sides positions, one normal each.
// Shapes that are not grids (boxes, pyramids) leave rings and sides 0 and list their vertices.
#include <cstdint>
#include <vector>

#include "ostrum/CPosition.h"
#include "ostrum/CVector.h"

struct COptVertexArray {
  int32_t rings = 0;
  int32_t sides = 0;
  std::vector<CPosition> positions;
  std::vector<CVector> normals;
};

// Fills a torus's grid (its rings and sides already set, around the y axis, ring in the xz
// plane) for the two radii; the normals follow. Nothing when the grid has no room.
void constructTorusVertices(COptVertexArray& vertices, float major, float minor);
