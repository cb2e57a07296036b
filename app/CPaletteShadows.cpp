/*
 * Turns the five shadow pictures into black masks whose alpha holds the darkness, for
 * CPaletteCanvas to blend into its strips. The set owns the images, so pointers from Image end
 * with Free or another Load.
 */
#include "app/CPaletteShadows.h"

#include "quorl/CCanvasResources.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"

namespace {
// In the order of Which, because Load uses one index for both name and slot.
const char* const kShadowNames[CPaletteShadows::kCount] = {"left shadow", "top shadow", "corner shadow",
                                                           "right shadow", "bottom shadow"};
}  // namespace

int32_t CPaletteShadows::Load(CResourceEnv& appEnv) {
  if (!appEnv.IsValid()) return 15;
  CCanvasResources res;
  if (int32_t err = res.ReadFrom(appEnv)) return err == kResultBadFormat ? 16 : 14;
  for (int32_t i = 0; i < kCount; ++i) {
    const CIxImage* set = res.PictureSet(kShadowNames[i]);
    const CImage* picture = set ? set->Image(0) : nullptr;
    if (!picture || !picture->IsValid()) return 13;
    auto mask = std::make_unique<CImage>(*picture);
    if (!mask->IsValid()) return kResultOutOfMemory;
    // Black, as opaque as the picture is dark.
    uint32_t* p = mask->Pixels();
    for (int64_t k = 0, n = int64_t(mask->Width()) * mask->Height(); k < n; ++k) {
      const uint32_t grey = (p[k] >> 16) & 0xFF;
      // Red stands for the grey: 64 gives alpha 191, and white gives 0, which leaves no shadow.
      p[k] = (255 - grey) << 24;
    }
    images_[size_t(i)] = std::move(mask);
  }
  return kResultOK;
}

void CPaletteShadows::Free() {
  for (auto& image : images_) image.reset();
}

const CImage* CPaletteShadows::Image(int32_t which) const {
  return which >= 0 && which < kCount ? images_[size_t(which)].get() : nullptr;
}
