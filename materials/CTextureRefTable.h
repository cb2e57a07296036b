#pragma once
// The working table of a material's read or write: the textures met so far, one per distinct
// (kind code, id), and the references and track ids of the material's record.
#include <cstdint>

#include "math/CDynArray.h"
#include "quorl/CMemPool.h"
#include "quorl/QuorlTypes.h"
#include "materials/C3dBaseMaterial.h"

struct CTextureRefTable : CBaseObject {
  static constexpr uint32_t kGrowth = 32;

  struct Loaded {
    FourCC kind;
    uint32_t id;
    C3dBaseTexture* texture;
  };

  CDynArray<Loaded> loaded{CDynParms(0, kGrowth)};
  // Per channel: slot A, B and C as (kind code, id); kind 0 = empty.
  uint32_t refs[C3dBaseMaterial::kChannelCount][6] = {};
  uint32_t trackIds[C3dBaseMaterial::kParamCount] = {};

  C3dBaseTexture* Find(FourCC kind, uint32_t id) const;
  // Records the texture under (kind, id) unless that pair is there; 0 or 9.
  int32_t AddAs(FourCC kind, uint32_t id, C3dBaseTexture* texture);
  // Records the texture under its kind and id. With assignIds a texture without an id, or one
  // whose pair another texture of this table holds, first gets a fresh id. 0 or 9.
  int32_t Add(C3dBaseTexture* texture, bool assignIds);
};
