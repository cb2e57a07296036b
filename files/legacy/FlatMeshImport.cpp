/*
 * Turns a block of fixed-size face entries into triangles in two passes. The first checks the face
 * count and every corner count, so a malformed block is refused before the mesh gains anything;
 * the second adds the triangles, and a failure there leaves those already added.
 */
#include "files/legacy/FlatMeshImport.h"

#include "files/legacy/FlatBytes.h"
#include "objects/mesh/C3dTriMeshType2.h"

using namespace flatbytes;

namespace {

constexpr size_t kFacesAt = 8;
constexpr size_t kFaceSize = 126;
constexpr size_t kCornersOffset = 2;
// Normals follow room for four 12-byte corners, even in a three-cornered face: 2 + 4 * 12 = 50.
constexpr size_t kNormals = 50;

C3dVector PointAt(const uint8_t* p) { return C3dVector(F32(p), F32(p + 4), F32(p + 8)); }

int32_t AddTriangle(C3dTriMeshType2& mesh, const uint8_t* face, bool normals, int a, int b, int c) {
  const C3dVector p0 = PointAt(face + kCornersOffset + 12 * a);
  const C3dVector p1 = PointAt(face + kCornersOffset + 12 * b);
  const C3dVector p2 = PointAt(face + kCornersOffset + 12 * c);
  if (!normals) return mesh.AddTriangle(p0, p1, p2);
  return mesh.AddTriangleWithNormals(p0, p1, p2, PointAt(face + kNormals + 12 * a),
                                     PointAt(face + kNormals + 12 * b), PointAt(face + kNormals + 12 * c));
}

}  // namespace

int32_t ReadFlatMesh(const std::vector<uint8_t>& block, C3dTriMeshType2& mesh) {
  if (block.size() < kFacesAt) return 2;
  const size_t faces = U16(block.data());
  // A 386-byte block has room for (386 - 8) / 126 = 3 faces, so a count of 4 is refused.
  if (faces > (block.size() - kFacesAt) / kFaceSize) return 2;
  for (size_t f = 0; f < faces; ++f) {
    const uint8_t corners = block[kFacesAt + kFaceSize * f + 1];
    if (corners != 3 && corners != 4) return 2;
  }
  for (size_t f = 0; f < faces; ++f) {
    const uint8_t* face = block.data() + kFacesAt + kFaceSize * f;
    const bool normals = (face[0] & 1) != 0;
    if (const int32_t result = AddTriangle(mesh, face, normals, 0, 1, 2); result != 0) return result;
    // The second triangle shares the edge between corners 2 and 0 and keeps the winding of the
    // first.
    if (face[1] == 4)
      if (const int32_t result = AddTriangle(mesh, face, normals, 2, 3, 0); result != 0) return result;
  }
  mesh.ComputeBounds();
  return 0;
}
