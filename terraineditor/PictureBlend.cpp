/*
 * Mixes two pictures byte by byte and tracks the dragged amount. BlendPictures hands modes 1, 5
 * and unknown ones to the image's own blend and runs BlendByte for the rest. A drag carries the
 * double from StepExactAmount and shows AmountOf it: from 100, 3 pixels give 101.5, shown as 101,
 * and 1 more gives 102.
 */
#include "terraineditor/PictureBlend.h"

#include <algorithm>

#include "quorl/CImage.h"

namespace pictureblend {

uint8_t BlendByte(int32_t mode, int32_t amount, uint8_t a, uint8_t b) {
  const int32_t wa = std::clamp(amount, kMinAmount, kMaxAmount), wb = kMaxAmount - wa;
  int32_t v = 0;
  switch (mode) {
    case 2:
      v = (a * wb + std::min(a, b) * wa) / kMaxAmount;
      break;
    case 3:
      v = (a * wa - b * wb) / kMaxAmount;
      // The difference can be negative: at amount 128, a = 50 and b = 200 give -75, which the
      // final clamp turns into 0.
      break;
    case 4:
    default:
      v = (a * wa + b * wb) / kMaxAmount;
      break;
  }
  return uint8_t(std::clamp(v, 0, 255));
}

bool BlendPictures(int32_t mode, int32_t amount, const CImage& source1, const CImage& source0, CImage& dest) {
  if (!source1.IsValid() || !source0.IsValid() || !dest.IsValid()) return false;
  if (mode == 1 || mode == 5 || mode < kFirstMode || mode > kLastMode)
    return dest.BlendIVs(amount, source1, source0) == 0;
  const int32_t w = std::min({source1.Width(), source0.Width(), dest.Width()});
  const int32_t h = std::min({source1.Height(), source0.Height(), dest.Height()});
  for (int32_t y = 0; y < h; ++y) {
    // Each picture steps by its own width, so different sizes line up at the top left corner.
    const uint32_t* a = source1.Pixels() + size_t(y) * size_t(source1.Width());
    const uint32_t* b = source0.Pixels() + size_t(y) * size_t(source0.Width());
    uint32_t* out = dest.Pixels() + size_t(y) * size_t(dest.Width());
    for (int32_t x = 0; x < w; ++x) {
      uint32_t word = 0;
      for (int shift = 0; shift < 32; shift += 8)
        word |= uint32_t(BlendByte(mode, amount, uint8_t(a[x] >> shift), uint8_t(b[x] >> shift))) << shift;
      // Stored only after all four bytes are read, which lets dest be source 1.
      out[x] = word;
    }
  }
  return true;
}

double StepExactAmount(double exact, int32_t d) {
  return std::clamp(exact + d * kAmountPerPixel, double(kMinAmount), double(kMaxAmount));
}

int32_t AmountOf(double exact) { return int32_t(exact); }

}  // namespace pictureblend
