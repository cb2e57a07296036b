#pragma once
// The preview picture of a preset as a category file stores it: a 16-byte head (byte-order word 1,
// version 1, width, height, each 32-bit little-endian) and the pixels row by row, top to bottom.
#include <cstdint>

class CImage;
class CPreviewRenderer;
class CResourceEnv;
class C3dTexture;

// Sides beyond this are refused on reading: a preview is a small picture.
constexpr int32_t kMaxPresetPreviewSide = 4096;

// Adds or replaces the entry (type, id); 0 or the file's error, the old entry kept on failure.
int32_t WritePresetPreview(CResourceEnv& file, const char* type, int32_t id, const CImage& picture);
// The picture of the entry: 0, the file's error (6 when there is none), or 2 for an entry whose
// head or length does not hold together; the picture is left as it was on failure.
int32_t ReadPresetPreview(CResourceEnv& file, const char* type, int32_t id, CImage& picture);

// The passes of the preset library's and the sky presets dialog's previews: progressive from
// blocks of 4 down to single pixels, then anti-aliased with the smoothed row marked on the screen.
void UsePresetPreviewPasses(CPreviewRenderer& renderer);

// The preset library's texture preview: the whole texture (not one of its components) on one of
// the texture previews' shapes (0 flat, 1 cube corner, 2 disc); the library starts on the cube.
inline constexpr int32_t kTexturePreviewWhole = 3;
inline constexpr int32_t kTexturePreviewStartShape = 1;
// Every row of the picture drawn at once, as the library's preview ends up after its passes.
void DrawTexturePreview(C3dTexture& texture, CImage& picture, int32_t shape);
