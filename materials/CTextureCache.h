#pragma once
// One evaluation entry per distinct texture of a material, so that a texture that several
// channels use is mapped and evaluated once per hit. Cache channels 0-12 are the material's
// channels, 13-25 those of its key-blend record; position 3c + k of the slot map holds the entry
// of slot k of cache channel c (-1: none). The cache holds no use of its textures. Its size is
// fixed: adding a texture never allocates. The answers at a hit live in the shading worker's
// scratch (CShadingScratch), one query per entry index, so the cache is read only while shading.
#include <cstdint>

#include "quorl/CMemPool.h"

class C3dBaseTexture;

class CTextureCache : public CBaseObject {
 public:
  static constexpr int32_t kChannels = 26;
  static constexpr int32_t kPositions = 3 * kChannels;
  static constexpr int32_t kMaxEntries = kPositions;

  // A texture; the material maps the hit into the entry's query in the scratch and the texture
  // answers there (colour, value, gradient), where the channels then read it.
  struct Entry {
    C3dBaseTexture* texture = nullptr;
  };

  CTextureCache();

  // Points slot k of cache channel c at the first entry whose texture is the same as this one
  // (IsSameAs), or at a new last entry. 0, or 16 for a position outside the map.
  int32_t AddTexture(C3dBaseTexture* texture, int32_t channel, int32_t slot);

  uint32_t Count() const { return count_; }
  Entry& At(uint32_t i) { return entries_[i]; }
  const Entry& At(uint32_t i) const { return entries_[i]; }
  // The entry index of slot k of cache channel c; -1 when the slot has none.
  int32_t SlotIndex(int32_t channel, int32_t slot) const {
    return channel >= 0 && channel < kChannels && slot >= 0 && slot < 3 ? slotMap_[3 * channel + slot] : -1;
  }
  // Whether a texture of the cache is mapped by the surface parameters of the hit (u, v and their
  // directions); no other mapping reads them, so objects may leave them out otherwise.
  bool ReadsSurfaceParameters() const;

 private:
  uint32_t count_ = 0;
  int32_t slotMap_[kPositions];
  Entry entries_[kMaxEntries];
};
