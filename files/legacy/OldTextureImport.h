#pragma once
// The textures of previous-version documents: procedural textures ("C3dTexture" entries, whose
// big-endian texture data starts at 136) and picture textures ("CPictTexture" entries naming a
// "C3dCImage" picture entry of today's layout).
#include <cstddef>
#include <cstdint>

#include "quorl/QuorlTypes.h"

class C3dBaseTexture;
class COldEntrySource;
struct CTxtData;

// Bytes of the previous texture data that the conversion reads, and the entry length that holds
// them after the name.
inline constexpr size_t kOldTxtDataBytes = 1020;
inline constexpr size_t kOldTextureEntryBytes = 136 + kOldTxtDataBytes;
inline constexpr size_t kOldPictTextureEntryBytes = 128;

// Converts the previous data (big-endian, kOldTxtDataBytes bytes) into today's record: the same
// layout but for the angles, frequencies and amplitudes stored as whole numbers and a result
// block four bytes shorter; fields that preparation derives are left zero.
void ConvertOldTxtData(const uint8_t* old, CTxtData& out);

// Reads the texture of the kind ('tntx' or 'pctx') and id into a new texture: 0; 6 for another
// kind; 2 for an entry too short; 9 when it cannot be made; the file's error for a missing
// entry or picture.
int32_t ReadOldTexture(COldEntrySource& source, FourCC kind, int32_t id, C3dBaseTexture*& out);
