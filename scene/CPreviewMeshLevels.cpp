/*
 * Owns up to three meshes through their life: Create allocates them, Build has the caller's
 * procedure fill them, and Delete frees them.
 */
#include "scene/CPreviewMeshLevels.h"

#include <new>

#include "quorl/QuorlTypes.h"

int32_t CPreviewMeshLevels::Create() {
  for (int i = 0; i < meshCount_; ++i) {
    // An existing mesh keeps its contents, so a repeated call only fills gaps.
    if (meshes_[i]) continue;
    meshes_[i].reset(new (std::nothrow) CPreviewMesh());
    if (!meshes_[i] || !meshes_[i]->IsValid()) return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CPreviewMeshLevels::Delete() {
  for (auto& mesh : meshes_) mesh.reset();
  return kResultOK;
}

int32_t CPreviewMeshLevels::Build(uint32_t a, uint32_t b, uint32_t c, FillProc fill) {
  const uint32_t levels[3] = {a, b, c};
  for (int i = 0; i < meshCount_; ++i) {
    // The index still advances past a gap, so each level stays with its own mesh.
    if (!meshes_[i]) continue;
    const int32_t result = fill(*meshes_[i], levels[i]);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}
