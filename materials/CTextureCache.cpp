/*
 * Gives equal textures of a material one shared entry, found by a linear search, and records for
 * each channel slot which entry answers it.
 */
#include "materials/CTextureCache.h"

#include "materials/C3dBaseTexture.h"
#include "quorl/QuorlResults.h"

CTextureCache::CTextureCache() {
  // Index 0 is a real entry, so an unused position needs -1.
  for (int32_t& index : slotMap_) index = -1;
}

int32_t CTextureCache::AddTexture(C3dBaseTexture* texture, int32_t channel, int32_t slot) {
  if (!texture || channel < 0 || channel >= kChannels || slot < 0 || slot > 2) return kResultOutOfRange;
  int32_t& position = slotMap_[3 * channel + slot];
  for (uint32_t i = 0; i < count_; ++i) {
    if (entries_[i].texture->IsSameAs(*texture)) {
      position = int32_t(i);
      return kResultOK;
    }
  }
  // Every position holds at most one entry, so the entries never outnumber the positions.
  entries_[count_] = Entry();
  entries_[count_].texture = texture;
  position = int32_t(count_++);
  return kResultOK;
}
