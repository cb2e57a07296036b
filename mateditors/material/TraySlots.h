#pragma once
// Which slot of a channel belongs to a texture tray (A-D = 0-3), the texture a tray shows, and
// the trays' texture changes on the working material. The channels hold the textures; a tray
// only shows the first one found for it.
#include <cstdint>

class C3dBaseMaterial;
class C3dBaseTexture;
class CImage;

// How a driver word outside the known ones (0, 2, 4, one tray bit) is read: the tray texture
// lookups take it as slot 0, the tray refresh as no slot.
enum class UnlistedDriver { kNoSlot, kSlotZero };

// The slot (0-2) of a channel with this driver word that tray 0-3 fills, or -1.
int32_t TraySlotOfDriver(uint32_t driver, int32_t tray, UnlistedDriver unlisted);

// The first texture that a channel (0-12 in order) holds in the tray's slot, or null.
C3dBaseTexture* FirstTrayTexture(const C3dBaseMaterial& material, int32_t tray, UnlistedDriver unlisted);

// Mapping mode and flags, scale, offset and rotation: what travels with a tray.
void CopyMappingFields(const C3dBaseTexture& from, C3dBaseTexture& to);

// Puts the texture into every slot that belongs to the tray, in the channels and in all their
// keys. With keep mapping, when the tray's current texture (old, may be null) has the texture's
// kind, the texture takes its mapping first. The textured flag and the texture cache follow.
// Answers the channels whose slot now holds the texture, one bit per channel (bit c = channel
// c), so that the caller keys them.
uint32_t PutTrayTexture(C3dBaseMaterial& material, C3dBaseTexture& texture, int32_t tray,
                        const C3dBaseTexture* old, bool keepMapping);

// The value and bump thumbnails of a picture tray: grey = 255 - the top byte of each pixel of
// the colour thumbnail, written as grey x 0x010101. 0, or the picture's error.
int32_t MakeInvertedAlphaImage(const CImage& colour, CImage& out);

// Sets the top byte of every pixel, so that a thumbnail draws as it was rendered instead of
// blending with what lies under it.
void MakeOpaque(CImage& picture);
