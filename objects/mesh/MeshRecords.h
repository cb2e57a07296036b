#pragma once
// The in-memory records of a triangle mesh: its faces, texture coordinates, voxel cells and the
// per-face projection that turns the ray's triangle test into a two-dimensional one. Their stored
// form is written field by field, never from these layouts.
#include <cstdint>

#include "math/C3dVector.h"

// Corner flags.
inline constexpr uint32_t kMeshCornerFlat = 0x1;       // uses the face normal, not its vertex normal
inline constexpr uint32_t kMeshCornerNoTexture = 0x2;  // takes (0, 0) instead of its texture coordinate
// Face flags.
inline constexpr uint32_t kMeshFaceSmooth = 0x1;    // shading normal interpolated from the corners
inline constexpr uint32_t kMeshFaceTextured = 0x2;  // u and v interpolated from the corners

struct CMeshFace {
  int32_t vertex[3];
  int32_t normal[3];
  int32_t texCoord[3];
  C3dVector faceNormal;  // unit normal of (P1 - P0) x (P2 - P0)
  uint32_t cornerFlags[3];
  uint32_t flags;
};

struct CMeshTexCoord {
  float u;
  float v;
};

// One voxel of the grid: where its faces start in the cell list, and how many there are. The
// count is 32 bits wide, so no cell of a dense mesh overflows it.
struct CMeshCell {
  int32_t first;
  uint32_t count;
};

// Per face: the coordinate plane the triangle is tested in (the axis along which its normal is
// largest is dropped) with its two edges there.
struct CMeshProjection {
  int32_t uAxis;
  int32_t vAxis;
  double e1u, e2u, e1v, e2v;
};

// Per face, the ray test's scratch in a tracing worker: the mark of the last question that
// visited the face and the plane crossing it left for a later cell.
struct CMeshFaceMark {
  uint32_t testMark = 0;
  uint8_t planeHitValid = 0;
  double planeHitT = 0.0;
  C3dVector planeHitPoint{0.0};
};

inline double MeshAxis(const C3dVector& v, int32_t axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
