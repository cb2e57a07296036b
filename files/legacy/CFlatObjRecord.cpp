/*
 * Holds one counted use of the record's material, taking the new one before it drops the old.
 */
#include "files/legacy/CFlatObjRecord.h"

#include "materials/C3dBaseMaterial.h"

CFlatObjRecord::~CFlatObjRecord() { SetMaterial(nullptr); }

void CFlatObjRecord::SetMaterial(C3dBaseMaterial* material) {
  if (material == material_) return;
  if (material) material->AddUse();
  if (material_ && material_->DropUse() <= 0) delete material_;
  material_ = material;
}
