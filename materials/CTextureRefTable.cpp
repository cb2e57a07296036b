/*
 * Keeps the textures met during a material's read or write findable by kind and id. It stores
 * plain pointers and takes no uses, so the textures must outlive the table.
 */
#include "materials/CTextureRefTable.h"

#include "materials/C3dBaseTexture.h"
#include "scene/animation/ElementIds.h"

C3dBaseTexture* CTextureRefTable::Find(FourCC kind, uint32_t id) const {
  for (uint32_t i = 0; i < loaded.Count(); ++i)
    if (loaded[i].kind == kind && loaded[i].id == id) return loaded[i].texture;
  return nullptr;
}

int32_t CTextureRefTable::AddAs(FourCC kind, uint32_t id, C3dBaseTexture* texture) {
  // The first texture recorded under a pair stays; a later one is ignored and still reported as
  // success.
  if (Find(kind, id)) return kResultOK;
  const Loaded entry{kind, id, texture};
  return loaded.Append(&entry, 1) ? kResultOK : kResultOutOfMemory;
}

int32_t CTextureRefTable::Add(C3dBaseTexture* texture, bool assignIds) {
  if (!texture) return kResultOK;
  if (assignIds) {
    C3dBaseTexture* holder = Find(texture->GetKind(), uint32_t(texture->Id()));
    // A texture already recorded keeps its id, so slots sharing it refer to one entry.
    if (holder == texture) return kResultOK;
    if (texture->Id() == 0 || holder) {
      // Ids come from the allocator: two textures of one write never share one.
      const int32_t fresh = ElementIds::Allocate();
      texture->SetId(fresh);
      ElementIds::Release(fresh);  // the texture holds it now
    }
  }
  return AddAs(texture->GetKind(), uint32_t(texture->Id()), texture);
}
