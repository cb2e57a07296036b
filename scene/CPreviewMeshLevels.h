#pragma once
// The class-wide preview meshes of one object class at its detail levels: the mesh for selected
// objects, the one for fast redraws and the standard one. A class with a fixed shape uses only
// the first.
#include <cstdint>
#include <memory>

#include "scene/CPreviewMesh.h"

class CPreviewMeshLevels {
 public:
  // Fills one mesh at a level (a segment count); 0, or 9 when the tables cannot grow.
  using FillProc = int32_t (*)(CPreviewMesh& mesh, uint32_t level);

  explicit CPreviewMeshLevels(int meshCount)
      : meshCount_(meshCount < 1   ? 1
                   : meshCount > 3 ? 3
                                   : meshCount) {}
  ~CPreviewMeshLevels() { Delete(); }
  CPreviewMeshLevels(const CPreviewMeshLevels&) = delete;
  CPreviewMeshLevels& operator=(const CPreviewMeshLevels&) = delete;

  // Makes the meshes empty, in the order selected, fast, standard; 9 as soon as one cannot be
  // made or is not valid (those already made stay until Delete).
  int32_t Create();
  // Destroys every mesh; harmless when called twice.
  int32_t Delete();
  // Refills the meshes with the levels a, b and c in that order; the first nonzero result. A
  // missing mesh is skipped.
  int32_t Build(uint32_t a, uint32_t b, uint32_t c, FillProc fill);

  CPreviewMesh* Selected() const { return meshes_[0].get(); }
  CPreviewMesh* Fast() const { return (meshCount_ > 1 ? meshes_[1] : meshes_[0]).get(); }
  CPreviewMesh* Standard() const { return (meshCount_ > 2 ? meshes_[2] : meshes_[0]).get(); }
  // The mesh a view draws: the fast one while it redraws in a hurry, else the selected one for a
  // selected object, else the standard one.
  CPreviewMesh* Choose(bool fast, bool selected) const {
    return fast ? Fast() : selected ? Selected() : Standard();
  }

 private:
  int meshCount_;
  std::unique_ptr<CPreviewMesh> meshes_[3];
};
