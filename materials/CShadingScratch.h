#pragma once
// What shading writes in one render worker, so that materials and textures stay read only while
// a render runs: the evaluation context of each procedural texture (found by the dense index the
// render job gives every texture it prepares), the answers of the textures of the material being
// shaded, and that hit's height ratio. Each worker shades through its own.
#include <cstdint>
#include <memory>

#include "materials/CTextureCache.h"
#include "materials/CTextureQuery.h"
#include "materials/texture/CTxtContext.h"

class CShadingScratch {
 public:
  CShadingScratch() = default;
  CShadingScratch(const CShadingScratch&) = delete;
  CShadingScratch& operator=(const CShadingScratch&) = delete;

  // Room for the contexts of the textures with render indices 0 .. count - 1; false when memory
  // runs out (the scratch then has room for none).
  bool ReserveTextures(uint32_t count);
  uint32_t TextureRoom() const { return textureRoom_; }

  // The context of the texture with this render index. A texture without room of its own (no
  // index, or one past the room that another job's preparation gave it) shares the spare
  // context: its answers are the same, since a kept lattice cell is used only where its key
  // fits, but it keeps no cells of its own.
  CTxtContext& TextureContext(uint32_t index) { return index < textureRoom_ ? textures_[index] : spare_; }

  // The answer of texture cache entry i (below CTextureCache::kMaxEntries) at the hit being
  // shaded: only valid during the material's evaluation of that hit.
  CTextureQuery& Query(uint32_t i) { return queries_[i]; }
  const CTextureQuery* Queries() const { return queries_; }

  double altitude = 0.0;  // the height ratio of the hit being shaded

 private:
  std::unique_ptr<CTxtContext[]> textures_;
  uint32_t textureRoom_ = 0;
  CTxtContext spare_;
  CTextureQuery queries_[CTextureCache::kMaxEntries];
};
