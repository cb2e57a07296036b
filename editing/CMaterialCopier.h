#pragma once
// How material undo makes and fills its copies of materials: a new material with its defaults,
// and a copy of every channel, value and texture of one material into another.
#include <cstdint>

class C3dBaseMaterial;

class CMaterialCopier {
 public:
  // Null when no material can be made.
  virtual C3dBaseMaterial* NewMaterial() = 0;
  virtual int32_t CopyMaterial(C3dBaseMaterial& to, const C3dBaseMaterial& from) = 0;

 protected:
  ~CMaterialCopier() = default;
};
