#pragma once
// One 32-bit colour word of a picture: blue in bits 0-7, green 8-15, red 16-23, alpha (or a pixel
// state, or a zone code) in 24-31.
#include <cstdint>

struct CImVector {
  uint32_t v = 0;

  constexpr CImVector() = default;
  constexpr explicit CImVector(uint32_t word) : v(word) {}
  constexpr CImVector(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { Set(r, g, b, a); }

  constexpr void Set(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    v = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
  }
  constexpr uint8_t Blue() const { return uint8_t(v); }
  constexpr uint8_t Green() const { return uint8_t(v >> 8); }
  constexpr uint8_t Red() const { return uint8_t(v >> 16); }
  constexpr uint8_t Alpha() const { return uint8_t(v >> 24); }
  constexpr void SetAlpha(uint8_t a) { v = (v & 0x00FFFFFFu) | (uint32_t(a) << 24); }

  // Moves red, green and blue towards `other` by floor((other - own) * w / 256), w in 0..256;
  // alpha stays. Flooring (not truncation towards zero) is what callers rely on when fading down.
  constexpr void BlendRGB_(int32_t w, CImVector other) {
    auto mix = [w](int32_t own, int32_t to) {
      int32_t d = (to - own) * w;
      int32_t q = d >= 0 ? d / 256 : -((-d + 255) / 256);
      return uint8_t(own + q);
    };
    Set(mix(Red(), other.Red()), mix(Green(), other.Green()), mix(Blue(), other.Blue()), Alpha());
  }

  // The colour's grey (0.299 R + 0.587 G + 0.114 B, rounded) in red, green and blue; alpha stays.
  constexpr CImVector Gray() const {
    const uint8_t g = uint8_t((299u * Red() + 587u * Green() + 114u * Blue() + 500u) / 1000u);
    return CImVector(g, g, g, Alpha());
  }
  // Moves red, green and blue towards `other` by w out of 255 (w clamped to 0..255), rounded;
  // alpha stays.
  constexpr void Blend255_(int32_t w, CImVector other) {
    const int32_t k = w < 0 ? 0 : w > 255 ? 255 : w;
    auto mix = [k](int32_t own, int32_t to) { return uint8_t((own * (255 - k) + to * k + 127) / 255); };
    Set(mix(Red(), other.Red()), mix(Green(), other.Green()), mix(Blue(), other.Blue()), Alpha());
  }
  // Scales red, green and blue by s out of 255 (s clamped to 0..255), rounded; alpha stays.
  constexpr void Scale255RGB_(int32_t s) {
    const int32_t k = s < 0 ? 0 : s > 255 ? 255 : s;
    auto scale = [k](int32_t c) { return uint8_t((c * k + 127) / 255); };
    Set(scale(Red()), scale(Green()), scale(Blue()), Alpha());
  }

  constexpr bool operator==(const CImVector&) const = default;
};
