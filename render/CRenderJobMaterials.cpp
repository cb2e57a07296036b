// The materials' preparation before a render: textures edited since the last render are readied
// here once, so that shading a hit never rebuilds anything, and every procedural texture gets the
// dense index of its evaluation context in each worker's scratch.
#include "materials/C3dBaseTexture.h"
#include "materials/CTextureCache.h"
#include "render/CRenderContext.h"
#include "render/CRenderJob.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

namespace {

int32_t PrepareTableMaterials(CObjectTable* table) {
  if (!table) return kResultOK;
  for (uint32_t i = 0; i < table->Count(); ++i) {
    C3dBaseMaterial* material = table->At(i)->Material();
    if (!material) continue;
    const int32_t result = material->PrepareShading();
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

// Calls f with every procedural texture in the texture cache of the object's material and of
// its members' (a texture that several hold, once per holder).
template <class F>
void ForEachProceduralTexture(const C3dObject* object, F& f) {
  if (!object) return;
  const C3dBaseMaterial* material = object->Material();
  if (const CTextureCache* cache = material ? material->TextureCache() : nullptr) {
    for (uint32_t e = 0; e < cache->Count(); ++e) {
      C3dBaseTexture* texture = cache->At(e).texture;
      if (texture->GetKind() == C3dBaseTexture::kProceduralKind) f(*texture);
    }
  }
  for (uint32_t i = 0; i < object->ChildCount(); ++i) ForEachProceduralTexture(object->Child(i), f);
}

template <class F>
void ForEachProceduralTexture(CObjectTable* table, F f) {
  for (uint32_t i = 0; table && i < table->Count(); ++i) ForEachProceduralTexture(table->At(i), f);
}

}  // namespace

int32_t CRenderJob::PrepareMaterials() {
  int32_t result = PrepareTableMaterials(objects);
  if (result == kResultOK) result = PrepareTableMaterials(lights);
  if (result != kResultOK) return result;
  // Forget the indices of an earlier preparation, then number each texture once.
  auto forget = [](C3dBaseTexture& texture) { texture.SetRenderIndex(C3dBaseTexture::kNoRenderIndex); };
  ForEachProceduralTexture(objects, forget);
  ForEachProceduralTexture(lights, forget);
  uint32_t count = 0;
  auto number = [&count](C3dBaseTexture& texture) {
    if (texture.RenderIndex() == C3dBaseTexture::kNoRenderIndex) texture.SetRenderIndex(count++);
  };
  ForEachProceduralTexture(objects, number);
  ForEachProceduralTexture(lights, number);
  textureCount_ = count;
  for (const std::unique_ptr<CRenderContext>& context : contexts_)
    if (!context->shading.ReserveTextures(count)) return kResultOutOfMemory;
  return kResultOK;
}
