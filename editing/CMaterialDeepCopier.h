#pragma once
// The copier that material undo uses in the program: new materials with their defaults, and
// independent deep copies (values, tracks, clones of the channel textures).
#include <cstdint>

#include "editing/CMaterialCopier.h"

class CMaterialDeepCopier final : public CMaterialCopier {
 public:
  static CMaterialDeepCopier* Shared();
  C3dBaseMaterial* NewMaterial() override;
  int32_t CopyMaterial(C3dBaseMaterial& to, const C3dBaseMaterial& from) override;
};
