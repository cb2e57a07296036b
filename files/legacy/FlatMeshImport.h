#pragma once
// The triangle mesh block of flat-file object records: a face count, then faces of three or four
// corners, each corner with an optional normal.
#include <cstdint>
#include <vector>

class C3dTriMeshType2;

// Adds the block's faces to the mesh (a four-cornered face as two triangles) and computes its
// bounds: 0; 2 for a block shorter than its faces or a corner count other than 3 or 4 (nothing
// added then); 9.
int32_t ReadFlatMesh(const std::vector<uint8_t>& block, C3dTriMeshType2& mesh);
