// The material's texture cache: built from the channels and the key-blend record, and the
// preparation of its procedural textures.
#include "materials/C3dTexture.h"
#include "materials/CMaterialKeyBlend.h"
#include "materials/CTextureCache.h"
#include "materials/C3dBaseMaterial.h"

void C3dBaseMaterial::DeleteTextureCache() { textureCache_.reset(); }

int32_t C3dBaseMaterial::AddChannelToCache(int32_t cacheChannel, const CMatChannel& channel) {
  for (int32_t k = 0; k < 3; ++k) {
    if (!channel.slot[k]) continue;
    if (!textureCache_) {
      textureCache_.reset(new CTextureCache);
      if (!textureCache_) return kResultOutOfMemory;
    }
    const int32_t result = textureCache_->AddTexture(channel.slot[k], cacheChannel, k);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

int32_t C3dBaseMaterial::BuildTextureCache() {
  DeleteTextureCache();
  int32_t result = kResultOK;
  for (int32_t c = 0; c < kChannelCount && result == kResultOK; ++c)
    result = AddChannelToCache(c, Channel(c));
  if (keyBlend_) {
    for (int32_t c = 0; c < kChannelCount && result == kResultOK; ++c)
      result = AddChannelToCache(kChannelCount + c, keyBlend_->Channel(c));
  }
  // A cache that misses textures would shade them as untextured without a word: none at all,
  // and the caller reports the failure.
  if (result != kResultOK) DeleteTextureCache();
  return result;
}

namespace {

void PrepareForBump(C3dBaseTexture* texture) {
  if (auto* procedural = dynamic_cast<C3dTexture*>(texture)) procedural->Prepare(true);
}

}  // namespace

void C3dBaseMaterial::PrepareTextures() {
  if (!textureCache_) return;
  for (uint32_t i = 0; i < textureCache_->Count(); ++i) {
    C3dBaseTexture* texture = textureCache_->At(i).texture;
    if (auto* procedural = dynamic_cast<C3dTexture*>(texture)) procedural->Prepare(false);
  }
  // Slot C of the bump channel only drives the blend, so it keeps its plain preparation.
  const CMatChannel& bump = Channel(kBump);
  PrepareForBump(bump.slot[0]);
  PrepareForBump(bump.slot[1]);
  if (keyBlend_) {
    const CMatChannel& blended = keyBlend_->Channel(kBump);
    PrepareForBump(blended.slot[0]);
    PrepareForBump(blended.slot[1]);
  }
}
