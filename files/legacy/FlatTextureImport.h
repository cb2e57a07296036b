#pragma once
// The procedural textures of flat-file object records: the 232-byte texture record put into the
// machine's order for the texture import, the textures shared between records by their 32 name
// bytes, and the channels the record's texture drivers hand them to.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quorl/QuorlTypes.h"

class C3dBaseMaterial;
class C3dBaseTexture;
class CFlatObjRecord;

// Textures already converted in one import, by the 32 name bytes of their records (procedural
// and picture textures apart); each item holds one use of its texture.
class CFlatTextureList {
 public:
  static constexpr size_t kNameBytes = 32;
  using Name = std::array<uint8_t, kNameBytes>;

  CFlatTextureList() = default;
  ~CFlatTextureList();
  CFlatTextureList(const CFlatTextureList&) = delete;
  CFlatTextureList& operator=(const CFlatTextureList&) = delete;

  void Add(const Name& name, C3dBaseTexture* texture);
  // The newest texture of the kind listed under the name; null when none.
  C3dBaseTexture* Find(const Name& name, FourCC kind) const;

 private:
  struct Item {
    Name name;
    C3dBaseTexture* texture;
  };
  std::vector<Item> items_;
};

// Reverses each multi-byte field of the 232-byte texture record in place (big-endian file to a
// little-endian machine).
void SwapOldTextureRecord(uint8_t* record);

// Converts the texture slots that the record's drivers name and sets the channels' textures and
// drivers. A 232-byte texture block makes a new texture (listed as shared); a 32-byte one clones
// the shared texture of that name with this slot's mapping (no match: the slot stays empty).
// Without a texture block, a picture block past its 32-byte name makes a picture texture of the
// picture stored there (joining the shared picture list), and a 32-byte one clones the shared
// picture texture of that name. 0, 9 when a texture cannot be made, or the texture import's or
// the picture reader's result.
int32_t ConvertFlatTextures(C3dBaseMaterial& material, CFlatObjRecord& record, CFlatTextureList& shared);
