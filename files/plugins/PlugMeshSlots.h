#pragma once
// The host table's mesh slots: materials, triangles, their corners' vertices, normals and texture
// coordinates, the finished mesh and the finished import.
#include <cstdint>

#include "plugins/include/tn_plugin.h"

namespace plughost {

int32_t SetMeshMaterial(TnDocument* document, TnObject* mesh, int32_t property, int32_t value);
int32_t AddTriangle(TnDocument* document, TnObject* mesh, int32_t* outFace, const float first[3],
                    const float second[3], const float third[3]);
int32_t SetTriangleVertices(TnDocument* document, TnObject* mesh, int32_t face, const float first[3],
                            const float second[3], const float third[3]);
int32_t SetTriangleNormals(TnDocument* document, TnObject* mesh, int32_t face, const float first[3],
                           const float second[3], const float third[3]);
int32_t SetTriangleUV(TnDocument* document, TnObject* mesh, int32_t face, const float first[2],
                      const float second[2], const float third[2]);
int32_t FinishMesh(TnDocument* document, TnObject* mesh);
// Scales the listed meshes together so that the largest side is 4 units, centres each on its own
// origin, selects and groups them and places the group (or each mesh) at (0, 3, 0).
int32_t FinishImport(TnDocument* document);

}  // namespace plughost
