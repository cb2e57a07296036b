#pragma once
// Operations on colour words (blue bits 0-7, green 8-15, red 16-23; bits 24-31 are carried
// along but never read): mixes, three-colour ramps, RGB/HLS conversion and colour noise.
// A channel written from a number keeps its low 8 bits unless a limit to 0-255 is stated.
#include <cstdint>

#include "materials/texture/TxtOctaves.h"

inline int32_t RedOf(uint32_t w) { return int32_t((w >> 16) & 255); }
inline int32_t GreenOf(uint32_t w) { return int32_t((w >> 8) & 255); }
inline int32_t BlueOf(uint32_t w) { return int32_t(w & 255); }
inline uint32_t TopOf(uint32_t w) { return w & 0xFF000000u; }

// The top byte of top with the low 8 bits of each channel.
inline uint32_t ColorWord(uint32_t top, int32_t r, int32_t g, int32_t b) {
  return TopOf(top) | (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}
inline int32_t Limit255(int32_t c) { return c < 0 ? 0 : (c > 255 ? 255 : c); }

// a at t <= 0 and b at t >= 1 (whole words); between, each channel a + trunc(t (b - a)),
// equal channels staying exact, with a's top byte.
uint32_t LerpColorWords(uint32_t a, uint32_t b, double t);
// c0 for t < 0, c2 for t > 1 (whole words); otherwise c0 → c1 over the first half and c1 → c2
// over the second, truncating toward the nearer start colour.
uint32_t ThreeColorRamp(uint32_t c0, uint32_t c1, uint32_t c2, double t);
// The same with a smoothstep within each half.
uint32_t ThreeColorRampSmooth(uint32_t c0, uint32_t c1, uint32_t c2, double t);
uint32_t RgbToHlsWord(uint32_t word);
uint32_t HlsToRgbWord(uint32_t word);
// Adds smooth noise at p (three axis orders) to each channel, limited to 0-255.
uint32_t PerturbColorByNoise(uint32_t word, const TxtPoint& p);
// The colour that shows a gradient: 128 + 128 g / |g| per channel, limited to 0-255.
uint32_t GradientColor(uint32_t top, const double gradient[3]);
