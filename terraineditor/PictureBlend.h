#pragma once
// The pictures panel's mix of two pictures: five modes, an amount 0..256 that weighs source 1
// (w = amount / 256) against source 0, worked out per byte of the 32-bit pixels, the top byte
// included. The amount is dragged sideways at half a step per pixel.
#include <cstdint>

class CImage;

namespace pictureblend {

constexpr int32_t kBlendMenu = 404;
constexpr int32_t kFirstMode = 1, kLastMode = 5;
constexpr int32_t kMinAmount = 0, kMaxAmount = 256;
// The sources are resampled bilinearly (the pictures' filter 1).
constexpr int32_t kResampleFilter = 1;
// Half a step of the amount for each pixel of sideways motion.
constexpr double kAmountPerPixel = 0.5;

// One byte of the mix: a from source 1, b from source 0.
//   1, 5: the framework's blend, (a x amount + b x (256 - amount)) / 256
//   2: source 1 darkened toward the darker of the two, a (1 - w) + min(a, b) w
//   3: a w - b (1 - w), held to 0..255
//   4: b (1 - w) + a w, held to 0..255
// Each truncated; an unknown mode mixes as mode 1.
uint8_t BlendByte(int32_t mode, int32_t amount, uint8_t a, uint8_t b);

// The mix of the two sources into dest over the pixels all three hold; dest may be source 1.
// False when a picture is not valid.
bool BlendPictures(int32_t mode, int32_t amount, const CImage& source1, const CImage& source0, CImage& dest);

// One pass of the amount drag: d the sideways motion (left positive). The exact value keeps the
// half steps between the passes of one drag; it is held to 0..256.
double StepExactAmount(double exact, int32_t d);
// The amount shown for an exact value: truncated.
int32_t AmountOf(double exact);

}  // namespace pictureblend
