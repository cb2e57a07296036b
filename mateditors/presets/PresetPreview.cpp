/*
 * Stores a preview picture as a small entry with a head and raw pixels, reads it back, and draws
 * texture previews. Writing goes through one little-endian routine, while reading takes either
 * byte order, as told by the first word. The reader checks head and length before it allocates a
 * picture.
 */
#include "mateditors/presets/PresetPreview.h"

#include <new>
#include <vector>

#include "materials/C3dTexture.h"
#include "quorl/CImNavigator.h"
#include "quorl/CImage.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"
#include "render/preview/CPreviewRenderer.h"

namespace {

constexpr size_t kPreviewHeadBytes = 16;
constexpr uint32_t kVersion = 1;

void PutLittle(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

// The bytes 0, 0, 0, 1 give 1 when big is set and 0x01000000 when it is not.
uint32_t GetWord(const uint8_t* p, bool big) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (big ? 8 * (3 - i) : 8 * i);
  return v;
}

}  // namespace

int32_t WritePresetPreview(CResourceEnv& file, const char* type, int32_t id, const CImage& picture) {
  if (!picture.IsValid()) return kResultOutOfMemory;
  const size_t count = size_t(picture.Width()) * size_t(picture.Height());
  std::vector<uint8_t> bytes;
  try {
    bytes.assign(kPreviewHeadBytes + 4 * count, 0);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  PutLittle(bytes, 0, 1);
  PutLittle(bytes, 4, kVersion);
  PutLittle(bytes, 8, uint32_t(picture.Width()));
  PutLittle(bytes, 12, uint32_t(picture.Height()));
  const uint32_t* pixels = picture.Pixels();
  // Each pixel goes out byte by byte, so the entry is the same whatever the machine's byte order.
  for (size_t i = 0; i < count; ++i) PutLittle(bytes, kPreviewHeadBytes + 4 * i, pixels[i]);
  if (!file.PutEntryBytes(CResRef(type, id), bytes.data(), uint32_t(bytes.size()))) return file.Error();
  return kResultOK;
}

int32_t ReadPresetPreview(CResourceEnv& file, const char* type, int32_t id, CImage& picture) {
  std::vector<uint8_t> bytes;
  if (!file.GetEntryBytes(CResRef(type, id), bytes)) return file.Error();
  // Also keeps the subtraction of the head size further down from wrapping below zero.
  if (bytes.size() < kPreviewHeadBytes) return kResultBadFormat;
  const uint32_t order = GetWord(bytes.data(), false);
  // The word is read as little-endian first: 1 means the file is little-endian, 0x01000000 that
  // its bytes stand the other way round, and anything else is refused.
  if (order != 1 && order != 0x01000000u) return kResultBadFormat;
  const bool big = order != 1;
  const uint32_t version = GetWord(bytes.data() + 4, big);
  const uint32_t width = GetWord(bytes.data() + 8, big), height = GetWord(bytes.data() + 12, big);
  // The limit on the sides also bounds the memory: 4096 by 4096 is 16,777,216 pixels, or 64 MiB.
  if (version != kVersion || width == 0 || height == 0 || width > uint32_t(kMaxPresetPreviewSide) ||
      height > uint32_t(kMaxPresetPreviewSide))
    return kResultBadFormat;
  const size_t count = size_t(width) * size_t(height);
  // Compares whole pixels present with pixels needed; surplus bytes at the end are accepted.
  if ((bytes.size() - kPreviewHeadBytes) / 4 < count) return kResultBadFormat;
  // Filled apart and moved over only when complete, so no failure above touches the caller's
  // picture.
  CImage read;
  if (int32_t err = read.Create(int32_t(width), int32_t(height))) return err;
  uint32_t* pixels = read.Pixels();
  for (size_t i = 0; i < count; ++i) pixels[i] = GetWord(bytes.data() + kPreviewHeadBytes + 4 * i, big);
  picture = std::move(read);
  return kResultOK;
}

void UsePresetPreviewPasses(CPreviewRenderer& renderer) {
  renderer.SetBlockSize(1);
  renderer.SetInitialBlockSize(4);
  renderer.SetAntiAliasing(true);
  renderer.SetScanLineMarker(true);
}

// Goes through every row at step 1 without watching the clock, so the caller waits until the
// picture is complete.
void DrawTexturePreview(C3dTexture& texture, CImage& picture, int32_t shape) {
  CImNavigator navigator(picture);
  for (int32_t row = 0; row < picture.Height(); ++row)
    texture.RenderPreview(navigator, row, 1, kTexturePreviewWhole, shape);
}
