/*
 * Forwards material creation and copying to the material class itself, through one stateless
 * instance that Shared builds on first use.
 */
#include "editing/CMaterialDeepCopier.h"

#include "materials/C3dBaseMaterial.h"

CMaterialDeepCopier* CMaterialDeepCopier::Shared() {
  static CMaterialDeepCopier shared;
  return &shared;
}

C3dBaseMaterial* CMaterialDeepCopier::NewMaterial() { return C3dBaseMaterial::Create(); }

int32_t CMaterialDeepCopier::CopyMaterial(C3dBaseMaterial& to, const C3dBaseMaterial& from) {
  return to.CopyFrom(from);
}
