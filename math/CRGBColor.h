#pragma once
// A colour as red, green and blue floats, 0 to 1 when displayable, with conversions to and from
// hue-lightness-saturation (hue a fraction of a turn) and hue-saturation-value (hue in degrees).
// The handling of greys and of the ends of the hue range is what the colour picker and the
// texture code expect, oddities included.
#include <cstdint>

class CRGBColor {
 public:
  CRGBColor() = default;
  constexpr CRGBColor(float red, float green, float blue) : r(red), g(green), b(blue) {}

  // h in (0, 1] (pure red gives 1.0). Black leaves h and s as they were; a grey sets s to 0 and
  // leaves h.
  void GetHLS(float& h, float& l, float& s) const;
  // Hue 1.0 is hue 0.
  void SetHLS(float h, float l, float s);
  // h in [0, 360); a grey or black gives h = 0, s = 0.
  void GetHSV(float& h, float& s, float& v) const;
  // With s = 0 only hue 0 gives the grey (v, v, v); any other hue gives black. A hue outside
  // [0, 360] leaves the colour unchanged.
  void SetHSV(float h, float s, float v);

  // 0x00RRGGBB, each component × 255 truncated towards zero and cut to eight bits.
  static uint32_t Pack(const CRGBColor& c);

  float r, g, b;
};
