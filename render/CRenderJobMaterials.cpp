// The materials' preparation before a render: textures edited since the last render are readied
// here once, so that shading a hit never rebuilds anything.
#include "render/CRenderJob.h"
#include "scene/C3dBaseMaterial.h"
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

}  // namespace

int32_t CRenderJob::PrepareMaterials() {
  const int32_t result = PrepareTableMaterials(objects);
  if (result != kResultOK) return result;
  return PrepareTableMaterials(lights);
}
