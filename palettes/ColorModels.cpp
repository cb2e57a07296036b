#include "palettes/ColorModels.h"

#include "math/CRGBColor.h"

namespace {
constexpr float kChannel = 255.0f;
constexpr double kHueToValue = 0.7083333333333334;  // 255 / 360
constexpr float kDegrees = 360.0f;

int32_t Red(uint32_t c) { return int32_t((c >> 16) & 0xFF); }
int32_t Green(uint32_t c) { return int32_t((c >> 8) & 0xFF); }
int32_t Blue(uint32_t c) { return int32_t(c & 0xFF); }

CRGBColor Unit(uint32_t c) { return {Red(c) / kChannel, Green(c) / kChannel, Blue(c) / kChannel}; }

// Each channel x 255, truncated toward zero; a channel outside 0..1 is held to it, so that a
// conversion's small overshoot never wraps into another colour.
uint32_t Pack(const CRGBColor& c) {
  auto channel = [](float v) {
    const int32_t n = int32_t(v * kChannel);
    return n < 0 ? 0 : n > 255 ? 255 : n;
  };
  return PackRGB(channel(c.r), channel(c.g), channel(c.b));
}

uint32_t FromHSV(float hueDegrees, float saturation, float value) {
  CRGBColor c(0, 0, 0);
  c.SetHSV(hueDegrees, saturation, value);
  return Pack(c);
}

uint32_t FromHLS(float hue, float lightness, float saturation) {
  CRGBColor c(0, 0, 0);
  c.SetHLS(hue, lightness, saturation);
  return Pack(c);
}
}  // namespace

uint32_t PackRGB(int32_t red, int32_t green, int32_t blue) {
  return uint32_t(red & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF);
}

ColorValues ValuesFromColor(int32_t model, uint32_t color) {
  const CRGBColor unit = Unit(color);
  switch (model) {
    case kModelHSV: {
      float h = 0, s = 0, v = 0;
      unit.GetHSV(h, s, v);
      return {int32_t(h * kHueToValue), int32_t(v * kChannel), int32_t(s * kChannel)};
    }
    case kModelHLS: {
      float h = 0, l = 0, s = 0;
      unit.GetHLS(h, l, s);
      return {int32_t(h * kChannel), int32_t(l * kChannel), int32_t(s * kChannel)};
    }
    case kModelCMY:
      return {255 - Red(color), 255 - Green(color), 255 - Blue(color)};
    default:
      return {Red(color), Green(color), Blue(color)};
  }
}

uint32_t ColorFromValues(int32_t model, const ColorValues& v) {
  switch (model) {
    case kModelHSV:
      return FromHSV(v[0] * kDegrees / kChannel, v[2] / kChannel, v[1] / kChannel);
    case kModelHLS:
      return FromHLS(v[0] / kChannel, v[1] / kChannel, v[2] / kChannel);
    case kModelCMY:
      return PackRGB(255 - v[0], 255 - v[1], 255 - v[2]);
    default:
      return PackRGB(v[0], v[1], v[2]);
  }
}

BarColors BarColorsFor(int32_t model, int32_t bar, const ColorValues& v, uint32_t color) {
  const int32_t r = Red(color), g = Green(color), b = Blue(color);
  switch (model) {
    case kModelHSV: {
      const float hue = v[0] * kDegrees / kChannel, value = v[1] / kChannel, saturation = v[2] / kChannel;
      if (bar == 0) return {true, 0, 0};
      if (bar == 1) return {false, 0x000000, FromHSV(hue, saturation, 1.0f)};
      const int32_t grey = v[1];
      return {false, PackRGB(grey, grey, grey), FromHSV(hue, 1.0f, value)};
    }
    case kModelHLS: {
      const float hue = v[0] / kChannel, lightness = v[1] / kChannel;
      if (bar == 0) return {true, 0, 0};
      if (bar == 1) return {false, 0x000000, 0xFFFFFF};
      const int32_t grey = v[1];
      return {false, PackRGB(grey, grey, grey), FromHLS(hue, lightness, 1.0f)};
    }
    case kModelCMY:
      if (bar == 0) return {false, PackRGB(255, g, b), PackRGB(0, g, b)};
      if (bar == 1) return {false, PackRGB(r, 255, b), PackRGB(r, 0, b)};
      return {false, PackRGB(r, g, 255), PackRGB(r, g, 0)};
    default:
      if (bar == 0) return {false, PackRGB(0, g, b), PackRGB(255, g, b)};
      if (bar == 1) return {false, PackRGB(r, 0, b), PackRGB(r, 255, b)};
      return {false, PackRGB(r, g, 0), PackRGB(r, g, 255)};
  }
}
