#pragma once
// Pixel words of the render picture: blue in bits 0-7, green 8-15, red 16-23 and a pixel state in
// 24-31 (0 progressive or not yet computed, 0x80 computed by the adaptive pass, 0xFF final).
#include <cstdint>

#include "quorl/QGeometry.h"

class CImage;

namespace PixelWords {

constexpr uint32_t kStateProgressive = 0x00;
constexpr uint32_t kStateAdaptive = 0x80;
constexpr uint32_t kStateFinal = 0xFF;

inline uint32_t State(uint32_t word) { return word >> 24; }
inline uint32_t WithState(uint32_t word, uint32_t state) { return (word & 0x00FFFFFFu) | (state << 24); }
// A colour of three floats in 0..255 (red, green, blue), each truncated to a byte.
inline uint32_t FromColour(const float c[3], uint32_t state) {
  auto byte = [](float v) { return v <= 0.0f ? 0u : (v >= 255.0f ? 255u : uint32_t(v)); };
  return (state << 24) | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
}

}  // namespace PixelWords

// 1 when, in red, green or blue, a differs from b, c or d, or b from d, by more than the threshold;
// else 1 when a's state differs from b's, c's or d's; else 0.
uint8_t ColorsDiffer(uint32_t a, uint32_t b, uint32_t c, uint32_t d, int32_t threshold);
// t = 0 gives a, t >= 255 gives b (whole words); between, each channel moves from a towards b by
// t / 256 (rounded down) and the state is a's.
void LerpColor(uint32_t a, uint32_t b, uint32_t& out, int32_t t);
// Every pixel of r (cut to the picture) becomes the word, or with invert its complement.
void FillPictureRect(CImage& picture, const QRect& r, uint32_t word, bool invert);
// Complements every pixel of r (cut to the picture), state included: twice restores them.
void InvertPictureRect(CImage& picture, const QRect& r);
